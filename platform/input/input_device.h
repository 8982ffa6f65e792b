// Polled input devices: the keyboard and the game pad, each keeping its two
// most recent states of 256 bytes so that a code can be asked whether it is
// down now and whether it went down at this poll.
//
// Keyboard codes are set-1 scan codes (128 added for extended keys; 200 is
// cursor up). Pad codes: 0 up, 1 down, 2 left, 3 right, 4 + i button i.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/app/main_window.h"
#include "platform/input/press_memory.h"
#include "platform/os/input_devices.h"

enum : int { kPadUp = 0, kPadDown = 1, kPadLeft = 2, kPadRight = 3, kPadButton0 = 4 };

class CInputDevice {
 public:
  CInputDevice() = default;
  virtual ~CInputDevice() = default;
  CInputDevice(const CInputDevice&) = delete;
  CInputDevice& operator=(const CInputDevice&) = delete;

  // Switches to the other half and reads the new state into it.
  virtual int Poll() = 0;
  // The current byte is not 0. Codes outside 0-255 are never down.
  virtual bool IsDown(int code);
  // Down now and not at the previous poll.
  virtual bool IsPressed(int code);
  virtual const std::uint8_t* GetState() { return states_[current_].data(); }

 protected:
  // Makes the other half current, cleared, and returns it.
  std::uint8_t* SwitchHalf();
  void ClearStates();
  std::uint8_t Current(int code) const;
  std::uint8_t Previous(int code) const;

  std::int32_t current_ = 0;
  std::array<std::array<std::uint8_t, 256>, 2> states_{};
};

// A process-wide object made by its first client and deleted with its last;
// every client holds one reference. Main thread only.
template <class T>
class CSharedRef {
 public:
  CSharedRef() {
    if (Count()++ == 0) Instance() = new T();
  }
  ~CSharedRef() {
    if (--Count() == 0) {
      T* doomed = Instance();
      Instance() = nullptr;
      delete doomed;
    }
  }
  CSharedRef(const CSharedRef&) = delete;
  CSharedRef& operator=(const CSharedRef&) = delete;

  T* operator->() const { return Instance(); }
  T& operator*() const { return *Instance(); }
  // The shared object, or null while it has no client.
  static T* Existing() { return Instance(); }
  static int Clients() { return Count(); }

 private:
  static T*& Instance() {
    static T* instance = nullptr;
    return instance;
  }
  static int& Count() {
    static int count = 0;
    return count;
  }
};

// The process's connection to the keyboard and pads, shared by the keyboard
// devices, the joysticks and the pad list.
class CDirectInput {
 public:
  CDirectInput() : host_(os::CreateHostInput()) {}
  os::HostInput* host() const { return host_.get(); }

 private:
  std::unique_ptr<os::HostInput> host_;
};

// The game pads attached, at most 16, shared by the joysticks: listed when
// the first joystick was made, and again whenever a joystick looks for a pad
// the list does not hold (pads are plugged in and out while the game runs).
class CPadEnumeration {
 public:
  static constexpr int kMaxPads = 16;
  CPadEnumeration();
  int count() const { return count_; }
  bool IsPresent(int entry) const { return entry >= 0 && entry < count_; }
  // Lists the attached pads again.
  void Refresh();

 private:
  CSharedRef<CDirectInput> input_;
  int count_ = 0;
};

// The keyboard, polled once per frame. It also follows the key messages of
// the application's window between polls, so that a poll never loses a key:
// a key pressed and released since the previous poll reads down in this poll
// and up in the next (see PressMemory).
//
// The keys noted are forgotten when the window loses the focus, not when a
// poll cannot read the keyboard: the host can hand the window its first keys
// a moment before it lets the keyboard be read (its focus confirmed late),
// and those keys count at the first poll that reads it.
class CDIKeyboard : public CInputDevice, public CWindowListener {
 public:
  // Registers with the current application's window, if any; the destructor
  // unregisters.
  CDIKeyboard();
  ~CDIKeyboard() override;
  // 0, or 7 when there is no keyboard connection.
  int Open();
  // 0, or 1 with an all-zero state when the keyboard cannot be read (the
  // window lacks focus; the keys noted since the last poll wait for the next
  // poll that reads it).
  int Poll() override;
  // Bit 7 of the key's byte.
  bool IsDown(int code) override;
  bool IsPressed(int code) override;
  // Notes key presses and releases, and forgets them when the window loses
  // the focus; never consumes a message.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;

