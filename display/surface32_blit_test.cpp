// The 32-bit image's blitters against references written from their
// formulas: every two-image operation and its mirrored form in both
// variants over seeded sizes, places, source rectangles, scales and clips,
// and the effects on a rectangle of one image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display/image32.h"
#include "display/surface32.h"

namespace {

// Index 0 is blue, 1 green, 2 red and 3 alpha, the byte order of a pixel read as 0xAARRGGBB.
std::uint32_t Channel(std::uint32_t p, int i) { return (p >> (8 * i)) & 0xFF; }

// How a drawn pixel is made from the source and the old destination. Colour keying and mirroring
// are not part of it; they are separate flags in Operation.
enum class Formula { Copy, Average, Weight, Add, Sub, CopyNoAlpha, SrcAlphaWeighted, SrcAlpha, CopyKeepAlpha };

// Each formula channel by channel (blue, green, red; then alpha). `mmx`
// picks the MMX-level variant's column where the two differ.
std::uint32_t Expected(Formula f, bool mmx, std::uint32_t d, std::uint32_t s, std::uint32_t dw, std::uint32_t sw) {
  const std::uint32_t sa = s >> 24, da = d >> 24;
  // Alpha starts at 0 and stays 0 for Weight, SrcAlpha and SrcAlphaWeighted, which never assign
  // it; those formulas clear the destination's alpha.
  std::uint32_t colours = 0, alpha = 0;
  auto each = [&](auto channel) {
    // Results are ORed into place without a mask, so a channel function must return at most 255 or
    // it would spill into the next colour. That is why the sums below are capped.
    for (int i = 0; i < 3; ++i) colours |= std::uint32_t(channel(Channel(s, i), Channel(d, i), i)) << (8 * i);
  };
  switch (f) {
    case Formula::Copy: return s;
    case Formula::CopyNoAlpha: return s & 0xFFFFFF;
    case Formula::CopyKeepAlpha: return (s & 0xFFFFFF) | (d & 0xFF000000);
    case Formula::Average:
      each([](std::uint32_t sc, std::uint32_t dc, int) { return (sc + dc) / 2; });
      // The alphas are ANDed, not averaged: 0x80 with 0xFF gives 0x80, and 0x80 with 0x7F gives 0.
      alpha = sa & da;
      break;
    case Formula::Weight:
      each([&](std::uint32_t sc, std::uint32_t dc, int i) {
        // Each product is divided and truncated before the sum, so the rounding must not be merged
        // into one division. A weight of 255 is not quite one: 255 * 255 / 256 is 254. Two large
        // weights can pass 255, hence the cap.
        return std::min<std::uint32_t>(255, sc * Channel(sw, i) / 256 + dc * Channel(dw, i) / 256);
      });
      break;
    case Formula::Add:
      each([](std::uint32_t sc, std::uint32_t dc, int) { return std::min<std::uint32_t>(255, sc + dc); });
      // Colours saturate in both variants, but the plain one lets alpha wrap: 0xFF + 0x02 is 0xFF
      // for MMX and 0x01 for plain.
      alpha = mmx ? std::min<std::uint32_t>(255, sa + da) : (sa + da) % 256;
      break;
    case Formula::Sub:
      each([](std::uint32_t sc, std::uint32_t dc, int) { return dc > sc ? dc - sc : 0; });
      // Below zero the MMX column stops at 0 while the plain one wraps: 0x02 - 0x03 gives 0
      // against 0xFF.
      alpha = mmx ? (da > sa ? da - sa : 0) : (da - sa) & 0xFF;
      break;
    case Formula::SrcAlpha: {
      // Alpha 255 is raised to 256 so that an opaque source comes through the division by 256
      // unchanged.
      const std::uint32_t ws = sa == 255 ? 256 : sa;
      // The variants differ by one between the ends: for sa = 100 the destination weighs 156 in
      // MMX and 155 in plain. At sa = 0 both give 256, which keeps the destination's colours
      // exact, and at sa = 255 both give 0.
      const std::uint32_t wd = mmx ? 256 - ws : sa == 0 ? 256 : 255 - sa;
      each([&](std::uint32_t sc, std::uint32_t dc, int) { return std::min<std::uint32_t>(255, sc * ws / 256 + dc * wd / 256); });
      break;
    }
    case Formula::SrcAlphaWeighted: {
      const std::uint32_t a = sa == 255 ? 256 : sa;
      each([&](std::uint32_t sc, std::uint32_t dc, int i) {
        // Source alpha scales the source weight down and moves the destination weight back towards
        // 255. With a = 256 and a destination weight of 155, df is 255 - 100 = 155, the plain
        // weight. With a = 0, sf is 0 and df is 255, so a channel of 255 still drops to 254.
        const std::uint32_t sf = a * Channel(sw, i) / 256;
        const std::uint32_t df = 255 - a * (255 - Channel(dw, i)) / 256;
        return std::min<std::uint32_t>(255, sc * sf / 256 + dc * df / 256);
      });
      break;
    }
  }
  return colours | alpha << 24;
}

using PlainFn = int (CSurface32::*)(CImage*, int, int, const Rect*, const Size*, const Rect*);
using WeightedFn = int (CSurface32::*)(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                                       const Rect*);

// One row of the table. Exactly one of `plain` and `weighted` is set in each row; `formula`,
// `keyed` and `mirrored` tell Reference what that method should draw.
struct Operation {
  const char* name;
  Formula formula;
  bool keyed;
  bool mirrored;
  PlainFn plain;
  WeightedFn weighted;
  int Run(CSurface32& dst, CImage* src, int x, int y, std::uint32_t dw, std::uint32_t sw, const Rect* srcRect,
          const Size* size, const Rect* clip) const {
    // The pointers name base class members, so one table row drives both variants. The two weights
    // are dropped for the forms that take none.
    return plain ? (dst.*plain)(src, x, y, srcRect, size, clip) : (dst.*weighted)(src, x, y, dw, sw, srcRect, size, clip);
  }
};

using F = Formula;
using S = CSurface32;
// The rows run through the unmirrored forms and then repeat them mirrored. SrcAlpha and
// SrcAlphaWeighted have no keyed row. A new blitter needs a row here to be covered by
// CheckAgainstTheFormulas.
const Operation kOperations[] = {
    {"CopyKeyed", F::Copy, true, false, &S::CopyKeyed, nullptr},
    {"Copy", F::Copy, false, false, &S::Copy, nullptr},
    {"AverageKeyed", F::Average, true, false, &S::AverageKeyed, nullptr},
    {"Average", F::Average, false, false, &S::Average, nullptr},
    {"WeightKeyed", F::Weight, true, false, nullptr, &S::WeightKeyed},
    {"Weight", F::Weight, false, false, nullptr, &S::Weight},
    {"AddKeyed", F::Add, true, false, &S::AddKeyed, nullptr},
    {"Add", F::Add, false, false, &S::Add, nullptr},
    {"SubKeyed", F::Sub, true, false, &S::SubKeyed, nullptr},
    {"Sub", F::Sub, false, false, &S::Sub, nullptr},
    {"CopyNoAlphaKeyed", F::CopyNoAlpha, true, false, &S::CopyNoAlphaKeyed, nullptr},
    {"CopyNoAlpha", F::CopyNoAlpha, false, false, &S::CopyNoAlpha, nullptr},
    {"SrcAlphaWeighted", F::SrcAlphaWeighted, false, false, nullptr, &S::SrcAlphaWeighted},
    {"SrcAlpha", F::SrcAlpha, false, false, &S::SrcAlpha, nullptr},
    {"CopyKeepAlphaKeyed", F::CopyKeepAlpha, true, false, &S::CopyKeepAlphaKeyed, nullptr},
    {"CopyKeepAlpha", F::CopyKeepAlpha, false, false, &S::CopyKeepAlpha, nullptr},
    {"CopyKeyedMirrored", F::Copy, true, true, &S::CopyKeyedMirrored, nullptr},
    {"CopyMirrored", F::Copy, false, true, &S::CopyMirrored, nullptr},
    {"AverageKeyedMirrored", F::Average, true, true, &S::AverageKeyedMirrored, nullptr},
    {"AverageMirrored", F::Average, false, true, &S::AverageMirrored, nullptr},
    {"WeightKeyedMirrored", F::Weight, true, true, nullptr, &S::WeightKeyedMirrored},
    {"WeightMirrored", F::Weight, false, true, nullptr, &S::WeightMirrored},
    {"AddKeyedMirrored", F::Add, true, true, &S::AddKeyedMirrored, nullptr},
    {"AddMirrored", F::Add, false, true, &S::AddMirrored, nullptr},
    {"SubKeyedMirrored", F::Sub, true, true, &S::SubKeyedMirrored, nullptr},
    {"SubMirrored", F::Sub, false, true, &S::SubMirrored, nullptr},
    {"CopyNoAlphaKeyedMirrored", F::CopyNoAlpha, true, true, &S::CopyNoAlphaKeyedMirrored, nullptr},
    {"CopyNoAlphaMirrored", F::CopyNoAlpha, false, true, &S::CopyNoAlphaMirrored, nullptr},
    {"SrcAlphaWeightedMirrored", F::SrcAlphaWeighted, false, true, nullptr, &S::SrcAlphaWeightedMirrored},
    {"SrcAlphaMirrored", F::SrcAlpha, false, true, &S::SrcAlphaMirrored, nullptr},
    {"CopyKeepAlphaKeyedMirrored", F::CopyKeepAlpha, true, true, &S::CopyKeepAlphaKeyedMirrored, nullptr},
    {"CopyKeepAlphaMirrored", F::CopyKeepAlpha, false, true, &S::CopyKeepAlphaMirrored, nullptr},
};

// --- where each destination pixel reads ----------------------------------------

// One axis of a blit: the first destination offset drawn and the source
// index read at each offset from there. Empty when nothing is drawn.
struct Axis {
  // Meaningful only when `source` has entries; an empty axis makes the loops in Reference draw
  // nothing.
  int start = 0;
  std::vector<int> source;
};

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 4) is -1.
// The divisor must be positive. AxisOf relies on this for the first steps, while the walk's error
// is still negative.
int FloorDiv(std::int64_t a, std::int64_t b) { return static_cast<int>(a >= 0 ? a / b : -((-a + b - 1) / b)); }

