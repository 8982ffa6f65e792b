// Conversions between the program's narrow text (UTF-8) and the UTF-16 names
// of the LAN transport.
//
// Both take a NUL-terminated source and the destination's capacity in units
// of the destination. A null pointer or a capacity below 1 gives
// kLanInvalidArg and writes nothing. Otherwise the characters that fit whole
// are written and terminated, and the destination's last unit is always 0;
// the result is kLanOk when the whole source fitted, else kLanFail. Malformed
// sequences become U+FFFD.
#pragma once

#include "lan/lan_result.h"

LanResult AnsiToWide(char16_t* destination, const char* source, int capacity);
LanResult WideToAnsi(char* destination, const char16_t* source, int capacity);
