/*
 * Checks the marker tasks by driving Update and Draw by hand and reading pixels back from the
 * fixture's back buffer. The fixture writes small bitmaps and layouts first, because the line
 * panel loads its strips in its constructor and the sprite measures its frame in Setup. Expected
 * frames, offsets and pixels follow from those picture sizes.
 */
#include "deck/marker_sprites.h"

#include <gtest/gtest.h>

#include <memory>

#include "blit/polygon/cos_table.h"
#include "shell/widgets/widget_test_fixture.h"

namespace {

// A strip of five 10 x 8 frames, frame i in colour 0x100000 * (i + 1).
std::string FiveFrames() {
  // Forty rows make five frames of 8, so y / 8 + 1 gives each frame a red of its own, 0x10 to
  // 0x50. The top left pixel alone carries the key colour.
  picturetest::BmpFile file;
  file.width = 10;
  file.height = 40;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 10; ++x) file.pixels.push_back(x == 0 && y == 0 ? kWidgetKeyRgb : 0x100000u * (y / 8 + 1));
  }
  return FileBytes(picturetest::MakeBmp(file));
}

class MarkerTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // The files must be in place before the table loads them, and the line strips before a test
    // constructs a panel.
    PutFile("Vask/y/deck_c/strip.bmp", FiveFrames());
    PutLayout("deck_c/strip.txt", {"strip.bmp"});
    ASSERT_EQ(strips.LoadFromDataFolder("deck_c/strip.txt"), 0);
    // Dash strips of 40 pixels, 2 thick: white then black pixels in turn.
    PutFile("Vask/y/deck_c/line_h.bmp", SolidPicture(40, 2, 0xFFFFFF, 0));
    PutFile("Vask/y/deck_c/line_v.bmp", SolidPicture(2, 40, 0xFFFFFF, 0));
    PutLayout("deck_c/line.txt", {"line_h.bmp", "line_v.bmp"});
  }
  // Tells only that something was painted over the backdrop, not which colour.
  bool Drawn(int x, int y) { return Pixel(x, y) != kWidgetBackdrop; }

  CLocalizedImageTable strips;
};

TEST_F(MarkerTest, AStripStepsItsFramesByItsDelay) {
  struct Case {
    int delay;
    int framesPerStep;
  };
  // The delays cover an odd and an even countdown, the shortest one and none at all. Delay 1 goes
  // to 0 and then steps, as delay 2 does, so both take two updates per frame.
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{5, 4}, Case{2, 2}}) {
    SCOPED_TRACE(c.delay);
    CStripSprite sprite;
    sprite.SetImageTable(&strips);
    sprite.Setup(0, 5, c.delay, 0, CStripSprite::kModeLoop, 0);
    EXPECT_EQ(sprite.GetFrameHeight(), 8);
    std::vector<int> frames;
    for (int i = 0; i < 5 * c.framesPerStep; ++i) {
      sprite.Update();
      frames.push_back(sprite.GetFrame());
    }
    for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
      // Five whole steps bring the strip back to frame 0, so the wrap is checked too. With delay
      // 5, updates 1 to 3 stay on frame 0, update 4 shows frame 1 and update 20 shows frame 0
      // again.
      EXPECT_EQ(frames[i], ((i + 1) / c.framesPerStep) % 5) << "update " << i + 1;
    }
  }
}

TEST_F(MarkerTest, AStripOfNoFramesCountsOne) {
  CStripSprite sprite;
  sprite.SetImageTable(&strips);
  sprite.Setup(0, 0, 0, 0, CStripSprite::kModeLoop, 0);
  EXPECT_EQ(sprite.GetFrameCount(), 1);
  EXPECT_EQ(sprite.GetFrameHeight(), 40);
  // With delay 0 the frame steps at once to 1, which reaches the count of 1 and wraps to 0.
  sprite.Update();
  EXPECT_EQ(sprite.GetFrame(), 0);
}

TEST_F(MarkerTest, TheBlinkFadesInHoldsAndFadesOut) {
  EXPECT_EQ(CStripSprite::BlinkAlpha(0), 0);
  for (int p = 64; p < 192; ++p) EXPECT_EQ(CStripSprite::BlinkAlpha(p), 255) << p;
  // The fade out starts at the cosine of 0, and its 65536 shifted right by 8 is 256, one above the
  // 255 that is held before it.
  EXPECT_EQ(CStripSprite::BlinkAlpha(192), 256);
  // The mask turns the negative angle -64 into table index 448.
  EXPECT_EQ(CStripSprite::BlinkAlpha(32), g_CosTable[(64 - 128) & 511] >> 8);
  EXPECT_LT(CStripSprite::BlinkAlpha(32), CStripSprite::BlinkAlpha(48));
  EXPECT_GT(CStripSprite::BlinkAlpha(224), CStripSprite::BlinkAlpha(240));
}

