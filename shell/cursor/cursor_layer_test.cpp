/*
 * Checks the cursor layer by the pixels it leaves on a headless display and by the state it
 * reports. CursorLayerTest gives the layer a table of made-up pictures, and each test changes the
 * fake host's pointer, buttons, keys or focus and then calls Frame(), which steps the input, draws
 * the screen's tasks and lets the layer draw last. Changes to the host therefore show only after a
 * Frame(). The pulse opacity test drives a pulse by hand instead, and the last test loads the
 * generated layout from the built data tree without this fixture.
 */
#include "shell/cursor/cursor_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "blit/polygon/cos_table.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "platform/files/fake/base_folder.h"
#include "platform/files/fake/fake_table_image.h"
#include "platform/files/paths.h"
#include "platform/files/table_image.h"
#include "platform/os/files.h"
#include "shell/cursor/click_pulse.h"
#include "shell/cursor/pointer_test_fixture.h"

namespace {

constexpr ColorRef kBackdrop = 0x00400000;  // dark blue
constexpr ColorRef kDialog = 0x00008000;    // green
constexpr int kPictureWidth = 12;
constexpr int kPictureHeight = 16;
constexpr int kPulseSize = 32;
constexpr int kMissingSlot = 12;  // its picture does not load
constexpr int kSlotCount = 17;

// The test's cursor layout: slot 0 "pulse", slot s "slot<s>" (slot 12
// "missing"); slot s has its own colour and hot spot.
ColorRef SlotColor(int slot) { return static_cast<ColorRef>(0x300000 | (0xC0 - slot * 8) << 8 | (0x20 + slot * 12)); }
// The two hot spot functions repeat at different periods, so a slot drawn with a neighbour's hot
// spot lands on other pixels. Slot 3 has (4, 1) and slot 4 has (1, 2).
int HotX(int slot) { return slot % 4 + 1; }
int HotY(int slot) { return slot % 3 + 1; }

// Builds the table once and returns the same array on later calls. The entries point into the
// strings of `names`, so both vectors are static and the names are complete before the first
// c_str() is taken; a later push_back could move the strings and leave the pointers dangling.
const ResourceListEntry* Layout() {
  static std::vector<std::string> names;
  static std::vector<ResourceListEntry> entries;
  if (entries.empty()) {
    names.push_back("pulse");
    for (int slot = 1; slot < kSlotCount; ++slot) {
      names.push_back(slot == kMissingSlot ? "missing" : "slot" + std::to_string(slot));
    }
    for (int slot = 0; slot < kSlotCount; ++slot) {
      // The value packs the hot spot as x * 1000 + y: slot 5 has (2, 3) and so 2003.
      entries.push_back({names[slot].c_str(), slot == 0 ? 0 : HotX(slot) * 1000 + HotY(slot)});
    }
    // The null name ends the list, since the caller gets a bare pointer without a length.
    entries.push_back({nullptr, 0});
  }
  return entries.data();
}

// The display's pictures are surfaces; the test's are made from their names
// instead of read from files.
class TestPicture : public CSurface {
 protected:
  // Chooses the picture from the part of the path after the last slash; a path without a slash is
  // used whole, because npos + 1 is 0. Returns 0 on success and 1 on failure. "missing" matches
  // neither kind of name and so fails, which gives the tests a slot that is in the table but has
  // no picture.
  int LoadFile(const std::string& path, int) override {
    const std::string name = path.substr(path.rfind('/') + 1);
    if (name == "pulse") {
      // Opaque white with alpha: the pulse fades by its opacity only.
      if (CSurface::Create(kPulseSize, kPulseSize, true) != 0 || Lock() != 0) return 1;
      for (int y = 0; y < kPulseSize; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(GetPixelBuffer().Row(y));
        for (int x = 0; x < kPulseSize; ++x) row[x] = 0xFFFFFFFFu;
      }
      Unlock();
      return 0;
    }
    if (name.rfind("slot", 0) != 0) return 1;
    if (CSurface::Create(kPictureWidth, kPictureHeight, false) != 0) return 1;
    SetClearColor(SlotColor(std::stoi(name.substr(4))));
    Clear();
    // The top-left pixel is the key colour.
    SetClearColor(0);
    // One pixel is enough: the tests read the corner to see the backdrop through it, and (5, 5) to
    // see the slot's colour.
    const Rect corner{0, 0, 1, 1};
    Clear(&corner);
    ApplyColorKey();
    return 0;
  }
};

// A dialog of the screen: covers the whole frame.
class DialogTask : public CTask {
 public:
  DialogTask() : CTask(TASK_GROUP_SCREEN) {}
  void Draw(CImage* target) override {
    auto* surface = static_cast<CSurface*>(target);
    surface->SetClearColor(kDialog);
    surface->Clear();
  }
};

class CursorLayerTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    BuildCosTable();
    display_ = std::make_unique<CHeadlessDisplay>();
    // Mode first: the pictures are surfaces, and the frames run by SettleAt below draw into this
    // display's back buffer.
    ASSERT_EQ(display_->SetMode(800, 600, PF_XRGB8888), 0);
    // In place of the display's own table images.
    pictures_.emplace([] { return static_cast<CTableImage*>(new TestPicture); });
    // The factory above must be in place before a frame asks the table for a picture. Without it
    // the names would be looked up as real files.
    layer_->GetImageTable().SetEntries(Layout());
    SettleAt(400, 300, [this] { Frame(); });
  }
  void TearDown() override {
    // The layer with its test pictures goes first.
    layer_.reset();
    pictures_.reset();
    display_.reset();
    PointerTest::TearDown();
  }

  // One frame of the main loop: input, mouse, glide, sweep, the screen (its
  // group-1 tasks over a backdrop) and the present with the cursor layer.
  void Frame() {
    // Input comes before drawing, so a glide step taken here already shows in this frame's cursor
    // position. The layer draws after the tasks, which puts the cursor and the pulses above any
    // dialog.
    glided_ = StepInput();
    SweepDeadTasks();
    CSurface& back = display_->GetBackBuffer();
    back.SetClearColor(kBackdrop);
    back.Clear();
    DrawTasks(&back, TASK_GROUP_SCREEN);
    layer_->Draw(&back);
  }
  ColorRef Pixel(int x, int y) { return display_->GetBackBuffer().GetPixel(x, y); }

  std::optional<ScopedTableImageFactory> pictures_;
  std::unique_ptr<CHeadlessDisplay> display_;
  bool glided_ = false;
};

