#include "shell/game_app.h"

#include <cstdint>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/window.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kFrameMs = 33;  // 30 frames per second

// Answers the main window's menu commands.
class MenuCommands : public CWindowListener {
 public:
  explicit MenuCommands(CGameApp& app) : app_(app) {}

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t) override {
    if (message != os::kMsgCommand) return 0;
    switch (static_cast<std::uint32_t>(wParam & 0xFFFF)) {
      case kCmdQuit:
        if (os::ShowMessageBox(window, "Quit Zantri!?", "Quit Game", os::kMbYesNo | os::kMbIconQuestion) ==
            os::kIdYes) {
          app_.RequestStop();
        }
        return 1;
      case kCmdWindowed: SetMode(false); return 1;
      case kCmdFullScreen16:
      case kCmdFullScreen24:
      case kCmdFullScreen32: SetMode(true); return 1;
      default: return 0;
    }
  }

 private:
  void SetMode(bool fullScreen) {
    SetFullScreenFlag(fullScreen);
    app_.window().ApplyScreenMode();
  }

  CGameApp& app_;
};

}  // namespace

int CGameApp::Configure(WindowSettings& settings) {
  settings.caption = "Zantri! Vexen's Morvane MOD";
  settings.className = "ZANTRIAPPLICATION";
  return 0;
}

void CGameApp::MainLoop() {
  // The screen mode: windowed with "-win", full screen with a depth switch.
  const bool fullScreen = !HasCommandLineSwitch("-win") &&
                          (HasCommandLineSwitch("-16") || HasCommandLineSwitch("-24") || HasCommandLineSwitch("-32"));
  SetFullScreenFlag(fullScreen);
  window().SetClientSize(kScreenWidth, kScreenHeight);
  window().ApplyScreenMode();

  MenuCommands commands(*this);
  AddWindowListener(&commands);
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  while (Pump()) {
    const std::uint32_t frameStart = os::TickCount();
    if (WindowHandle host = window().handle()) {
      host->Present(screen.data(), kScreenWidth * 4, os::PresentFormat::kXrgb8888);
    }
    const std::uint32_t spent = os::TickCount() - frameStart;
    if (spent < kFrameMs) os::Sleep(kFrameMs - spent);
  }
  RemoveWindowListener(&commands);
}
