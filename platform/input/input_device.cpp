/*
 * Keeps each device's state in two halves of 256 codes that swap at each poll, so held means down
 * in the current half, and pressed means down now but not at the poll before. The keyboard and the
 * host joystick do not rely on the sample alone: they note changes between polls in a PressMemory
 * per code and let it settle the polled value. CPadInput owns the joystick, makes it at the first
 * poll and reports nothing down until then.
 */
#include "platform/input/input_device.h"

#include <algorithm>

#include "platform/app/application.h"
#include "platform/os/window.h"

bool CInputDevice::IsDown(int code) { return Current(code) != 0; }

bool CInputDevice::IsPressed(int code) { return Current(code) != 0 && Previous(code) == 0; }

std::uint8_t* CInputDevice::SwitchHalf() {
  // The half left behind becomes Previous; the new one still holds the state of two polls ago,
  // hence the fill.
  current_ ^= 1;
  states_[current_].fill(0);
  return states_[current_].data();
}

void CInputDevice::ClearStates() {
  states_[0].fill(0);
  states_[1].fill(0);
}

std::uint8_t CInputDevice::Current(int code) const {
  return code >= 0 && code < 256 ? states_[current_][code] : 0;
}

std::uint8_t CInputDevice::Previous(int code) const {
  return code >= 0 && code < 256 ? states_[current_ ^ 1][code] : 0;
}

CPadEnumeration::CPadEnumeration() { Refresh(); }

void CPadEnumeration::Refresh() {
  os::HostInput* host = input_->host();
  count_ = host ? std::clamp(host->PadCount(), 0, kMaxPads) : 0;
}

CDIKeyboard::CDIKeyboard() {
  Open();
  AddWindowListener(this);
}

CDIKeyboard::~CDIKeyboard() { RemoveWindowListener(this); }

std::int32_t CDIKeyboard::OnWindowMessage(WindowHandle /*window*/, std::uint32_t message, std::uint64_t wParam,
                                          std::int64_t lParam) {
  if (message == os::kMsgActivate && wParam == 0) {
    // Keys pressed before the focus left never count when it returns.
    changes_.fill({});
    return 0;
  }
  const bool down = message == os::kMsgKeyDown || message == os::kMsgSysKeyDown;
  const bool up = message == os::kMsgKeyUp || message == os::kMsgSysKeyUp;
  if (!down && !up) return 0;
  // Messages only record presses and releases here; the state itself changes at the next Poll.
  PressMemory& key = changes_[os::KeyParamKeyboardCode(lParam)];
  if (down) key.Press();
  else key.Release();
  return 0;
}

int CDIKeyboard::Open() {
  current_ = 0;
  ClearStates();
  open_ = input_->host() != nullptr;
  return open_ ? 0 : 7;
}

int CDIKeyboard::Poll() {
  if (!open_) return 1;
  std::uint8_t* state = SwitchHalf();
  if (!input_->host()->ReadKeyboard(state)) return 1;
  for (int code = 0; code < 256; ++code) {
    const bool before = (Previous(code) & 0x80) != 0;
    const bool sampled = changes_[static_cast<std::size_t>(code)].Sample(before, (state[code] & 0x80) != 0);
    state[code] = static_cast<std::uint8_t>(sampled ? state[code] | 0x80 : state[code] & 0x7F);
  }
  return 0;
}

// Only bit 0x80 means down, so the base class's test for any nonzero value does not fit the
// keyboard.
bool CDIKeyboard::IsDown(int code) { return (Current(code) & 0x80) != 0; }

bool CDIKeyboard::IsPressed(int code) { return (Current(code) & 0x80) != 0 && (Previous(code) & 0x80) == 0; }

// Splits the range into thirds: 0 to 65535 gives 21845 and 43690. The sums use 64 bits because
// twice a large limit would not fit in 32.
AxisThresholds ThirdsOf(os::AxisRange range) {
  const std::int64_t min = range.min, max = range.max;
  return {static_cast<std::int32_t>((max + 2 * min) / 3), static_cast<std::int32_t>((min + 2 * max) / 3)};
}

CHostJoystick::CHostJoystick(int kind, int buttonCount) : kind_(kind), buttonCount_(buttonCount) { Open(); }

int CHostJoystick::SelectDevice(int kind) {
  kind_ = kind;
  return Open();
}

void CHostJoystick::SetButtonCount(int count) {
  buttonCount_ = count;
  Clear();
}

void CHostJoystick::Clear() {
  ClearStates();
  ForgetPresses();
}

void CHostJoystick::ForgetPresses() {
  downAtRead_.fill(false);
  changes_.fill({});
}

