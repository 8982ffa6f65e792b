// Program entry. For now the program opens the game's 800 x 600 window,
// shows an empty screen and runs until the window is closed.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/window.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint32_t kFrameMs = 33;  // 30 frames per second

bool HasSwitch(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    if (name == argv[i]) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  os::WindowDesc desc;
  desc.caption = "Zantri! Vexen's Morvane MOD";
  desc.className = "ZANTRIAPPLICATION";
  desc.clientWidth = kScreenWidth;
  desc.clientHeight = kScreenHeight;
  desc.fullScreen = !HasSwitch(argc, argv, "-win") &&
                    (HasSwitch(argc, argv, "-16") || HasSwitch(argc, argv, "-24") || HasSwitch(argc, argv, "-32"));

  auto window = os::CreateSdlWindow();
  if (!window->Create(desc)) {
    os::ShowMessageBox(nullptr, "Fatal Error!", desc.caption, os::kMbOk | os::kMbIconError);
    return 1;
  }

  std::vector<std::uint32_t> screen(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, 0);
  bool running = true;
  while (running) {
    const std::uint32_t frameStart = os::TickCount();
    os::Message message;
    while (window->PeekMessage(message)) {
      if (message.message == os::kMsgClose) running = false;
    }
    window->Present(screen.data(), kScreenWidth * 4, os::PresentFormat::kXrgb8888);
    const std::uint32_t spent = os::TickCount() - frameStart;
    if (running && spent < kFrameMs) os::Sleep(kFrameMs - spent);
  }
  window->Destroy();
  return 0;
}
