// The display over the fake host window: what reaches the screen picture in
// every display format, mode changes and their waits, presenting with
// brightness and offset, repaints around owned windows, restoring.
#include "blit/core/colour_convert.h"
#include "display/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blit/core/palette_map.h"
#include "display/headless_display.h"
#include "display/testing/generated_data.h"
#include "platform/os/fake/manual_clock.h"

namespace {

// Width and height differ, so a swapped pair or a pitch taken from the wrong side shows up in the
// comparisons.
constexpr int kW = 40;
constexpr int kH = 30;

// Copies just the pixel's own bytes into a zeroed word, so 16 and 24-bit pixels come back with
// their upper bytes zero and compare directly with ShownPixel. The copy also spares a 3-byte pixel
// any need for alignment.
std::uint32_t RawPixel(const CSurface& s, int x, int y) {
  const PixelBuffer& p = s.GetPixelBuffer();
  std::uint32_t v = 0;
  std::memcpy(&v, p.Row(y) + x * BytesPerPixel(s.GetFormat()), BytesPerPixel(s.GetFormat()));
  return v;
}

// Fills the surface with a pattern that differs in every byte lane.
void Paint(CSurface& s) {
  int w = 0, h = 0;
  s.GetSize(&w, &h);
  const PixelBuffer& p = s.GetPixelBuffer();
  const int bytes = BytesPerPixel(s.GetFormat());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t v = static_cast<std::uint32_t>(x * 0x0B0705 + y * 0x030D11 + 0x102030);
      // The sum outgrows 24 bits towards the lower right: at x = 39, y = 29 it is 0x216ACE0.
      // Cutting it to 0x16ACE0 keeps the unused top byte of a 32-bit pixel zero.
      if (s.GetFormat() == PF_XRGB8888 || s.GetFormat() == PF_XBGR8888) v &= 0xFFFFFF;
      // Bit 15 carries no colour in this format, so it is kept clear as well.
      if (s.GetFormat() == PF_RGB555) v &= 0x7FFF;
      std::memcpy(p.Row(y) + x * bytes, &v, bytes);
    }
  }
}

// The presented frame's pixel, read in the screen's layout.
std::uint32_t ShownPixel(const os::FakeWindow& host, int x, int y) {
  const int bytes = os::PresentFormatBytes(host.lastFormat());
  std::uint32_t v = 0;
  std::memcpy(&v, &host.lastFrame()[static_cast<std::size_t>(y) * host.lastPitch() + x * bytes], bytes);
  return v;
}

// A ColorRef has red in its low byte and XRGB has blue there, so the outer bytes change places and
// green stays: 0x2864C8 (200, 100, 40) becomes 0xC86428.
std::uint32_t Xrgb(ColorRef c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The order of the members matters: the clock and the thread context are in place before the
// display is constructed, and are destroyed after it.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(display.SetMode(kW, kH, PF_XRGB8888), 0); }
  os::FakeWindow& host() { return display.Host(); }
  // A full-screen mode at this depth, on the clock.
  void FullScreen(int bpp) { display.ChangeMode(true, kW, kH, bpp); }

  os::ManualClock clock;
  os::ScopedClock useClock{clock};
  ScopedThreadContext context;
  CHeadlessDisplay display;
};

// Compares every pixel twice, because each check catches what the other misses. The raw values
// prove that the bytes arrived unchanged, and the XRGB values prove that the host reads those
// bytes in the layout the display named.
TEST_F(DisplayTest, ThePresentedFrameIsTheBackBufferInEveryDisplayFormat) {
  const PixelFormat formats[] = {PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888};
  for (const PixelFormat format : formats) {
    SCOPED_TRACE(PixelFormatName(format));
    ASSERT_EQ(display.SetMode(kW, kH, format), 0);
    EXPECT_EQ(display.GetPrimaryFormat(), format);
    EXPECT_EQ(host().screenFormat(), ScreenLayoutOf(format));
    CSurface& back = display.GetBackBuffer();
    Paint(back);
    display.Present(nullptr, true);
    // Rows are expected without padding: 2400 bytes at two bytes a pixel, 3600 at three and 4800
    // at four.
    ASSERT_EQ(host().lastFrame().size(), static_cast<std::size_t>(kW) * kH * BytesPerPixel(format));
    const std::vector<std::uint32_t> xrgb = host().LastFrameXrgb();
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        ASSERT_EQ(ShownPixel(host(), x, y), RawPixel(back, x, y)) << x << "," << y;
        ASSERT_EQ(xrgb[static_cast<std::size_t>(y) * kW + x], Xrgb(back.GetPixel(x, y))) << x << "," << y;
      }
    }
  }
}

