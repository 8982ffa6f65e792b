// Clicks a mouse button where the X pointer stands, through the X server's
// test extension, and prints the wall time of the press in milliseconds since
// the epoch (three decimals), taken just before the press leaves this program:
//
//   zantri_click_probe [BUTTON]        BUTTON 1 (left, the default) or 3 (right)
//
// The click-to-sound benchmark (bench/click_to_sound.sh) compares it with the
// time the game hands the click's sound to its sound device. A click started
// by xdotool cannot be timed that closely: the tool takes a tenth of a second
// or more to start on a busy machine.
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// The extension's library comes with the X server's tools (xdotool links it);
// its header is not needed for this one call.
using FakeButtonEvent = int (*)(Display*, unsigned int button, Bool press, unsigned long delay);

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned button = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 1;
  if (button != 1 && button != 3) {
    std::fprintf(stderr, "usage: zantri_click_probe [1|3]\n");
    return 2;
  }
  void* library = dlopen("libXtst.so.6", RTLD_NOW);
  auto fake = library != nullptr ? reinterpret_cast<FakeButtonEvent>(dlsym(library, "XTestFakeButtonEvent")) : nullptr;
  if (fake == nullptr) {
    std::fprintf(stderr, "zantri_click_probe: the X test extension's library is missing\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "zantri_click_probe: no X display\n");
    return 2;
  }
  const double pressed = WallMs();
  fake(display, button, True, CurrentTime);
  XFlush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  fake(display, button, False, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  std::printf("click at %.3f ms\n", pressed);
  return 0;
}
