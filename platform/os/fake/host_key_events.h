// Real key and text events on the host's event queue (SDL), as a keyboard and
// the desktop's input method send them, for tests that read them through the
// SDL window under the dummy video driver.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {

// A key press or release, by the set-1 scan code of key messages (and the
// extended flag: right Alt is 0x38 extended). False for a key the host has no
// code for.
bool QueueHostKey(std::uint8_t scanCode, bool extended, bool down);
// The text the input method typed (UTF-8).
void QueueHostText(std::string_view utf8);

}  // namespace os
