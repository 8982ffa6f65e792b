// The check screen drawn frame by frame on the headless display: the texts of
// its large cards.
#include "game/check_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"

namespace {


// Dark pixels in the text area of large card i's panel.
int PanelInk(CSurface& frame, int i) {
  using namespace check_layout;
  int ink = 0;
  for (int y = kCardY + kPanelY; y < kCardY + kPanelY + 48; ++y) {
    for (int x = kCardX[i] + kPanelX; x < kCardX[i] + kPanelX + kPanelWidth; ++x) {
      const ColorRef c = frame.GetPixel(x, y);
      ink += (c & 0xFF) < 96 && (c >> 8 & 0xFF) < 96 && (c >> 16 & 0xFF) < 96;
    }
  }
  return ink;
}

TEST(CheckScreen, RevealsTheCardTextsWordByWord) {
  picturetest::ScopedDataBaseDirectory base;
  using namespace check_layout;
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
  CSurface& frame = display.GetBackBuffer();
  CCheckScreen screen;
  ASSERT_EQ(screen.Load(), 0);
  // Frame by frame: the first card's text grows once its wipe has ended.
  std::vector<int> ink;
  for (int f = 0; f <= kSettledFrame; ++f) {
    screen.Draw(frame, static_cast<std::uint32_t>(f));
    if (f == kWipeEnd - 1 || f == kWipeEnd || f == kWipeEnd + 2 || f == kSettledFrame) ink.push_back(PanelInk(frame, 0));
  }
  ASSERT_EQ(ink.size(), 4u);
  EXPECT_EQ(ink[0], 0);
  EXPECT_GT(ink[1], 0);
  EXPECT_GT(ink[2], ink[1]);
  EXPECT_GT(ink[3], ink[2]);
  std::vector<int> settled;
  for (int i = 0; i < kCardCount; ++i) settled.push_back(PanelInk(frame, i));
  for (int i = 0; i < kCardCount; ++i) EXPECT_GT(settled[i], 100) << i;  // the Japanese text too

  // Any frame can be drawn alone: a fresh screen's settled frame shows the
  // same texts, and an earlier frame after it shows less again.
  CCheckScreen alone;
  ASSERT_EQ(alone.Load(), 0);
  alone.Draw(frame, kSettledFrame);
  for (int i = 0; i < kCardCount; ++i) EXPECT_EQ(PanelInk(frame, i), settled[i]) << i;
  alone.Draw(frame, kWipeEnd + 2);
  EXPECT_EQ(PanelInk(frame, 0), ink[2]);
}

}  // namespace
