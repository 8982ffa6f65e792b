// The kept copy of the back buffer finds, row by row, the span of pixels that
// changed, whatever blocks the comparison walks the row in.
#include "display/kept_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kW = 800;  // rows of 3200 bytes: several large blocks and a tail
constexpr int kH = 4;
constexpr int kBytes = 4;

struct Picture {
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH * kBytes, 7);
  PixelBuffer Buffer() {
    PixelBuffer p;
    p.valid = 1;
    p.bits = bytes.data();
    p.pitch = kW * kBytes;
    p.clip = Rect{0, 0, kW, kH};
    return p;
  }
  void Touch(int x, int y, int byte = 0) { ++bytes[(static_cast<std::size_t>(y) * kW + x) * kBytes + byte]; }
};

TEST(KeptPicture, EachChangedSpanIsFoundExactlyWhereverItLies) {
  const struct {
    const char* name;
    std::vector<int> touched;  // pixels of row 1
    int byte;                  // the byte of each pixel touched
    Rect changed;
  } cases[] = {
      {"the first pixel", {0}, 0, {0, 1, 1, 2}},
      {"the last pixel's last byte", {kW - 1}, 3, {kW - 1, 1, kW, 2}},
      {"both ends", {0, kW - 1}, 1, {0, 1, kW, 2}},
      {"across a large block's edge", {127, 128}, 0, {127, 1, 129, 2}},
      {"inside the tail after the last large block", {790}, 2, {790, 1, 791, 2}},
      {"one pixel in the middle", {401}, 0, {401, 1, 402, 2}},
      {"a small block's edge", {15, 16}, 3, {15, 1, 17, 2}},
  };
  for (const auto& c : cases) {
    Picture picture;
    CKeptPicture kept;
    CDirtyRectList changed{kDisplayDirtyRects};
    const Rect whole{0, 0, kW, kH};
    kept.TakeChanges(picture.Buffer(), kW, kH, kBytes, {&whole, 1}, &changed);
    changed.Clear();
    for (const int x : c.touched) picture.Touch(x, 1, c.byte);
    kept.TakeChanges(picture.Buffer(), kW, kH, kBytes, {&whole, 1}, &changed);
    ASSERT_EQ(changed.Rects().size(), 1u) << c.name;
    EXPECT_EQ(changed.Rects()[0], c.changed) << c.name;
    EXPECT_TRUE(kept.Matches(picture.Buffer())) << c.name;
    changed.Clear();
    kept.TakeChanges(picture.Buffer(), kW, kH, kBytes, {&whole, 1}, &changed);
    EXPECT_TRUE(changed.Rects().empty()) << c.name << ": the same picture again";
  }
}

}  // namespace
