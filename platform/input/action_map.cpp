/*
 * Turns device codes into numbered actions through a list of bindings per action, and holds the
 * fixed tables of the two controllers. SetUpController connects devices and table; from then on
 * Update polls the devices once per frame, and the held and pressed queries ask the bound devices
 * for the state that poll left. The lock sits in front of those queries and not in the devices, so
 * their own state is unaffected by it.
 */
#include "platform/input/action_map.h"

#include <algorithm>

namespace {

constexpr BoundDevice K = BoundDevice::kKeyboard;
constexpr BoundDevice P = BoundDevice::kPad;

// Each row is action, device, code. Rows sharing an action are alternatives, and one key may serve
// several actions: Escape answers both 0 and 20. Pad codes 0 to 3 are the directions, so a
// button's code is its number plus 4, as button 6 has code 10.
constexpr BindingRow kMainBindings[] = {
    {0, K, 1},                                      // Escape
    {1, K, 72}, {1, K, 200}, {1, P, 0},             // numeric pad 8, cursor up, pad up
    {2, K, 80}, {2, K, 208}, {2, P, 1},             // numeric pad 2, cursor down, pad down
    {3, K, 75}, {3, K, 203}, {3, P, 2},             // numeric pad 4, cursor left, pad left
    {4, K, 77}, {4, K, 205}, {4, P, 3},             // numeric pad 6, cursor right, pad right
    {5, K, 57},                                     // Space
    {6, K, 28}, {6, K, 156}, {6, P, 4},             // Enter, numeric-pad Enter, button 0
    {7, K, 59}, {8, K, 60}, {9, K, 61}, {10, K, 62}, {11, K, 63},  // F1 to F5
    {12, K, 64}, {13, K, 65}, {14, K, 66}, {15, K, 67}, {16, K, 68},  // F6 to F10
    {17, K, 87},                                    // F11
    {18, K, 88},                                    // F12
    {19, K, 71}, {19, K, 15},                       // numeric pad 7, Tab
    {20, K, 1}, {20, K, 82}, {20, P, 5},            // Escape, numeric pad 0, button 1
    {21, K, 42}, {21, K, 54},                       // left and right Shift
    {22, K, 29}, {22, K, 157},                      // left and right Ctrl
    {23, K, 201},                                   // Page Up
    {24, K, 209},                                   // Page Down
    {25, K, 74}, {25, P, 7},                        // numeric pad minus, button 3
    {26, K, 78}, {26, P, 6},                        // numeric pad plus, button 2
    {29, P, 10}, {30, P, 11}, {27, P, 8}, {28, P, 9},  // buttons 6, 7, 4, 5
};

// The numeric pad types digits here, so movement has only the cursor keys: code 72 is up in the
// main table but digit 8 in this one. Digit d is action 16 + d, and the letters run from 26 for A
// to 51 for Z, while the key codes follow the keyboard's layout and not the alphabet.
constexpr BindingRow kEditBindings[] = {
    {0, K, 1},                                      // Escape
    {1, K, 200}, {1, P, 0},                         // up
    {2, K, 208}, {2, P, 1},                         // down
    {3, K, 203}, {3, P, 2},                         // left
    {4, K, 205}, {4, P, 3},                         // right
    {5, K, 57},                                     // Space
    {6, K, 28}, {6, K, 156}, {6, P, 4},             // Enter, numeric-pad Enter, button 0
    {7, K, 15}, {7, P, 10},                         // Tab, button 6
    {8, K, 1}, {8, P, 5},                           // Escape, button 1
    {9, K, 14},                                     // Backspace
    {10, K, 211},                                   // Delete
    {11, K, 199},                                   // Home
    {12, K, 207},                                   // End
    {13, K, 42}, {13, K, 54},                       // either Shift
    {14, K, 58},                                    // Caps Lock
    {15, K, 43},                                    // backslash
    // Digits 0 to 9: the main-row key and the numeric-pad key.
    {16, K, 11}, {16, K, 82}, {17, K, 2}, {17, K, 79}, {18, K, 3}, {18, K, 80},
    {19, K, 4}, {19, K, 81}, {20, K, 5}, {20, K, 75}, {21, K, 6}, {21, K, 76},
    {22, K, 7}, {22, K, 77}, {23, K, 8}, {23, K, 71}, {24, K, 9}, {24, K, 72},
    {25, K, 10}, {25, K, 73},
    // Letters A to Z.
    {26, K, 30}, {27, K, 48}, {28, K, 46}, {29, K, 32}, {30, K, 18}, {31, K, 33}, {32, K, 34},
    {33, K, 35}, {34, K, 23}, {35, K, 36}, {36, K, 37}, {37, K, 38}, {38, K, 50}, {39, K, 49},
    {40, K, 24}, {41, K, 25}, {42, K, 16}, {43, K, 19}, {44, K, 31}, {45, K, 20}, {46, K, 22},
    {47, K, 47}, {48, K, 17}, {49, K, 45}, {50, K, 21}, {51, K, 44},
};

// Bindings returns a reference, so an action out of range needs an empty list that outlives the
// call.
const std::vector<ActionBinding> kNoBindings;

}  // namespace

