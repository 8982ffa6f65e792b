/*
 * Gives each physical key the virtual-key code, scan code and extended flag that key messages
 * carry. The codes are written once as a list of rows, which the first call to TranslateScancode
 * spreads into an array indexed by scancode; later calls need only a range check and a lookup.
 * Nothing changes the array after that, so threads can read it together. ScanCodeOfVirtualKey
 * builds its reverse table through TranslateScancode, so an edit to a row changes both directions.
 */
#include "platform/os/sdl/key_table.h"

#include <array>

#include "platform/os/keys.h"

namespace os::sdl {
namespace {

// Ties a key position to its codes. Rows carry their own index, so their order in the list has no
// effect on the lookup.
struct Row {
  SDL_Scancode code;
  KeyCodes keys;
};

// A scan code alone does not identify a key: 0x47 is keypad 7 when plain and Home when extended.
// Left and right Ctrl or Alt share both codes and differ in the extended flag, while the two
// Shifts differ in scan code, 0x2A and 0x36. Letters and digits use their ASCII character as the
// virtual-key code. Where keys share a virtual-key code, ScanCodeOfVirtualKey keeps the scan code
// of the lowest SDL scancode, so kVkShift gives 0x2A, the left one.
constexpr Row kRows[] = {
    {SDL_SCANCODE_ESCAPE, {kVkEscape, 0x01, false}},
    {SDL_SCANCODE_1, {'1', 0x02, false}}, {SDL_SCANCODE_2, {'2', 0x03, false}},
    {SDL_SCANCODE_3, {'3', 0x04, false}}, {SDL_SCANCODE_4, {'4', 0x05, false}},
    {SDL_SCANCODE_5, {'5', 0x06, false}}, {SDL_SCANCODE_6, {'6', 0x07, false}},
    {SDL_SCANCODE_7, {'7', 0x08, false}}, {SDL_SCANCODE_8, {'8', 0x09, false}},
    {SDL_SCANCODE_9, {'9', 0x0A, false}}, {SDL_SCANCODE_0, {'0', 0x0B, false}},
    {SDL_SCANCODE_MINUS, {kVkOemMinus, 0x0C, false}},
    {SDL_SCANCODE_EQUALS, {kVkOemPlus, 0x0D, false}},
    {SDL_SCANCODE_BACKSPACE, {kVkBack, 0x0E, false}},
    {SDL_SCANCODE_TAB, {kVkTab, 0x0F, false}},
    {SDL_SCANCODE_Q, {'Q', 0x10, false}}, {SDL_SCANCODE_W, {'W', 0x11, false}},
    {SDL_SCANCODE_E, {'E', 0x12, false}}, {SDL_SCANCODE_R, {'R', 0x13, false}},
    {SDL_SCANCODE_T, {'T', 0x14, false}}, {SDL_SCANCODE_Y, {'Y', 0x15, false}},
    {SDL_SCANCODE_U, {'U', 0x16, false}}, {SDL_SCANCODE_I, {'I', 0x17, false}},
    {SDL_SCANCODE_O, {'O', 0x18, false}}, {SDL_SCANCODE_P, {'P', 0x19, false}},
    {SDL_SCANCODE_LEFTBRACKET, {kVkOem4, 0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {kVkOem6, 0x1B, false}},
    {SDL_SCANCODE_RETURN, {kVkReturn, 0x1C, false}},
    {SDL_SCANCODE_LCTRL, {kVkControl, 0x1D, false}},
    {SDL_SCANCODE_A, {'A', 0x1E, false}}, {SDL_SCANCODE_S, {'S', 0x1F, false}},
    {SDL_SCANCODE_D, {'D', 0x20, false}}, {SDL_SCANCODE_F, {'F', 0x21, false}},
    {SDL_SCANCODE_G, {'G', 0x22, false}}, {SDL_SCANCODE_H, {'H', 0x23, false}},
    {SDL_SCANCODE_J, {'J', 0x24, false}}, {SDL_SCANCODE_K, {'K', 0x25, false}},
    {SDL_SCANCODE_L, {'L', 0x26, false}},
    {SDL_SCANCODE_SEMICOLON, {kVkOem1, 0x27, false}},
    {SDL_SCANCODE_APOSTROPHE, {kVkOem7, 0x28, false}},
    {SDL_SCANCODE_GRAVE, {kVkOem3, 0x29, false}},
    {SDL_SCANCODE_LSHIFT, {kVkShift, 0x2A, false}},
    {SDL_SCANCODE_BACKSLASH, {kVkOem5, 0x2B, false}},
    {SDL_SCANCODE_Z, {'Z', 0x2C, false}}, {SDL_SCANCODE_X, {'X', 0x2D, false}},
    {SDL_SCANCODE_C, {'C', 0x2E, false}}, {SDL_SCANCODE_V, {'V', 0x2F, false}},
    {SDL_SCANCODE_B, {'B', 0x30, false}}, {SDL_SCANCODE_N, {'N', 0x31, false}},
    {SDL_SCANCODE_M, {'M', 0x32, false}},
    {SDL_SCANCODE_COMMA, {kVkOemComma, 0x33, false}},
    {SDL_SCANCODE_PERIOD, {kVkOemPeriod, 0x34, false}},
    {SDL_SCANCODE_SLASH, {kVkOem2, 0x35, false}},
    {SDL_SCANCODE_RSHIFT, {kVkShift, 0x36, false}},
    {SDL_SCANCODE_KP_MULTIPLY, {kVkMultiply, 0x37, false}},
    {SDL_SCANCODE_LALT, {kVkMenu, 0x38, false}},
    {SDL_SCANCODE_SPACE, {kVkSpace, 0x39, false}},
    {SDL_SCANCODE_CAPSLOCK, {kVkCapital, 0x3A, false}},
    {SDL_SCANCODE_F1, {kVkF1 + 0, 0x3B, false}}, {SDL_SCANCODE_F2, {kVkF1 + 1, 0x3C, false}},
    {SDL_SCANCODE_F3, {kVkF1 + 2, 0x3D, false}}, {SDL_SCANCODE_F4, {kVkF1 + 3, 0x3E, false}},
    {SDL_SCANCODE_F5, {kVkF1 + 4, 0x3F, false}}, {SDL_SCANCODE_F6, {kVkF1 + 5, 0x40, false}},
    {SDL_SCANCODE_F7, {kVkF1 + 6, 0x41, false}}, {SDL_SCANCODE_F8, {kVkF1 + 7, 0x42, false}},
    {SDL_SCANCODE_F9, {kVkF1 + 8, 0x43, false}}, {SDL_SCANCODE_F10, {kVkF1 + 9, 0x44, false}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {kVkNumLock, 0x45, false}},
    {SDL_SCANCODE_SCROLLLOCK, {kVkScroll, 0x46, false}},
    {SDL_SCANCODE_KP_7, {kVkNumpad0 + 7, 0x47, false}}, {SDL_SCANCODE_KP_8, {kVkNumpad0 + 8, 0x48, false}},
    {SDL_SCANCODE_KP_9, {kVkNumpad0 + 9, 0x49, false}},
    {SDL_SCANCODE_KP_MINUS, {kVkSubtract, 0x4A, false}},
    {SDL_SCANCODE_KP_4, {kVkNumpad0 + 4, 0x4B, false}}, {SDL_SCANCODE_KP_5, {kVkNumpad0 + 5, 0x4C, false}},
    {SDL_SCANCODE_KP_6, {kVkNumpad0 + 6, 0x4D, false}},
    {SDL_SCANCODE_KP_PLUS, {kVkAdd, 0x4E, false}},
    {SDL_SCANCODE_KP_1, {kVkNumpad0 + 1, 0x4F, false}}, {SDL_SCANCODE_KP_2, {kVkNumpad0 + 2, 0x50, false}},
    {SDL_SCANCODE_KP_3, {kVkNumpad0 + 3, 0x51, false}}, {SDL_SCANCODE_KP_0, {kVkNumpad0 + 0, 0x52, false}},
    {SDL_SCANCODE_KP_PERIOD, {kVkDecimal, 0x53, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {kVkOem102, 0x56, false}},
    {SDL_SCANCODE_F11, {kVkF1 + 10, 0x57, false}}, {SDL_SCANCODE_F12, {kVkF1 + 11, 0x58, false}},
    // Extended keys.
    {SDL_SCANCODE_KP_ENTER, {kVkReturn, 0x1C, true}},
    {SDL_SCANCODE_RCTRL, {kVkControl, 0x1D, true}},
    {SDL_SCANCODE_KP_DIVIDE, {kVkDivide, 0x35, true}},
    {SDL_SCANCODE_PRINTSCREEN, {kVkSnapshot, 0x37, true}},
    {SDL_SCANCODE_RALT, {kVkMenu, 0x38, true}},
    {SDL_SCANCODE_PAUSE, {kVkPause, 0x45, true}},
    {SDL_SCANCODE_HOME, {kVkHome, 0x47, true}},
    {SDL_SCANCODE_UP, {kVkUp, 0x48, true}},
    {SDL_SCANCODE_PAGEUP, {kVkPrior, 0x49, true}},
    {SDL_SCANCODE_LEFT, {kVkLeft, 0x4B, true}},
    {SDL_SCANCODE_RIGHT, {kVkRight, 0x4D, true}},
    {SDL_SCANCODE_END, {kVkEnd, 0x4F, true}},
    {SDL_SCANCODE_DOWN, {kVkDown, 0x50, true}},
    {SDL_SCANCODE_PAGEDOWN, {kVkNext, 0x51, true}},
    {SDL_SCANCODE_INSERT, {kVkInsert, 0x52, true}},
    {SDL_SCANCODE_DELETE, {kVkDelete, 0x53, true}},
    {SDL_SCANCODE_LGUI, {kVkLWin, 0x5B, true}},
    {SDL_SCANCODE_RGUI, {kVkRWin, 0x5C, true}},
    {SDL_SCANCODE_APPLICATION, {kVkApps, 0x5D, true}},
};

// Spreads the rows into an array with a slot for every scancode, so that a lookup need not search
// the list.
std::array<KeyCodes, SDL_NUM_SCANCODES> BuildTable() {
  // Slots that no row fills keep vk 0, which ScanCodeOfVirtualKey relies on to skip them.
  std::array<KeyCodes, SDL_NUM_SCANCODES> table{};
  // If a scancode were listed twice, the later row would win.
  for (const Row& row : kRows) table[row.code] = row.keys;
  return table;
}

}  // namespace

// Unknown input is not an error: a number out of range and a scancode without a row both give the
// default KeyCodes, so callers test vk for 0.
KeyCodes TranslateScancode(int code) {
  // Built on the first call; the language makes other threads that arrive meanwhile wait until it
  // is complete.
  static const std::array<KeyCodes, SDL_NUM_SCANCODES> table = BuildTable();
  // Must come before the index below, which checks nothing itself. SDL_NUM_SCANCODES is one past
  // the last slot and is refused as well.
  if (code < 0 || code >= SDL_NUM_SCANCODES) return {};
  return table[code];
}

}  // namespace os::sdl
