/*
 * Checks how 32-bit blits scale, mirror and clip, and how Displace32 moves pixels by a map of
 * offsets. Numbered sources give each pixel a value that tells its place, and destinations start
 * out filled with one marker value, so a result shows which source pixel was read or that none was
 * written. For the blits, a setup call fills a Blit32Setup, and WalkBlit32 then uses it to visit
 * the pixels; Displace32 does both in one call.
 */
#include "display/blit32.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-bit buffer whose pixel (x, y) holds x + 100 * y.
struct Pixels32 {
  int w, h;
  std::vector<std::uint32_t> data;
  // Points into data, so data must keep its size once the view is made, and a copied Pixels32
  // would still view the pixels of the first.
  PixelBuffer view;
  Pixels32(int w_, int h_, bool numbered) : w(w_), h(h_), data(static_cast<std::size_t>(w_ * h_), 0xEEEEEEEE) {
    if (numbered) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) data[y * w + x] = static_cast<std::uint32_t>(x + 100 * y);
    }
    view = PixelBuffer{1, reinterpret_cast<std::uint8_t*>(data.data()), w * 4, Rect{0, 0, w, h}};
  }
  std::vector<int> Row(int y) const { return std::vector<int>(data.begin() + y * w, data.begin() + (y + 1) * w); }
};

// Stretches a one-row source of `from` numbered pixels over `to` pixels and returns the
// destination row. When the setup returns nonzero, nothing is walked and the row comes back as it
// was filled.
template <bool Mirrored>
std::vector<int> Columns(int from, int to, const Rect* clip = nullptr) {
  Pixels32 src(from, 1, true), dst(to, 1, false);
  const Size size{to, 1};
  Blit32Setup s;
  const int r = Mirrored ? SetupBlit32Mirrored(dst.view, src.view, 0, 0, &s, nullptr, &size, clip)
                         : SetupBlit32(dst.view, src.view, 0, 0, &s, nullptr, &size, clip);
  if (r == 0) blit32::WalkBlit32<Mirrored>(s, dst.view, src.view, [](std::uint32_t* d, const std::uint32_t* p) { *d = *p; });
  return dst.Row(0);
}

// Row hands pixels out as int, so the fill value is converted the same way. It turns negative and
// cannot be taken for a pixel number.
constexpr int kUntouched = static_cast<int>(0xEEEEEEEE);

TEST(SetupBlit32, ScaledColumns) {
  // Two columns over eight do not split four and four: the expected row pins the rounding, with
  // five reads of column 0 and three of column 1.
  EXPECT_EQ(Columns<false>(2, 8), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(Columns<false>(4, 8), (std::vector<int>{0, 0, 0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(Columns<false>(8, 4), (std::vector<int>{0, 2, 4, 6}));
}

TEST(SetupBlit32, MirroredColumns) {
  EXPECT_EQ(Columns<true>(4, 8), (std::vector<int>{3, 3, 2, 2, 1, 1, 0, 0}));
  EXPECT_EQ(Columns<true>(5, 5), (std::vector<int>{4, 3, 2, 1, 0}));
  // Magnified more than twice, the last reads stay inside the source.
  for (int v : Columns<true>(2, 9)) EXPECT_TRUE(v == 0 || v == 1);
}

// A clip on the left must skip into the scaled row, not start the scaling afresh at the clip edge.
// So the clipped row has to equal the tail of the whole row from column k on.
TEST(SetupBlit32, LeftClipKeepsTheScaledColumns) {
  for (int from : {2, 3, 7}) {
    for (int to : {5, 8, 13}) {
      const std::vector<int> whole = Columns<false>(from, to);
      const std::vector<int> mirrored = Columns<true>(from, to);
      for (int k = 1; k < to; ++k) {
        // The right edge of 100 lies beyond the widest destination of 13, so the left edge alone
        // cuts.
        const Rect clip{k, 0, 100, 1};
        const std::vector<int> cut = Columns<false>(from, to, &clip);
        const std::vector<int> cutMirrored = Columns<true>(from, to, &clip);
        EXPECT_TRUE(std::equal(cut.begin() + k, cut.end(), whole.begin() + k)) << from << ">" << to << " k" << k;
        EXPECT_TRUE(std::equal(cutMirrored.begin() + k, cutMirrored.end(), mirrored.begin() + k))
            << "mirrored " << from << ">" << to << " k" << k;
      }
    }
  }
}

TEST(SetupBlit32, UnscaledClipOnTheLeft) {
  Pixels32 src(10, 10, true), dst(100, 100, false);
  Blit32Setup s;
  // At x = -3 the source columns 0 to 2 fall off the left, column 3 lands at 0 and column 9 at 6,
  // which leaves pixel 7 untouched.
  ASSERT_EQ(SetupBlit32(dst.view, src.view, -3, 0, &s, nullptr, nullptr, nullptr), 0);
  blit32::WalkBlit32<false>(s, dst.view, src.view, [](std::uint32_t* d, const std::uint32_t* p) { *d = *p; });
  std::vector<int> row = dst.Row(0);
  EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 8), (std::vector<int>{3, 4, 5, 6, 7, 8, 9, kUntouched}));

  Pixels32 mirroredDst(100, 100, false);
  // Mirroring comes before the cut: the row 9, 8, ... 0 loses its first three, so 6 is the first
  // value left.
  ASSERT_EQ(SetupBlit32Mirrored(mirroredDst.view, src.view, -3, 0, &s, nullptr, nullptr, nullptr), 0);
  blit32::WalkBlit32<true>(s, mirroredDst.view, src.view, [](std::uint32_t* d, const std::uint32_t* p) { *d = *p; });
  row = mirroredDst.Row(0);
  EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 8), (std::vector<int>{6, 5, 4, 3, 2, 1, 0, kUntouched}));
}

