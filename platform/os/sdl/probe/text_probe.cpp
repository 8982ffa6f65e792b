// Opens the host window and prints every character the host types into it,
// one code point in hexadecimal a line, until the window is closed (also by
// a quit: SIGTERM or SIGINT, or the loss of its X server) or the given
// number of seconds has passed. With "own-dead-keys" after the seconds, the
// program composes every dead key itself (the host passes them on as their
// accents); without, the host composes them by the desktop's rules. Used by
// dead_keys_test.sh.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/clock.h"
#include "platform/os/window.h"

int main(int argc, char** argv) {
  const std::uint32_t seconds = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 60;
  if (argc > 2 && std::strcmp(argv[2], "own-dead-keys") == 0) os::SetOwnDeadKeys([](char32_t) { return true; });
  auto window = os::CreateSdlWindow();
  os::WindowDesc desc;
  desc.caption = "zantri text probe";
  desc.clientWidth = 200;
  desc.clientHeight = 200;
  if (!window->Create(desc)) return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  const std::uint32_t end = os::TickCount() + seconds * 1000;
  while (os::TickCount() < end) {
    os::Message message;
    if (!window->WaitMessage(message, 50)) continue;
    if (message.message == os::kMsgClose || message.message == os::kMsgQuit) break;
    if (message.message == os::kMsgChar) {
      std::printf("%x\n", static_cast<unsigned>(message.wParam));
      std::fflush(stdout);
    }
  }
  return 0;
}
