// Keyboard and game-pad access for the input library: the down state of every
// key by keyboard code, the attached game pads, and the keyboard layout.
//
// Keyboard codes are set-1 scan codes, with 128 added for the extended keys
// (cursor keys, numeric-pad Enter, right Ctrl ...), so code 200 is cursor up
// and 28 is Enter.
#pragma once

#include <algorithm>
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

struct PadState {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t buttons = 0;  // button i in bit i
};

// A pad's state at a read, and what the pad did since the previous read: the
// least and the most each axis was in the states it took (the state now when
// it took none), and the buttons that went down and that went up. A press
// that came and went between two reads is seen here, though the state no
// longer has it.
struct PadReading : PadState {
  std::int32_t leastX = 0;
  std::int32_t mostX = 0;
  std::int32_t leastY = 0;
  std::int32_t mostY = 0;
  std::uint32_t wentDown = 0;
  std::uint32_t wentUp = 0;
};

// Follows a pad from one read to the next: the host notes every state the
// pad takes as it takes it, and each read takes the reading.
class PadTrail {
 public:
  // The pad took this state (an axis moved, a button went down or up); the
  // state it has already is no change.
  void Note(const PadState& now) {
    if (now.x == last_.x && now.y == last_.y && now.buttons == last_.buttons) return;
    since_.wentDown |= now.buttons & ~last_.buttons;
    since_.wentUp |= last_.buttons & ~now.buttons;
    if (!noted_) {
      since_.leastX = since_.mostX = now.x;
      since_.leastY = since_.mostY = now.y;
      noted_ = true;
    }
    since_.leastX = std::min(since_.leastX, now.x);
    since_.mostX = std::max(since_.mostX, now.x);
    since_.leastY = std::min(since_.leastY, now.y);
    since_.mostY = std::max(since_.mostY, now.y);
    last_ = now;
  }
  // The reading of a read that finds the pad in the state `now`; the next
  // reading starts from here.
  PadReading Take(const PadState& now) {
    Note(now);
    PadReading reading = since_;
    static_cast<PadState&>(reading) = now;
    if (!noted_) {  // it stood still
      reading.leastX = reading.mostX = now.x;
      reading.leastY = reading.mostY = now.y;
    }
    since_ = {};
    noted_ = false;
    return reading;
  }

 private:
  PadState last_;
  PadReading since_;
  bool noted_ = false;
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
