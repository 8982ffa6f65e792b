// A game pad at rest costs what no pad costs: the host window's wait for
// input, 2 seconds on an X server with nothing happening, wakes as often
// with a pad plugged in and opened (a virtual one of SDL's) as without (it
// woke every 4 ms, 500 times, to look at the pad). The pad's device is in
// the wait while it rests: it stands in as a pipe, which the probe writes
// to as it puts a button of the virtual pad down, and that report ends the
// wait at once. A pad pulled out (its device reports the end for ever)
// costs nothing at rest either. Counts the wait's wake-ups by the thread's
// voluntary context switches, and its processor time (a wait that spins
// wakes nobody). Prints the figures, ends with status 0 when
// all holds, 1 when not, 2 when no window could be made. Used by
// pad_rest_test.sh.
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
// A wait that never sleeps (a descriptor that is always ready) does not
// switch at all: it spins, and takes the processor the whole time.
constexpr long kMostProcessorMs = 100;

struct Rest {
  long wakeUps = 0;
  long processorMs = 0;
  bool Holds() const { return wakeUps <= kMostWakeUps && processorMs <= kMostProcessorMs; }
};

Rest ThreadUsage() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto ms = [](const timeval& t) { return static_cast<long>(t.tv_sec) * 1000 + t.tv_usec / 1000; };
  return {usage.ru_nvcsw, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// The thread's wake-ups and processor time in a wait with nothing coming.
Rest RestOfAWait(os::HostWindow& window) {
  const Rest before = ThreadUsage();
  window.WaitForInput(kWaitMs);
  const Rest after = ThreadUsage();
  return {after.wakeUps - before.wakeUps, after.processorMs - before.processorMs};
}

void Print(const char* what, const Rest& rest) {
  std::printf("a %u ms wait %s: %ld wake-up(s), %ld ms of processor time\n", kWaitMs, what, rest.wakeUps,
              rest.processorMs);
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
  const Rest withoutPad = RestOfAWait(*window);
  Print("without a pad", withoutPad);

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
  // The pad's device, in the wait from here on: nothing comes while it rests.
  int device[2];
  if (pipe(device) != 0) return 1;
  os::sdl::PadWake::AdoptForTest(device[0]);
  os::PadReading reading;
  pad->Read(reading);
  while (window->PeekMessage(message)) {
  }
  const Rest withPad = RestOfAWait(*window);
  Print("with a pad at rest (its device in the wait)", withPad);

  // The pad's device reports a press 200 ms into a wait.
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
  SDL_JoystickSetVirtualButton(joystick, 0, 0);
  while (window->PeekMessage(message)) {
  }

  // A second pad pulled out: its device reports the end at every look.
  int pulled[2];
  if (pipe(pulled) != 0) return 1;
  os::sdl::PadWake::AdoptForTest(pulled[0]);
  close(pulled[1]);
  const Rest withPulled = RestOfAWait(*window);
  Print("with a pad pulled out", withPulled);

  const bool ok = withPad.Holds() && withPulled.Holds() && pressed && waited < static_cast<long long>(kWaitMs);
  pad.reset();
  SDL_JoystickDetachVirtual(index);
  input.reset();
  window->Destroy();
  std::printf("%s\n", ok ? "ok" : "FAIL");
  return ok ? 0 : 1;
}
