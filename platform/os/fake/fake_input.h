// A keyboard and game pads for tests: the test sets key and pad states, the
// focus and the layout language, and sees when the input connection is made
// and dropped.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os/input_devices.h"

namespace os {

struct FakePadState {
  AxisRange xRange{0, 65535};
  AxisRange yRange{0, 65535};
  // The state the pad's next read finds. A test sets it, or goes through
  // states with Press, Release and Move, which the next read also sees as
  // they came (a button pressed and released before it).
  PadState reading{32767, 32767, 0};
  bool attached = true;
  int reads = 0;
  PadTrail trail;

  void Press(int button) { GoTo({reading.x, reading.y, reading.buttons | (1u << button)}); }
  void Release(int button) { GoTo({reading.x, reading.y, reading.buttons & ~(1u << button)}); }
  void Move(std::int32_t x, std::int32_t y) { GoTo({x, y, reading.buttons}); }

 private:
  void GoTo(const PadState& now) {
    trail.Note(reading);  // a state set directly comes first
    reading = now;
    trail.Note(now);
  }
};

struct FakeInputState {
  bool focused = true;
  std::array<std::uint8_t, 256> keys{};  // by keyboard code
  std::vector<std::shared_ptr<FakePadState>> pads;
  // "connect", "disconnect", "list pads", "open pad N" in the order they happened.
  std::vector<std::string> log;
  int live = 0;  // connections that exist now

  void SetKey(std::uint8_t code, bool down) { keys[code] = down ? 0x80 : 0; }
  FakePadState& AddPad();
};

class FakeInput final : public HostInput {
 public:
  explicit FakeInput(FakeInputState& state);
  ~FakeInput() override;
  bool ReadKeyboard(std::uint8_t out[256]) override;
  int PadCount() override;
  std::unique_ptr<HostPad> OpenPad(int index) override;

 private:
  FakeInputState& state_;
};

// Installs the fake connection (and a layout language, English unless
// given) for the lifetime of a scope.
class ScopedFakeInput {
 public:
  explicit ScopedFakeInput(int language = kLayoutEnglish);
  ~ScopedFakeInput();
  ScopedFakeInput(const ScopedFakeInput&) = delete;
  ScopedFakeInput& operator=(const ScopedFakeInput&) = delete;

  FakeInputState state;
};

}  // namespace os
