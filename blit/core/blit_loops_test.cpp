/*
 * Runs the walks on small one-byte-per-pixel buffers and reads back which source pixel reached
 * each destination pixel. Sources are numbered by position and destinations start as 0xEE, so a
 * copied value tells where it came from and a leftover 0xEE shows a pixel that was not written.
 * The stretching tests go through RunBlit, so they cover the set-up's error start together with
 * the stepping that uses it.
 */
#include "blit/core/blit_loops.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "blit/core/pixel_traits.h"

namespace {

using Byte = blit::Pal8Traits;

// A one-byte-per-pixel buffer whose pixel at (x, y) holds x + 16 * y.
struct Bytes {
  std::int32_t w, h;
  std::vector<std::uint8_t> data;
  // Points into data, so a copy of the struct would still view the first one's pixels.
  PixelBuffer view;
  Bytes(std::int32_t w_, std::int32_t h_, bool numbered)
      : w(w_), h(h_), data(static_cast<std::size_t>(w_ * h_), 0xEE) {
    if (numbered) {
      // Values repeat once a row is wider than 16: with 17 columns, the last pixel of row 0 and
      // the first of row 1 are both 16.
      for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % w + 16 * (i / w));
    }
    view = PixelBuffer{1, data.data(), w, Rect{0, 0, w, h}};
  }
};

const auto kCopy = [](std::uint8_t* d, const std::uint8_t* s) { *d = *s; };

// The source columns shown by destination row 0 after stretching `from`
// columns to `to`, with an optional clip.
std::vector<int> Columns(int from, int to, const Rect* clip = nullptr) {
  Bytes src(from, 1, true), dst(to, 1, false);
  const Size size{to, 1};
  // The return value is dropped; a blit that draws nothing shows up as a row of 0xEE.
  blit::RunBlit<Byte, Byte>(dst.view, src.view, 0, 0, nullptr, &size, clip, kCopy);
  return std::vector<int>(dst.data.begin(), dst.data.end());
}

TEST(WalkBlit, NearestNeighbourColumns) {
  struct Case {
    int from, to;
    std::vector<int> columns;
  };
  // Take 5 to 3: the error starts at -4, with remainder 2 and step 1. The first pixel makes it -2
  // and shows column 0; the second reaches 0, so one extra column is taken and column 2 shows; the
  // third shows column 3.
  const Case cases[] = {
      {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}},
      {3, 5, {0, 1, 1, 2, 2}},
      {2, 3, {0, 1, 1}},
      {5, 2, {0, 2}},
      {5, 3, {0, 2, 3}},
      {10, 4, {0, 2, 5, 7}},
      {8, 4, {0, 2, 4, 6}},
      {4, 10, {0, 0, 1, 1, 1, 2, 2, 3, 3, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(Columns(c.from, c.to), c.columns) << c.from << " to " << c.to;
}

TEST(WalkBlit, ClippingKeepsTheColumnsOfTheWholeStretch) {
  const Rect fromThird{2, 0, 100, 1};
  // The clip skips two pixels, so the error is -5 + 2 * 3 = 1. That advances the source by one
  // column and leaves -4, stored as -5, from which the walk shows 1, 2, 2.
  EXPECT_EQ(Columns(3, 5, &fromThird), (std::vector<int>{0xEE, 0xEE, 1, 2, 2}));
  const Rect fromSecond{1, 0, 100, 1};
  EXPECT_EQ(Columns(5, 3, &fromSecond), (std::vector<int>{0xEE, 2, 3}));
  // Every left clip of a few stretches against the unclipped result.
  for (int from : {3, 7, 10}) {
    for (int to : {4, 9, 16}) {
      const std::vector<int> whole = Columns(from, to);
      // k stops short of the full width so that at least one pixel stays visible.
      for (int k = 1; k < to; ++k) {
        const Rect clip{k, 0, 100, 1};
        const std::vector<int> cut = Columns(from, to, &clip);
        EXPECT_TRUE(std::equal(cut.begin() + k, cut.end(), whole.begin() + k)) << from << ">" << to << " k" << k;
      }
    }
  }
}

TEST(WalkBlit, RowsStepLikeColumns) {
  Bytes src(1, 4, true), dst(1, 8, false);
  const Size size{1, 8};
  ASSERT_EQ((blit::RunBlit<Byte, Byte>(dst.view, src.view, 0, 0, nullptr, &size, nullptr, kCopy)), 0);
  EXPECT_EQ(dst.data, (std::vector<std::uint8_t>{0, 0, 16, 16, 32, 32, 48, 48}));
}

TEST(WalkBlit, UnscaledWalkCoversExactlyTheRectangle) {
  // The widths surround the blocks of eight in WalkRow: 1 and 7 use only the remainder loop, 8
  // only the block, 9 and 17 both. The untouched border on all four sides exposes a write outside
  // the rectangle.
  for (int width : {1, 7, 8, 9, 17}) {
    Bytes src(width, 3, true), dst(width + 4, 5, false);
    ASSERT_EQ((blit::RunBlit<Byte, Byte>(dst.view, src.view, 2, 1, nullptr, nullptr, nullptr, kCopy)), 0);
    for (int y = 0; y < dst.h; ++y) {
      for (int x = 0; x < dst.w; ++x) {
        const bool inside = x >= 2 && x < 2 + width && y >= 1 && y < 4;
        EXPECT_EQ(dst.data[y * dst.w + x], inside ? (x - 2) + 16 * (y - 1) : 0xEE) << width;
      }
    }
  }
}

TEST(WalkRect, VisitsTheClippedRectangle) {
  Bytes buf(6, 4, false);
  // Cut to the 6 by 4 buffer this becomes columns 4..5 of rows 0..1, hence four visits.
  const Rect rect{4, -2, 9, 2};
  int count = 0;
  EXPECT_EQ(blit::WalkRect<Byte>(buf.view, &rect, [&](std::uint8_t* d) { *d = 1, ++count; }), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(buf.data[4], 1);
  EXPECT_EQ(buf.data[6 + 5], 1);
  const Rect outside{7, 0, 9, 2};
  EXPECT_EQ(blit::WalkRect<Byte>(buf.view, &outside, [](std::uint8_t*) {}), 1);
}

}  // namespace

namespace {

TEST(WalkBlit, EqualAxisInsideAStretchKeepsItsColumnsWhenClippedByOne) {
  Bytes src(4, 2, true), dst(4, 4, false);
  // The doubled rows force the scaled path although the columns are equal. Clipping one column
  // brings the error to exactly 0, and without the extra advance there, column 1 would show source
  // column 0.
  const Size size{4, 4};  // columns 1:1, rows doubled
  const Rect clip{1, 0, 4, 4};
  ASSERT_EQ((blit::RunBlit<Byte, Byte>(dst.view, src.view, 0, 0, nullptr, &size, &clip, kCopy)), 0);
  EXPECT_EQ(dst.data[1], 1);
  EXPECT_EQ(dst.data[3], 3);
}

}  // namespace
