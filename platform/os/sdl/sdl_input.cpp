// Keyboard state and joysticks through SDL, and the choice of the host's
// input connection.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/os/input_devices.h"
#include "platform/os/sdl/key_table.h"
#include "platform/os/sdl/pad_wake.h"

namespace os {
namespace {

constexpr AxisRange kSdlAxisRange{-32768, 32767};

class SdlPad final : public HostPad {
 public:
  // The window's wait wakes when the pad's device reports (pad_wake.h).
  explicit SdlPad(SDL_Joystick* joystick) : joystick_(joystick), wake_(SDL_JoystickPath(joystick)) {}
  ~SdlPad() override { SDL_JoystickClose(joystick_); }

  AxisRange XRange() const override { return kSdlAxisRange; }
  AxisRange YRange() const override { return kSdlAxisRange; }

  bool Read(PadReading& out) override {
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    out = {};
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
      out.x = SDL_JoystickGetAxis(joystick_, 0);
      out.y = SDL_JoystickGetAxis(joystick_, 1);
    }
    // A direction pad reported as a hat pushes the stick to its end.
    if (SDL_JoystickNumHats(joystick_) > 0) {
      const Uint8 hat = SDL_JoystickGetHat(joystick_, 0);
      if (hat & SDL_HAT_LEFT) out.x = kSdlAxisRange.min;
      if (hat & SDL_HAT_RIGHT) out.x = kSdlAxisRange.max;
      if (hat & SDL_HAT_UP) out.y = kSdlAxisRange.min;
      if (hat & SDL_HAT_DOWN) out.y = kSdlAxisRange.max;
    }
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i) {
      if (SDL_JoystickGetButton(joystick_, i)) out.buttons |= 1u << i;
    }
    return true;
  }

 private:
  SDL_Joystick* joystick_;
  sdl::PadWake wake_;
};

class SdlInput final : public HostInput {
 public:
  SdlInput() : joysticksUp_(SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {}
  ~SdlInput() override {
    if (joysticksUp_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  bool ReadKeyboard(std::uint8_t out[256]) override {
    std::memset(out, 0, 256);
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetKeyboardFocus() == nullptr) return false;
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    for (int code = 0; code < count; ++code) {
      if (!down[code]) continue;
      const sdl::KeyCodes keys = sdl::TranslateScancode(static_cast<SDL_Scancode>(code));
      if (keys.scan) out[keys.scan | (keys.extended ? 0x80 : 0)] = 0x80;
    }
    return true;
  }

  int PadCount() override { return joysticksUp_ ? std::max(SDL_NumJoysticks(), 0) : 0; }

  std::unique_ptr<HostPad> OpenPad(int index) override {
    if (!joysticksUp_) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) return nullptr;
    return std::make_unique<SdlPad>(joystick);
  }

 private:
  bool joysticksUp_;
};

std::mutex g_factoryMutex;
HostInputFactory g_factory;

}  // namespace

std::unique_ptr<HostInput> CreateSdlInput() { return std::make_unique<SdlInput>(); }

void SetHostInputFactory(HostInputFactory factory) {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  g_factory = std::move(factory);
}

std::unique_ptr<HostInput> CreateHostInput() {
  std::lock_guard<std::mutex> lock(g_factoryMutex);
  return g_factory ? g_factory() : CreateSdlInput();
}

}  // namespace os
