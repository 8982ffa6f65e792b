// Runs a blitter and the reference model side by side and compares every
// byte of the destination (rectangle, row padding and guards), over single
// cases, seeded sweeps and the table of result codes of every format pair.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blit/core/operations.h"
#include "blit/testbench/reference.h"
#include "blit/testbench/test_surface.h"

namespace blittest {

// The arguments of one two-surface blit.
struct BlitCase {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::optional<Rect> srcRect;
  std::optional<Size> dstSize;
  std::optional<Rect> clip;
  std::string Describe() const;
};

// Cases for a source and a destination of the given sizes: fixed ones
// (identity, every row width from 1 to 17, negative positions, clips,
// stretches up and down, nothing left), then `count` seeded random ones.
std::vector<BlitCase> SweepCases(std::uint32_t seed, int count, Size src, Size dst);

// What the operation under test is given besides surfaces and the case.
struct OperationExtras {
  std::uint32_t srcKey = 0;  // native key of the source
  std::uint32_t dstClear = 0;
  std::int32_t values[4] = {0, 0, 0, 0};
  const std::uint8_t* table = nullptr;
};

using BlitUnderTest = std::function<int(const BlitArgs&)>;

// Applies `rule` to every pixel the blit covers, from the closed-form
// mapping: unscaled, each source pixel lands at its offset from (x, y)
// (pixels outside the source are not drawn); scaled, the part of the source
// rectangle inside the source is stretched to the destination size. Only
// pixels inside the clip (cut to the destination) change. Returns false when
// nothing is drawn.
bool ReferenceBlit(TestSurface& dst, const TestSurface& src, const BlitCase& c, const PixelRule& rule);
// The same on raw buffers (the reference operations use it).
bool ReferenceWalk(const PixelBuffer& dst, int dstBytes, const PixelBuffer& src, int srcBytes, std::int32_t x,
                   std::int32_t y, const Rect* srcRect, const Size* dstSize, const Rect* clip, const PixelRule& rule);
// Applies `rule` to every pixel of the rectangle (null: all) cut to the buffer.
bool ReferenceFill(const PixelBuffer& dst, int bytes, const Rect* rect, const FillRule& rule);

// Rectangles for single-surface operations on a surface of the given size:
// null, inside, over each edge, wholly outside on each side, empty, inverted,
// and the row widths 1, 7, 8, 9 and 17 from odd left edges.
std::vector<std::optional<Rect>> FillRectCases(Size surface);

// One case: the operation and the reference on equal copies of `dst`, both
// destinations compared byte by byte, and the operation's result against
// `expectedResult` (-1: 0 or 1, as workers answer 1 when nothing is drawn).
::testing::AssertionResult MatchesReference(const BlitUnderTest& run, const PixelRule& rule, const TestSurface& dst,
                                            const TestSurface& src, const BlitCase& c,
                                            const OperationExtras& extras = {}, int expectedResult = -1);

// A 1 x 1 source pixel over a 1 x 1 destination pixel: the destination's
// value afterwards (its whole pixel, byte 3 included); the operation must
// answer `expectedResult`.
std::uint32_t BlitOnePixel(const BlitUnderTest& run, std::int32_t dstFormat, std::int32_t srcFormat,
                           std::uint32_t dstRaw, std::uint32_t srcRaw, const OperationExtras& extras = {},
                           int expectedResult = 0);

// Every case of SweepCases(seed, count, ...) for one format pair, with seeded
// pixels; stops at the first failure.
::testing::AssertionResult SweepAgainstReference(const BlitUnderTest& run, const PixelRule& rule,
                                                 std::int32_t dstFormat, std::int32_t srcFormat,
                                                 std::uint32_t seed = 1, int count = 200,
                                                 const OperationExtras& extras = {});

// The operation over every pair of pixel formats (and PF_UNRECOGNISED): each
// result must equal expected(dst, src), and a destination must stay
// untouched whenever the result is not 0.
::testing::AssertionResult MatchesResultTable(const BlitUnderTest& run,
                                              const std::function<int(std::int32_t dst, std::int32_t src)>& expected,
                                              const OperationExtras& extras = {});

// All formats the result tables run over.
std::vector<std::int32_t> AllTestFormats();

// A (destination, source) pair of pixel formats, the parameter of tests that
// run once per served pair.
struct FormatPair {
  std::int32_t dst;
  std::int32_t src;
};
// Every pair of formats with a layout for which `served` holds.
std::vector<FormatPair> FormatPairsWhere(const std::function<bool(std::int32_t dst, std::int32_t src)>& served);
// "DST_from_SRC", the name of a pair's test instance.
std::string FormatPairName(const ::testing::TestParamInfo<FormatPair>& info);

}  // namespace blittest
