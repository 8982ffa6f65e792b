// Virtual-key codes carried in wParam of key messages, and the set-1 scan
// codes carried in their lParam. Letters and digits use their ASCII capitals.
#pragma once

#include <cstdint>

namespace os {

enum : std::uint8_t {
  kVkLButton = 0x01, kVkRButton = 0x02, kVkMButton = 0x04,
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D,
  kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12,  // Menu is Alt
  kVkPause = 0x13, kVkCapital = 0x14, kVkEscape = 0x1B, kVkSpace = 0x20,
  kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24,
  kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28,
  kVkSnapshot = 0x2C, kVkInsert = 0x2D, kVkDelete = 0x2E,
  kVk0 = 0x30, kVk9 = 0x39, kVkA = 0x41, kVkZ = 0x5A,
  kVkLWin = 0x5B, kVkRWin = 0x5C, kVkApps = 0x5D,
  kVkNumpad0 = 0x60, kVkNumpad9 = 0x69,
  kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
  kVkF1 = 0x70, kVkF12 = 0x7B,
  kVkNumLock = 0x90, kVkScroll = 0x91,
  kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3,
  kVkLMenu = 0xA4, kVkRMenu = 0xA5,
  kVkOem1 = 0xBA,      // ;:  (US)
  kVkOemPlus = 0xBB, kVkOemComma = 0xBC, kVkOemMinus = 0xBD, kVkOemPeriod = 0xBE,
  kVkOem2 = 0xBF,      // /?
  kVkOem3 = 0xC0,      // `~
  kVkOem4 = 0xDB,      // [{
  kVkOem5 = 0xDC,      // \|
  kVkOem6 = 0xDD,      // ]}
  kVkOem7 = 0xDE,      // '"
  kVkOem102 = 0xE2,    // the extra key beside left Shift on 102-key boards
};

}  // namespace os
