/*
 * Computes what one destination pixel becomes when a source pixel is added to it or subtracted
 * from it. ReferenceAddSub returns a closure that holds the formats, mode, alpha and key by value;
 * each call reads both raw pixels, splits them into three channels, weights the source, saturates,
 * joins the result and then settles the bits outside the colours. The closure does not consult the
 * pair table, so a caller checks AddSubDraws first.
 */
#include "blit/add_sub/add_sub_reference.h"

#include "blit/core/operations.h"

namespace blittest {

namespace {

bool Is16(std::int32_t f) { return f == PF_RGB565 || f == PF_RGB555 || f == PF_RGB565A4 || f == PF_RGB555A4; }
bool HasAlpha4(std::int32_t f) { return f == PF_RGB565A4 || f == PF_RGB555A4; }
bool HasAlpha8(std::int32_t f) { return f == PF_ARGB8888 || f == PF_ABGR8888; }
bool HasPad(std::int32_t f) { return f == PF_XRGB8888 || f == PF_XBGR8888; }

// Three channels at their own widths, in the order the pixel holds them.
struct Channels {
  int v[3] = {0, 0, 0};
  int bits[3] = {8, 8, 8};
};

// 16-bit formats yield their channels from the high bits down, the others from the low byte up.
// Join mirrors this, so the order does not show in the result.
Channels Split(std::int32_t format, std::uint32_t raw) {
  Channels c;
  if (format == PF_RGB565 || format == PF_RGB565A4) {
    c = Channels{{int(raw >> 11 & 31), int(raw >> 5 & 63), int(raw & 31)}, {5, 6, 5}};
  } else if (Is16(format)) {
    c = Channels{{int(raw >> 10 & 31), int(raw >> 5 & 31), int(raw & 31)}, {5, 5, 5}};
  } else {
    c = Channels{{int(raw & 255), int(raw >> 8 & 255), int(raw >> 16 & 255)}, {8, 8, 8}};
  }
  return c;
}

// Nothing is masked here, so each channel must already fit its width; a larger value would spill
// into its neighbour.
std::uint32_t Join(std::int32_t format, const Channels& c) {
  if (format == PF_RGB565 || format == PF_RGB565A4) return c.v[0] << 11 | c.v[1] << 5 | c.v[2];
  if (Is16(format)) return c.v[0] << 10 | c.v[1] << 5 | c.v[2];
  return c.v[0] | c.v[1] << 8 | c.v[2] << 16;
}

const std::int32_t kDrawnPairs[][2] = {
    {PF_RGB565, PF_RGB565},     {PF_RGB555, PF_RGB555},     {PF_RGB888, PF_RGB888},
    {PF_BGR888, PF_BGR888},     {PF_XRGB8888, PF_XRGB8888}, {PF_XBGR8888, PF_XBGR8888},
    {PF_RGB565A4, PF_RGB565A4}, {PF_RGB555A4, PF_RGB555A4}, {PF_ARGB8888, PF_ARGB8888},
    {PF_ABGR8888, PF_ABGR8888}, {PF_RGB888, PF_ARGB8888},   {PF_BGR888, PF_ABGR8888},
    {PF_XRGB8888, PF_ARGB8888}, {PF_XBGR8888, PF_ABGR8888}, {PF_RGB565, PF_RGB565A4},
    {PF_RGB555, PF_RGB555A4},
};

}  // namespace

bool AddSubDraws(std::int32_t dst, std::int32_t src) {
  for (const auto& p : kDrawnPairs) {
    if (p[0] == dst && p[1] == src) return true;
  }
  return false;
}

int AddSubResult(std::int32_t dst, std::int32_t src) {
  // A format without an entry in the pair table still answers kBlitDone against itself, though
  // nothing is drawn.
  return dst == src || AddSubDraws(dst, src) ? kBlitDone : kBlitUnsupported;
}

PixelRule ReferenceAddSub(std::int32_t dst, std::int32_t src, AddSubMode mode, std::int32_t alpha,
                          std::uint32_t key) {
  // A constant alpha whose low byte is 255 is the plain operation.
  const bool weighted = mode.alpha && (alpha & 0xFF) != 255;
  const int a = alpha & 0xFF;
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    const std::uint32_t sRaw = ReadRaw(src, s);
    if (mode.keyed && (sRaw & KeyBits(src)) == (key & KeyBits(src))) return;
    const std::uint32_t dRaw = ReadRaw(dst, d);
    Channels sc = Split(src, sRaw);
    const Channels dc = Split(dst, dRaw);
    for (int i = 0; i < 3; ++i) {
      int& v = sc.v[i];
      const int widen = 8 - sc.bits[i];
      if (weighted) {
        if (dst == src && (dst == PF_RGB565 || dst == PF_RGB555)) {
          v = Level(v, a >> 4);  // sixteen steps only
        } else {
          // Narrow channels are weighted at eight bits and cut back: red 31 at a = 128 becomes
          // 248, then 124, then 15. A 4-bit source alpha of 8 then lowers that to 8.
          v = Mul(a, v << widen) >> widen;
        }
        if (HasAlpha4(src) && !HasAlpha4(dst)) v = Level(v, s[2] & 15);
      } else if (HasAlpha4(src) && !HasAlpha4(dst)) {
        v = Level(v, s[2] & 15);
      } else if (HasAlpha8(src) && !HasAlpha8(dst)) {
        // Reached only when no constant alpha applies: under one, the source's 8-bit alpha is
        // ignored, whereas a 4-bit alpha still multiplies in.
        v = Mul(s[3], v);
      }
      const int max = (1 << sc.bits[i]) - 1;
      v = mode.sub ? SubSat(dc.v[i], v) : AddSat(dc.v[i], v, max);
    }
    std::uint32_t out = Join(dst, sc);
    if (dst == PF_RGB555) {
      // Bit 15: the exclusive or of the two in the plain same-format copy;
      // the destination's wherever the source was weighted.
      const bool plainSame = src == PF_RGB555 && !weighted;
      out |= (dRaw ^ (plainSame ? sRaw : 0)) & 0x8000;
    }
    if (HasPad(dst)) {
      // With s3 at 0 the destination's fourth byte comes through unchanged.
      const std::uint32_t d3 = dRaw >> 24, s3 = dst == src && !weighted ? sRaw >> 24 : 0;
      out |= ((mode.sub ? d3 - s3 : d3 + s3) & 255) << 24;
    }
    if (HasAlpha8(dst)) out |= 0xFF000000u;
    if (HasAlpha4(dst)) {
      d[0] = static_cast<std::uint8_t>(out), d[1] = static_cast<std::uint8_t>(out >> 8);  // alpha and byte 3 stay
    } else {
      WriteRaw(dst, out, d);
    }
  };
}

}  // namespace blittest