// `lo..hi` is the source span asked for, cut here to the source's `size`;
// `length` the destination length when scaled. Scaled, the walk moves `step`
// source pixels per destination pixel plus one more each time its error
// (starting at -length - 1 and growing by the remainder) reaches 0; the
// mirrored forms sample midpoints, with doubled terms, from the right.
Axis AxisOf(int pos, int lo, int hi, int size, std::optional<int> length, bool reversed, bool midpoint) {
  Axis a;
  // An inverted span or one wholly outside the source leaves cutLo >= cutHi, which returns the
  // empty axis.
  const int cutLo = std::max(lo, 0), cutHi = std::min(hi, size);
  if (cutLo >= cutHi) return a;
  if (!length) {
    // Unscaled, pixels lost to the cut still take up room, so the start moves. Span -2..5 of a
    // 4-pixel source at pos 10 draws columns 0..3 from 12; reversed, the one column lost on the
    // right comes first, so columns 3..0 start at 11.
    a.start = pos + (reversed ? hi - cutHi : cutLo - lo);
    for (int i = 0; i < cutHi - cutLo; ++i) a.source.push_back(reversed ? cutHi - 1 - i : cutLo + i);
    return a;
  }
  // Scaled, only the cut span is stretched, over the full length, and the start does not move. A
  // length of zero or less draws nothing, which also keeps the divisions below from dividing by
  // zero. The 64-bit type keeps the products from overflowing.
  const std::int64_t n = *length, sw = cutHi - cutLo;
  if (n <= 0) return a;
  a.start = pos;
  const std::int64_t step = sw / n;
  for (std::int64_t i = 0; i < n; ++i) {
    std::int64_t moved;
    if (!midpoint) {
      // Closed form of the error walk: the error has reached 0 as often as n fits into i *
      // remainder - 1. For 4 pixels over 8, i = 2 gives 7 / 8 = 0 and i = 3 gives 11 / 8 = 1, so
      // the columns run 0 0 0 1 1 2 2 3. The max covers i = 0, where the floor is -1.
      moved = i * step + std::max<std::int64_t>(0, FloorDiv(i * (sw % n) - 1, n));
    } else {
      // With doubled terms the first extra step comes half a period earlier. For 4 over 8, i = 1
      // gives floor(-1 / 16) + 1 = 0 and i = 2 gives floor(7 / 16) + 1 = 1, so `moved` runs 0 0 1
      // 1 2 2 3 3, which reversed reads 3 3 2 2 1 1 0 0.
      moved = i * step + std::max<std::int64_t>(0, FloorDiv(i * 2 * (sw % n) - n - 1, 2 * n) + 1);
    }
    // Reads past the span stay on its last pixel.
    a.source.push_back(reversed ? static_cast<int>(std::max<std::int64_t>(cutHi - 1 - moved, cutLo))
                                : static_cast<int>(std::min<std::int64_t>(cutLo + moved, cutHi - 1)));
  }
  return a;
}

