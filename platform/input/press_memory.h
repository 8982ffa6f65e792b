// What a button or key did between two samples of its state, so that a sample
// never loses a press: a press released before the next sample (a quick tap,
// or any press while a frame comes late) still reads down in that sample and
// up in the next; a release pressed again before the next sample reads up in
// that sample and down in the next.
#pragma once

#include <cstdint>

struct PressMemory {
  std::uint8_t pressed = 0;
  std::uint8_t released = 0;
  std::uint8_t pressedAfterRelease = 0;

  void Press() {
    pressed = 1;
    if (released) pressedAfterRelease = 1;
  }
  void Release() { released = 1; }

  // The state a sample reads, given what the previous sample read and whether
  // the button is down now; clears what it used (a press that followed a
  // release of a button read down waits for the next sample).
  bool Sample(bool before, bool downNow) {
    if (before && released) {
      *this = {pressedAfterRelease, 0, 0};
      return false;
    }
    const bool sampled = downNow || pressed;
    *this = {};
    return sampled;
  }
};
