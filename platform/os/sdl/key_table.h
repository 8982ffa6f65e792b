// Translation of SDL scancodes (physical key positions) into the virtual-key
// codes and set-1 scan codes of key messages.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>

namespace os::sdl {

struct KeyCodes {
  std::uint8_t vk = 0;      // 0: the key has no virtual-key code
  std::uint8_t scan = 0;
  bool extended = false;
};

// The codes of an SDL scancode, taken as an int: a number from outside the
// scancodes (none of SDL's) has none, and is never an SDL_Scancode, whose
// range does not reach it.
KeyCodes TranslateScancode(int code);

// The primary language of a keymap (the unshifted character of each key, as
// SDL_GetKeyFromScancode gives it): German, French, Spanish or Italian when
// keys only that layout has say so, else English.
using KeyOfScancode = std::function<std::uint32_t(SDL_Scancode)>;
int LayoutLanguageOfKeymap(const KeyOfScancode& keyOf);
// The name the X keyboard description gives the key at each position that
// LayoutLanguageOfKeymap looks at ("AE11" ...); null for any other.
const char* XkbKeyNameOfScancode(SDL_Scancode code);

// The layout language of the group the last key was pressed in, as the
// window reports each press (0: none yet); KeyboardLayoutLanguage answers it.
void NoteLayoutLanguageOfPress(int language);

}  // namespace os::sdl