// Turns the kind into a place in the pad list, or -1 when it names none. The either kind prefers
// pad 0 and falls back to pad 1, so its answer can change after a Refresh.
int CHostJoystick::Entry() const {
  if (kind_ == kPadKindFirst || kind_ == kPadKindSecond) return kind_;
  if (kind_ == kPadKindEither) return pads_->IsPresent(0) ? 0 : 1;
  if (kind_ >= kPadKindListed && kind_ < kPadKindNone) return kind_ - kPadKindListed;
  return -1;
}

int CHostJoystick::Open() {
  pad_.reset();
  if (kind_ == kPadKindNone) return 2;
  Clear();
  os::HostInput* host = input_->host();
  if (host == nullptr) return 2;
  // A pad the list does not hold, or that cannot be opened, may have been
  // plugged in or out since it was made: the list is read again once.
  for (int attempt = 0; attempt < 2 && !pad_; ++attempt) {
    if (attempt == 1) pads_->Refresh();
    const int entry = Entry();
    if (pads_->IsPresent(entry)) pad_ = host->OpenPad(entry);
  }
  if (!pad_) return 2;
  x_ = ThirdsOf(pad_->XRange());
  y_ = ThirdsOf(pad_->YRange());
  return 0;
}

// For a direction, the extremes stand in for the went-down and went-up marks of a button. With
// y_.low at 21845, a stick read at 32767 with leastY 1000 and mostY 32767 gives not down, went
// down, went up: a tap between two polls.
CHostJoystick::CodeTrail CHostJoystick::TrailOf(int code, const os::PadReading& reading) const {
  switch (code) {
    case kPadUp: return {reading.y < y_.low, reading.leastY < y_.low, reading.mostY >= y_.low};
    case kPadDown: return {reading.y > y_.high, reading.mostY > y_.high, reading.leastY <= y_.high};
    case kPadLeft: return {reading.x < x_.low, reading.leastX < x_.low, reading.mostX >= x_.low};
    case kPadRight: return {reading.x > x_.high, reading.mostX > x_.high, reading.leastX <= x_.high};
    default: break;
  }
  const std::uint32_t bit = 1u << (code - kPadButton0);
  return {(reading.buttons & bit) != 0, (reading.wentDown & bit) != 0, (reading.wentUp & bit) != 0};
}

int CHostJoystick::Poll() {
  if (!pad_ && Open() != 0) return 1;
  std::uint8_t* state = SwitchHalf();
  os::PadReading reading;
  if (!pad_->Read(reading)) {
    // SwitchHalf has cleared the current half and it stays so, which releases every code; dropping
    // the pad makes the next Poll open it again.
    pad_.reset();
    ForgetPresses();
    return 1;
  }
  // At most 32 buttons, as each is one bit of a 32-bit mask and a larger shift is undefined.
  const int codes = kPadButton0 + std::clamp(buttonCount_, 0, 32);
  for (int code = 0; code < codes; ++code) {
    const CodeTrail trail = TrailOf(code, reading);
    // The code's changes since the previous read, in the order they came:
    // from down, up first; from up, down first.
    PressMemory& changes = changes_[static_cast<std::size_t>(code)];
    bool& downAtRead = downAtRead_[static_cast<std::size_t>(code)];
    if (downAtRead && trail.wentUp) changes.Release();
    if (trail.wentDown) changes.Press();
    if (!downAtRead && trail.wentUp) changes.Release();
    downAtRead = trail.down;
    state[code] = changes.Sample(Previous(code) != 0, trail.down) ? 1 : 0;
  }
  return 0;
}

int CPadInput::Poll() {
  if (!joystick_) {
    if (kind_ < kPadKindFirst || kind_ >= kPadKindNone) return -1;
    joystick_ = std::make_unique<CHostJoystick>(kind_, buttonCount_);
    // The unopened joystick is kept, so the next poll goes to its own Poll, which tries to open it
    // again.
    if (!joystick_->IsOpen()) return -1;
  }
  return joystick_->Poll();
}

bool CPadInput::IsDown(int code) { return joystick_ && joystick_->IsDown(code); }

bool CPadInput::IsPressed(int code) { return joystick_ && joystick_->IsPressed(code); }

const std::uint8_t* CPadInput::GetState() { return joystick_ ? joystick_->GetState() : nullptr; }

void CPadInput::Clear() {
  if (joystick_) joystick_->Clear();
}

void CPadInput::SetButtonCount(int count) {
  buttonCount_ = count;
  if (joystick_) joystick_->SetButtonCount(count);
}

void CPadInput::SetDeviceKind(int kind) {
  kind_ = kind;
  // The next Poll makes a joystick of the new kind; until then no code reads as down.
  joystick_.reset();
}
