/*
 * Builds per-pixel closures for the constant-alpha blends, the colour-keyed variants and the fade,
 * and makes a source surface for keyed sweeps. The format codes and the level are captured when a
 * rule is built, and the closure picks its branch again for each pixel. Word formats blend channel
 * fields in 15 steps, the others blend 8-bit channels with weights out of 255. A keyed rule wraps
 * another rule and decides only whether it runs.
 */
#include "blit/testbench/reference_blend.h"

namespace blittest {

namespace {

struct Field {
  int shift;
  int bits;
};

bool Is565Word(std::int32_t f) { return f == PF_RGB565 || f == PF_RGB565A4; }
bool IsWordFormat(std::int32_t f) { return f == PF_RGB565 || f == PF_RGB555; }
bool IsA4(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4; }
bool IsA8(std::int32_t f) { return f == PF_ARGB8888 || f == PF_ABGR8888; }
bool IsPadded(std::int32_t f) { return f == PF_XRGB8888 || f == PF_XBGR8888; }

std::uint32_t Word(const std::uint8_t* p) { return p[0] | p[1] << 8; }
void SetWord(std::uint8_t* p, std::uint32_t w) {
  p[0] = static_cast<std::uint8_t>(w);
  p[1] = static_cast<std::uint8_t>(w >> 8);
}

// Level blend of two words: each channel floor(d (15 - l) / 15) + floor(s l / 15).
std::uint32_t LevelBlendWord(std::int32_t format, std::uint32_t d, std::uint32_t s, int l) {
  // The sum cannot carry into the next field, as the weights add up to 15. Both floors lose a
  // fraction, though: 31 over 31 at l = 8 gives 14 + 16 = 30.
  return ReferenceLevelWord(format, d, 15 - l) + ReferenceLevelWord(format, s, l);
}

void Difference3(std::uint8_t* d, const std::uint8_t* s, int w) {
  for (int i = 0; i < 3; ++i) d[i] = ReferenceDifference(d[i], s[i], w);
}

// The colour word of 8-bit channels, top bits kept.
std::uint32_t PackWord(std::int32_t format, int r, int g, int b) {
  return Is565Word(format) ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3 : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
}

}  // namespace

std::uint32_t ReferenceLevelWord(std::int32_t format, std::uint32_t word, int level) {
  const Field fields565[] = {{11, 5}, {5, 6}, {0, 5}};
  const Field fields555[] = {{10, 5}, {5, 5}, {0, 5}};
  std::uint32_t out = 0;
  for (const Field& f : Is565Word(format) ? fields565 : fields555) {
    // Bits outside the three fields, such as bit 15 of a 555 word, do not reach the result.
    const std::uint32_t v = (word >> f.shift) & ((1u << f.bits) - 1);
    out |= (v * level / 15) << f.shift;
  }
  return out;
}

std::uint8_t ReferenceDifference(std::uint8_t d, std::uint8_t s, int w) {
  // With d = 10, s = 0 and w = 128 the step is -1280 / 255 = -5, so the result is 5.
  return static_cast<std::uint8_t>(d + MulSigned(w, s - d));
}

PixelRule ReferenceBlendRule(std::int32_t dst, std::int32_t src, int alpha) {
  alpha &= 0xFF;
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    if (dst == src && IsWordFormat(dst)) {
      // Equal words are skipped because the two floors of the level blend would darken them.
      if (Word(d) != Word(s)) SetWord(d, LevelBlendWord(dst, Word(d), Word(s), alpha >> 4));
    } else if (dst == src && IsA4(dst)) {
      // The weight peaks at 240, so the destination still counts under a full nibble: 248 over 248
      // gives 14 + 233 = 247, which packs to 30. Byte 2 of the destination is left alone.
      const int w = Mul(16 * (s[2] & 15), alpha);
      const Rgba dc = Decode(dst, d), sc = Decode(src, s);
      SetWord(d, PackWord(dst, MulInv(w, dc.r) + Mul(w, sc.r), MulInv(w, dc.g) + Mul(w, sc.g),
                          MulInv(w, dc.b) + Mul(w, sc.b)));
    } else if (dst == src && IsA8(dst)) {
      Difference3(d, s, Mul(s[3], alpha));
      d[3] = 255;
    } else if (dst == src) {
      Difference3(d, s, alpha);
      if (IsPadded(dst)) d[3] = 0;
    } else if (IsA4(src)) {
      // The source word is split with the destination's fields, so both must share a colour
      // layout. A full nibble at alpha 128 gives 120 >> 4 = level 7.
      SetWord(d, LevelBlendWord(dst, Word(d), Word(s), Mul(alpha, 16 * (s[2] & 15)) >> 4));
    } else {
      Difference3(d, s, Mul(s[3], alpha));
      if (IsPadded(dst)) d[3] = 0;
    }
  };
}

PixelRule ReferenceKeyedRule(const PixelRule& rule, std::int32_t srcFormat, std::uint32_t key) {
  const std::uint32_t bits = KeyBits(srcFormat);
  // The closure holds its own copy of the rule, so the caller's need not outlive it.
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    if ((ReadRaw(srcFormat, s) & bits) != (key & bits)) rule(d, s);
  };
}

FillRule ReferenceFadePixel(std::int32_t format, int level) {
  level &= 0xFF;
  return [=](std::uint8_t* d) {
    if (IsWordFormat(format)) {
      SetWord(d, ReferenceLevelWord(format, Word(d), level >> 4));
    } else if (IsA4(format)) {
      const Rgba c = Decode(format, d);
      SetWord(d, PackWord(format, Mul(level, c.r), Mul(level, c.g), Mul(level, c.b)));
    } else if (BytesPerPixel(format) >= 3) {
      for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(Mul(level, d[i]));
      if (IsPadded(format)) d[3] = 0;
      if (IsA8(format)) d[3] = 255;
    }
  };
}

TestSurface KeyedTestSource(std::int32_t format, std::uint32_t seed, std::uint32_t* key) {
  TestSurface src(format, 19, 11, seed);
  const std::uint32_t bits = KeyBits(format);
  const bool fourBytes = BytesPerPixel(format) == 4;
  *key = src.Raw(4, 4) & bits & (fourBytes ? 0xFFFFFFu : 0xFFFFFFFFu);
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      const int i = y * src.Width() + x;
      // The key comes from pixel (4, 4), index 80, which neither test below rewrites.
      if (i % 3 == 0) src.SetRaw(x, y, (src.Raw(x, y) & ~bits) | *key);
      // This must come second: index 21 is a multiple of both 3 and 7 and ends up with the top
      // byte set.
      if (i % 7 == 0 && fourBytes) src.SetRaw(x, y, *key | 0x01000000u);
    }
  }
  return src;
}

}  // namespace blittest
