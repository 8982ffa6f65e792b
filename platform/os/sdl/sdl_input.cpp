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

// A pad's state is read once a frame, after SDL has read its device; a press
// that came and went before (SDL reads all the device reported at once)
// would be lost: every change SDL reads is followed as SDL reports it, in
// an event watch, and each read takes what the pad did since the one before
// (PadTrail).
class SdlPad final : public HostPad {
 public:
  // The window's wait wakes when the pad's device reports (pad_wake.h).
  explicit SdlPad(SDL_Joystick* joystick)
      : joystick_(joystick), id_(SDL_JoystickInstanceID(joystick)), wake_(SDL_JoystickPath(joystick)) {
    controls_ = ReadControls();
    trail_.Note(StateOf(controls_));
    SDL_AddEventWatch(&SdlPad::Watch, this);
  }
  ~SdlPad() override {
    SDL_DelEventWatch(&SdlPad::Watch, this);
    SDL_JoystickClose(joystick_);
  }

  AxisRange XRange() const override { return kSdlAxisRange; }
  AxisRange YRange() const override { return kSdlAxisRange; }

  bool Read(PadReading& out) override {
    SDL_JoystickUpdate();  // what the device reported since, through Watch
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    const Controls now = ReadControls();
    std::lock_guard<std::mutex> lock(mutex_);
    controls_ = now;
    out = trail_.Take(StateOf(now));
    return true;
  }

 private:
  // What the pad's state is made of: the stick's first two axes, the first
  // hat (a direction pad) and the first 32 buttons.
  struct Controls {
    Sint16 x = 0;
    Sint16 y = 0;
    Uint8 hat = SDL_HAT_CENTERED;
    std::uint32_t buttons = 0;
  };

  Controls ReadControls() const {
    Controls controls;
    if (SDL_JoystickNumAxes(joystick_) >= 2) {
      controls.x = SDL_JoystickGetAxis(joystick_, 0);
      controls.y = SDL_JoystickGetAxis(joystick_, 1);
    }
    if (SDL_JoystickNumHats(joystick_) > 0) controls.hat = SDL_JoystickGetHat(joystick_, 0);
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i) {
      if (SDL_JoystickGetButton(joystick_, i)) controls.buttons |= 1u << i;
    }
    return controls;
  }

  // A direction pad reported as a hat pushes the stick to its end.
  static PadState StateOf(const Controls& controls) {
    PadState state{controls.x, controls.y, controls.buttons};
    if (controls.hat & SDL_HAT_LEFT) state.x = kSdlAxisRange.min;
    if (controls.hat & SDL_HAT_RIGHT) state.x = kSdlAxisRange.max;
    if (controls.hat & SDL_HAT_UP) state.y = kSdlAxisRange.min;
    if (controls.hat & SDL_HAT_DOWN) state.y = kSdlAxisRange.max;
    return state;
  }

  // Called for every event SDL queues, on the thread that queues it (for a
  // pad, the one that reads the pads: the frame's read, or the window's
  // pump of events).
  static int SDLCALL Watch(void* data, SDL_Event* event) {
    auto* pad = static_cast<SdlPad*>(data);
    switch (event->type) {
      case SDL_JOYAXISMOTION:
        if (event->jaxis.which == pad->id_ && event->jaxis.axis < 2) {
          pad->Change([&](Controls& c) { (event->jaxis.axis == 0 ? c.x : c.y) = event->jaxis.value; });
        }
        break;
      case SDL_JOYHATMOTION:
        if (event->jhat.which == pad->id_ && event->jhat.hat == 0) {
          pad->Change([&](Controls& c) { c.hat = event->jhat.value; });
        }
        break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
        if (event->jbutton.which == pad->id_ && event->jbutton.button < 32) {
          const std::uint32_t bit = 1u << event->jbutton.button;
          const bool down = event->jbutton.state == SDL_PRESSED;
          pad->Change([&](Controls& c) { c.buttons = down ? c.buttons | bit : c.buttons & ~bit; });
        }
        break;
      default: break;
    }
    return 1;
  }

  template <class Edit>
  void Change(Edit edit) {
    std::lock_guard<std::mutex> lock(mutex_);
    edit(controls_);
    trail_.Note(StateOf(controls_));
  }

  SDL_Joystick* joystick_;
  SDL_JoystickID id_;
  sdl::PadWake wake_;
  std::mutex mutex_;
  Controls controls_;
  PadTrail trail_;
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
      const sdl::KeyCodes keys = sdl::TranslateScancode(code);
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
