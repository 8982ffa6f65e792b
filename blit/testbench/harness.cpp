/*
 * Tests blits by running each one beside a plain pixel-by-pixel walk and comparing the surfaces.
 * SweepCases supplies positions, source rectangles, sizes and clips, and ArgsFor turns one of them
 * into call arguments. MatchesReference gives the blit and ReferenceWalk equal copies of the
 * destination, then checks the result code, the guards, the pixels and the untouched source.
 * MatchesResultTable instead checks the result code of each format pair, and that a refused blit
 * draws nothing.
 */
#include "blit/testbench/harness.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace blittest {

namespace {

// Right and bottom are exclusive. The 64-bit coordinates let positions far outside be compared
// without wrapping.
bool Inside(const Rect& r, std::int64_t x, std::int64_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Does no bounds check, so callers must clip x and y first.
std::uint8_t* Address(const PixelBuffer& b, int bytes, std::int64_t x, std::int64_t y) {
  return b.bits + y * b.pitch + x * bytes;
}

std::string RectText(const std::optional<Rect>& r) {
  if (!r) return "null";
  std::ostringstream out;
  out << "{" << r->left << "," << r->top << "," << r->right << "," << r->bottom << "}";
  return out.str();
}

// The returned arguments point into c for the rectangle, size and clip, so c must outlive the call
// that uses them. An absent optional becomes a null pointer.
BlitArgs ArgsFor(const TestSurface& dst, const TestSurface& src, const BlitCase& c, const OperationExtras& e) {
  BlitArgs a;
  a.dst = dst.View(0, e.dstClear);
  a.src = src.View(e.srcKey, 0);
  a.x = c.x;
  a.y = c.y;
  a.srcRect = c.srcRect ? &*c.srcRect : nullptr;
  a.dstSize = c.dstSize ? &*c.dstSize : nullptr;
  a.clip = c.clip ? &*c.clip : nullptr;
  std::copy(std::begin(e.values), std::end(e.values), a.values);
  a.table = e.table;
  return a;
}

}  // namespace

std::string BlitCase::Describe() const {
  std::ostringstream out;
  out << "at (" << x << "," << y << ") src " << RectText(srcRect) << " size ";
  if (dstSize) {
    out << dstSize->width << "x" << dstSize->height;
  } else {
    out << "null";
  }
  out << " clip " << RectText(clip);
  return out.str();
}

// Applies rule to each visible destination pixel and its source pixel, and returns whether there
// was one. Unscaled, pixels outside the source clip are skipped and the rest keep their places.
// Scaled, the source is cut first and the remaining part fills the whole size. A source rectangle
// hanging over the edge therefore behaves differently in the two modes.
bool ReferenceWalk(const PixelBuffer& dst, int dstBytes, const PixelBuffer& src, int srcBytes, std::int32_t x,
                   std::int32_t y, const Rect* srcRect, const Size* dstSize, const Rect* clip, const PixelRule& rule) {
  const Rect s = srcRect ? *srcRect : src.clip;
  const Rect k = dst.ClipRect(clip);
  bool drawn = false;
  // A size equal to the source rectangle's own counts as unscaled, so it gives the same pixels as
  // no size at all.
  if (!dstSize || (dstSize->width == s.Width() && dstSize->height == s.Height())) {
    for (std::int64_t sy = s.top; sy < s.bottom; ++sy) {
      for (std::int64_t sx = s.left; sx < s.right; ++sx) {
        const std::int64_t dx = x + (sx - s.left), dy = y + (sy - s.top);
        if (!Inside(src.clip, sx, sy) || !Inside(k, dx, dy)) continue;
        rule(Address(dst, dstBytes, dx, dy), Address(src, srcBytes, sx, sy));
        drawn = true;
      }
    }
    return drawn;
  }
  if (dstSize->width <= 0 || dstSize->height <= 0) return false;
  const Rect cut = Intersect(s, src.clip);
  if (cut.IsEmpty()) return false;
  // i and j count from the unclipped image's corner, so clipping never changes which source pixel
  // a column shows. With x = -1 and a clip starting at column 1, i starts at 2. If the clip misses
  // the image, the end is not above the start and the loops do not run.
  const std::int64_t firstI = std::max<std::int64_t>(0, std::int64_t{k.left} - x);
  const std::int64_t endI = std::min<std::int64_t>(dstSize->width, std::int64_t{k.right} - x);
  const std::int64_t firstJ = std::max<std::int64_t>(0, std::int64_t{k.top} - y);
  const std::int64_t endJ = std::min<std::int64_t>(dstSize->height, std::int64_t{k.bottom} - y);
  for (std::int64_t j = firstJ; j < endJ; ++j) {
    const std::int64_t sy = cut.top + StretchSource(static_cast<std::int32_t>(j), cut.Height(), dstSize->height);
    for (std::int64_t i = firstI; i < endI; ++i) {
      const std::int64_t sx = cut.left + StretchSource(static_cast<std::int32_t>(i), cut.Width(), dstSize->width);
      rule(Address(dst, dstBytes, x + i, y + j), Address(src, srcBytes, sx, sy));
      drawn = true;
    }
  }
  return drawn;
}

bool ReferenceFill(const PixelBuffer& dst, int bytes, const Rect* rect, const FillRule& rule) {
  const Rect r = dst.ClipRect(rect);
  bool drawn = false;
  for (std::int64_t y = r.top; y < r.bottom; ++y) {
    // The comma puts both expressions into the loop body, so drawn stays false when the clipped
    // rectangle is empty.
    for (std::int64_t x = r.left; x < r.right; ++x) rule(Address(dst, bytes, x, y)), drawn = true;
  }
  return drawn;
}

bool ReferenceBlit(TestSurface& dst, const TestSurface& src, const BlitCase& c, const PixelRule& rule) {
  return ReferenceWalk(dst.Pixels(), dst.Bytes(), src.Pixels(), src.Bytes(), c.x, c.y,
                       c.srcRect ? &*c.srcRect : nullptr, c.dstSize ? &*c.dstSize : nullptr,
                       c.clip ? &*c.clip : nullptr, rule);
}

// Fixed cases come first, then count random ones, and the same seed repeats the same list. The
// source must be at least one pixel in each direction, or the random ranges below would be
// inverted.
std::vector<BlitCase> SweepCases(std::uint32_t seed, int count, Size src, Size dst) {
  std::vector<BlitCase> cases;
  cases.push_back({});
  // Widths 1 to 17 give a loop that works in groups of 2, 4, 8 or 16 pixels each possible
  // remainder.
  for (int w = 1; w <= 17 && w <= src.width; ++w) cases.push_back({1, 1, Rect{0, 0, w, src.height}, {}, {}});
  cases.push_back({-3, -2, {}, {}, {}});
  cases.push_back({dst.width - 2, dst.height - 1, {}, {}, {}});
  cases.push_back({2, 1, {}, {}, Rect{3, 2, dst.width - 1, dst.height - 1}});
  // A width of 19 becomes 39 here, which is no whole multiple, and 10 in the next case, so both
  // enlarging and shrinking meet uneven steps.
  cases.push_back({0, 0, {}, Size{src.width * 2 + 1, src.height * 3}, {}});
  cases.push_back({-1, 0, {}, Size{src.width / 2 + 1, src.height / 2 + 1}, Rect{1, 1, dst.width, dst.height}});
  cases.push_back({0, 0, Rect{1, 1, 2, 2}, Size{5, 5}, {}});
  cases.push_back({dst.width, 0, {}, {}, {}});
  // A size without width makes ReferenceWalk return before drawing, so the blit must leave the
  // destination unchanged.
  cases.push_back({0, 0, {}, Size{0, 4}, {}});
  std::mt19937 random(seed);
  auto between = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int i = 0; i < count; ++i) {
    BlitCase c;
    c.x = between(-dst.width / 2, dst.width);
    c.y = between(-dst.height / 2, dst.height);
    if (between(0, 1)) {
      const int l = between(0, src.width - 1), t = between(0, src.height - 1);
      // The left edge is at most width - 1 and the right at least one more, so the rectangle is
      // never empty and stays inside the source. Braces evaluate left to right, which keeps the
      // order of random draws fixed.
      c.srcRect = Rect{l, t, between(l + 1, src.width), between(t + 1, src.height)};
    }
    if (between(0, 1)) c.dstSize = Size{between(1, dst.width * 2), between(1, dst.height * 2)};
    if (between(0, 2) == 0) {
      const int l = between(-2, dst.width), t = between(-2, dst.height);
      // Unlike the source rectangle, the clip may be empty, since its right can equal its left,
      // and it may reach two pixels beyond the surface. It is never inverted.
      c.clip = Rect{l, t, between(l, dst.width + 2), between(t, dst.height + 2)};
    }
    cases.push_back(c);
  }
  return cases;
}

