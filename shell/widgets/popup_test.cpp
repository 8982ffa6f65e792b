/*
 * Drives a 200 x 100 popup placed at (300, 200) with a simulated mouse and compares its state,
 * geometry and pixels with worked values. The fixture supplies the mouse, the picture files and
 * the back buffer. Timing tests go through Step, which lets a frame pass before the popup updates,
 * while the geometry and drawing tests set state and counter directly to look at single moments of
 * an animation.
 */
#include "shell/widgets/popup.h"

#include <gtest/gtest.h>

#include "display/table_picture.h"
#include "shell/widgets/button.h"
#include "shell/widgets/widget_test_fixture.h"

namespace {

// The frame: 200 x 100; its top row keyed out; a red left cap (x 0-59), a
// green middle and a blue right cap (x 140-199).
constexpr int kW = 200, kH = 100;

std::string FramePicture() {
  picturetest::BmpFile file;
  file.width = kW;
  file.height = kH;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // The key colour fills the whole of row 0, so it is also at pixel (0, 0), where DrawFrame
      // takes its key from.
      file.pixels.push_back(y == 0 ? kWidgetKeyRgb : x < 60 ? 0xE00000 : x < 140 ? 0x00E000 : 0x0000E0);
    }
  }
  return FileBytes(picturetest::MakeBmp(file));
}

// Counts the hook calls, so a test can tell a hook that ran twice from one that ran once.
class TestPopup : public CPopup {
 public:
  explicit TestPopup(CGameMouse* pointer) : CPopup(pointer) {}
  void OnOpened() override { ++opened; }
  void OnClosed() override { ++closed; }
  int opened = 0;
  int closed = 0;
};

class PopupTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    PutFile("Vask/y/test/frame.bmp", FramePicture());
    PutLayout("test/popup.txt", {"frame.bmp"});
    PutFile("Vask/y/test/child.bmp", SolidPicture(40, 20, 0x808080));
    // The number packs the place as x * 1000 + y: child 1 gets 360250, which is (360, 250), and
    // its 40 x 20 picture is then centred on (380, 260).
    for (int i = 0; i < 3; ++i) PutLayout("test/child" + std::to_string(i) + ".txt", {"child.bmp " + std::to_string((300 + 60 * i) * 1000 + 250)});
    // Set before the popup is built, because the constructor records this point. It also lies just
    // outside the frame, whose hit area ends below y 300, so presses made here start no drag.
    MoveTo(400, 300);
    Frame();
    popup = std::make_unique<TestPopup>(g_Mouse);
    ASSERT_EQ(popup->GetImageTable().LoadFromDataFolder("test/popup.txt"), 0);
    popup->SetPosition(300, 200);
  }
  void TearDown() override {
    // The popup borrows the fixture's mouse, so it goes first.
    popup.reset();
    WidgetTest::TearDown();
  }
  void Step() {
    // The frame comes first so that the popup sees the button and pointer as set just before this
    // call.
    Frame();
    popup->Update();
  }

  std::unique_ptr<TestPopup> popup;
};

TEST_F(PopupTest, ConstructionRemembersThePointerAndRests) {
  int x = 0, y = 0;
  popup->GetReturnPoint(&x, &y);
  EXPECT_EQ(x, 400);
  EXPECT_EQ(y, 300);
  EXPECT_EQ(popup->GetCounter(), 128);
  EXPECT_EQ(popup->GetState(), POPUP_IDLE);
  EXPECT_TRUE(popup->IsJustCreated());
  EXPECT_FALSE(popup->IsBusy());
  Step();
  EXPECT_FALSE(popup->IsJustCreated());
  EXPECT_EQ(popup->GetPointerDevice(), g_Mouse);
}