TEST(SetupBlit32, NothingToDraw) {
  Pixels32 src(10, 10, true), dst(20, 20, false);
  Blit32Setup s;
  const Size zero{0, 5};
  // Used as the source rectangle below: its right edge 2 lies left of its left edge 6, so its
  // width is negative.
  const Rect inverted{6, 0, 2, 10};
  EXPECT_EQ(SetupBlit32(dst.view, src.view, 0, 0, &s, nullptr, &zero, nullptr), 1);
  EXPECT_EQ(SetupBlit32(dst.view, src.view, 20, 0, &s, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(SetupBlit32Mirrored(dst.view, src.view, 0, 0, &s, &inverted, nullptr, nullptr), 1);
}

// An offset map with the same offset everywhere, plus the table of row pointers Displace32 takes.
// Single entries may be changed later, but resizing a row would leave its pointer dangling.
struct Map {
  std::vector<std::vector<DisplaceOffset>> rows;
  std::vector<const DisplaceOffset*> pointers;
  Map(int w, int h, DisplaceOffset offset) : rows(h, std::vector<DisplaceOffset>(w, offset)) {
    for (auto& r : rows) pointers.push_back(r.data());
  }
};

TEST(Displace32, ZeroMapIsAPlainCopy) {
  Pixels32 src(6, 4, true), dst(6, 4, false);
  Map map(6, 4, {0, 0});
  EXPECT_EQ(Displace32(dst.view, src.view, map.pointers.data(), 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(dst.data, src.data);
}

TEST(Displace32, OffsetsShiftThePicture) {
  Pixels32 src(6, 4, true), dst(6, 4, false);
  Map map(6, 4, {1, 0});
  Displace32(dst.view, src.view, map.pointers.data(), 0, 0, nullptr, nullptr);
  EXPECT_EQ(dst.Row(1), (std::vector<int>{101, 102, 103, 104, 105, kUntouched}));  // outside: skipped
}

TEST(Displace32, ClippedRowsTakeTheirOwnMapRows) {
  Pixels32 src(4, 8, true), dst(4, 8, false);
  Map map(4, 8, {0, 0});
  // With the picture placed at y = -3, destination row 0 is source row 3. The entry set here must
  // therefore show up in its first pixel, which reads column 2 of row 3: 2 + 300 = 302.
  map.rows[3][0] = {2, 0};
  Displace32(dst.view, src.view, map.pointers.data(), 0, -3, nullptr, nullptr);
  EXPECT_EQ(dst.Row(0)[0], 302);  // first drawn row is map row 3
  EXPECT_EQ(dst.Row(0)[1], 301);
}

}  // namespace
