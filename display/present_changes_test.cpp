// Presenting only what changed: the rectangles drawn into the back buffer
// since the last frame are compared with what was presented, and only those
// that differ reach the screen; the frame hooks' drawing (the pointer) is
// taken off at the next frame's start, so that a screen whose picture stays
// the same can leave the back buffer alone and send nothing at all.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/frame_hook.h"
#include "display/headless_display.h"
#include "display/still_picture.h"

namespace {

// Debug builds draw a kept picture all the same, to check that it stays.
#ifdef NDEBUG
constexpr int kDrawsOfAKeptPicture = 0;
#else
constexpr int kDrawsOfAKeptPicture = 1;
#endif

constexpr int kW = 64;
constexpr int kH = 48;

// The screen as the fake window shows it and the back buffer, pixel for
// pixel in the back buffer's format (the window takes the same layout).
bool ScreenIsBackBuffer(CHeadlessDisplay& display) {
  const os::FakeWindow& host = display.Host();
  CSurface& back = display.GetBackBuffer();
  const int bytes = BytesPerPixel(back.GetFormat());
  const PixelBuffer& pixels = back.GetPixelBuffer();
  for (int y = 0; y < kH; ++y) {
    if (std::memcmp(&host.lastFrame()[static_cast<std::size_t>(y) * host.lastPitch()], pixels.Row(y),
                    static_cast<std::size_t>(kW) * bytes) != 0) {
      return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> PixelsOf(CSurface& surface) {
  const PixelBuffer& pixels = surface.GetPixelBuffer();
  const std::size_t row = static_cast<std::size_t>(kW) * BytesPerPixel(surface.GetFormat());
  std::vector<std::uint8_t> bytes(row * kH);
  for (int y = 0; y < kH; ++y) std::memcpy(bytes.data() + row * y, pixels.Row(y), row);
  return bytes;
}

bool Same(const os::ScreenRect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A pointer of the frame hooks: a square drawn wherever it is put.
class SquareHook : public CAfterPresentHook {
 public:
  void Draw(CImage* image) override {
    if (shown) static_cast<CSurface*>(image)->AddFill(MakeColorRef(200, 200, 200), &at);
  }
  bool shown = true;
  Rect at{2, 2, 6, 6};
};

class PresentChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(display.SetMode(kW, kH, PF_XRGB8888), 0);
    back().AddFill(MakeColorRef(10, 60, 90));
    display.Present(nullptr, true);
    host().ClearRecords();
  }
  CSurface& back() { return display.GetBackBuffer(); }
  os::FakeWindow& host() { return display.Host(); }
  // A frame of the main loop around `draw`.
  template <class Draw>
  void Frame(Draw&& draw) {
    display.BeginFrame();
    draw();
    host().ClearRecords();
    display.Present(nullptr, true);
  }

  ScopedThreadContext context;
  CHeadlessDisplay display;
};

TEST_F(PresentChangesTest, OnlyTheRectanglesThatChangedAreSentAndShown) {
  const struct {
    std::string name;
    std::vector<Rect> filled;    // drawn with a new colour
    std::vector<Rect> redrawn;   // drawn again as they are
    std::vector<Rect> shown;     // what reaches the screen
  } cases[] = {
      {"one rectangle", {{5, 5, 10, 8}}, {}, {{5, 5, 10, 8}}},
      {"two far apart", {{1, 1, 4, 3}, {50, 40, 60, 44}}, {}, {{1, 1, 4, 3}, {50, 40, 60, 44}}},
      {"changed rows a few apart join", {{10, 10, 20, 11}, {12, 14, 30, 15}}, {{0, 0, kW, kH}}, {{10, 10, 30, 15}}},
      {"changed rows far apart do not", {{10, 10, 20, 11}, {12, 30, 30, 31}}, {{0, 0, kW, kH}},
       {{10, 10, 20, 11}, {12, 30, 30, 31}}},
      {"cut to the screen", {{-5, 40, 8, 60}}, {}, {{0, 40, 8, kH}}},
      {"the same pixels drawn again", {}, {{0, 0, kW, kH}}, {}},
      {"a change inside a redrawn screen", {{30, 20, 33, 21}}, {{0, 0, kW, kH}}, {{30, 20, 33, 21}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int shows = host().presentCount();
    Frame([&] {
      for (const Rect& r : c.redrawn) back().Blt(&back(), r.left, r.top, &r);
      for (const Rect& r : c.filled) back().AddFill(MakeColorRef(40, 0, 0), &r);
    });
    ASSERT_EQ(host().uploads().size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_TRUE(Same(host().uploads()[i], c.shown[i])) << i;
    EXPECT_EQ(host().presentCount(), shows + (c.shown.empty() ? 0 : 1)) << "nothing changed, nothing shown";
    EXPECT_TRUE(ScreenIsBackBuffer(display));
  }
}

TEST_F(PresentChangesTest, EveryDisplayFormatShowsTheBackBufferAfterPartialFrames) {
  for (const std::int32_t format : {PF_RGB565, PF_RGB555, PF_RGB888, PF_XBGR8888, PF_XRGB8888}) {
    SCOPED_TRACE(format);
    ASSERT_EQ(display.SetMode(kW, kH, format), 0);
    Frame([&] { back().AddFill(MakeColorRef(90, 30, 10)); });
    EXPECT_EQ(host().uploads().size(), 1u) << "a new mode starts from the whole picture";
    Frame([&] {
      const Rect r{7, 9, 19, 12};
      back().SubFill(MakeColorRef(30, 30, 30), &r);
    });
    ASSERT_EQ(host().uploads().size(), 1u);
    EXPECT_TRUE(Same(host().uploads()[0], Rect{7, 9, 19, 12}));
    EXPECT_TRUE(ScreenIsBackBuffer(display));
  }
}

TEST_F(PresentChangesTest, TheHooksDrawingIsTakenOffAtTheNextFramesStart) {
  const std::vector<std::uint8_t> scene = PixelsOf(back());
  SquareHook pointer;
  Frame([] {});
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_TRUE(Same(host().uploads()[0], pointer.at)) << "the pointer is all that changed";
  EXPECT_TRUE(ScreenIsBackBuffer(display)) << "the back buffer keeps the pointer until the next frame";

  display.BeginFrame();
  EXPECT_EQ(PixelsOf(back()), scene) << "the scene's picture again";
  host().ClearRecords();
  display.Present(nullptr, true);
  EXPECT_TRUE(host().uploads().empty()) << "a pointer drawn where it was is not sent again";

  pointer.at = Rect{40, 30, 44, 34};
  Frame([] {});
  ASSERT_EQ(host().uploads().size(), 2u) << "where the pointer was, and where it is";
  EXPECT_TRUE(ScreenIsBackBuffer(display));
  pointer.shown = false;
  Frame([] {});
  EXPECT_TRUE(ScreenIsBackBuffer(display));
  EXPECT_EQ(PixelsOf(back()), scene);
}

// The screen is known as the kept picture and the pointer's last squares: a
// pointer moving by a pixel (its new square overlapping the old), standing
// still over a scene that changes beneath it, hidden and shown again, leaves
// the screen the back buffer after every frame.
TEST_F(PresentChangesTest, APointerMovingOverAChangingSceneLeavesTheScreenTheBackBuffer) {
  SquareHook pointer;
  const struct {
    Rect at;
    bool shown;
    std::vector<Rect> drawn;  // filled with a new colour beneath the pointer
  } frames[] = {
      {{10, 10, 14, 14}, true, {}},
      {{11, 10, 15, 14}, true, {}},
      {{11, 10, 15, 14}, true, {{9, 9, 16, 16}}},
      {{12, 11, 16, 15}, true, {{12, 12, 13, 13}}},
      {{12, 11, 16, 15}, false, {}},
      {{30, 20, 34, 24}, true, {{0, 0, kW, kH}}},
      {{31, 20, 35, 24}, true, {{30, 20, 31, 21}}},
  };
  int colour = 0;
  for (const auto& f : frames) {
    pointer.at = f.at;
    pointer.shown = f.shown;
    Frame([&] {
      for (const Rect& r : f.drawn) back().AddFill(MakeColorRef(20 + 30 * ++colour % 200, 40, 60), &r);
    });
    EXPECT_TRUE(ScreenIsBackBuffer(display)) << f.at.left << "," << f.at.top << " shown " << f.shown;
  }
}

TEST_F(PresentChangesTest, APictureIsKeptOnlyWhileNothingElseDrawsIntoTheBackBuffer) {
  const Rect box{3, 3, 9, 9};
  const struct {
    std::string name;
    std::function<void(CHeadlessDisplay&)> between;  // after the screen drew, before its next frame
    bool beginFrame;
    bool kept;
  } cases[] = {
      {"the next frame", [](CHeadlessDisplay&) {}, true, true},
      {"without the frame's start", [](CHeadlessDisplay&) {}, false, false},
      {"drawn into after the screen",
       [&](CHeadlessDisplay& d) { d.GetBackBuffer().AddFill(MakeColorRef(1, 1, 1), &box); }, true, false},
      {"locked from outside",
       [](CHeadlessDisplay& d) {
         d.GetBackBuffer().Lock();
         d.GetBackBuffer().Unlock();
       },
       true, false},
      {"presented moved", [](CHeadlessDisplay& d) { d.SetPresentOffset(1, 0); }, true, false},
      {"presented darker", [](CHeadlessDisplay& d) { d.SetBrightness(200); }, true, false},
      {"a mode change", [](CHeadlessDisplay& d) { d.SetMode(kW, kH, PF_XRGB8888); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    display.BeginFrame();
    back().AddFill(MakeColorRef(0, 9, 0), &box);
    const std::uint64_t drawn = back().DrawCount();
    c.between(display);
    display.Present(nullptr, true);
    display.SetPresentOffset(0, 0);
    display.SetBrightness(256);
    if (c.beginFrame) display.BeginFrame();
    EXPECT_EQ(display.KeepsPicture(drawn), c.kept);
  }
}

TEST_F(PresentChangesTest, AStillPictureIsDrawnOnceAndAgainWhenItsKeyChanges) {
  SquareHook pointer;
  CStillPicture<int> still;
  int draws = 0;
  int colour = 0;
  const auto screenFrame = [&](int key) {
    Frame([&] {
      still.Draw(&back(), key, [&] {
        ++draws;
        back().Clear();
        const Rect r{20, 20, 30, 30};
        back().AddFill(MakeColorRef(colour, 0, 0), &r);
      });
    });
  };
  screenFrame(1);
  EXPECT_EQ(draws, 1);
  for (int i = 0; i < 5; ++i) {
    pointer.at = Rect{i * 8, 10, i * 8 + 4, 14};  // the pointer moves over the picture
    screenFrame(1);
  }
  EXPECT_EQ(draws, 1 + 5 * kDrawsOfAKeptPicture) << "the same picture is not drawn again";
  EXPECT_TRUE(ScreenIsBackBuffer(display));
  colour = 120;
  screenFrame(2);
  EXPECT_EQ(draws, 2 + 5 * kDrawsOfAKeptPicture) << "a new key draws";
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_TRUE(Same(host().uploads()[0], Rect{20, 20, 30, 30})) << "and only what changed is sent";

  const Rect stripe{0, 40, kW, 42};
  Frame([&] { back().AddFill(MakeColorRef(5, 5, 5), &stripe); });
  screenFrame(2);
  EXPECT_EQ(draws, 3 + 5 * kDrawsOfAKeptPicture) << "a frame someone else drew in is drawn again";
  EXPECT_TRUE(ScreenIsBackBuffer(display));

  CSurface other;
  ASSERT_EQ(other.Create(kW, kH, false), 0);
  still.Draw(&other, 2, [&] { ++draws; });
  EXPECT_EQ(draws, 4 + 5 * kDrawsOfAKeptPicture) << "another target is always drawn";
}

// A picture whose key changed in a way the screen can draw in part: the part
// is drawn over the picture the back buffer holds, told that picture's key,
// and it and a whole drawing of the new key leave the same back buffer; the
// whole is drawn when the part declines or the back buffer holds nothing known.
TEST_F(PresentChangesTest, AStillPictureDrawsInPartOverThePictureItHolds) {
  SquareHook pointer;
  CStillPicture<int> still;
  int wholes = 0, parts = 0;
  std::vector<int> heldKeys;
  // Key k: a fixed square, and a small mark whose colour is k.
  const Rect square{10, 10, 40, 30}, mark{20, 15, 24, 19};
  const auto whole = [&](int key) {
    ++wholes;
    back().Clear();
    back().AddFill(MakeColorRef(90, 90, 90), &square);
    back().AddFill(MakeColorRef(key, 0, 0), &mark);
  };
  const auto screenFrame = [&](int key, bool partDraws) {
    Frame([&] {
      still.DrawChanges(&back(), key, [&] { whole(key); },
                        [&](int held) {
                          heldKeys.push_back(held);
                          if (!partDraws) return false;
                          ++parts;
                          const Rect before = back().SetClip(&mark);
                          whole(key);  // the whole drawing, cut to what differs
                          --wholes;
                          back().SetClip(&before);
                          return true;
                        });
    });
  };
  screenFrame(100, true);
  EXPECT_EQ(wholes, 1) << "nothing held yet";
  EXPECT_TRUE(heldKeys.empty());
  screenFrame(100, true);
  EXPECT_EQ(wholes, 1 + kDrawsOfAKeptPicture) << "the same key draws nothing";
  screenFrame(150, true);
  EXPECT_EQ(parts, 1);
  EXPECT_EQ(heldKeys, std::vector<int>{100});
  EXPECT_EQ(wholes, 1 + 2 * kDrawsOfAKeptPicture) << "debug builds draw the whole after a part to check it";
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_TRUE(Same(host().uploads()[0], mark)) << "only the mark changed";
  EXPECT_TRUE(ScreenIsBackBuffer(display));
  const std::uint64_t drawn = back().DrawCount();
  screenFrame(200, false);
  EXPECT_EQ(wholes, 2 + 2 * kDrawsOfAKeptPicture) << "a part that declines leaves the whole to draw";
  EXPECT_GT(back().DrawCount(), drawn);
  const Rect stripe{0, 40, kW, 42};
  Frame([&] { back().AddFill(MakeColorRef(5, 5, 5), &stripe); });
  heldKeys.clear();
  screenFrame(210, true);
  EXPECT_TRUE(heldKeys.empty()) << "a back buffer someone else drew in holds nothing known";
  EXPECT_EQ(wholes, 3 + 2 * kDrawsOfAKeptPicture);
  EXPECT_TRUE(ScreenIsBackBuffer(display));
}

// Drawing cut to a surface's clip lands, and is recorded, only inside it.
TEST_F(PresentChangesTest, DrawingLandsAndIsRecordedOnlyInsideTheClip) {
  const std::vector<std::uint8_t> before = PixelsOf(back());
  const Rect clip{8, 4, 20, 12};
  Frame([&] {
    const Rect previous = back().SetClip(&clip);
    EXPECT_EQ(previous, (Rect{0, 0, kW, kH}));
    back().AddFill(MakeColorRef(250, 0, 0));
    const Rect wide{0, 0, kW, 8};
    back().AddFill(MakeColorRef(0, 250, 0), &wide);
    back().SetClip(&previous);
  });
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_TRUE(Same(host().uploads()[0], clip));
  const std::vector<std::uint8_t> after = PixelsOf(back());
  const std::size_t row = static_cast<std::size_t>(kW) * 4;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      const std::size_t at = row * y + static_cast<std::size_t>(x) * 4;
      ASSERT_EQ(std::memcmp(&before[at], &after[at], 4) != 0, inside) << x << "," << y;
    }
  }
  const Rect outside{kW + 5, 0, kW + 9, 4};
  back().SetClip(&outside);
  back().AddFill(MakeColorRef(1, 2, 3));
  back().SetClip(nullptr);
  EXPECT_EQ(PixelsOf(back()), after) << "a clip outside the surface lets nothing land";
}

}  // namespace
