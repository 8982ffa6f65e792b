// Translation of SDL scancodes (physical key positions) into the virtual-key
// codes and set-1 scan codes of key messages.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace os::sdl {

struct KeyCodes {
  std::uint8_t vk = 0;      // 0: the key has no virtual-key code
  std::uint8_t scan = 0;
  bool extended = false;
};

KeyCodes TranslateScancode(SDL_Scancode code);

}  // namespace os::sdl