// Owns a source image and shortens access to its surface. Blitters take the image itself, while
// pixels are filled and read through S().
struct Image {
  CImage32 image;
  Image(int w, int h) { image.Create(w, h, false); }
  CSurface32& S() { return image.Surface(); }
  std::vector<std::uint32_t> Pixels() {
    int w = 0, h = 0;
    S().GetSize(&w, &h);
    std::vector<std::uint32_t> out;
    // Copies row by row through Row, so no assumption is made that rows lie next to each other in
    // memory. The result is packed, with pixel (x, y) at y * w + x, the layout Reference indexes.
    for (int y = 0; y < h; ++y) out.insert(out.end(), S().Row(y), S().Row(y) + w);
    return out;
  }
};

// One random blit: source sw x sh, destination dw x dh, drawn at (x, y). An empty optional is
// passed to the blitter as a null pointer.
struct Case {
  int sw, sh, dw, dh, x, y;
  std::optional<Rect> srcRect;
  std::optional<Size> size;
  std::optional<Rect> clip;
  std::uint32_t dstWeights, srcWeights;
  // Gives the geometry for a failure message, leaving out whatever was passed as null.
  std::string Describe() const {
    std::ostringstream o;
    o << "src " << sw << "x" << sh << " dst " << dw << "x" << dh << " at " << x << "," << y;
    if (srcRect) o << " rect " << srcRect->left << "," << srcRect->top << "-" << srcRect->right << "," << srcRect->bottom;
    if (size) o << " size " << size->width << "x" << size->height;
    if (clip) o << " clip " << clip->left << "," << clip->top << "-" << clip->right << "," << clip->bottom;
    return o.str();
  }
};

// The destination the reference draws: every pixel inside the clip (cut to
// the bounds) that the placement reaches.
std::vector<std::uint32_t> Reference(const Operation& op, bool mmx, const Case& c, const std::vector<std::uint32_t>& src,
                                     std::uint32_t key, std::vector<std::uint32_t> dst) {
  // No source rectangle means the whole source.
  const Rect r = c.srcRect.value_or(Rect{0, 0, c.sw, c.sh});
  if (op.mirrored && r.right < r.left) return dst;
  // A size equal to the rectangle's own counts as unscaled, compared before the rectangle is cut
  // to the source. It matters when the rectangle hangs over an edge: columns -2..3 at size 5 keep
  // their places, 2 pixels in, instead of the 3 real columns being stretched over 5.
  const bool scaled = c.size && !(c.size->width == r.Width() && c.size->height == r.Height());
  // Mirroring reverses columns only. Rows keep their direction but still use the midpoint sampling
  // of the mirrored forms, so a scaled mirrored blit can read other rows than its unmirrored twin.
  const Axis cols = AxisOf(c.x, r.left, r.right, c.sw, scaled ? std::optional<int>(c.size->width) : std::nullopt,
                           op.mirrored, op.mirrored);
  const Axis rows = AxisOf(c.y, r.top, r.bottom, c.sh, scaled ? std::optional<int>(c.size->height) : std::nullopt,
                           false, op.mirrored);
  Rect k = c.clip.value_or(Rect{0, 0, c.dw, c.dh});
  // An inverted or outside clip needs no special case: no position can then pass both tests in the
  // loops below.
  k = Rect{std::max(k.left, 0), std::max(k.top, 0), std::min(k.right, c.dw), std::min(k.bottom, c.dh)};
  for (std::size_t j = 0; j < rows.source.size(); ++j) {
    const int y = rows.start + static_cast<int>(j);
    // The clip is applied after the source index is worked out, so clipping hides pixels of a
    // scaled blit without shifting which source pixel the rest show.
    if (y < k.top || y >= k.bottom) continue;
    for (std::size_t i = 0; i < cols.source.size(); ++i) {
      const int x = cols.start + static_cast<int>(i);
      if (x < k.left || x >= k.right) continue;
      const std::uint32_t s = src[static_cast<std::size_t>(rows.source[j] * c.sw + cols.source[i])];
      // The whole 32-bit value is compared, alpha included: 0xFFFF00FF is drawn although its
      // colours are those of the key.
      if (op.keyed && s == key) continue;
      std::uint32_t& d = dst[static_cast<std::size_t>(y * c.dw + x)];
      // A position is visited at most once, so `d` still holds the original destination when the
      // formula reads it.
      d = Expected(op.formula, mmx, d, s, c.dstWeights, c.srcWeights);
    }
  }
  return dst;
}

// Must equal what SetColorKeyRgb(0xFF, 0x00, 0xFF) sets in CheckAgainstTheFormulas, with alpha 0.
constexpr std::uint32_t kKey = 0x00FF00FF;

// Bytes that reach the formulas' corners: alpha 0 and 255 often, and the key
// now and then.
std::uint32_t RandomPixel(std::mt19937& random, bool keys) {
  const std::uint32_t colours = random() & 0xFFFFFF;
  // About one pixel in six becomes the key when `keys` is set; destinations are filled without it.
  if (keys && random() % 6 == 0) return kKey;
  switch (random() % 4) {
    case 0: return colours;
    case 1: return colours | 0xFF000000;
    default: return colours | (random() & 0xFF) << 24;
  }
}