TEST_F(DisplayTest, AnEightBitScreenShowsThePaletteIndicesOfTheBackBuffer) {
  ASSERT_EQ(display.SetMode(kW, kH, PF_PAL8), 0);
  CSurface& back = display.GetBackBuffer();
  EXPECT_EQ(back.GetFormat(), PF_RGB555);
  EXPECT_EQ(host().screenFormat(), os::PresentFormat::kIndex8);
  Paint(back);
  display.Present(nullptr, true);
  int distinct = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // The back buffer stays RGB555 and the screen gets one byte a pixel, so the expected byte is
      // looked up with the pixel's 15 colour bits.
      const std::uint32_t index = g_PaletteMap555[RawPixel(back, x, y) & 0x7FFF];
      ASSERT_EQ(ShownPixel(host(), x, y), index) << x << "," << y;
      // A palette map filled with a single value would pass the comparison above for every pixel.
      // Counting the pixels that differ from the first one rules that out.
      if (index != ShownPixel(host(), 0, 0)) ++distinct;
    }
  }
  EXPECT_GT(distinct, 0) << "the palette map was built";
}

TEST_F(DisplayTest, FullScreenWithoutADepthKeepsTheSizeAndTakesSixteenBits) {
  EXPECT_EQ(display.ChangeMode(true, 0, 0, 0), 0);
  EXPECT_TRUE(display.IsFullscreen());
  EXPECT_TRUE(host().IsFullScreen());
  EXPECT_EQ(display.GetPrimaryFormat(), PF_RGB565);
  int w = 0, h = 0;
  display.GetScreenSize(&w, &h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_EQ(display.GetDesktopBitDepth(), 16);
  // Eight bits are never offered: they are asked as sixteen.
  FullScreen(8);
  EXPECT_EQ(display.GetPrimaryFormat(), PF_RGB565);
  FullScreen(24);
  EXPECT_EQ(display.GetPrimaryFormat(), PF_RGB888);
  EXPECT_EQ(display.GetDesktopBitDepth(), 24);
  FullScreen(32);
  EXPECT_EQ(display.GetPrimaryFormat(), PF_XRGB8888);
  // A depth of 0 counts as 16 bits only for full screen; the window takes the desktop's format, so
  // 32 is expected below.
  display.ChangeMode(false, 0, 0, 0);
  EXPECT_FALSE(host().IsFullScreen());
  EXPECT_EQ(display.GetDesktopBitDepth(), 32) << "windowed: the desktop's four bytes";
  // The desktop's format is taken up when a window mode is set, so the mode is changed again,
  // window to window, before the new format is expected.
  host().SetDesktopFormat(os::PresentFormat::kRgb565);
  display.ChangeMode(false, 0, 0, 0);
  EXPECT_EQ(display.GetPrimaryFormat(), PF_RGB565);
  EXPECT_EQ(display.GetDesktopBitDepth(), 16);
}

// A refusal by the host is not a failure to the caller: ApplyMode still returns 0, and only
// IsFullscreen tells that a window came instead. The window keeps the size asked for but takes the
// desktop's format.
TEST_F(DisplayTest, ARefusedFullScreenLeavesAWindowOfTheAskedSize) {
  host().SetRefuseFullScreen(true);
  EXPECT_EQ(display.ApplyMode(true), 0);
  EXPECT_FALSE(display.IsFullscreen());
  EXPECT_FALSE(host().IsFullScreen());
  EXPECT_EQ(display.GetPrimaryFormat(), PF_XRGB8888);
  display.ChangeMode(true, 64, 48, 32);
  int w = 0, h = 0;
  display.GetScreenSize(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_EQ(host().screenSize().x, 64);
  EXPECT_EQ(host().ClientSize().y, 48);
  EXPECT_FALSE(display.IsFullscreen());
}

TEST_F(DisplayTest, OnlySwitchesIntoOutOfOrWithinFullScreenWaitHalfASecond) {
  // Each row starts from the mode the row before it left: window to window, into full screen, full
  // screen to full screen, back to the window, and window to window again.
  const struct {
    bool fullscreen;
    std::uint32_t wait;
  } steps[] = {{false, 0}, {true, 500}, {true, 500}, {false, 500}, {false, 0}};
  for (const auto& step : steps) {
    const std::uint32_t before = clock.NowMs();
    display.ChangeMode(step.fullscreen, 0, 0, 32);
    EXPECT_EQ(clock.NowMs() - before, step.wait) << (step.fullscreen ? "full screen" : "window");
  }
}

TEST_F(DisplayTest, AZeroRectangleCopiesNothingAndOthersAreCutToTheScreen) {
  host().ClearRecords();
  const int shown = host().presentCount();
  // An all-zero rectangle means nothing, while a null pointer means the whole back buffer. Not
  // even a show of the unchanged picture is expected here.
  const Rect zero{0, 0, 0, 0};
  display.Present(&zero, true);
  EXPECT_TRUE(host().uploads().empty());
  EXPECT_EQ(host().presentCount(), shown);

  // Left -10 is cut to 0 and bottom 50 to 30, which leaves 15 by 10 pixels to send.
  const Rect partly{-10, 20, 15, 50};
  display.Present(&partly, true);
  ASSERT_EQ(host().uploads().size(), 1u);
  const os::ScreenRect sent = host().uploads()[0];
  EXPECT_EQ(sent.left, 0);
  EXPECT_EQ(sent.top, 20);
  EXPECT_EQ(sent.right, 15);
  EXPECT_EQ(sent.bottom, kH);
  const Rect outside{kW + 5, 0, kW + 20, 10};
  host().ClearRecords();
  display.Present(&outside, true);
  EXPECT_TRUE(host().uploads().empty());
}

TEST_F(DisplayTest, BrightnessDarkensWhatIsPresented) {
  CSurface& back = display.GetBackBuffer();
  back.AddFill(MakeColorRef(200, 100, 40));
  // 128 of 256 halves each channel: 200, 100 and 40 become about 100, 50 and 20. The tolerance of
  // 2 leaves room for rounding in the blit.
  display.SetBrightness(128);
  display.Present(nullptr, true);
  const std::uint32_t shown = host().LastFrameXrgb()[0];
  EXPECT_NEAR(static_cast<int>(shown >> 16 & 0xFF), 100, 2);
  EXPECT_NEAR(static_cast<int>(shown >> 8 & 0xFF), 50, 2);
  EXPECT_NEAR(static_cast<int>(shown & 0xFF), 20, 2);
  display.SetBrightness(256);
  // The picture is drawn afresh, so the exact comparison below does not depend on what the
  // darkened present left in the back buffer.
  back.Clear();
  back.AddFill(MakeColorRef(200, 100, 40));
  display.Present(nullptr, false);
  EXPECT_EQ(host().LastFrameXrgb()[0], 0xC86428u) << "256 leaves the picture as it is";
}

TEST_F(DisplayTest, AnOffsetMovesThePictureAndFillsTheUncoveredStripsWithTheClearColour) {
  CSurface& back = display.GetBackBuffer();
  Paint(back);
  back.SetClearColor(MakeColorRef(0, 0xFF, 0));
  // Five to the right and three up: the back buffer's pixel (0, 3) lands on the screen's (5, 0).
  // That uncovers the five leftmost columns and the three bottom rows, and the upload is {5, 0,
  // 40, 27}.
  display.SetPresentOffset(5, -3);
  host().ClearRecords();
  display.Present(nullptr, true);
  ASSERT_EQ(host().uploads().size(), 1u);
  const os::ScreenRect moved = host().uploads()[0];
  EXPECT_EQ(moved.left, 5);
  EXPECT_EQ(moved.top, 0);
  EXPECT_EQ(moved.right, kW);
  EXPECT_EQ(moved.bottom, kH - 3);
  const std::vector<std::uint32_t> shown = host().LastFrameXrgb();
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Goes back from the screen to the picture, so the offset is subtracted: x - 5 and y + 3.
      // The strips are tested first, which keeps GetPixel inside the back buffer.
      const std::uint32_t want = x < 5 || y >= kH - 3 ? 0x00FF00u : Xrgb(back.GetPixel(x - 5, y + 3));
      ASSERT_EQ(shown[static_cast<std::size_t>(y) * kW + x], want) << x << "," << y;
    }
  }
  // A rectangle with an offset is moved too, and cut where it leaves the screen.
  host().ClearRecords();
  // Moved by (5, -3) it becomes {35, -3, 45, 7}, and cut to the screen {35, 0, 40, 7}. Since a
  // rectangle was given, no strips are filled.
  const Rect corner{30, 0, kW, 10};
  display.Present(&corner, true);
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_EQ(host().uploads()[0].left, 35);
  EXPECT_EQ(host().uploads()[0].top, 0);
  EXPECT_EQ(host().uploads()[0].right, kW);
  EXPECT_EQ(host().uploads()[0].bottom, 7);
  EXPECT_TRUE(host().fills().empty());
}

