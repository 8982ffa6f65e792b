/*
 * Drives CButton with simulated pointer, mouse button and key input, and checks its flags, the
 * mouse lock and the drawn pixels. The fixture writes three small pictures and two layouts; a test
 * then sets the input, runs a frame and reads the button. A mouse click takes at least two frames
 * here, one with the button down and one with it up, while the decide key needs only one.
 */
#include "shell/widgets/button.h"

#include <gtest/gtest.h>

#include "shell/widgets/widget_test_fixture.h"

namespace {

// Button pictures: 40 x 20, the first 4 columns keyed out (transparent).
constexpr int kW = 40, kH = 20, kKeyed = 4;
// Each colour is written twice because the pictures take red in the high byte while a read pixel
// has blue there: 0x20C040 comes back as 0x40C020.
constexpr std::uint32_t kHoverRgb = 0x20C040, kPressedRgb = 0xC04020, kHighlightRgb = 0x2040C0;
constexpr ColorRef kHover = 0x40C020, kPressed = 0x2040C0, kHighlight = 0xC04020;  // as 0x00BBGGRR

class ButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    PutFile("Vask/y/test/hover.bmp", SolidPicture(kW, kH, kHoverRgb, kKeyed));
    PutFile("Vask/y/test/pressed.bmp", SolidPicture(kW, kH, kPressedRgb, kKeyed));
    PutFile("Vask/y/test/highlight.bmp", SolidPicture(kW, kH, kHighlightRgb, kKeyed));
    // The two buttons land at (100, 200) and (110, 205). At 40 x 20 they overlap, which the test
    // of two buttons relies on.
    PutLayout("test/ok.txt", {"hover.bmp 100200", "pressed.bmp", "highlight.bmp"});
    PutLayout("test/over.txt", {"hover.bmp 110205", "pressed.bmp", "highlight.bmp"});
  }

  // One frame: the pointer and buttons, then the buttons' updates in order.
  void Step(std::vector<CButton*> buttons) {
    // The frame has to run before the updates, so that they see the input the test has just set.
    Frame();
    for (CButton* b : buttons) b->Update();
  }
};

TEST_F(ButtonTest, SetupPlacesTheButtonFromTheFirstEntry) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  int x = 0, y = 0;
  button.GetPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(button.GetPointerDevice().Get(), g_Mouse);
  // The button only refers to the game's mouse and must not own it.
  EXPECT_FALSE(button.GetPointerDevice().IsOwning());
  EXPECT_TRUE(button.IsEnabled());
  EXPECT_EQ(button.GetSortKey(), 0);
  EXPECT_EQ(button.GetGroupMask(), TASK_GROUP_SCREEN);
}

TEST_F(ButtonTest, TheLoadedCentreIsKnownOnlyWithAPicture) {
  CButton loaded, bare;
  ASSERT_EQ(loaded.Setup("test/ok.txt", GameMouseHandle()), 0);
  int x = -1, y = -1;
  ASSERT_TRUE(loaded.GetLoadedCentre(&x, &y));
  EXPECT_EQ(x, 100 + kW / 2);
  EXPECT_EQ(y, 200 + kH / 2);
  // Reset to a value no centre here can have, so that a write by the failing call would show.
  x = y = -1;
  EXPECT_FALSE(bare.GetLoadedCentre(&x, &y)) << "no picture";
  EXPECT_EQ(x, -1);
  EXPECT_EQ(y, -1);
}

// Each case runs press, move and release as separate frames, so a drag off the button is seen, and
// disarms it, before the release arrives. In the last case x = 102 is column 2 of the picture, one
// of the 4 keyed columns, so the press never arms the button and the release on an opaque pixel
// does not count.
TEST_F(ButtonTest, AClickIsAPressAndAReleaseOverTheButton) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  struct Case {
    const char* name;
    int pressX, pressY, releaseX, releaseY;
    bool clicked;
  };
  const Case cases[] = {
      {"press and release inside", 120, 210, 125, 212, true},
      {"press inside, drag off, release outside", 120, 210, 300, 300, false},
      {"press outside, move on, release inside", 300, 300, 120, 210, false},
      {"press on a transparent pixel", 102, 210, 120, 210, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveTo(c.pressX, c.pressY);
    Left(true);
    Step({&button});
    EXPECT_FALSE(button.IsClicked());
    MoveTo(c.releaseX, c.releaseY);
    Step({&button});
    Left(false);
    Step({&button});
    EXPECT_EQ(button.IsClicked(), c.clicked);
    // Nothing changes in this frame, so there is no release edge and Update clears the flag.
    Step({&button});
    EXPECT_FALSE(button.IsClicked()) << "a click lasts one frame";
  }
}

