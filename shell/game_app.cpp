/*
 * Runs the main window's loop: it reads the drawing and depth switches, builds the display, and
 * then pumps messages, draws the check screen, presents and waits, once per frame. Menu commands
 * arrive through a listener during the pump and act on the same display the loop draws to, so a
 * mode change takes effect between two frames.
 */
#include "shell/game_app.h"

#include <cstdint>

#include "display/display.h"
#include "platform/app/frame_timer.h"
#include "platform/os/clock.h"
#include "platform/os/window.h"
#include "shell/game/check_screen.h"
#include "shell/game/display_mode.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kTargetFps = 30;
constexpr std::uint32_t kFullScreenSettleMs = 400;

// Answers the main window's menu commands.
class MenuCommands : public CWindowListener {
 public:
  MenuCommands(CGameApp& app, CDisplay& display) : app_(app), display_(display) {}

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t) override {
    // Returning 1 marks a command as handled; 0 leaves other messages and unknown commands to
    // whoever else deals with them. The command id is in the low 16 bits of wParam.
    if (message != os::kMsgCommand) return 0;
    switch (static_cast<std::uint32_t>(wParam & 0xFFFF)) {
      case kCmdQuit:
        if (os::ShowMessageBox(window, "Quit Zantri!?", "Quit Game", os::kMbYesNo | os::kMbIconQuestion) ==
            os::kIdYes) {
          app_.RequestStop();
        }
        return 1;
      case kCmdWindowed: SetDisplayMode(display_, 0); return 1;
      case kCmdFullScreen16: SetDisplayMode(display_, 16); return 1;
      case kCmdFullScreen24: SetDisplayMode(display_, 24); return 1;
      case kCmdFullScreen32: SetDisplayMode(display_, 32); return 1;
      default: return 0;
    }
  }

 private:
  CGameApp& app_;
  CDisplay& display_;
};

}  // namespace

int CommandLineDisplayDepth() {
  int depth = -1;
  const struct {
    const char* name;
    int depth;
  } switches[] = {{"-win", 0}, {"-16", 16}, {"-24", 24}, {"-32", 32}};
  for (const auto& s : switches) {
    // No break, so a later table entry overrides an earlier one: "-16 -win" sets 0 first and ends
    // at 16.
    if (HasCommandLineSwitch(s.name)) depth = s.depth;
  }
  return depth;
}

int CGameApp::Configure(WindowSettings& settings) {
  settings.caption = "Zantri! Vexen's Morvane MOD";
  settings.className = "ZANTRIAPPLICATION";
  return 0;
}

void CGameApp::MainLoop() {
  // "-h" asks for the host's accelerated drawing; "-e" (the default) for software.
  bool emulationOnly = true;
  if (HasCommandLineSwitch("-e")) emulationOnly = true;
  // Tested after "-e", so "-h" wins when both are given.
  if (HasCommandLineSwitch("-h")) emulationOnly = false;
  CDisplay::SetDirectDrawEmulationOnly(emulationOnly);

  CDisplay display;
  // No saved settings yet: without a depth switch the game starts windowed.
  const int depth = CommandLineDisplayDepth();
  // Both -1 (no switch) and 0 ("-win") end up windowed with depth 0.
  display.ChangeMode(depth > 0, kScreenWidth, kScreenHeight, depth > 0 ? depth : 0);
  setPauseWhenInactive(true);

  MenuCommands commands(*this, display);
  AddWindowListener(&commands);
  CCheckScreen screen;
  // A failed load only shows the box; the loop still runs afterwards.
  if (screen.Load() != 0) {
    os::ShowMessageBox(window().handle(), "The game's pictures are missing.", window().settings().caption,
                       os::kMbOk | os::kMbIconError);
  }
  FrameTimer timer;
  timer.Init();
  timer.SetFps(kTargetFps);
  if (display.IsFullscreen()) os::Sleep(kFullScreenSettleMs);
  // The limit is tested before Pump, so no further messages are taken once it is reached.
  for (std::uint32_t frame = 0; (frameLimit_ == 0 || frame < frameLimit_) && Pump(); ++frame) {
    screen.Draw(display.GetBackBuffer(), frame);
    display.Present(nullptr, true);
    timer.WaitFrame();
  }
  // The listener is a local object, so it has to be unregistered before this function returns.
  RemoveWindowListener(&commands);
}