TEST_F(CursorLayerTest, SlotFollowsTheButtonsUnlessAShapeIsSet) {
  // The cases press the left button at the very place whose pixels are read; a pulse there would
  // change the colours.
  layer_->SetClickFeedback(false);
  struct Case {
    int shapeOverride;
    bool left, right;
    int slot;
  };
  // Without an override the slot is 1, plus 1 for the right button and plus 2 for the left. An
  // override n takes slot n + 2 whatever the buttons are, so override 1 gives slot 3. When that
  // slot is past the table or has no picture, the plain slot 1 is used even with a button held, as
  // the case of 40 shows.
  const std::vector<Case> cases = {
      {0, false, false, 1}, {0, false, true, 2},  {0, true, false, 3},  {0, true, true, 4},
      {1, true, true, 3},   {1, false, false, 3}, {kCursorOverrideRefusal, false, false, 15},
      {kMissingSlot - 2, false, false, 1},  // a shape without its picture: the plain pointer
      {40, true, false, 1},                 // a shape past the table
      {-5, false, false, 1},
  };
  for (const Case& c : cases) {
    Send(c.left ? os::kMsgLButtonDown : os::kMsgLButtonUp);
    Send(c.right ? os::kMsgRButtonDown : os::kMsgRButtonUp);
    layer_->SetShapeOverride(c.shapeOverride);
    MoveTo(200, 150);
    Frame();
    SCOPED_TRACE("override " + std::to_string(c.shapeOverride) + " left " + std::to_string(c.left) + " right " +
                 std::to_string(c.right));
    EXPECT_EQ(layer_->GetDrawnSlot(), c.slot);
    // The hot spot, not the picture's corner, lies on the pointer. Slot 3 puts the corner at (196,
    // 149) and the bottom edge at 165.
    const int left = 200 - HotX(c.slot), top = 150 - HotY(c.slot);
    EXPECT_EQ(Pixel(left + 5, top + 5), SlotColor(c.slot));
    EXPECT_EQ(Pixel(left, top), kBackdrop) << "the key pixel";
    EXPECT_EQ(layer_->lastRect().left, left);
    EXPECT_EQ(layer_->lastRect().bottom, top + kPictureHeight);
    EXPECT_FALSE(host_->cursorShown());
  }
}

