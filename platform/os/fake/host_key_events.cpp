/*
 * Pushes made-up SDL events, finding a key's SDL scancode by running the forward translation over
 * the scancodes until one matches.
 */
#include "platform/os/fake/host_key_events.h"

#include <SDL.h>

#include <string>

#include "platform/os/sdl/key_table.h"

namespace os {

bool QueueHostKey(std::uint8_t scanCode, bool extended, bool down) {
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const sdl::KeyCodes keys = sdl::TranslateScancode(code);
    // The extended flag tells apart keys sharing a scan code: 0x38 extended matches right Alt.
    if (keys.vk == 0 || keys.scan != scanCode || keys.extended != extended) continue;
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = static_cast<SDL_Scancode>(code);
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    return SDL_PushEvent(&event) == 1;
  }
  return false;
}

void QueueHostText(std::string_view utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Text longer than the event's fixed buffer is cut to fit, terminator included.
  SDL_strlcpy(event.text.text, std::string(utf8).c_str(), sizeof event.text.text);
  SDL_PushEvent(&event);
}

}  // namespace os