// The list mixes no rectangle at all, ones hanging over an edge, ones wholly outside on each side,
// and an empty one whose left equals its right.
std::vector<std::optional<Rect>> FillRectCases(Size s) {
  std::vector<std::optional<Rect>> rects = {
      std::nullopt,
      Rect{1, 1, s.width - 2, s.height - 1},
      Rect{-3, -2, 4, s.height + 5},
      Rect{3, 0, s.width + 4, 3},
      Rect{s.width + 2, 0, s.width + 9, 3},
      Rect{-10, 0, -1, 3},
      Rect{0, -6, 4, -1},
      Rect{0, s.height, 4, s.height + 4},
      Rect{4, 4, 4, 9},
      Rect{5, 2, 3, 4},
  };
  for (int w : {1, 7, 8, 9, 17}) rects.push_back(Rect{1, 2, 1 + w, 4});
  return rects;
}

::testing::AssertionResult MatchesReference(const BlitUnderTest& run, const PixelRule& rule, const TestSurface& dst,
                                            const TestSurface& src, const BlitCase& c, const OperationExtras& extras,
                                            int expectedResult) {
  // Both copies start with the same pixels, so one the blit should have left alone shows up as a
  // difference too.
  TestSurface actual = dst, expected = dst;
  const TestSurface source = src;
  const int result = run(ArgsFor(actual, source, c, extras));
  ReferenceBlit(expected, source, c, rule);
  const std::string where = std::string(PixelFormatName(dst.Format())) + "/" + PixelFormatName(src.Format()) +
                            " " + c.Describe();
  // An expected result of -1 accepts either 0 or 1, for callers that do not predict which; any
  // other value must match exactly.
  if (expectedResult == -1 ? (result != 0 && result != 1) : result != expectedResult) {
    return ::testing::AssertionFailure() << where << ": result " << result;
  }
  if (!actual.GuardsIntact()) return ::testing::AssertionFailure() << where << ": wrote outside the pixels";
  if (const std::string d = actual.FirstDifference(expected); !d.empty()) {
    return ::testing::AssertionFailure() << where << ": " << d;
  }
  if (!source.FirstDifference(src).empty()) return ::testing::AssertionFailure() << where << ": source changed";
  return ::testing::AssertionSuccess();
}

