// What wakes the window's wait when a game pad reports something: SDL reads
// pads by polling, so the wait cannot sleep on SDL for them. Each opened pad
// whose device can be read (a Linux event device, or a raw HID device) is
// opened a second time here, and the wait sleeps on that descriptor beside
// the X server's connection: a pad at rest wakes nobody, and a press ends
// the wait at once. A pad whose device cannot be opened so is looked at once
// per frame, when the frame reads the pads.
#pragma once

#include <vector>

namespace os::sdl {

class PadWake {
 public:
  // Opens the device at `path` for reading (nothing when null or refused).
  explicit PadWake(const char* path);
  ~PadWake();
  PadWake(const PadWake&) = delete;
  PadWake& operator=(const PadWake&) = delete;

  // A descriptor of one's own to wake on, as a test's stand-in for a pad's
  // device; kept until the process ends.
  static void AdoptForTest(int fd);

  // The descriptors of every opened pad; what each had waiting is read away,
  // so that only what comes next wakes a wait (SDL reads its own copy). A
  // device that is gone is left out: it would end every wait at once.
  static std::vector<int> TakeAll();

 private:
  int fd_ = -1;
};

}  // namespace os::sdl
