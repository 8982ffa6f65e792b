// Keyboard and game-pad access for the input library: the down state of every
// key by keyboard code, the attached game pads, and the keyboard layout.
//
// Keyboard codes are set-1 scan codes, with 128 added for the extended keys
// (cursor keys, numeric-pad Enter, right Ctrl ...), so code 200 is cursor up
// and 28 is Enter.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace os {

// Primary languages of keyboard layouts.
enum : int {
  kLayoutGerman = 7,
  kLayoutEnglish = 9,
  kLayoutSpanish = 10,
  kLayoutFrench = 12,
  kLayoutItalian = 16,
};

// The primary language of the keyboard layout the player types with: the
// one set with SetKeyboardLayoutLanguage, else that of the layout the last
// key was pressed with (a desktop that switches layouts switches the group
// of one keymap; each press carries its group), else the one the host's
// keymap has (English when it is none of the others, or before the window
// exists). The characters typed come from the host's own text input
// (window.h, kMsgChar).
int KeyboardLayoutLanguage();
// Fixes the layout language (tests, settings); 0 returns to the host's.
void SetKeyboardLayoutLanguage(int language);

// The scan code of the key with that virtual-key code, without the extended
// flag; 0 when no key has it.
std::uint8_t ScanCodeOfVirtualKey(std::uint8_t virtualKey);

struct AxisRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
};

struct PadReading {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t buttons = 0;  // button i in bit i
};

// One opened game pad.
class HostPad {
 public:
  virtual ~HostPad() = default;
  virtual AxisRange XRange() const = 0;
  virtual AxisRange YRange() const = 0;
  // False when the pad cannot be read (it was unplugged).
  virtual bool Read(PadReading& out) = 0;
};

// The process's connection to the keyboard and the game pads.
class HostInput {
 public:
  virtual ~HostInput() = default;
  // The down state of every key by keyboard code (bit 7 set while down).
  // False, with every byte 0, while the program's window lacks keyboard focus.
  virtual bool ReadKeyboard(std::uint8_t out[256]) = 0;
  // The attached game pads, in the host's order.
  virtual int PadCount() = 0;
  // Null when the pad cannot be opened.
  virtual std::unique_ptr<HostPad> OpenPad(int index) = 0;
};

// The SDL connection: keyboard state of the focused window, SDL joysticks.
std::unique_ptr<HostInput> CreateSdlInput();

// Where CreateHostInput gets its connection: SDL unless a test installed
// another factory (an empty function restores the default).
using HostInputFactory = std::function<std::unique_ptr<HostInput>()>;
void SetHostInputFactory(HostInputFactory factory);
std::unique_ptr<HostInput> CreateHostInput();

}  // namespace os