// Activation only sets a flag. The next Present uses it up by restoring the surfaces and sends no
// picture, so the frame after that is the first one shown again.
TEST_F(DisplayTest, ActivationMakesTheNextPresentRestoreALostScreenInsteadOfPresenting) {
  display.OnWindowMessage(&host(), os::kMsgActivateApp, 1, 0);
  EXPECT_TRUE(display.IsRestorePending());
  display.GetPrimary().SetLostForTest(true);
  const int shown = host().presentCount();
  display.Present(nullptr, true);
  EXPECT_EQ(host().presentCount(), shown) << "nothing is presented while restoring";
  EXPECT_FALSE(display.IsRestorePending());
  EXPECT_FALSE(display.GetPrimary().IsLost());
  EXPECT_EQ(display.GetPrimaryFormat(), PF_XRGB8888);
  display.Present(nullptr, true);
  EXPECT_EQ(host().presentCount(), shown + 1);
  display.OnWindowMessage(&host(), os::kMsgActivateApp, 0, 0);
  EXPECT_FALSE(display.IsRestorePending()) << "deactivation changes nothing";
}

TEST_F(DisplayTest, APaintInFullScreenRepaintsAroundTheOwnedWindows) {
  FullScreen(32);
  // The first box lies on the screen and must be left out; the second lies wholly outside and must
  // not split the repaint any further.
  display.SetOwnedWindowRectsForTest({{10, 8, 20, 16}, {-50, -50, -10, -10}});
  host().ClearRecords();
  display.OnWindowMessage(&host(), os::kMsgPaint, 0, 0);
  // The screen without the box, in the order it is sent: the full-width band above, the pieces
  // left and right of it, and the full-width band below.
  const std::vector<os::ScreenRect> want = {{0, 0, kW, 8}, {0, 8, 10, 16}, {20, 8, kW, 16}, {0, 16, kW, kH}};
  ASSERT_EQ(host().uploads().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(host().uploads()[i].left, want[i].left) << i;
    EXPECT_EQ(host().uploads()[i].top, want[i].top) << i;
    EXPECT_EQ(host().uploads()[i].right, want[i].right) << i;
    EXPECT_EQ(host().uploads()[i].bottom, want[i].bottom) << i;
  }
  // A box over the whole screen leaves nothing to paint; windowed, the
  // update rectangle is painted whole.
  display.SetOwnedWindowRectsForTest({{0, 0, kW, kH}});
  host().ClearRecords();
  display.OnWindowMessage(&host(), os::kMsgPaint, 0, 0);
  EXPECT_TRUE(host().uploads().empty());
  display.ChangeMode(false, 0, 0, 0);
  host().ClearRecords();
  display.OnWindowMessage(&host(), os::kMsgPaint, 0, 0);
  // The owned box still covers the whole screen here, so this one upload shows that a window's
  // repaint does not leave owned windows out.
  ASSERT_EQ(host().uploads().size(), 1u);
  EXPECT_EQ(host().uploads()[0].right, kW);
}

