// The stand-in frame loop of the game's application over a fake host window
// and a manual clock, and the display-mode changes it answers.
#include "shell/game_app.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "platform/app/fake_host_windows.h"
#include "platform/os/fake/manual_clock.h"
#include "shell/game/check_screen.h"
#include "shell/game/display_mode.h"

namespace {

TEST(SetDisplayMode, TakesTheFirstModeTheScreenAllowsFromTheAskedDepthUp) {
  const struct {
    int depth;
    std::vector<os::PresentFormat> refused;
    bool refuseFullScreen;
    int ended;
    PixelFormat format;
  } cases[] = {
      {16, {}, false, 16, PF_RGB565},
      {7, {}, false, 16, PF_RGB565},
      {16, {os::PresentFormat::kRgb565}, false, 24, PF_RGB888},
      {16, {os::PresentFormat::kRgb565, os::PresentFormat::kRgb888}, false, 32, PF_XRGB8888},
      {24, {os::PresentFormat::kRgb888}, false, 32, PF_XRGB8888},
      {32, {}, false, 32, PF_XRGB8888},
      {32, {}, true, 0, PF_XBGR8888},
      {16, {os::PresentFormat::kRgb565, os::PresentFormat::kRgb888, os::PresentFormat::kXrgb8888}, false, 0,
       PF_XBGR8888},
      {0, {}, false, 0, PF_XBGR8888},
  };
  os::ManualClock clock;
  os::ScopedClock useClock(clock);
  ScopedThreadContext context;
  for (const auto& c : cases) {
    CHeadlessDisplay display;
    display.Host().SetDesktopFormat(os::PresentFormat::kXbgr8888);
    display.Host().SetRefusedScreenFormats(c.refused);
    display.Host().SetRefuseFullScreen(c.refuseFullScreen);
    EXPECT_EQ(SetDisplayMode(display, c.depth), c.ended) << "depth " << c.depth;
    EXPECT_EQ(display.IsFullscreen(), c.ended != 0) << "depth " << c.depth;
    EXPECT_EQ(display.GetPrimaryFormat(), c.format) << "depth " << c.depth;
    int w = 0, h = 0;
    display.GetScreenSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
}

TEST(CommandLineDisplayDepth, TheSwitchTestedLastWins) {
  const struct {
    std::vector<const char*> args;
    int depth;
  } cases[] = {
      {{"zantri"}, -1},
      {{"zantri", "-win"}, 0},
      {{"zantri", "-16", "-win"}, 16},
      {{"zantri", "-32", "-16", "-24"}, 32},
      {{"zantri", "-24", "-nosound"}, 24},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    StoreWinMainArgs(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(CommandLineDisplayDepth(), c.depth) << c.args.size();
  }
  StoreWinMainArgs(0, nullptr);
}

// The game's application over a fake window, on a manual clock, with the
// generated data as its base directory.
class GameAppTest : public ::testing::Test {
 protected:
  os::FakeWindow* host() const { return hosts_.last(); }

  static std::uint32_t Xrgb(ColorRef c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

  // The last frame shows the backdrop faded to `level` (of 255) where
  // nothing covers it.
  void ExpectBackdropAt(int level) {
    ScopedThreadContext context;
    CHeadlessDisplay display;
    ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
    CLocalizedImageTable check;
    ASSERT_EQ(check.LoadFromDataFolder("check/check.txt"), 0);
    auto* backdrop = dynamic_cast<CSurface*>(TablePicture(check, 0));
    ASSERT_NE(backdrop, nullptr);
    const std::vector<std::uint32_t> shown = host()->LastFrameXrgb();
    ASSERT_EQ(shown.size(), 800u * 600u);
    for (const auto& [x, y] : {std::pair{10, 250}, {60, 580}, {770, 300}, {400, 100}, {700, 500}}) {
      std::uint32_t want = 0;
      for (int shift : {0, 8, 16}) want |= (Xrgb(backdrop->GetPixel(x, y)) >> shift & 0xFF) * level / 255 << shift;
      EXPECT_EQ(shown[static_cast<std::size_t>(y) * 800 + x], want) << x << "," << y << " at level " << level;
    }
  }

  // The last frame shows text in both labels' boxes: the English one was
  // rendered before a mode change and drawn again after it.
  void ExpectBothLabels(std::uint32_t command) {
    const std::vector<std::uint32_t> shown = host()->LastFrameXrgb();
    ASSERT_EQ(shown.size(), 800u * 600u);
    ScopedThreadContext context;
    CHeadlessDisplay display;
    ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
    CCheckScreen screen;
    ASSERT_EQ(screen.Load(), 0);
    CLocalizedImageTable check;
    ASSERT_EQ(check.LoadFromDataFolder("check/check.txt"), 0);
    auto* backdrop = dynamic_cast<CSurface*>(TablePicture(check, 0));
    ASSERT_NE(backdrop, nullptr);
    auto at = [&shown](int x, int y) { return shown[static_cast<std::size_t>(y) * 800 + x]; };
    EXPECT_TRUE(BoxHoldsText(screen.WesternLabelBox(), at, *backdrop)) << command;
    EXPECT_TRUE(BoxHoldsText(screen.JapaneseLabelBox(), at, *backdrop)) << command;
  }

  os::ManualClock clock_{1000};
  os::ScopedClock useClock_{clock_};
  picturetest::ScopedDataBaseDirectory base_;
  FakeHostWindows hosts_;
};

TEST_F(GameAppTest, PresentsTheCheckScreenOncePerFrameAtThirtyFramesASecond) {
  CGameApp app;
  app.SetFrameLimit(12);
  ASSERT_EQ(app.Execute(), 0);
  ASSERT_NE(host(), nullptr);
  EXPECT_EQ(host()->presentCount(), 12);
  EXPECT_FALSE(host()->IsFullScreen());
  EXPECT_EQ(host()->ClientSize().x, 800);
  EXPECT_EQ(host()->ClientSize().y, 600);
  EXPECT_TRUE(host()->presenterSoftwareOnly()) << "software drawing unless -h";
  // Each frame starts 1000 / 30 ms (16.16 fixed point) after the one
  // before, in whole milliseconds that do not drift: 33, 33, 33, 34, ...
  const std::vector<std::uint32_t>& times = host()->presentTimes();
  ASSERT_EQ(times.size(), 12u);
  constexpr std::uint64_t kFrame = 65536000 / 30;
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[0], i * kFrame >> 16) << i;

  // The frame is the check screen's fade, half way: the twelfth frame shows
  // the backdrop at the sixth level, 5 x 17 = 85 of 255.
  ExpectBackdropAt(85);
}

TEST_F(GameAppTest, TheCheckScreenFadesInAndWipesItsCardsIn) {
  {
    CGameApp app;
    app.SetFrameLimit(2);
    ASSERT_EQ(app.Execute(), 0);
    ExpectBackdropAt(0);
  }
  CGameApp app;
  app.SetFrameLimit(check_layout::kSettledFrame + 1);
  ASSERT_EQ(app.Execute(), 0);
  ExpectBackdropAt(255);
  // Every large card stands whole, at its place.
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
  CLocalizedImageTable cards;
  ASSERT_EQ(cards.Load("Vask/card/list_card.txt"), 0);
  const std::vector<std::uint32_t> shown = host()->LastFrameXrgb();
  for (int i = 0; i < check_layout::kCardCount; ++i) {
    auto* card = dynamic_cast<CSurface*>(TablePicture(cards, check_layout::kCardIndexes[i]));
    ASSERT_NE(card, nullptr);
    for (const auto& [x, y] : {std::pair{90, 20}, {10, 130}, {170, 130}, {90, 240}}) {
      const std::size_t at = static_cast<std::size_t>(check_layout::kCardY + y) * 800 + check_layout::kCardX[i] + x;
      EXPECT_EQ(shown[at], Xrgb(card->GetPixel(x, y))) << i << ": " << x << "," << y;
    }
  }
}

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

TEST_F(GameAppTest, TheCheckScreenRevealsTheCardTextsWordByWord) {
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

TEST_F(GameAppTest, WindowCommandsChangeTheDisplayMode) {
  const struct {
    std::uint32_t command;
    bool fullScreen;
    os::PresentFormat format;
  } steps[] = {
      {kCmdFullScreen32, true, os::PresentFormat::kXrgb8888},
      {kCmdFullScreen16, true, os::PresentFormat::kRgb565},
      {kCmdFullScreen24, true, os::PresentFormat::kRgb888},
      {kCmdWindowed, false, os::PresentFormat::kXrgb8888},
  };
  for (const auto& step : steps) {
    CGameApp app;
    // The labels show once the backdrop has faded in.
    app.SetFrameLimit(check_layout::kFadeFrames + 1);
    // The command waits in the queue for the first frame's pump.
    hosts_.Prepare([&step](os::FakeWindow& window) { window.PostMessage({os::kMsgCommand, step.command, 0}); });
    ASSERT_EQ(app.Execute(), 0);
    EXPECT_EQ(host()->IsFullScreen(), step.fullScreen) << step.command;
    EXPECT_EQ(host()->lastFormat(), step.format) << step.command;
    EXPECT_EQ(host()->cursorShown(), !step.fullScreen) << step.command;
    ExpectBothLabels(step.command);
  }
}

}  // namespace
