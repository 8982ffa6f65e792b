// A game pad at rest costs what no pad costs: the host window's wait for
// input, 2 seconds on an X server with nothing happening, wakes as often
// with a pad plugged in and opened (a virtual one of SDL's) as without (it
// woke every 4 ms, 500 times, to look at the pad); and a pad's report ends
// the wait at once (the pad's device stands in as a pipe the probe writes
// to as it puts a button of the virtual pad down). Counts the wait's
// wake-ups by the thread's voluntary context switches. Prints the figures,
// ends with status 0 when all holds, 1 when not, 2 when no window could be
// made. Used by pad_rest_test.sh.
#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/os/input_devices.h"
#include "platform/os/sdl/pad_wake.h"
#include "platform/os/window.h"

namespace {

constexpr std::uint32_t kWaitMs = 2000;
// A wait that sleeps until its time is up wakes once; the X server may
// send the odd event. One look per 4 ms would be 500.
constexpr long kMostWakeUps = 20;

long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

long WakeUpsOfAWait(os::HostWindow& window) {
  const long before = VoluntarySwitches();
  window.WaitForInput(kWaitMs);
  return VoluntarySwitches() - before;
}

}  // namespace

int main() {
  auto window = os::CreateSdlWindow();
  os::WindowDesc desc;
  desc.caption = "zantri pad rest probe";
  desc.clientWidth = 200;
  desc.clientHeight = 200;
  if (!window->Create(desc)) return 2;
  os::Message message;
  while (window->PeekMessage(message)) {
  }
  auto input = os::CreateSdlInput();
  const long withoutPad = WakeUpsOfAWait(*window);

  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  if (index < 0 || input->PadCount() < 1) {
    std::printf("no virtual pad: %s\n", SDL_GetError());
    return 1;
  }
  auto pad = input->OpenPad(index);
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  if (!pad || joystick == nullptr) {
    std::printf("the virtual pad cannot be opened\n");
    return 1;
  }
  os::PadReading reading;
  pad->Read(reading);
  while (window->PeekMessage(message)) {
  }
  const long withPad = WakeUpsOfAWait(*window);
  std::printf("wake-ups of a %u ms wait: %ld without a pad, %ld with a pad at rest\n", kWaitMs, withoutPad, withPad);

  // The pad's device reports a press 200 ms into a wait.
  int device[2];
  if (pipe(device) != 0) return 1;
  os::sdl::PadWake::AdoptForTest(device[0]);
  std::thread reporter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    SDL_JoystickSetVirtualButton(joystick, 0, 1);
    const char report = 1;
    const ssize_t written = write(device[1], &report, 1);
    (void)written;
  });
  const auto start = std::chrono::steady_clock::now();
  const bool pressed = window->WaitForInput(kWaitMs * 5);
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  reporter.join();
  std::printf("a pad's press ended a %u ms wait after %lld ms (%s)\n", kWaitMs * 5, static_cast<long long>(waited),
              pressed ? "input" : "no input");

  const bool ok = withPad <= kMostWakeUps && pressed && waited < static_cast<long long>(kWaitMs);
  pad.reset();
  SDL_JoystickDetachVirtual(index);
  input.reset();
  window->Destroy();
  std::printf("%s\n", ok ? "ok" : "FAIL");
  return ok ? 0 : 1;
}