Case RandomCase(std::mt19937& random) {
  // Both ends are included. `hi` must not be below `lo`, since hi - lo + 1 is the modulus and
  // would be 0 for hi = lo - 1.
  auto in = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1)); };
  // Braced lists are evaluated left to right, so the seed fixes which number goes to which field.
  // Turning this into a function call would leave that order to the compiler. Places from -15 to
  // 22 reach past both sides of a destination of up to 20 pixels.
  Case c{in(1, 12), in(1, 12), in(1, 20), in(1, 20), in(-15, 22), in(-15, 22), {}, {}, {}, static_cast<std::uint32_t>(random() & 0xFFFFFF),
         static_cast<std::uint32_t>(random() & 0xFFFFFF)};
  // Left can exceed right, and edges can lie up to 3 pixels outside the source, so empty, inverted
  // and overhanging rectangles all turn up.
  if (random() % 2) c.srcRect = Rect{in(-3, c.sw), in(-3, c.sh), in(0, c.sw + 3), in(0, c.sh + 3)};
  switch (random() % 5) {
    // Tiny sizes include 0, where nothing may be drawn.
    case 0: c.size = Size{in(0, 3), in(0, 3)}; break;
    // Asks for exactly the rectangle's own size, to reach the rule that this is an unscaled blit.
    case 1: c.size = c.srcRect ? Size{c.srcRect->Width(), c.srcRect->Height()} : Size{c.sw, c.sh}; break;
    case 2:
    case 3: c.size = Size{in(1, 30), in(1, 30)}; break;
    default: break;
  }
  // Clips too may be inverted or reach beyond the destination.
  if (random() % 2) c.clip = Rect{in(-5, 20), in(-5, 20), in(0, 25), in(0, 25)};
  return c;
}

template <class Variant>
void CheckAgainstTheFormulas(bool mmx) {
  // The fixed seed gives both variants the same cases and pixels, and a failure repeats on the
  // next run.
  std::mt19937 random(88);
  for (const Operation& op : kOperations) {
    for (int n = 0; n < 300; ++n) {
      const Case c = RandomCase(random);
      Image src(c.sw, c.sh);
      src.S().SetColorKeyRgb(0xFF, 0x00, 0xFF);
      for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x) src.S().Row(y)[x] = RandomPixel(random, true);
      Variant dst;
      ASSERT_EQ(dst.Create(c.dw, c.dh), 0);
      std::vector<std::uint32_t> before;
      for (int y = 0; y < c.dh; ++y)
        for (int x = 0; x < c.dw; ++x) before.push_back(dst.Row(y)[x] = RandomPixel(random, false));
      // Built from the saved pixels before the blit runs, as the blit overwrites the destination
      // its formulas read.
      const std::vector<std::uint32_t> expected = Reference(op, mmx, c, src.Pixels(), kKey, before);

      // The answer must be 0 even for cases where cutting and clipping leave nothing to draw.
      ASSERT_EQ(op.Run(dst, &src.image, c.x, c.y, c.dstWeights, c.srcWeights, c.srcRect ? &*c.srcRect : nullptr,
                       c.size ? &*c.size : nullptr, c.clip ? &*c.clip : nullptr),
                0);
      std::vector<std::uint32_t> got;
      for (int y = 0; y < c.dh; ++y) got.insert(got.end(), dst.Row(y), dst.Row(y) + c.dw);
      // The whole destination is compared, so a write outside the clip or the placement fails as
      // surely as a wrong colour.
      ASSERT_EQ(got, expected) << op.name << (mmx ? " mmx " : " plain ") << c.Describe();
    }
  }
}

// The flag has to match the type, since it picks the alpha and weight column in Expected.
TEST(Surface32Blit, PlainVariantFollowsTheFormulas) { CheckAgainstTheFormulas<CSurface32Plain>(false); }
TEST(Surface32Blit, MmxVariantFollowsTheFormulas) { CheckAgainstTheFormulas<CSurface32Mmx>(true); }

// Wide rows go through the row forms several pixels at a time; every
// alpha and every weight meets every colour there.
TEST(Surface32Blit, WideRowsMatchThePixelFormulas) {
  Image src(256, 8);
  std::vector<std::uint32_t> before;
  std::mt19937 random(7);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Alpha equals the column, so one row passes through all 256 source alphas.
      src.S().Row(y)[x] = static_cast<std::uint32_t>(x) << 24 | (random() & 0xFFFFFF);
      before.push_back(random());
    }
  }
  const std::vector<std::uint32_t> source = src.Pixels();
  CSurface32Plain plain;
  CSurface32Mmx mmx;
  // Weights at 0, at 255, mixed and near the middle. The destination weights are these XOR
  // 0x123456, so a pair need not sum to 255: red 0x80 goes with 0x92, together 274, enough for
  // bright pixels to reach the cap.
  for (const std::uint32_t weights : {0x000000u, 0xFFFFFFu, 0x80FF01u, 0x7F7F7Fu}) {
    for (auto [surface, isMmx] : {std::pair<CSurface32*, bool>{&plain, false}, {&mmx, true}}) {
      ASSERT_EQ(surface->Create(256, 8), 0);
      for (const Formula f : {Formula::SrcAlpha, Formula::Weight, Formula::Copy}) {
        // Restores the destination before each formula, which would otherwise blend onto the
        // result of the previous one.
        for (int y = 0; y < 8; ++y) std::copy(before.begin() + y * 256, before.begin() + (y + 1) * 256, surface->Row(y));
        if (f == Formula::SrcAlpha) surface->SrcAlpha(&src.image, 0, 0, nullptr, nullptr, nullptr);
        if (f == Formula::Weight) surface->Weight(&src.image, 0, 0, weights ^ 0x123456, weights, nullptr, nullptr, nullptr);
        if (f == Formula::Copy) surface->Copy(&src.image, 0, 0, nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < before.size(); ++i) {
          ASSERT_EQ(surface->Row(static_cast<int>(i / 256))[i % 256],
                    Expected(f, isMmx, before[i], source[i], weights ^ 0x123456, weights))
              << static_cast<int>(f) << " at " << i << (isMmx ? " mmx" : " plain");
        }
      }
    }
  }
}

