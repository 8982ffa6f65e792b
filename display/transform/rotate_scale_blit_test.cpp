/*
 * Checks BltRotateScale in two ways. A recorder stands in for the polygon operation at first, so
 * tests compare the corners, clip and flag that reach it and choose its answer through g_answer.
 * The last test installs blit::DrawPolygon instead and reads pixels back. SetUp empties the
 * recorded calls, and TearDown takes the operation out again.
 */
#include "display/transform/rotate_scale_blit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blit/core/operations.h"
#include "blit/polygon/polygon.h"
#include "display/headless_display.h"
#include "platform/app/application.h"

namespace {

struct PolygonCall {
  std::vector<Point> src, dst;
  bool clipped = false;
  int flag = -1, count = 0;
};
std::vector<PolygonCall> g_calls;
int g_answer = 0;

// Copies the points, as the arrays belong to the call and the tests look at them after it.
int RecordPolygon(const PolygonArgs& a) {
  g_calls.push_back({std::vector<Point>(a.srcPoints, a.srcPoints + a.count),
                     std::vector<Point>(a.dstPoints, a.dstPoints + a.count), a.clip != nullptr, a.flag, a.count});
  return g_answer;
}

class RotateScaleBlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display.SetMode(64, 48, PF_XRGB8888), 0);
    ASSERT_EQ(dst.Create(32, 32, false), 0);
    ASSERT_EQ(src.Create(5, 3, false), 0);
    g_calls.clear();
    g_answer = 0;
    SetPolygonOperation(PolygonOp::Polygon, RecordPolygon);
  }
  void TearDown() override { SetPolygonOperation(PolygonOp::Polygon, nullptr); }

  // Reads four bytes a pixel, which fits the 32-bit mode set in SetUp.
  static std::uint32_t Pixel(const CSurface& s, int x, int y) {
    std::uint32_t v = 0;
    std::memcpy(&v, s.GetPixelBuffer().Row(y) + x * 4, 4);
    return v;
  }

  // Destroyed in reverse order: the surfaces first, then the display, then the thread context.
  ScopedThreadContext context;
  CHeadlessDisplay display;
  CSurface dst, src;
};

TEST_F(RotateScaleBlitTest, HandsTheTurnedCornersToThePolygon) {
  EXPECT_EQ(BltRotateScale(dst, &src, 10, 10, 256, 0x10000, ROTATE_CENTRE), 0);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].src, (std::vector<Point>{{0, 0}, {4, 0}, {4, 2}, {0, 2}}));
  // Unturned, the corners span x 10 to 15 and y 10 to 13; the half turn about (12, 11) maps x to
  // 24 - x and y to 22 - y.
  EXPECT_EQ(g_calls[0].dst, (std::vector<Point>{{14, 12}, {9, 12}, {9, 9}, {14, 9}}));
  EXPECT_EQ(g_calls[0].flag, 0);
  EXPECT_FALSE(g_calls[0].clipped);

  const Rect part{1, 1, 5, 4}, clip{0, 0, 20, 20};
  EXPECT_EQ(BltRotateScale(dst, &src, 10, 10, 0, 0x10000, ROTATE_TOP_LEFT, &part, &clip), 0);
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[1].src, (std::vector<Point>{{1, 1}, {4, 1}, {4, 3}, {1, 3}}));
  EXPECT_TRUE(g_calls[1].clipped);
}

TEST_F(RotateScaleBlitTest, PassesThePolygonsAnswerOn) {
  g_answer = kBlitUnsupported;
  EXPECT_EQ(BltRotateScale(dst, &src, 0, 0, 0, 0x10000, ROTATE_TOP_LEFT), kBlitUnsupported);
  g_answer = 0;
  dst.SetLockFailsForTest(true);
  EXPECT_EQ(BltRotateScale(dst, &src, 0, 0, 0, 0x10000, ROTATE_TOP_LEFT), kBlitNoPixels);
}

TEST_F(RotateScaleBlitTest, NothingWhenTheScaleLeavesNoSide) {
  EXPECT_EQ(BltRotateScale(dst, &src, 0, 0, 0, 0, ROTATE_TOP_LEFT), 0);
  // A scale of 1/16 cuts both sides to 0, as 5 / 16 and 3 / 16 are below 1.
  EXPECT_EQ(BltRotateScale(dst, &src, 0, 0, 0, 0x1000, ROTATE_TOP_LEFT), 0);
  EXPECT_EQ(BltRotateScale(dst, nullptr, 0, 0, 0, 0x10000, ROTATE_TOP_LEFT), kBlitNoPixels);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(RotateScaleBlitTest, DrawsTheSourceUpsideDownAtAHalfTurn) {
  SetPolygonOperation(PolygonOp::Polygon, blit::DrawPolygon);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Every texel gets its own nonzero value, so a pixel still at 0 was not drawn.
      const std::uint32_t v = 0x100u + static_cast<std::uint32_t>(y * 16 + x);
      std::memcpy(src.GetPixelBuffer().Row(y) + x * 4, &v, 4);
    }
  }
  ASSERT_EQ(BltRotateScale(dst, &src, 10, 10, 256, 0x10000, ROTATE_CENTRE), 0);
  // Columns 9 to 14 and rows 9 to 12; the top-left pixel shows the last texel.
  EXPECT_EQ(Pixel(dst, 9, 9), 0x100u + 2 * 16 + 4);
  EXPECT_EQ(Pixel(dst, 14, 12), 0x100u);
  EXPECT_EQ(Pixel(dst, 8, 9), 0u);
  EXPECT_EQ(Pixel(dst, 15, 12), 0u);
}

}  // namespace