TEST_F(CursorLayerTest, SystemPointerShowsWhileInactiveOrAboveTheClientArea) {
  struct Case {
    bool focused;
    int y;
    bool drawn;
  };
  // Row 0 still belongs to the client area: the picture's top is then at -2 and is clipped, but
  // the pixel read at row 3 is inside it.
  const std::vector<Case> cases = {
      {true, 100, true}, {false, 100, false}, {true, -3, false}, {true, 0, true}, {false, -3, false},
  };
  for (const Case& c : cases) {
    host_->SetFocused(c.focused);
    MoveTo(300, c.y);
    Frame();
    SCOPED_TRACE("focused " + std::to_string(c.focused) + " y " + std::to_string(c.y));
    EXPECT_EQ(host_->cursorShown(), !c.drawn);
    // -1 means that the layer drew no cursor in this frame.
    EXPECT_EQ(layer_->GetDrawnSlot(), c.drawn ? 1 : -1);
    if (c.y >= 0) {
      EXPECT_EQ(Pixel(300 - HotX(1) + 5, c.y - HotY(1) + 5), c.drawn ? SlotColor(1) : kBackdrop);
    }
  }
}

TEST_F(CursorLayerTest, ShapeCallsStoreKindPlusOneAndMarkTheChange) {
  // Shape 2 is kept as override 3, which selects slot 5. The stored value is one higher so that 0
  // can mean that no shape is set.
  ui_set_cursor_shape(2);
  EXPECT_EQ(layer_->GetShapeOverride(), 3);
  EXPECT_TRUE(layer_->IsShapeChanged());
  Frame();
  EXPECT_EQ(layer_->GetDrawnSlot(), 5);
  EXPECT_FALSE(layer_->IsShapeChanged()) << "the new shape is drawn";
  ui_reset_cursor_shape();
  EXPECT_EQ(layer_->GetShapeOverride(), 0);
  EXPECT_TRUE(layer_->IsShapeChanged());
  Frame();
  EXPECT_EQ(layer_->GetDrawnSlot(), 1);
}

TEST_F(CursorLayerTest, KeyDrivenGlideEasesOntoTheTargetInSixFrames) {
  MoveTo(100, 500);
  // Two frames settle the pointer at (100, 500), the glide's start, before the key makes the
  // keyboard the device used last.
  Frame();
  Frame();
  Key(208, true);  // cursor down moves a selection
  Frame();
  layer_->GlideIfKeyInput(400, 200);  // as the screen does in its frame
  ASSERT_TRUE(layer_->IsGliding());

  // The stepper climbs to 128, a quarter turn of the 512-step circle, in six parts cut to whole
  // numbers: 128 / 6 is 21, 256 / 6 is 42, up to 128 itself.
  const std::vector<int> values = {21, 42, 64, 85, 106, 128};
  for (int value : values) {
    Frame();
    EXPECT_TRUE(glided_);
    EXPECT_EQ(layer_->GetGlideStepper().value, value);
    // The sine is 16.16 fixed point, so 65536 is the whole way. At value 64 it is about 46341,
    // which moves x by 212 to 312 and y by -213 to 287. The right shift rounds down, so the two
    // legs can differ by a pixel, and the expectation has to round the same way.
    const std::int32_t eased = SinOfAngle(value);
    const os::Point expected{100 + static_cast<int>((300LL * eased) >> 16),
                             500 + static_cast<int>((-300LL * eased) >> 16)};
    EXPECT_EQ(Pointer().x, expected.x) << "value " << value;
    EXPECT_EQ(Pointer().y, expected.y) << "value " << value;
    EXPECT_EQ(layer_->lastRect().left, expected.x - HotX(1)) << "the picture follows the glide at once";
  }
  EXPECT_EQ(Pointer().x, 400);
  EXPECT_EQ(Pointer().y, 200);
  // The sixth step reached the target, yet the glide counts as running until this further step
  // finds nothing left to do.
  Frame();
  EXPECT_FALSE(glided_);
  EXPECT_FALSE(layer_->IsGliding());
  EXPECT_EQ(Pointer().x, 400);
  EXPECT_EQ(Pointer().y, 200);
  EXPECT_GT(mouse_->GetIdleCounter(), 6u) << "the game's own moves are no use of the mouse";
}