// --- the edge cases of the family ---------------------------------------------

// A one-row source numbered by column into a one-row destination.
std::vector<std::uint32_t> Columns(PlainFn fn, int from, int to, int x = 0) {
  Image src(from, 1);
  // Offset by 0x100 so that column 0 differs from the zero of an untouched destination pixel; the
  // loop at the end takes it off again and reports undrawn pixels as 99.
  for (int i = 0; i < from; ++i) src.S().Row(0)[i] = 0x100 + static_cast<std::uint32_t>(i);
  CSurface32Plain dst;
  dst.CreateCleared(to, 1);
  // Used only at x = 0, where the source is stretched over the whole destination. At another x the
  // size is null and the copy is unscaled.
  const Size size{to, 1};
  (dst.*fn)(&src.image, x, 0, nullptr, x == 0 ? &size : nullptr, nullptr);
  std::vector<std::uint32_t> out;
  for (int i = 0; i < to; ++i) out.push_back(dst.Row(0)[i] ? dst.Row(0)[i] - 0x100 : 99);
  return out;
}

TEST(Surface32Blit, ColumnsOfScaledMirroredAndClippedCopies) {
  using V = std::vector<std::uint32_t>;
  // Error steps for 2 over 8: i = 4 gives (8 - 1) / 8 = 0 and i = 5 gives (10 - 1) / 8 = 1, so the
  // first column is shown five times and the second three.
  EXPECT_EQ(Columns(&S::Copy, 2, 8), (V{0, 0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(Columns(&S::Copy, 4, 8), (V{0, 0, 0, 1, 1, 2, 2, 3}));
  // Shrinking 8 to 4 has step 2 and no remainder, so the walk takes every second column from the
  // first.
  EXPECT_EQ(Columns(&S::Copy, 8, 4), (V{0, 2, 4, 6}));
  EXPECT_EQ(Columns(&S::CopyMirrored, 4, 8), (V{3, 3, 2, 2, 1, 1, 0, 0}));
  // A ten-pixel source at x = -3 shows its columns 3..9 at 0..6.
  EXPECT_EQ(Columns(&S::Copy, 10, 9, -3), (V{3, 4, 5, 6, 7, 8, 9, 99, 99}));
}

// A 2 x 1 image of the two pixels, with alpha when `alpha`.
struct Pair {
  // The image is 1 x 1 and holds the single pixel `p`; the flag written through AlphaFlag is what
  // lets Draw choose between its alpha and non-alpha paths.
  Image image{1, 1};
  Pair(std::uint32_t p, bool alpha) {
    image.S().Row(0)[0] = p;
    *image.S().AlphaFlag() = alpha ? 1 : 0;
  }
};

// Draws one source pixel on one destination pixel and returns the result. The key is set to
// 0x00010203, so passing that value as `s` tests transparency.
template <class Variant>
std::uint32_t DrawOnto(std::uint32_t d, std::uint32_t s, bool alpha, int opacity) {
  Pair src(s, alpha);
  src.image.S().SetColorKeyRgb(1, 2, 3);
  Variant dst;
  dst.Create(1, 1);
  dst.Row(0)[0] = d;
  dst.Draw(&src.image.image, 0, 0, opacity, nullptr, nullptr, nullptr);
  return dst.Row(0)[0];
}

TEST(Surface32Blit, DrawAtNoAndFullOpacity) {
  for (const bool alpha : {false, true}) {
    // At opacity 0 the destination keeps even its alpha, unlike a Weight blit, which would clear
    // it.
    EXPECT_EQ(DrawOnto<CSurface32Plain>(0x11223344, 0x80AABBCC, alpha, 0), 0x11223344u);
    EXPECT_EQ(DrawOnto<CSurface32Plain>(0x11223344, 0x80AABBCC, alpha, -5), 0x11223344u);  // clamped to 0
  }
  // 256 (and above, clamped) is DrawOpaque: a keyed copy, or SrcAlpha.
  EXPECT_EQ(DrawOnto<CSurface32Plain>(0x11223344, 0x80AABBCC, false, 256), 0x80AABBCCu);
  EXPECT_EQ(DrawOnto<CSurface32Plain>(0x11223344, 0x00010203, false, 300), 0x11223344u);  // the key
  // SrcAlpha writes alpha 0, so an opaque source arrives with its colours but without its 0xFF.
  EXPECT_EQ(DrawOnto<CSurface32Plain>(0x11223344, 0xFFAABBCC, true, 256), 0x00AABBCCu);
  // Between, the weights o and 255 - o per colour (SrcAlphaWeighted with alpha).
  const std::uint32_t w = 100 * 0x010101;
  // Opacity 100 gives the source 100 and the destination 155 per colour. Blue: 204 * 100 / 256 =
  // 79 plus 68 * 155 / 256 = 41 makes 120.
  EXPECT_EQ(DrawOnto<CSurface32Mmx>(0x11223344, 0x80AABBCC, false, 100),
            Expected(Formula::Weight, true, 0x11223344, 0x80AABBCC, 0xFFFFFF - w, w));
  EXPECT_EQ(DrawOnto<CSurface32Mmx>(0x11223344, 0x80AABBCC, true, 100),
            Expected(Formula::SrcAlphaWeighted, true, 0x11223344, 0x80AABBCC, 0xFFFFFF - w, w));
}

// Blits one pixel onto another with no rectangle, size or clip, so the result shows the formula
// alone.
template <class Variant>
std::uint32_t BlitOnto(PlainFn fn, std::uint32_t d, std::uint32_t s) {
  Pair src(s, true);
  Variant dst;
  dst.Create(1, 1);
  dst.Row(0)[0] = d;
  (dst.*fn)(&src.image.image, 0, 0, nullptr, nullptr, nullptr);
  return dst.Row(0)[0];
}

TEST(Surface32Blit, SourceAlphaAtItsEnds) {
  for (const bool mmx : {false, true}) {
    auto run = [&](std::uint32_t d, std::uint32_t s) {
      return mmx ? BlitOnto<CSurface32Mmx>(&S::SrcAlpha, d, s) : BlitOnto<CSurface32Plain>(&S::SrcAlpha, d, s);
    };
    EXPECT_EQ(run(0x7F112233, 0x00AABBCC), 0x00112233u) << mmx;  // alpha 0: D's colours, alpha 0
    EXPECT_EQ(run(0x7F112233, 0xFFAABBCC), 0x00AABBCCu) << mmx;  // alpha 255: S's colours
  }
}

TEST(Surface32Blit, AddAndSubKeepOrSaturateTheAlphaByVariant) {
  // Each colour is 0x80 + 0x80 = 0x100, capped to 0xFF, while alpha 0x02 + 0xFF = 0x101 keeps only
  // 0x01.
  EXPECT_EQ(BlitOnto<CSurface32Plain>(&S::Add, 0x02808080, 0xFF808080), 0x01FFFFFFu);
  EXPECT_EQ(BlitOnto<CSurface32Mmx>(&S::Add, 0x02808080, 0xFF808080), 0xFFFFFFFFu);
  // Red 0x80 - 0xFF stops at 0, green loses nothing, blue is 0x80 - 0x10 = 0x70, and alpha 0x02 -
  // 0x03 wraps to 0xFF.
  EXPECT_EQ(BlitOnto<CSurface32Plain>(&S::Sub, 0x02808080, 0x03FF0010), 0xFF008070u);
  EXPECT_EQ(BlitOnto<CSurface32Mmx>(&S::Sub, 0x02808080, 0x03FF0010), 0x00008070u);
}

TEST(Surface32Blit, NoPixelsOrNoThirtyTwoBitSourceAnswersOne) {
  Image src(2, 2);
  // `empty` is never created, so it has no pixels to draw on.
  CSurface32Plain empty, dst;
  ASSERT_EQ(dst.Create(2, 2), 0);
  EXPECT_EQ(empty.Copy(&src.image, 0, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dst.Copy(nullptr, 0, 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dst.Draw(nullptr, 0, 0, 128, nullptr, nullptr, nullptr), 1);
  // An image that was never created, as opposed to the null pointer above; both must answer 1.
  CImage32 none;
  EXPECT_EQ(dst.WeightMirrored(&none, 0, 0, 1, 2, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dst.Copy(&src.image, 50, 50, nullptr, nullptr, nullptr), 0);  // nothing left: still 0
}

// --- effects on one image ----------------------------------------------------------

struct RectCase {
  int w, h;
  std::optional<Rect> rect;
};

RectCase RandomRectCase(std::mt19937& random) {
  auto in = [&](int lo, int hi) { return lo + static_cast<int>(random() % static_cast<std::uint32_t>(hi - lo + 1)); };
  RectCase c{in(1, 14), in(1, 14), {}};
  // Three cases in four get a rectangle, which may overhang the image, miss it or be inverted.
  if (random() % 4) c.rect = Rect{in(-4, c.w), in(-4, c.h), in(-1, c.w + 4), in(-1, c.h + 4)};
  return c;
}

// The rectangle cut to the bounds, and whether (x, y) is inside it.
Rect Cut(const RectCase& c) {
  // The result can come out empty or inverted, so callers ask IsEmpty before treating it as an
  // area.
  const Rect r = c.rect.value_or(Rect{0, 0, c.w, c.h});
  return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, c.w), std::min(r.bottom, c.h)};
}
bool Inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Runs `effect` on a random image and checks every pixel against
// `expected(original pixels, x, y, rect)` inside the cut rectangle and the
// original outside; `result` is the answer expected.
template <class Variant, class Effect, class Pixel, class Result>
void CheckEffect(const char* name, Effect effect, Pixel expected, Result result) {
  // Reseeded on each call, so every effect is checked on the same run of images and rectangles.
  std::mt19937 random(4111);
  for (int n = 0; n < 400; ++n) {
    const RectCase c = RandomRectCase(random);
    Variant s;
    ASSERT_EQ(s.Create(c.w, c.h), 0);
    std::vector<std::uint32_t> before;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) before.push_back(s.Row(y)[x] = RandomPixel(random, false));
    const Rect r = Cut(c);
    // Runs from -20 to 279, past both ends of the 0..256 range that Scaled clamps to.
    const int param = static_cast<int>(random() % 300) - 20;
    ASSERT_EQ(effect(s, c.rect ? &*c.rect : nullptr, param), result(c, r, param)) << name;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const std::uint32_t old = before[static_cast<std::size_t>(y * c.w + x)];
        // `expected` is called only where the effect should have drawn. That guard keeps Mosaic's
        // formula from dividing by a step of 0 and Blur's from reading neighbours outside the
        // image.
        const bool drawn = !r.IsEmpty() && Inside(r, x, y) && result(c, r, param) == 0;
        ASSERT_EQ(s.Row(y)[x], drawn ? expected(before, c.w, x, y, r, param) : old)
            << name << " " << c.w << "x" << c.h << " param " << param << " at " << x << "," << y;
      }
    }
  }
}

int Clamped(int a) { return std::clamp(a, 0, 256); }
// 256 means unchanged and 128 half: Scaled(200, 128) is 100. Factors outside 0..256 act as the
// nearest end.
std::uint32_t Scaled(std::uint32_t v, int a) { return v * static_cast<std::uint32_t>(Clamped(a)) / 256; }
// Answers 0 for every case, including rectangles that miss the image; the effects that answer 1
// there use colourResult instead.
auto kZeroOrOne = [](const RectCase&, const Rect&, int) { return 0; };

TEST(Surface32Effects, RecolouringEffectsFollowTheirFormulas) {
  using P = const std::vector<std::uint32_t>&;
  auto at = [](P p, int w, int x, int y) { return p[static_cast<std::size_t>(y * w + x)]; };
  CheckEffect<CSurface32Plain>(
      "InvertRgb", [](CSurface32& s, const Rect* r, int) { return s.InvertRgb(r); },
      [&](P p, int w, int x, int y, const Rect&, int) { return at(p, w, x, y) ^ 0xFFFFFFu; }, kZeroOrOne);
  CheckEffect<CSurface32Plain>(
      "InvertAlpha", [](CSurface32& s, const Rect* r, int) { return s.InvertAlpha(r); },
      [&](P p, int w, int x, int y, const Rect&, int) { return at(p, w, x, y) ^ 0xFF000000u; }, kZeroOrOne);
  CheckEffect<CSurface32Mmx>(
      "ScaleBrightness", [](CSurface32& s, const Rect* r, int a) { return s.ScaleBrightness(a, r); },
      [&](P p, int w, int x, int y, const Rect&, int a) {
        // The result is built from the three colours alone, so ScaleBrightness is expected to
        // leave alpha 0 whatever the factor.
        const std::uint32_t v = at(p, w, x, y);
        return Scaled(Channel(v, 2), a) << 16 | Scaled(Channel(v, 1), a) << 8 | Scaled(Channel(v, 0), a);
      },
      kZeroOrOne);
  CheckEffect<CSurface32Plain>(
      "ScaleAlpha", [](CSurface32& s, const Rect* r, int a) { return s.ScaleAlpha(a, r); },
      [&](P p, int w, int x, int y, const Rect&, int a) {
        const std::uint32_t v = at(p, w, x, y);
        return (v & 0xFFFFFF) | Scaled(v >> 24, a) << 24;
      },
      kZeroOrOne);
  auto colourResult = [](const RectCase& c, const Rect& r, int) {
    // An inverted rectangle or one that misses the image answers 1 here, where the inverting and
    // scaling effects answer 0.
    return (c.rect && c.rect->right < c.rect->left) || r.IsEmpty() ? 1 : 0;
  };
  for (const bool mmx : {false, true}) {
    // Multiplying by 0 to 3 varies the colour, with carries between bytes: twice 0x10F080 is
    // 0x21E100. The top byte stays 0, so the pixel's alpha should not change in either variant.
    auto add = [](CSurface32& s, const Rect* r, int a) { return s.AddColour(0x10F080u * static_cast<std::uint32_t>(a & 3), r); };
    auto sub = [](CSurface32& s, const Rect* r, int a) { return s.SubColour(0x10F080u * static_cast<std::uint32_t>(a & 3), r); };
    auto addExpected = [&](P p, int w, int x, int y, const Rect&, int a) {
      return Expected(Formula::Add, mmx, at(p, w, x, y), 0x10F080u * static_cast<std::uint32_t>(a & 3), 0, 0);
    };
    auto subExpected = [&](P p, int w, int x, int y, const Rect&, int a) {
      return Expected(Formula::Sub, mmx, at(p, w, x, y), 0x10F080u * static_cast<std::uint32_t>(a & 3), 0, 0);
    };
    if (mmx) {
      CheckEffect<CSurface32Mmx>("AddColour", add, addExpected, colourResult);
      CheckEffect<CSurface32Mmx>("SubColour", sub, subExpected, colourResult);
    } else {
      CheckEffect<CSurface32Plain>("AddColour", add, addExpected, colourResult);
      CheckEffect<CSurface32Plain>("SubColour", sub, subExpected, colourResult);
    }
  }
}

TEST(Surface32Effects, MosaicAndBlurFollowTheirFormulas) {
  using P = const std::vector<std::uint32_t>&;
  auto at = [](P p, int w, int x, int y) { return p[static_cast<std::size_t>(y * w + x)]; };
  // Every pixel takes the top-left pixel of its block, blocks counted from
  // the rectangle's corner. Steps below 1 answer -2.
  CheckEffect<CSurface32Plain>(
      "Mosaic", [](CSurface32& s, const Rect* r, int step) { return s.Mosaic(step % 7, r); },
      [&](P p, int w, int x, int y, const Rect& r, int step) {
        // The remainder keeps the sign of `step`, so it runs from -6 to 6, but only values of 1
        // and up get here. Dividing and multiplying by k rounds an offset down to its block's
        // start: offset 6 with k = 4 gives 4.
        const int k = step % 7;
        return at(p, w, r.left + (x - r.left) / k * k, r.top + (y - r.top) / k * k);
      },
      [](const RectCase&, const Rect&, int step) { return step % 7 < 1 ? -2 : 0; });

  // Each colour: (sum of weight x (channel AND 0xF8)) / 8 over the pixel (4)
  // and its neighbours (1 each; at a side column the other side weighs 2).
  auto blurred = [&](P p, int w, int x, int y, const Rect& r) {
    std::uint32_t out = at(p, w, x, y) & 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
      // Clearing the low three bits caps the sum at 8 * 0xF8, so a flat white area comes out as
      // 0xF8, not 0xFF.
      auto c = [&](int px, int py) { return Channel(at(p, w, px, py), i) & 0xF8; };
      std::uint32_t sum = 4 * c(x, y) + c(x, y - 1) + c(x, y + 1);
      // A side column has only its inner neighbour within the rectangle; counting it twice keeps
      // the total weight at 8. All neighbours are original pixels, so an already blurred one must
      // not feed the next.
      sum += x == r.left ? 2 * c(x + 1, y) : x == r.right - 1 ? 2 * c(x - 1, y) : c(x - 1, y) + c(x + 1, y);
      out |= (sum / 8) << (8 * i);
    }
    return out;
  };
  CheckEffect<CSurface32Plain>(
      "Blur", [](CSurface32& s, const Rect* r, int) { return s.Blur(r); },
      [&](P p, int w, int x, int y, const Rect& r, int) {
        // The top row is left as it was.
        if (y == r.top) return at(p, w, x, y);
        // It takes the blurred result of the row above, alpha included, not that row's original
        // pixels.
        return blurred(p, w, x, y == r.bottom - 1 ? y - 1 : y, r);  // the bottom row copies the one above
      },
      [](const RectCase&, const Rect& r, int) { return r.IsEmpty() ? 1 : r.Width() < 4 || r.Height() < 4 ? 2 : 0; });
}

