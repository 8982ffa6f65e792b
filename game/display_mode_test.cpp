// The display modes offered for each asked depth, on the headless display.
#include "game/display_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/headless_display.h"
#include "platform/os/fake/manual_clock.h"

namespace {

// Each row limits what the host accepts, asks for a depth, then checks the answer against the
// display's own state. With 16 asked and RGB565 refused, for example, the answer is 24 and the
// primary is PF_RGB888.
TEST(SetDisplayMode, TakesTheFirstModeTheScreenAllowsFromTheAskedDepthUp) {
  const struct {
    int depth;
    std::vector<os::PresentFormat> refused;
    bool refuseFullScreen;
    // 0 stands for the window, so it also gives the expected IsFullscreen() below.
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
  // Declared before useClock, so it is destroyed after it.
  os::ManualClock clock;
  os::ScopedClock useClock(clock);
  ScopedThreadContext context;
  for (const auto& c : cases) {
    // A new display for each row keeps one row's refusals out of the next.
    CHeadlessDisplay display;
    // No full-screen row expects this channel order, so PF_XBGR8888 marks a window even where 32
    // was asked.
    display.Host().SetDesktopFormat(os::PresentFormat::kXbgr8888);
    display.Host().SetRefusedScreenFormats(c.refused);
    display.Host().SetRefuseFullScreen(c.refuseFullScreen);
    EXPECT_EQ(SetDisplayMode(display, c.depth), c.ended) << "depth " << c.depth;
    EXPECT_EQ(display.IsFullscreen(), c.ended != 0) << "depth " << c.depth;
    EXPECT_EQ(display.GetPrimaryFormat(), c.format) << "depth " << c.depth;
    int w = 0, h = 0;
    display.GetScreenSize(&w, &h);
    // The size stays 800 by 600 in the window too.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
  }
}

}  // namespace