// The pointer must not be null and must stay valid while it is listed, as Update polls through it
// unchecked.
bool CActionMap::AddDevice(CInputDevice* device) {
  if (deviceCount_ >= kMaxDevices) return false;
  devices_[deviceCount_++] = device;
  return true;
}

CInputDevice* CActionMap::GetDevice(int i) const { return i >= 0 && i < deviceCount_ ? devices_[i] : nullptr; }

void CActionMap::ClearBindings() {
  for (auto& list : bindings_) list.clear();
}

void CActionMap::Bind(int action, CInputDevice* device, int code) {
  if (action < 0 || action >= kActionCount) return;
  bindings_[action].push_back({device, code});
}

const std::vector<ActionBinding>& CActionMap::Bindings(int action) const {
  return action >= 0 && action < kActionCount ? bindings_[action] : kNoBindings;
}

int CActionMap::Update() {
  locked_ = false;
  for (int i = 0; i < deviceCount_; ++i) devices_[i]->Poll();
  return deviceCount_;
}

template <class Query>
bool CActionMap::AnyBinding(int action, Query query) const {
  if (locked_) return false;
  for (const ActionBinding& binding : Bindings(action)) {
    if (binding.device && query(*binding.device, binding.code)) return true;
  }
  return false;
}

bool CActionMap::IsHeld(int action) const {
  return AnyBinding(action, [](CInputDevice& device, int code) { return device.IsDown(code); });
}

// Each binding is judged on its own, so pressing cursor up while numeric pad 8 is held counts as a
// new press of action 1.
bool CActionMap::IsPressed(int action) const {
  return AnyBinding(action, [](CInputDevice& device, int code) { return device.IsPressed(code); });
}

bool CActionMap::IsPressedOn(int action, const CInputDevice* device) const {
  return AnyBinding(action, [device](CInputDevice& bound, int code) { return &bound == device && bound.IsPressed(code); });
}

bool CActionMap::IsBoundTo(int action, const CInputDevice* device, int code) const {
  // Goes to the list directly and not through AnyBinding, which is where the lock is applied.
  const std::vector<ActionBinding>& bindings = Bindings(action);
  return std::any_of(bindings.begin(), bindings.end(),
                     [&](const ActionBinding& binding) { return binding.device == device && binding.code == code; });
}

std::span<const BindingRow> MainControllerBindings() { return kMainBindings; }
std::span<const BindingRow> EditControllerBindings() { return kEditBindings; }

void SetUpController(CActionMap& map, std::span<const BindingRow> table, CDIKeyboard& keyboard, CPadInput& pad) {
  // Devices and bindings are appended to whatever the map holds, so a map that is set up anew
  // needs ClearDevices and ClearBindings first. On an empty map the keyboard becomes device 0 and
  // the pad device 1.
  map.AddDevice(&keyboard);
  map.AddDevice(&pad);
  pad.SetButtonCount(kControllerPadButtons);
  for (const BindingRow& row : table) {
    CInputDevice* device = row.device == BoundDevice::kKeyboard ? static_cast<CInputDevice*>(&keyboard) : &pad;
    map.Bind(row.action, device, row.code);
  }
}