TEST(Surface32Effects, MosaicBlocksAreCutAtTheEdges) {
  CSurface32Plain s;
  ASSERT_EQ(s.Create(10, 10), 0);
  // Each pixel encodes its position, so a result tells which source pixel it came from: 408 is
  // column 8 of row 4.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) s.Row(y)[x] = static_cast<std::uint32_t>(x + 100 * y);
  ASSERT_EQ(s.Mosaic(4, nullptr), 0);
  EXPECT_EQ(std::vector<std::uint32_t>(s.Row(0), s.Row(0) + 10), (std::vector<std::uint32_t>{0, 0, 0, 0, 4, 4, 4, 4, 8, 8}));
  // The last block in each direction is only 2 wide, starting at 8, so column 9 shows column 8,
  // and row 9 shows 808.
  for (int y = 0; y < 10; ++y) EXPECT_EQ(s.Row(y)[9], static_cast<std::uint32_t>(8 + 100 * (y / 4 * 4))) << y;
  EXPECT_EQ(s.Mosaic(0, nullptr), -2);
  EXPECT_EQ(s.Mosaic(-3, nullptr), -2);
}

TEST(Surface32Effects, BlurNeedsFourByFourAndScaleAlphaOfOneReturnsAtOnce) {
  CSurface32Plain s;
  // Three columns are one too few for the blur, however many rows there are.
  ASSERT_EQ(s.Create(3, 10), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 3; ++x) s.Row(y)[x] = 0x00FFFFFFu * static_cast<std::uint32_t>((x + y) & 1);
  EXPECT_EQ(s.Blur(nullptr), 2);
  // The checkerboard is 0 at (1, 1) with white on all four sides, so a blur that ran despite
  // answering 2 would leave it brighter.
  EXPECT_EQ(s.Row(1)[1], 0u);
  // Starts beyond the 3 columns, so the cut rectangle is empty; that is tested before the minimum
  // size and answers 1, not 2.
  const Rect outside{5, 0, 9, 4};
  EXPECT_EQ(s.Blur(&outside), 1);
  CSurface32Plain empty;
  EXPECT_EQ(empty.ScaleAlpha(256, nullptr), 0);  // before even looking for pixels
  EXPECT_EQ(empty.ScaleAlpha(255, nullptr), 1);
  EXPECT_EQ(empty.Blur(nullptr), 1);
}