TEST_F(MarkerTest, AStripDrawsItsFrameAndAdvancesTheBlink) {
  CStripSprite sprite;
  sprite.SetImageTable(&strips);
  // Frame 2 is rows 16 to 23 of the strip. Drawn at y 60 it covers rows 60 to 67, so row 68 must
  // still be backdrop.
  sprite.Setup(0, 5, 5, 0, CStripSprite::kModeLoop, 2);
  sprite.SetPosition(50, 60);
  sprite.Draw(&Back());
  EXPECT_EQ(Pixel(55, 64), (ColorRef{0x30}));  // frame 2: 0x300000 as 0x00BBGGRR
  EXPECT_EQ(Pixel(55, 68), kWidgetBackdrop);
  // A blink step other than 0 sends Draw through the blended path. Setup leaves the blink phase
  // alone, so the test sets it itself.
  sprite.Setup(0, 5, 5, 4, CStripSprite::kModeLoop, 0);
  sprite.SetBlinkPhase(120);
  sprite.Draw(&Back());
  EXPECT_EQ(sprite.GetBlinkPhase(), 124);
  EXPECT_EQ(Pixel(55, 64), (ColorRef{0x10})) << "full alpha in the middle of the blink";
  // 254 + 4 is 258, which wraps to 2 in the range 0 to 255.
  sprite.SetBlinkPhase(254);
  sprite.Draw(&Back());
  EXPECT_EQ(sprite.GetBlinkPhase(), 2);
}

TEST_F(MarkerTest, TheLinePanelIsASegmentOrAFrame) {
  struct Case {
    int x1, y1, x2, y2;
    int mode;
    Rect rect;
  };
  const Case cases[] = {
      {10, 10, 10, 10, CLinePanel::kModeSegment, {10, 10, 10, 10}},
      {30, 10, 10, 10, CLinePanel::kModeSegment, {10, 10, 30, 10}},
      {10, 30, 10, 10, CLinePanel::kModeSegment, {10, 10, 10, 30}},
      {10, 10, 30, 25, CLinePanel::kModeFrame, {10, 10, 30, 25}},
      {30, 25, 10, 10, CLinePanel::kModeFrame, {10, 10, 30, 25}},
  };
  for (const Case& c : cases) {
    CLinePanel panel;
    EXPECT_FALSE(panel.IsAlive()) << "hidden until set";
    panel.SetLine(c.x1, c.y1, c.x2, c.y2, 9999);
    EXPECT_TRUE(panel.IsAlive());
    EXPECT_EQ(panel.GetSortKey(), 9999);
    EXPECT_EQ(panel.GetMode(), c.mode);
    EXPECT_EQ(panel.GetRect(), c.rect);
  }
}

TEST_F(MarkerTest, AFrameDrawsFourEdgesOnItsRectangle) {
  CLinePanel panel;
  // The corners come in reversed, and the edges must still lie on left 10, top 10, right 30 and
  // bottom 25.
  panel.SetLine(30, 25, 10, 10, 9999);
  panel.Draw(&Back());
  EXPECT_TRUE(Drawn(20, 10)) << "top";
  EXPECT_TRUE(Drawn(20, 25)) << "bottom on max y";
  EXPECT_TRUE(Drawn(10, 18)) << "left";
  EXPECT_TRUE(Drawn(30, 18)) << "right on max x";
  EXPECT_FALSE(Drawn(20, 18)) << "inside";
  EXPECT_FALSE(Drawn(20, 28)) << "below";

  // The frame is wiped so that its pixels can't pass for those of the single segment.
  Back().Clear();
  panel.SetLine(10, 50, 30, 50, 9999);
  panel.Draw(&Back());
  EXPECT_TRUE(Drawn(20, 50));
  EXPECT_TRUE(Drawn(20, 51)) << "the strip's thickness";
  EXPECT_FALSE(Drawn(30, 50)) << "the segment ends before its last point";
}

TEST_F(MarkerTest, AnEdgeLongerThanItsStripDrawsThePartTheStripHas) {
  CLinePanel panel;
  panel.SetLine(0, 100, 200, 100, 9999);
  panel.SetCounter(0);  // offset 7: 33 pixels of the 40 left
  panel.Draw(&Back());
  EXPECT_TRUE(Drawn(32, 100));
  EXPECT_FALSE(Drawn(33, 100));
  EXPECT_FALSE(Drawn(150, 100));
}

TEST_F(MarkerTest, TheDashesCreepOnePixelEveryEightFrames) {
  // Dashes of one pixel: the strip's column x is white when x is even.
  picturetest::BmpFile file;
  file.width = 40;
  file.height = 1;
  for (int x = 0; x < 40; ++x) file.pixels.push_back(x % 2 == 0 ? 0xFFFFFF : 0x000000);
  // Replaces the fixture's strip before the panel is constructed, since the constructor loads it.
  // With one-pixel dashes a shift by one pixel flips the colour at x 0.
  PutFile("Vask/y/deck_c/line_h.bmp", FileBytes(picturetest::MakeBmp(file)));
  CLinePanel panel;
  panel.SetLine(0, 100, 20, 100, 9999);
  const auto firstWhite = [&] {
    Back().Clear();
    panel.Draw(&Back());
    return Pixel(0, 100) == ColorRef{0xFFFFFF};
  };
  const bool atStart = firstWhite();  // offset 7
  // Seven updates keep counter / 8 at 0. The eighth moves the offset from 7, a black column, to 6,
  // a white one.
  for (int i = 0; i < 7; ++i) panel.Update();
  EXPECT_EQ(firstWhite(), atStart) << "the same offset for 8 frames";
  panel.Update();
  EXPECT_NE(firstWhite(), atStart) << "one pixel on";
}

}  // namespace