TEST_F(CursorLayerTest, MovingTheMouseCancelsAGlide) {
  layer_->GlideTo(700, 100);
  Frame();
  Frame();
  ASSERT_TRUE(layer_->IsGliding());
  // The host's pointer is now somewhere the glide did not put it, and the glide has to give way
  // instead of pulling it back.
  MoveTo(50, 60);  // the player takes the mouse
  Frame();
  EXPECT_FALSE(glided_);
  EXPECT_FALSE(layer_->IsGliding());
  Frame();
  EXPECT_EQ(Pointer().x, 50);
  EXPECT_EQ(Pointer().y, 60);
}

TEST_F(CursorLayerTest, NothingGlidesWhileTheWindowIsInactive) {
  // A glide asked for while inactive is dropped, not kept for later: the pointer is still at the
  // 400 where SetUp left it.
  layer_->SetWindowActive(false);
  layer_->GlideTo(700, 100);
  EXPECT_FALSE(layer_->IsGliding());
  Frame();
  EXPECT_EQ(Pointer().x, 400);

  // A glide under way waits while the window is inactive.
  layer_->SetWindowActive(true);
  layer_->GlideTo(700, 100);
  Frame();
  layer_->SetWindowActive(false);
  const os::Point paused = Pointer();
  Frame();
  EXPECT_FALSE(glided_);
  EXPECT_EQ(Pointer().x, paused.x);
  layer_->SetWindowActive(true);
  Frame();
  EXPECT_TRUE(glided_);
}

TEST_F(CursorLayerTest, GlideIfKeyInputFollowsTheDeviceUsedLast) {
  Key(208, true);
  Frame();
  // Letting the key go first leaves the mouse move as the newest input, so the refusal below rests
  // on the order of use and not on a held key.
  Key(208, false);
  Frame();
  MoveTo(120, 130);  // the mouse moves after the key
  Frame();
  layer_->GlideIfKeyInput(600, 400);
  EXPECT_FALSE(layer_->IsGliding());

  Key(200, true);  // now a key again
  Frame();
  layer_->GlideIfKeyInput(600, 400);
  EXPECT_TRUE(layer_->IsGliding());
}

TEST_F(CursorLayerTest, EveryLeftPressMakesOnePulseAboveTheDialogsForSixteenFrames) {
  // Constructing the task is enough for Frame() to draw it with the screen's group.
  DialogTask dialog;
  MoveTo(300, 300);
  Send(os::kMsgLButtonDown);
  Frame();
  EXPECT_EQ(layer_->GetTaskList().Size(), 1u);
  EXPECT_EQ(g_ClickPulseImages, &layer_->GetImageTable());
  // Moving away also keeps the cursor picture out of the pixels read around (300, 300).
  MoveTo(600, 500);  // the pointer leaves; the pulse stays where the click was
  Send(os::kMsgRButtonDown);

  // Red measures the pulse alone, since the dialog's green has none. 256 is above any channel
  // value, so the first comparison always holds.
  int previousRed = 256;
  for (int frame = 1; frame <= 15; ++frame) {
    Frame();
    SCOPED_TRACE("frame " + std::to_string(frame));
    ASSERT_EQ(layer_->GetTaskList().Size(), 1u) << "a held button or a right press makes no second pulse";
    const ColorRef centre = Pixel(300, 300);
    ASSERT_NE(centre, kDialog) << "the pulse is drawn above the dialog";
    const int red = static_cast<int>(centre & 0xFF);
    EXPECT_LT(red, previousRed) << "it fades";
    previousRed = red;
    // Scaled by counter / 256 about the click: half the picture at frame 8.
    const int half = frame * 16 * kPulseSize / 256 / 2;
    EXPECT_NE(Pixel(300 - half, 300), kDialog);
    EXPECT_EQ(Pixel(300 - half - 1, 300), kDialog);
  }
  Frame();
  EXPECT_EQ(Pixel(300, 300), kDialog) << "gone after sixteen frames";
  // The finished pulse no longer shows, but it may stay in the list until the sweep of the next
  // frame.
  Frame();
  EXPECT_TRUE(layer_->GetTaskList().IsEmpty()) << "swept";

  Send(os::kMsgLButtonUp);
  // The release needs a frame of its own: the layer must see the button up before a new press can
  // count.
  Frame();
  Send(os::kMsgLButtonDown);
  Frame();
  EXPECT_EQ(layer_->GetTaskList().Size(), 1u) << "the next press";
}