// --- alpha from another image -----------------------------------------------------

// The ramp entry of blue byte v: aHi from hi, else aLo up to lo, else the
// line between them (truncated toward zero); its low byte.
std::uint32_t RampOf(int v, int lo, int hi, int aLo, int aHi) {
  std::int64_t a;
  // Testing `hi` first decides crossed limits: with lo >= hi, a value at or above `hi` takes aHi
  // and the rest aLo. The division is reached only for lo < v < hi, so its divisor is positive.
  if (v >= hi) {
    a = aHi;
  } else if (v <= lo) {
    a = aLo;
  } else {
    a = aLo + (std::int64_t{aHi} - aLo) * (v - lo) / (std::int64_t{hi} - lo);
  }
  // Values outside a byte wrap instead of being clamped: 300 becomes 44 and -1 becomes 255.
  return static_cast<std::uint32_t>(a) & 0xFF;
}

TEST(Surface32Effects, AlphaFromASourceOfTheSameSize) {
  std::mt19937 random(38);
  for (int n = 0; n < 300; ++n) {
    const RectCase c = RandomRectCase(random);
    Image src(c.w, c.h);
    CSurface32Plain dst;
    ASSERT_EQ(dst.Create(c.w, c.h), 0);
    std::vector<std::uint32_t> before;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        src.S().Row(y)[x] = RandomPixel(random, false);
        before.push_back(dst.Row(y)[x] = RandomPixel(random, false));
      }
    }
    // Limits from -30 to 269 and alphas from -100 to 499 cover crossed limits, limits no blue byte
    // can reach, and alphas that do not fit a byte.
    const int lo = static_cast<int>(random() % 300) - 30, hi = static_cast<int>(random() % 300) - 30;
    const int aLo = static_cast<int>(random() % 600) - 100, aHi = static_cast<int>(random() % 600) - 100;
    const Rect* rect = c.rect ? &*c.rect : nullptr;
    const Rect r = Cut(c);
    // A second copy of the original destination, so the ramp and the scaled copy are each checked
    // from the same start.
    CSurface32Plain ramped;
    ASSERT_EQ(ramped.Create(c.w, c.h), 0);
    for (int y = 0; y < c.h; ++y) std::copy(before.begin() + y * c.w, before.begin() + (y + 1) * c.w, ramped.Row(y));
    // Both calls answer 0 even when the rectangle misses the image.
    ASSERT_EQ(ramped.AlphaRamp(&src.image, lo, hi, aLo, aHi, rect), 0);
    ASSERT_EQ(dst.CopyScaledAlpha(&src.image, aLo, rect), 0);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const std::uint32_t old = before[static_cast<std::size_t>(y * c.w + x)], s = src.S().Row(y)[x];
        const bool inside = !r.IsEmpty() && Inside(r, x, y);
        // AlphaRamp keeps the destination's colours and takes only alpha, from the source's blue
        // byte; the source's own alpha plays no part.
        ASSERT_EQ(ramped.Row(y)[x], inside ? (old & 0xFFFFFF) | RampOf(static_cast<int>(s & 0xFF), lo, hi, aLo, aHi) << 24 : old)
            << "ramp " << lo << ".." << hi << " " << aLo << ".." << aHi << " blue " << (s & 0xFF);
        // CopyScaledAlpha replaces the colours as well, and clamps aLo to 0..256 where the ramp
        // wraps it.
        ASSERT_EQ(dst.Row(y)[x], inside ? (s & 0xFFFFFF) | Scaled(s >> 24, aLo) << 24 : old) << "scaled " << aLo;
      }
    }
  }
  Image small(2, 2);
  CSurface32Plain dst;
  // One row taller than the source: unlike the blitters, these two need equal sizes and answer 1
  // otherwise.
  ASSERT_EQ(dst.Create(2, 3), 0);
  EXPECT_EQ(dst.AlphaRamp(&small.image, 0, 255, 0, 255, nullptr), 1);
  EXPECT_EQ(dst.CopyScaledAlpha(&small.image, 128, nullptr), 1);
  EXPECT_EQ(dst.CopyScaledAlpha(nullptr, 128, nullptr), 1);
}

}  // namespace