TEST_F(DisplayTest, LoadedAndKeptSurfacesSurviveEveryModeChange) {
  picturetest::ScopedDataBaseDirectory base;
  CSurface emblem;
  ASSERT_EQ(emblem.Load("Vask/y/check/emblem.bmp", 0), 0);
  int ew = 0, eh = 0;
  emblem.GetSize(&ew, &eh);
  // Read while the screen is still XRGB8888, before a 16-bit mode can cost the colour its low
  // bits, so it can serve as the reference for every mode below.
  const ColorRef middle = emblem.GetPixel(ew / 2, eh / 2);
  CSurface kept;
  kept.SetKeepContents(true);
  ASSERT_EQ(kept.Create(4, 4, false), 0);
  const Rect corner{0, 0, 2, 2};
  // The low three bits of red and blue and the low two of green are zero, so RGB565 holds this
  // colour without loss and it can be compared unrounded in every mode.
  kept.AddFill(MakeColorRef(0xF8, 0x80, 0x08), &corner);

  // The 16-bit mode comes first on purpose of order: colour bits lost there would still be missing
  // in the deeper modes that follow.
  const struct {
    bool fullscreen;
    int bpp;
    PixelFormat format;
  } modes[] = {{true, 16, PF_RGB565}, {true, 24, PF_RGB888}, {false, 0, PF_XRGB8888}, {true, 32, PF_XRGB8888}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(PixelFormatName(mode.format));
    display.ChangeMode(mode.fullscreen, 0, 0, mode.bpp);
    ASSERT_EQ(display.GetPrimaryFormat(), mode.format);
    EXPECT_EQ(emblem.GetFormat(), mode.format);
    // Takes a colour into the mode's format and back, which gives the expected value the same
    // rounding as the surface's pixels.
    const auto inFormat = [&](ColorRef c) {
      return NativeToColor(mode.format, static_cast<std::uint32_t>(ColorToNative(mode.format, c)));
    };
    EXPECT_EQ(emblem.GetPixel(0, 0), inFormat(MakeColorRef(0xFF, 0, 0xFF))) << "the key colour";
    EXPECT_EQ(emblem.GetPixel(ew / 2, eh / 2), inFormat(middle));
    EXPECT_EQ(kept.GetFormat(), mode.format);
    EXPECT_EQ(kept.GetPixel(1, 1), MakeColorRef(0xF8, 0x80, 0x08));
    EXPECT_EQ(kept.GetPixel(3, 3), 0u);
  }
}

