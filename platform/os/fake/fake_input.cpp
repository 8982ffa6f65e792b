/*
 * Plays a keyboard and game pads from a FakeInputState that the test changes directly.
 * ScopedFakeInput installs a factory whose connections all refer to its one state, so a change
 * shows at the next read, and the state must outlive each connection.
 */
#include "platform/os/fake/fake_input.h"

#include <cstring>

namespace os {
namespace {

class FakePad final : public HostPad {
 public:
  explicit FakePad(std::shared_ptr<FakePadState> state) : state_(std::move(state)) {}
  AxisRange XRange() const override { return state_->xRange; }
  AxisRange YRange() const override { return state_->yRange; }
  bool Read(PadReading& out) override {
    // Counted before the check, so reads of a detached pad count too; those leave the output
    // untouched.
    ++state_->reads;
    if (!state_->attached) return false;
    out = state_->trail.Take(state_->reading);
    return true;
  }

 private:
  std::shared_ptr<FakePadState> state_;
};

}  // namespace

FakePadState& FakeInputState::AddPad() {
  pads.push_back(std::make_shared<FakePadState>());
  // The list holds pointers, so this reference stays valid when more pads are added.
  return *pads.back();
}

FakeInput::FakeInput(FakeInputState& state) : state_(state) {
  ++state_.live;
  state_.log.push_back("connect");
}

FakeInput::~FakeInput() {
  --state_.live;
  state_.log.push_back("disconnect");
}

bool FakeInput::ReadKeyboard(std::uint8_t out[256]) {
  if (!state_.focused) {
    std::memset(out, 0, 256);
    return false;
  }
  std::memcpy(out, state_.keys.data(), state_.keys.size());
  return true;
}

int FakeInput::PadCount() {
  state_.log.push_back("list pads");
  int attached = 0;
  for (const auto& pad : state_.pads) attached += pad->attached ? 1 : 0;
  return attached;
}

std::unique_ptr<HostPad> FakeInput::OpenPad(int index) {
  state_.log.push_back("open pad " + std::to_string(index));
  for (const auto& pad : state_.pads) {
    if (!pad->attached) continue;
    // The index counts attached pads only. With the first of three detached, index 1 passes the
    // second, drops to 0 and opens the third.
    if (index-- == 0) return std::make_unique<FakePad>(pad);
  }
  return nullptr;
}

ScopedFakeInput::ScopedFakeInput(int language) {
  SetKeyboardLayoutLanguage(language);
  SetHostInputFactory([this] { return std::make_unique<FakeInput>(state); });
}

ScopedFakeInput::~ScopedFakeInput() {
  // The factory holds a pointer to this object, so it has to go before the state does.
  SetHostInputFactory({});
  SetKeyboardLayoutLanguage(0);
}

}  // namespace os
