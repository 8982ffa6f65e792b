#include "platform/input/soft_cursor.h"

#include <vector>

#include "platform/input/input_test_fixture.h"

namespace {

// An image that records what was drawn onto it.
struct RecordingImage : CCursorImage {
  RecordingImage(int w, int h) : width(w), height(h) {}
  void GetSize(int* w, int* h) const override {
    *w = width;
    *h = height;
  }
  void DrawOpaque(CCursorImage* source, int x, int y) override { draws.push_back({source, x, y}); }
  struct Draw {
    CCursorImage* source;
    int x, y;
  };
  int width, height;
  std::vector<Draw> draws;
};

struct MenuDisplay : CDisplayBase {
  int GetMenuBarHeight() const override { return 20; }
};

class SoftCursorTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    image_ = new RecordingImage(32, 24);
    handle_ = CLinkedPtr<CCursorImage>(image_);
  }
  RecordingImage* image_ = nullptr;
  CLinkedPtr<CCursorImage> handle_;
  RecordingImage frame_{800, 600};
};

TEST_F(SoftCursorTest, DisabledUntilAnImageIsSet) {
  CSoftCursor cursor;
  EXPECT_FALSE(cursor.enabled());
  EXPECT_TRUE(cursor.systemCursorShown());
  cursor.OnPostDraw(&frame_);
  EXPECT_TRUE(frame_.draws.empty());
}

TEST_F(SoftCursorTest, DrawsAtThePointerLessTheHotSpotAndHidesTheSystemPointer) {
  CSoftCursor cursor;
  cursor.SetImage(handle_, 3, 4);
  EXPECT_FALSE(host_->cursorShown());
  host_->SetCursorPos({100, 50});
  cursor.OnPostDraw(&frame_);
  ASSERT_EQ(frame_.draws.size(), 1u);
  EXPECT_EQ(frame_.draws[0].source, image_);
  EXPECT_EQ(frame_.draws[0].x, 97);
  EXPECT_EQ(frame_.draws[0].y, 46);
  const CursorRect r = cursor.lastRect();
  EXPECT_EQ(r.left, 97);
  EXPECT_EQ(r.top, 46);
  EXPECT_EQ(r.right, 129);
  EXPECT_EQ(r.bottom, 70);
}

TEST_F(SoftCursorTest, ShowsTheSystemPointerWhereItMustNotDraw) {
  CSoftCursor cursor;
  cursor.SetImage(handle_, 0, 0);

  host_->SetCursorPos({10, -3});  // above the client area
  cursor.OnPostDraw(&frame_);
  EXPECT_TRUE(cursor.systemCursorShown());
  EXPECT_TRUE(host_->cursorShown());

  host_->SetCursorPos({10, 10});
  host_->SetFocused(false);  // another window is active
  cursor.OnPostDraw(&frame_);
  EXPECT_TRUE(host_->cursorShown());
  EXPECT_TRUE(frame_.draws.empty());

  host_->SetFocused(true);
  cursor.OnPostDraw(&frame_);
  EXPECT_FALSE(host_->cursorShown());
  EXPECT_EQ(frame_.draws.size(), 1u);
}

// A cursor that has no picture to draw shows the system pointer each frame:
// whatever hid it meanwhile behind the cursor's back (a change of screen
// mode, the game after a box), the next frame shows it again. A cursor that
// draws its own keeps the system pointer hidden.
TEST_F(SoftCursorTest, TheSystemPointerStandsInWhateverHidItMeanwhile) {
  struct Case {
    const char* what;
    void (*hide)(CWindow& window);
  } cases[] = {
      {"a change of screen mode", [](CWindow& window) { window.ShowSystemCursor(false); }},
      {"the game after a box", [](CWindow& window) { window.HideSystemCursor(true); }},
      {"a box, then the game after it",
       [](CWindow& window) {
         window.HideSystemCursor(false);
         window.HideSystemCursor(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSoftCursor cursor;
    cursor.SetImage(handle_, 0, 0);
    host_->SetCursorPos({10, 10});
    cursor.OnPostDraw(&frame_);
    ASSERT_FALSE(host_->cursorShown()) << "control: its own picture, no system pointer";
    cursor.SetSystemCursorVisible(true);  // a frame without a picture
    ASSERT_TRUE(host_->cursorShown());
    c.hide(app_.window());
    ASSERT_FALSE(host_->cursorShown());
    cursor.SetSystemCursorVisible(true);  // the next frame
    EXPECT_TRUE(host_->cursorShown()) << "a pointer is seen";
    c.hide(app_.window());
    cursor.OnPostDraw(&frame_);
    EXPECT_FALSE(host_->cursorShown()) << "its own picture again, the system pointer hidden";
  }
}

TEST_F(SoftCursorTest, FullScreenLeavesTheMenuBarToTheSystemPointer) {
  MenuDisplay display;
  SetThreadDisplay(&display);
  SetFullScreenFlag(true);
  CSoftCursor cursor;
  cursor.SetImage(handle_, 0, 0);
  host_->SetCursorPos({10, 19});
  cursor.OnPostDraw(&frame_);
  EXPECT_TRUE(cursor.systemCursorShown());
  EXPECT_TRUE(frame_.draws.empty());
  host_->SetCursorPos({10, 20});
  cursor.OnPostDraw(&frame_);
  EXPECT_FALSE(cursor.systemCursorShown());
  EXPECT_EQ(frame_.draws.size(), 1u);
  ClearThreadDisplay(&display);
}

TEST_F(SoftCursorTest, DestructionShowsThePointerAndReleasesTheImage) {
  {
    CSoftCursor cursor;
    cursor.SetImage(handle_, 0, 0);
    EXPECT_FALSE(host_->cursorShown());
  }
  EXPECT_TRUE(host_->cursorShown());
  handle_.Reset();  // the last owner: deletes the image without a double delete
}

}  // namespace