TEST_F(PopupTest, OpeningAndClosingEndOnTheTwelfthUpdate) {
  struct Case {
    const char* name;
    void (CPopup::*start)();
    std::int32_t during, after;
    int opened, closed;
  };
  const Case cases[] = {
      {"open", &CPopup::Open, POPUP_OPENING, POPUP_OPEN, 1, 0},
      {"close after a choice", &CPopup::CloseAfterChoice, POPUP_CLOSING_CHOICE, POPUP_CLOSED, 0, 1},
      {"close after a cancel", &CPopup::CloseAfterCancel, POPUP_CLOSING_CANCEL, POPUP_CLOSED, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one popup, so the counts are cleared; each start also resets the counter,
    // whatever state the last case left.
    popup->opened = popup->closed = 0;
    (popup.get()->*c.start)();
    EXPECT_EQ(popup->GetCounter(), 0);
    for (int update = 1; update <= 11; ++update) {
      Step();
      EXPECT_EQ(popup->GetState(), c.during);
      EXPECT_TRUE(popup->IsBusy());
    }
    // Eleven steps of 12. The counter is past its end, yet the state has not changed; that takes
    // one more update.
    EXPECT_EQ(popup->GetCounter(), 132);
    Step();
    EXPECT_EQ(popup->GetState(), c.after);
    EXPECT_FALSE(popup->IsBusy());
    EXPECT_EQ(popup->opened, c.opened);
    EXPECT_EQ(popup->closed, c.closed);
    Step();
    EXPECT_EQ(popup->opened, c.opened) << "once";
    EXPECT_EQ(popup->closed, c.closed);
  }
}

TEST_F(PopupTest, ADoubleClickIsTwoPressesFewerThanTwelveFramesApartStandingStill) {
  struct Case {
    const char* name;
    int gap;
    bool move;
    bool doubleClick;
  };
  const Case cases[] = {
      {"11 frames", 11, false, true},
      {"2 frames", 2, false, true},
      {"12 frames", 12, false, false},
      {"11 frames with a move", 11, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twenty updates also outlast the pointer's return to (400, 300) at the end of the case
    // before.
    for (int i = 0; i < 20; ++i) Step();  // forget earlier presses
    Left(true);
    Step();
    EXPECT_FALSE(popup->IsDoubleClick());
    Left(false);
    // Runs gap - 1 times; the step with the second press makes up the gap. Even the gap of 2
    // leaves one frame with the button up, so the second press is a new one.
    for (int frame = 1; frame < c.gap; ++frame) {
      // For a gap of 11 the move comes in frame 5 and sets the count to 12, so the second press
      // reads 18.
      if (c.move && frame == c.gap / 2) MoveTo(401, 300);
      Step();
    }
    Left(true);
    Step();
    EXPECT_EQ(popup->IsDoubleClick(), c.doubleClick);
    Left(false);
    Step();
    EXPECT_FALSE(popup->IsDoubleClick()) << "one frame only";
    MoveTo(400, 300);
  }
}

TEST_F(PopupTest, TheFrameIsDraggedAndFollowsThePointer) {
  MoveTo(300, 250);  // on the frame's left edge: outside
  Left(true);
  Step();
  EXPECT_FALSE(popup->IsDragging());
  Left(false);
  Step();
  // Ten pixels in from the left and 50 down, so the drag offset is (-10, -50) and the pointer at
  // (350, 280) puts the frame at (340, 230).
  MoveTo(310, 250);
  Left(true);
  Step();
  EXPECT_TRUE(popup->IsDragging());
  MoveTo(350, 280);
  Step();
  int x = 0, y = 0;
  popup->GetPosition(&x, &y);
  EXPECT_EQ(x, 340);
  EXPECT_EQ(y, 230);
  Left(false);
  // Moved in the same frame as the release: the frame is dropped where the pointer is then, not
  // where it was last dragged to.
  MoveTo(360, 290);
  Step();
  EXPECT_FALSE(popup->IsDragging());
  popup->GetPosition(&x, &y);
  EXPECT_EQ(x, 350);
  EXPECT_EQ(y, 240);
  popup->GetCentre(&x, &y);
  EXPECT_EQ(x, 450);
  EXPECT_EQ(y, 290);
}

TEST_F(PopupTest, KeysGlideThePointerAcrossTheChildren) {
  CButton children[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(children[i].Setup("test/child" + std::to_string(i) + ".txt", GameMouseHandle()), 0);
  }
  // Child i is centred on (320 + 60 i, 260).
  auto glide = [&](bool next, int hovered) {
    // x 100 lies left of all three children, so none of them is hovered.
    MoveTo(hovered < 0 ? 100 : 320 + 60 * hovered, 260);
    Frame();
    // The glide asks the children whether they are hovered, so they are updated at the new pointer
    // place first.
    for (CButton& child : children) child.Update();
    if (next) {
      popup->GlideToNextChild();
    } else {
      popup->GlideToPrevChild();
    }
    // Gives the glide frames enough to arrive before the pointer is read.
    for (int i = 0; i < 6; ++i) Frame();
    return Pointer().x;
  };
  EXPECT_EQ(glide(true, -1), 100) << "no children: no glide";
  for (CButton& child : children) popup->AddChild(&child);
  struct Case {
    bool next;
    int hovered;
    int landsOn;
  };
  const Case cases[] = {
      {true, 0, 1}, {true, 1, 2}, {true, 2, 0}, {true, -1, 0},
      {false, 2, 1}, {false, 1, 0}, {false, 0, 2}, {false, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.next ? "next" : "previous") + " from " + std::to_string(c.hovered));
    EXPECT_EQ(glide(c.next, c.hovered), 320 + 60 * c.landsOn);
    EXPECT_EQ(Pointer().y, 260);
  }
  // The popup outlives this function's array of buttons and would otherwise keep pointers to them.
  popup->ClearChildren();
}

TEST_F(PopupTest, OpenAndCloseGeometry) {
  struct Case {
    std::int32_t state, counter;
    Point offset;
    Size size;
    int alpha;
  };
  // Growth is cut to whole pixels before its sign is applied, so the choice rows mirror the
  // others: 200 + 11 and 200 - 11, with offsets -5 and 5. The row at 132 shows that a counter past
  // the end still gives the resting frame.
  const Case cases[] = {
      {POPUP_OPENING, 0, {-20, -10}, {240, 120}, 0},
      {POPUP_OPENING, 64, {-5, -2}, {211, 105}, 181},
      {POPUP_OPENING, 128, {0, 0}, {200, 100}, 255},
      {POPUP_OPENING, 132, {0, 0}, {200, 100}, 255},
      {POPUP_OPEN, 128, {0, 0}, {200, 100}, 255},
      {POPUP_CLOSING_CHOICE, 0, {0, 0}, {200, 100}, 255},
      {POPUP_CLOSING_CHOICE, 64, {5, 2}, {189, 95}, 181},
      {POPUP_CLOSING_CHOICE, 128, {20, 10}, {160, 80}, 0},
      {POPUP_CLOSING_CANCEL, 0, {0, 0}, {200, 100}, 255},
      {POPUP_CLOSING_CANCEL, 64, {-5, -2}, {211, 105}, 181},
      {POPUP_CLOSING_CANCEL, 128, {-20, -10}, {240, 120}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " counter " + std::to_string(c.counter));
    popup->SetState(c.state);
    popup->SetCounter(c.counter);
    PopupGeometry g;
    ASSERT_TRUE(popup->GetOpenCloseGeometry(&g));
    EXPECT_EQ(g.offset, c.offset);
    EXPECT_EQ(g.size, c.size);
    EXPECT_EQ(g.alpha, c.alpha);
    EXPECT_EQ(g.source.right, 200);
    EXPECT_EQ(g.source.bottom, 100);
  }
  popup->SetState(POPUP_IDLE);
  PopupGeometry g;
  EXPECT_FALSE(popup->GetOpenCloseGeometry(&g));
}

TEST_F(PopupTest, DrawFrameScalesAndFadesOrOpensSideways) {
  CImage* frame = popup->FrameImage();
  ASSERT_NE(frame, nullptr);
  auto draw = [&](std::int32_t state, std::int32_t counter, bool threePart) {
    popup->SetState(state);
    popup->SetCounter(counter);
    popup->SetThreePartFrame(threePart);
    // Brings the backdrop back, so what an earlier draw left cannot pass for the result of this
    // one.
    Frame();
    popup->DrawFrame(&Back(), frame);
  };
  // Pixels are read back with red in the low byte, the reverse of the picture file: the left cap
  // is written as 0xE00000 and read as 0x0000E0.
  auto red = [&](int x, int y) { return static_cast<int>(Pixel(x, y) & 0xFF); };
  auto green = [&](int x, int y) { return static_cast<int>((Pixel(x, y) >> 8) & 0xFF); };
  auto blue = [&](int x, int y) { return static_cast<int>((Pixel(x, y) >> 16) & 0xFF); };

  draw(POPUP_OPEN, 128, false);
  EXPECT_EQ(Pixel(300 + 10, 200), kWidgetBackdrop) << "the keyed top row";
  EXPECT_EQ(Pixel(300 + 10, 250), 0x0000E0u);
  EXPECT_EQ(Pixel(300 + 100, 250), 0x00E000u);
  EXPECT_EQ(Pixel(299, 250), kWidgetBackdrop);

  draw(POPUP_IDLE, 128, false);
  EXPECT_EQ(Pixel(300 + 100, 250), kWidgetBackdrop);
  draw(POPUP_CLOSED, 128, false);
  EXPECT_EQ(Pixel(300 + 100, 250), kWidgetBackdrop);

  // Opening at 0: 120 %, invisible.
  draw(POPUP_OPENING, 0, false);
  EXPECT_EQ(Pixel(300 + 100, 250), kWidgetBackdrop);
  // Choice close at 64: 189 x 95 from (305, 202), at alpha 181.
  draw(POPUP_CLOSING_CHOICE, 64, false);
  // The frame covers x 305 to 493, so 303 and 495 lie just outside it and 307 falls in the red
  // cap.
  EXPECT_EQ(Pixel(303, 250), kWidgetBackdrop);
  EXPECT_GT(red(307, 250), 150);
  // 0xE0 is 224, and at alpha 181 about 159 of it remains, hence a range between 150 and the full
  // value.
  EXPECT_GT(green(400, 250), 150);
  EXPECT_LT(green(400, 250), 0xE0);
  EXPECT_EQ(Pixel(300 + 195, 250), kWidgetBackdrop);

  // Three parts, opening at 64: the middle 40 wide about x 400, the caps on
  // its edges; nothing beyond them.
  draw(POPUP_OPENING, 64, true);
  // With half the middle at 20, the left cap starts at 100 - 20 - 60 = 20 and the right cap ends
  // before 180, so 15 and 185 miss the frame.
  EXPECT_EQ(Pixel(300 + 15, 250), kWidgetBackdrop);
  EXPECT_GT(red(300 + 25, 250), 150);
  EXPECT_GT(green(300 + 100, 250), 150);
  EXPECT_GT(blue(300 + 150, 250), 150);
  EXPECT_EQ(Pixel(300 + 185, 250), kWidgetBackdrop);
  // An open popup is drawn whole before the three-part setting is looked at.
  draw(POPUP_OPEN, 128, true);
  EXPECT_EQ(Pixel(300 + 100, 250), 0x00E000u);
}

}  // namespace