TEST(DisplayWithoutPresenter, RunsAndShowsNothing) {
  ScopedThreadContext context;
  os::FakeWindow host;
  host.Create(os::WindowDesc{});
  // The refusal has to be set before the display is constructed, because the constructor already
  // asks the host for its presenter.
  host.SetRefusePresenter(true);
  CDisplay display(&host);
  EXPECT_FALSE(display.HasDirectDraw());
  EXPECT_EQ(display.ApplyMode(false), 1);
  // ChangeMode returns 0 even though no mode could be applied, so its result does not tell whether
  // the switch worked; ApplyMode's does.
  EXPECT_EQ(display.ChangeMode(true, 800, 600, 16), 0);
  EXPECT_FALSE(display.IsFullscreen());
  EXPECT_EQ(display.FinishModeChange(), 1);
  display.Present(nullptr, true);
  EXPECT_EQ(host.presentCount(), 0);
}

TEST(DisplayEmulation, TheSettingChoosesSoftwareDrawing) {
  ScopedThreadContext context;
  for (const bool emulationOnly : {true, false}) {
    os::FakeWindow host;
    host.Create(os::WindowDesc{});
    // The setting is read when a display is constructed, so it has to be made first; displays that
    // already exist keep their choice.
    CDisplay::SetDirectDrawEmulationOnly(emulationOnly);
    CDisplay display(&host);
    EXPECT_EQ(host.presenterSoftwareOnly(), emulationOnly);
  }
  // The setting is static and outlives the test, so the default is put back for the tests that run
  // later.
  CDisplay::SetDirectDrawEmulationOnly(true);
}

}  // namespace
