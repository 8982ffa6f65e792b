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
  PadReading reading{32767, 32767, 0};
  bool attached = true;
  int reads = 0;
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