TEST_F(ButtonTest, ADisabledButtonForgetsTheClickItTookBefore) {
  // A screen disables its buttons while a popup that a click opened is up;
  // when it enables them again, that click is not reported a second time.
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  MoveTo(120, 210);
  Left(true);
  Step({&button});
  Left(false);
  Step({&button});
  ASSERT_TRUE(button.IsClicked());
  button.SetEnabled(false);
  // SetEnabled leaves the clicked flag alone; it is this update of the disabled button that clears
  // it. That is why the flag is already false right after enabling, before another update.
  Step({&button});
  EXPECT_FALSE(button.IsClicked());
  button.SetEnabled(true);
  EXPECT_FALSE(button.IsClicked());
  Step({&button});
  EXPECT_FALSE(button.IsClicked());
}

TEST_F(ButtonTest, APressOverTheButtonArmsItAndLocksTheMouse) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  MoveTo(120, 210);
  Left(true);
  // Frame and Update are called apart, not through Step, so that the press can be read both before
  // and after the button locks the mouse.
  Frame();
  EXPECT_TRUE(g_Mouse->LeftPressed());
  button.Update();
  EXPECT_TRUE(button.IsArmed());
  EXPECT_FALSE(g_Mouse->LeftPressed()) << "locked for the rest of the frame";
}

// The button with key 1 is updated first, arms and locks the mouse, so the other one sees no
// press. On release both are under the pointer, but only the armed one clicks.
TEST_F(ButtonTest, OfTwoOverlappingButtonsTheFirstUpdatedTakesTheClick) {
  CButton first, second;
  ASSERT_EQ(first.Setup("test/ok.txt", GameMouseHandle()), 0);
  ASSERT_EQ(second.Setup("test/over.txt", GameMouseHandle()), 0);
  // Updated by the task registry, the lower sort key first.
  first.SetSortKey(2);
  second.SetSortKey(1);
  MoveTo(130, 215);  // inside both
  Left(true);
  Frame();
  UpdateTasks(TASK_GROUP_SCREEN);
  EXPECT_TRUE(second.IsArmed());
  EXPECT_FALSE(first.IsArmed());
  Left(false);
  Frame();
  UpdateTasks(TASK_GROUP_SCREEN);
  EXPECT_TRUE(second.IsClicked());
  EXPECT_FALSE(first.IsClicked());
}

TEST_F(ButtonTest, TheDecideKeyClicksAHoveredButton) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  constexpr std::uint8_t kEnter = 28;
  MoveTo(300, 300);
  Key(kEnter, true);
  Step({&button});
  EXPECT_FALSE(button.IsClicked()) << "not hovered";
  // The key is let go for a frame so that the next one is a new press, this time with the pointer
  // over the button. No arming is needed for the key.
  Key(kEnter, false);
  Step({&button});
  MoveTo(120, 210);
  Key(kEnter, true);
  Step({&button});
  EXPECT_TRUE(button.IsClicked());
  Key(kEnter, false);
}

// The comparisons are strict on both sides: for x = 100 and a width of 40, columns 101 to 139 hit,
// while 100 and 140 do not.
TEST_F(ButtonTest, EdgesAreOutsideAndTransparentPixelsHoverWithoutHitting) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  struct Case {
    int x, y;
    bool hovered;
  };
  const Case cases[] = {
      {100, 210, false},  // left edge
      {120, 200, false},  // top edge
      {139, 210, true},   {140, 210, false},  // last column inside, right edge
      {120, 219, true},   {120, 220, false},  // last row inside, bottom edge
      {102, 210, true},   // a keyed pixel inside the rectangle still hovers
      {125, 212, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(button.HitTest(c.x, c.y), c.hovered);
  }
  // The hover picture shows over a transparent pixel, but a click there is
  // not taken.
  MoveTo(102, 210);
  // Only an accepted press locks the mouse, so one on a keyed pixel stays readable for whatever is
  // updated next.
  Left(true);
  Step({&button});
  EXPECT_TRUE(button.IsHovered());
  EXPECT_FALSE(button.IsArmed());
  EXPECT_TRUE(g_Mouse->LeftPressed()) << "the press is left to others";
  Left(false);
}