 private:
  CSharedRef<CDirectInput> input_;
  bool open_ = false;
  std::array<PressMemory, 256> changes_{};  // by keyboard code, since the last poll
};

struct AxisThresholds {
  std::int32_t low = 0;
  std::int32_t high = 0;
};
// The thirds of an axis range: below `low` and above `high` count as pushed.
AxisThresholds ThirdsOf(os::AxisRange range);

// Pad kinds: 0 the first pad, 1 the second, 2 the first of those two that is
// present, 3 to 18 pad kind - 3 of the list, 19 none.
enum : int { kPadKindFirst = 0, kPadKindSecond = 1, kPadKindEither = 2, kPadKindListed = 3, kPadKindNone = 19 };

class CJoystickDevice : public CInputDevice {
 public:
  virtual void Clear() { ClearStates(); }
  virtual void SetButtonCount(int count) = 0;
  virtual int GetButtonCount() const = 0;
  virtual int SelectDevice(int kind) = 0;
  virtual bool IsOpen() const = 0;
};

// A game pad of the host, read by axis thresholds and buttons. A poll never
// loses a press: a button or direction pressed and released since the
// previous poll reads down in this poll and up in the next (see PressMemory).
class CHostJoystick : public CJoystickDevice {
 public:
  CHostJoystick(int kind, int buttonCount);
  // 0 read, 1 the pad is not open or could not be read (the state is then
  // all zero: a pad pulled out lets go of every button; the next poll tries
  // to open it again).
  int Poll() override;
  void Clear() override;
  void SetButtonCount(int count) override;
  int GetButtonCount() const override { return buttonCount_; }
  // Stores the kind and opens that pad: 0, or 2 when it is not there (it
  // is looked for again at every poll, so a pad plugged in later is taken).
  int SelectDevice(int kind) override;
  bool IsOpen() const override { return pad_ != nullptr; }
  int kind() const { return kind_; }

 private:
  int Open();
  // The pad list's entry the kind names (-1: none).
  int Entry() const;
  // What a reading says of one pad code.
  struct CodeTrail {
    bool down = false;      // at the read
    bool wentDown = false;  // since the previous read
    bool wentUp = false;
  };
  CodeTrail TrailOf(int code, const os::PadReading& reading) const;
  void ForgetPresses();

  CSharedRef<CDirectInput> input_;
  CSharedRef<CPadEnumeration> pads_;
  int kind_;
  int buttonCount_;
  AxisThresholds x_;
  AxisThresholds y_;
  std::unique_ptr<os::HostPad> pad_;
  static constexpr int kMaxCodes = kPadButton0 + 32;
  std::array<bool, kMaxCodes> downAtRead_{};        // by pad code, as the previous read found it
  std::array<PressMemory, kMaxCodes> changes_{};  // by pad code
};

// The game pad of a controller: makes its joystick of the configured kind at
// the first poll and answers every query through it.
class CPadInput : public CInputDevice {
 public:
  static constexpr int kDefaultButtons = 2;

  // The joystick's result, or -1 when no open joystick could be made.
  int Poll() override;
  bool IsDown(int code) override;
  bool IsPressed(int code) override;
  const std::uint8_t* GetState() override;
  void Clear();
  void SetButtonCount(int count);
  int GetButtonCount() const { return buttonCount_; }
  // Drops the joystick; the next poll makes one of the new kind.
  void SetDeviceKind(int kind);
  CJoystickDevice* joystick() const { return joystick_.get(); }

 private:
  int buttonCount_ = kDefaultButtons;
  int kind_ = kPadKindEither;
  std::unique_ptr<CJoystickDevice> joystick_;
};