// Blits one raw pixel onto another and returns the raw outcome. A wrong result code is recorded as
// a failure without stopping, so the caller still gets the pixel.
std::uint32_t BlitOnePixel(const BlitUnderTest& run, std::int32_t dstFormat, std::int32_t srcFormat,
                           std::uint32_t dstRaw, std::uint32_t srcRaw, const OperationExtras& extras,
                           int expectedResult) {
  TestSurface dst(dstFormat, 1, 1, 0), src(srcFormat, 1, 1, 0);
  dst.SetRaw(0, 0, dstRaw);
  src.SetRaw(0, 0, srcRaw);
  EXPECT_EQ(run(ArgsFor(dst, src, BlitCase{}, extras)), expectedResult)
      << PixelFormatName(dstFormat) << "/" << PixelFormatName(srcFormat);
  return dst.Raw(0, 0);
}

::testing::AssertionResult SweepAgainstReference(const BlitUnderTest& run, const PixelRule& rule,
                                                 std::int32_t dstFormat, std::int32_t srcFormat, std::uint32_t seed,
                                                 int count, const OperationExtras& extras) {
  // The two seeds always differ, so the surfaces do not start from the same one: seed 3 gives 7
  // and 8. The sizes here must match those passed to SweepCases below.
  const TestSurface dst(dstFormat, 23, 13, seed * 2 + 1);
  const TestSurface src(srcFormat, 19, 11, seed * 2 + 2);
  for (const BlitCase& c : SweepCases(seed, count, Size{19, 11}, Size{23, 13})) {
    if (auto r = MatchesReference(run, rule, dst, src, c, extras); !r) return r;
  }
  return ::testing::AssertionSuccess();
}

// Adds the unrecognised format to the known ones, so the result table also covers pairs with no
// valid format. FormatPairsWhere leaves it out.
std::vector<std::int32_t> AllTestFormats() {
  std::vector<std::int32_t> formats(std::begin(kPixelFormats), std::end(kPixelFormats));
  formats.push_back(PF_UNRECOGNISED);
  return formats;
}

std::vector<FormatPair> FormatPairsWhere(const std::function<bool(std::int32_t, std::int32_t)>& served) {
  std::vector<FormatPair> pairs;
  for (std::int32_t d : kPixelFormats) {
    for (std::int32_t s : kPixelFormats) {
      if (served(d, s)) pairs.push_back({d, s});
    }
  }
  return pairs;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, which is why the
// parts are joined this way.
std::string FormatPairName(const ::testing::TestParamInfo<FormatPair>& info) {
  return std::string(PixelFormatName(info.param.dst)) + "_from_" + PixelFormatName(info.param.src);
}

::testing::AssertionResult MatchesResultTable(const BlitUnderTest& run,
                                              const std::function<int(std::int32_t, std::int32_t)>& expected,
                                              const OperationExtras& extras) {
  for (std::int32_t d : AllTestFormats()) {
    for (std::int32_t s : AllTestFormats()) {
      TestSurface dst(d, 9, 5, 3);
      const TestSurface before = dst;
      const TestSurface src(s, 7, 4, 4);
      // At (1,1) the 7 by 4 source covers columns 1 to 7 and rows 1 to 4 of the 9 by 5
      // destination, so no clipping affects the result code.
      const int result = run(ArgsFor(dst, src, BlitCase{1, 1, {}, {}, {}}, extras));
      const std::string where = std::string(PixelFormatName(d)) + "/" + PixelFormatName(s);
      if (result != expected(d, s)) {
        return ::testing::AssertionFailure() << where << ": result " << result << ", expected " << expected(d, s);
      }
      if (!dst.GuardsIntact()) return ::testing::AssertionFailure() << where << ": wrote outside the pixels";
      // Any result other than 0 must leave the pixels as they were. After a 0 the drawn pixels are
      // not compared here.
      if (result != 0 && !dst.FirstDifference(before).empty()) {
        return ::testing::AssertionFailure() << where << ": refused but drew";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace blittest
