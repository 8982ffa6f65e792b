// Opens the host window and waits for its messages without a time limit,
// while another thread posts one every 50 ms; prints "posted" for each that
// arrives (after "ready"), and "closed" when the close message comes, as
// when another program destroys the window, then ends with status 0. Used
// by window_gone_test.sh.
#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/os/clock.h"
#include "platform/os/window.h"

int main() {
  auto window = os::CreateSdlWindow();
  os::WindowDesc desc;
  desc.caption = "zantri gone probe";
  desc.clientWidth = 200;
  desc.clientHeight = 200;
  if (!window->Create(desc)) return 2;
  constexpr std::uint32_t kPosted = os::kMsgUser + 7;
  std::atomic<bool> stop{false};
  std::thread poster([&] {
    while (!stop) {
      window->PostMessage(os::Message{kPosted, 0, 0});
      os::Sleep(50);
    }
  });
  std::printf("ready\n");
  std::fflush(stdout);
  int result = 1;
  for (;;) {
    os::Message message;
    if (!window->WaitMessage(message, os::HostWindow::kWaitForever)) break;
    if (message.message == kPosted) std::printf("posted\n");
    if (message.message == os::kMsgClose) {
      std::printf("closed\n");
      result = 0;
      break;
    }
    std::fflush(stdout);
  }
  std::fflush(stdout);
  stop = true;
  poster.join();
  window->Destroy();
  return result;
}
