// The action map: the game asks whether an action (0 to 87) is held or was
// pressed this frame, never for keys or buttons. Each action has a list of
// bindings {device, code}; several bindings of one action are alternatives.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/input/input_device.h"

struct ActionBinding {
  CInputDevice* device = nullptr;  // not owned
  std::int32_t code = 0;
};

class CActionMap {
 public:
  static constexpr int kActionCount = 88;
  static constexpr int kMaxDevices = 16;

  CActionMap() = default;
  virtual ~CActionMap() = default;
  CActionMap(const CActionMap&) = delete;
  CActionMap& operator=(const CActionMap&) = delete;

  void ClearDevices() { deviceCount_ = 0; }
  // Appends a device (not owned); false, and nothing added, when all 16
  // places are taken.
  bool AddDevice(CInputDevice* device);
  // Device i, or null outside the devices added.
  CInputDevice* GetDevice(int i) const;
  int GetDeviceCount() const { return deviceCount_; }

  void ClearBindings();
  // Appends a binding to the action's list; actions outside 0-87 are ignored.
  void Bind(int action, CInputDevice* device, int code);
  const std::vector<ActionBinding>& Bindings(int action) const;

  // Once per frame before any query: clears the lock and polls every device
  // in the order added. Returns the device count.
  int Update();
  // False while locked; else any binding's device reports its code down.
  bool IsHeld(int action) const;
  // The same with the codes that went down at this poll.
  bool IsPressed(int action) const;
  // The same, of the bindings to one device alone.
  bool IsPressedOn(int action, const CInputDevice* device) const;
  // Whether the device's code is one of the action's bindings (answered
  // while locked too: it asks the table, not the device).
  bool IsBoundTo(int action, const CInputDevice* device, int code) const;
  // Every query answers false until the next Update.
  void Lock() { locked_ = true; }
  bool IsLocked() const { return locked_; }
  // For a question that must be answered through the lock: clear it, ask,
  // and put it back.
  void SetLocked(bool locked) { locked_ = locked; }

 private:
  template <class Query>
  bool AnyBinding(int action, Query query) const;

  int deviceCount_ = 0;
  std::array<CInputDevice*, kMaxDevices> devices_{};
  std::array<std::vector<ActionBinding>, kActionCount> bindings_;
  bool locked_ = false;
};

// The binding tables of the game's two controllers: the main controller of
// every screen and the editing controller of one-line text entry. Both bind
// a keyboard (keyboard codes) and a pad of 15 buttons (pad codes).
enum class BoundDevice : std::uint8_t { kKeyboard, kPad };

struct BindingRow {
  std::uint8_t action;
  BoundDevice device;
  std::uint8_t code;
};

// Actions of the main controller that other code names.
enum : int {
  kActionEscape = 0,
  kActionUp = 1,
  kActionDown = 2,
  kActionLeft = 3,
  kActionRight = 4,
  kActionSpace = 5,
  kActionDecide = 6,
  kActionF1 = 7,
  kActionCancel = 20,
  kActionShift = 21,
  kActionControl = 22,
};

// The pad button count both controllers set.
inline constexpr int kControllerPadButtons = 15;

std::span<const BindingRow> MainControllerBindings();
std::span<const BindingRow> EditControllerBindings();

// Adds the keyboard and then the pad as the map's devices, sets the pad to 15
// buttons and binds the table.
void SetUpController(CActionMap& map, std::span<const BindingRow> table, CDIKeyboard& keyboard, CPadInput& pad);
