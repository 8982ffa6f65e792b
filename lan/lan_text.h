// Conversions between the players' names as the game shows and types them
// (the code page of the game's texts, see os::TextCodePage: the page of the
// language in use) and the UTF-16 names of the LAN transport, so that a name
// typed in one language reaches a peer in another as the same characters.
//
// Both take a NUL-terminated source and the destination's capacity in units
// of the destination. A null pointer or a capacity below 1 gives
// kLanInvalidArg and writes nothing. Otherwise the characters that fit whole
// are written and terminated, and the destination's last unit is always 0;
// the result is kLanOk when the whole source fitted, else kLanFail. Bytes the
// code page does not define become U+FFFD; characters it cannot hold, and
// unpaired surrogates, become "?".
#pragma once

#include <cstddef>
#include <string_view>

#include "lan/lan_result.h"

LanResult AnsiToWide(char16_t* destination, const char* source, int capacity);
LanResult WideToAnsi(char* destination, const char16_t* source, int capacity);

// The length of the longest start of `text` (text code page) that holds
// whole characters only and at most `room` bytes.
std::size_t WholeCharacterBytes(std::string_view text, std::size_t room);