TEST_F(CursorLayerTest, WithoutClickFeedbackNoPulseIsMade) {
  layer_->SetClickFeedback(false);
  // Cleared so that the last check proves this frame sets the pointer again, even when no pulse is
  // made.
  g_ClickPulseImages = nullptr;
  Send(os::kMsgLButtonDown);
  Frame();
  EXPECT_TRUE(layer_->GetTaskList().IsEmpty());
  EXPECT_EQ(g_ClickPulseImages, &layer_->GetImageTable());
}

TEST_F(CursorLayerTest, PulseOpacityFollowsTheCosineOfHalfTheCounter) {
  // A pulse on its own, over black: the white it leaves is its opacity.
  CClickPulseEffect pulse(100, 100);
  g_ClickPulseImages = &layer_->GetImageTable();
  CSurface& back = display_->GetBackBuffer();
  // Fifteen updates keep the pulse alive and the sixteenth, at 256, ends it. At counter 128 the
  // angle is 64 and the opacity 46341 / 256, which is 181. One level of difference is allowed for
  // the rounding of the blend.
  for (int counter = 16; counter < 256; counter += 16) {
    pulse.Update();
    ASSERT_TRUE(pulse.IsAlive());
    back.SetClearColor(0);
    back.Clear();
    pulse.Draw(&back);
    const int opacity = CosOfAngle(counter / 2) / 256;
    EXPECT_NEAR(static_cast<int>(back.GetPixel(100, 100) & 0xFF), opacity, 1) << "counter " << counter;
  }
  pulse.Update();
  EXPECT_FALSE(pulse.IsAlive());
  EXPECT_FALSE(pulse.IsBusy());
  EXPECT_EQ(pulse.GetSortKey(), 3840);
}

TEST(CursorLayout, TheLayerFindsTheGeneratedLayoutUnderTheGamesPath) {
  const char* data = std::getenv("ZANTRI_DATA_DIR");
  ASSERT_NE(data, nullptr) << "the tests run with the built data tree";
  // The base directory takes a program path, so the host's path is made absolute and converted
  // first.
  const auto folder = os::ToProgramPath(std::filesystem::absolute(data).lexically_normal().string());
  ASSERT_TRUE(folder.has_value());
  const std::string oldBase = GetBaseDirectory();
  SetBaseDirectory(*folder);
  ScopedFakeImageFactory pictures;
  {
    CCursorLayer layer;
    ASSERT_EQ(layer.LoadImages(), 0);
    CLocalizedImageTable& table = layer.GetImageTable();
    ASSERT_EQ(table.GetCount(), 21 + kCursorActionShapes);
    EXPECT_STREQ(table.GetName(kCursorSlotPulse), "pulse.zga");
    EXPECT_STREQ(table.GetName(CCursorLayer::SlotFor(kCursorOverrideRefusal, 0)), "refuse.zga");
    // ui_set_cursor_shape stores shape k as k + 1.
    EXPECT_STREQ(table.GetName(CCursorLayer::SlotFor(kCursorShapeAction + 1, 0)), "act_summon.zga");
    EXPECT_STREQ(table.GetName(CCursorLayer::SlotFor(kCursorShapeAction + kCursorActionShapes, 0)), "act_own_set.zga");
    // Read as x * 1000 + y, the tip lies at (3, 2).
    EXPECT_EQ(table.GetValue(kCursorSlotPlain), 3002) << "the arrow's tip";
  }
  SetBaseDirectory(oldBase);
  {
    ScopedBaseFolder empty;
    CCursorLayer layer;
    EXPECT_EQ(layer.LoadImages(), 1) << "no layout below another folder";
  }
}

}  // namespace