TEST_F(ButtonTest, DrawShowsThePartOfTheState) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  // The offset moves the drawing to x = 105 but not the hit area, which still starts at 100. The
  // pixel read at 125 is therefore picture column 20, 106 is keyed column 1, and 104 lies just
  // left of the picture.
  button.SetOffset(5, 0);
  struct Case {
    const char* name;
    int x, y;
    bool left, highlighted;
    std::uint8_t mode;
    ColorRef inside, keyedPixel;
  };
  const Case cases[] = {
      {"at rest", 300, 300, false, false, BUTTON_DRAW_KEYED, kWidgetBackdrop, kWidgetBackdrop},
      {"hovered", 120, 210, false, false, BUTTON_DRAW_KEYED, kHover, kWidgetBackdrop},
      {"armed", 120, 210, true, false, BUTTON_DRAW_KEYED, kPressed, kWidgetBackdrop},
      {"highlighted", 300, 300, false, true, BUTTON_DRAW_KEYED, kHighlight, kWidgetBackdrop},
      {"hovered wins over highlighted", 120, 210, false, true, BUTTON_DRAW_KEYED, kHover, kWidgetBackdrop},
      {"opaque mode copies the key too", 120, 210, false, false, BUTTON_DRAW_OPAQUE, kHover, 0xFF00FF},
      {"another mode draws nothing", 120, 210, false, false, 2, kWidgetBackdrop, kWidgetBackdrop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button.SetHighlighted(c.highlighted);
    button.SetDrawMode(c.mode);
    MoveTo(c.x, c.y);
    Left(c.left);
    Step({&button});
    button.Draw(&Back());
    EXPECT_EQ(Pixel(105 + 20, 210), c.inside);
    EXPECT_EQ(Pixel(105 + 1, 210), c.keyedPixel);
    EXPECT_EQ(Pixel(104, 210), kWidgetBackdrop) << "the offset moves the picture";
    // Releasing over the button disarms it, so the armed case does not carry over into the next
    // one.
    Left(false);
    Step({&button});
  }
}

TEST_F(ButtonTest, AButtonWhoseLayoutFailedIsDisabled) {
  CButton button;
  EXPECT_EQ(button.Setup("test/missing.txt", GameMouseHandle()), 1);
  EXPECT_FALSE(button.IsEnabled());
  // Puts the button where the other tests have it, so that the pointer would be over it had its
  // pictures loaded.
  button.SetPosition(100, 200);
  MoveTo(120, 210);
  Left(true);
  Step({&button});
  Left(false);
  Step({&button});
  EXPECT_FALSE(button.IsClicked());
  // Highlighting would select a picture even without the pointer, so the untouched backdrop shows
  // that a disabled button draws nothing.
  button.SetHighlighted(true);
  button.Draw(&Back());
  EXPECT_EQ(Pixel(120, 210), kWidgetBackdrop);
}

TEST_F(ButtonTest, TheRightButtonClicksOnlyWhenAccepted) {
  CButton button;
  ASSERT_EQ(button.Setup("test/ok.txt", GameMouseHandle()), 0);
  MoveTo(120, 210);
  // The refused press comes first and leaves the button unarmed, so the second pass needs its own
  // press and release to click.
  for (bool accepted : {false, true}) {
    SCOPED_TRACE(accepted ? "accepted" : "not accepted");
    button.SetAcceptedButtons(true, accepted);
    Right(true);
    Step({&button});
    Right(false);
    Step({&button});
    EXPECT_EQ(button.IsClicked(), accepted);
  }
}

}  // namespace
