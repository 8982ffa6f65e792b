/*
 * Tests the action map in two ways: on stub devices whose down codes the test sets, and with both
 * binding tables over the real keyboard and pad classes fed by a fake host. The controller tests
 * take a flag, false for the main table and true for the editing one, and compare the map with
 * tables written out separately here, so a changed binding must be changed in both places. Device
 * state moves on in Update, so a test sets its input, updates, and then asks.
 */
#include "platform/input/action_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/os/fake/fake_input.h"

namespace {

// A device whose state the test writes directly.
class StubDevice : public CInputDevice {
 public:
  int Poll() override {
    // The half comes back zeroed, so a code missing from the set reads as released at this poll.
    std::uint8_t* state = SwitchHalf();
    for (int code : down) state[code] = 0x80;
    ++polls;
    return 0;
  }
  std::set<int> down;
  int polls = 0;
};

TEST(ActionMap, ASeventeenthDeviceIsRefused) {
  CActionMap map;
  std::vector<StubDevice> devices(17);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(map.AddDevice(&devices[i]));
  EXPECT_FALSE(map.AddDevice(&devices[16]));
  EXPECT_EQ(map.GetDeviceCount(), 16);
  EXPECT_EQ(map.GetDevice(15), &devices[15]);
  EXPECT_EQ(map.GetDevice(16), nullptr);
  EXPECT_EQ(map.Update(), 16);
  EXPECT_EQ(devices[16].polls, 0);
  map.ClearDevices();
  EXPECT_EQ(map.Update(), 0);
}

TEST(ActionMap, BindingsAreAlternativesAndUnboundActionsNeverAnswer) {
  CActionMap map;
  StubDevice keys, pad;
  map.AddDevice(&keys);
  map.AddDevice(&pad);
  map.Bind(1, &keys, 72);
  map.Bind(1, &keys, 200);
  map.Bind(1, &pad, 0);
  map.Bind(88, &keys, 72);  // outside the actions: ignored
  map.Bind(-1, &keys, 72);

  keys.down = {72};
  map.Update();
  EXPECT_TRUE(map.IsPressed(1));
  EXPECT_FALSE(map.IsHeld(2));
  EXPECT_FALSE(map.IsHeld(88));
  EXPECT_FALSE(map.IsPressed(-1));

  // 72 was already down at the last poll and 200 was not, so the press can only come from the
  // second binding.
  keys.down = {72, 200};
  map.Update();
  EXPECT_TRUE(map.IsPressed(1)) << "cursor up goes down while numeric pad 8 is held";
  keys.down = {};
  pad.down = {0};
  map.Update();
  EXPECT_TRUE(map.IsHeld(1));

  // The pad's code 0 is still down, so only the missing binding can explain the false answer.
  map.ClearBindings();
  map.Update();
  EXPECT_FALSE(map.IsHeld(1));
}

TEST(ActionMap, LockSilencesEveryActionUntilTheNextUpdate) {
  CActionMap map;
  StubDevice keys;
  map.AddDevice(&keys);
  map.Bind(21, &keys, 42);
  keys.down = {42};
  map.Update();
  map.Lock();
  EXPECT_FALSE(map.IsHeld(21));
  EXPECT_FALSE(map.IsPressed(21));

  // A question asked through the lock puts it back afterwards.
  const bool locked = map.IsLocked();
  map.SetLocked(false);
  EXPECT_TRUE(map.IsHeld(21));
  map.SetLocked(locked);
  EXPECT_FALSE(map.IsHeld(21));

  // Update lifts the lock and polls again; with 42 down at both polls the action is held but no
  // longer pressed.
  map.Update();
  EXPECT_TRUE(map.IsHeld(21));
  EXPECT_FALSE(map.IsPressed(21)) << "still held from the frame before";
}

// The controllers' tables as the player sees them: which keys (keyboard
// codes) and pad codes answer each action.
struct Expected {
  int action;
  std::vector<int> keys;
  std::vector<int> pad;
};

const std::vector<Expected> kMainExpected = {
    {0, {1}, {}},          {1, {72, 200}, {0}},   {2, {80, 208}, {1}},  {3, {75, 203}, {2}},
    {4, {77, 205}, {3}},   {5, {57}, {}},         {6, {28, 156}, {4}},  {7, {59}, {}},
    {8, {60}, {}},         {9, {61}, {}},         {10, {62}, {}},       {11, {63}, {}},
    {12, {64}, {}},        {13, {65}, {}},        {14, {66}, {}},       {15, {67}, {}},
    {16, {68}, {}},        {17, {87}, {}},        {18, {88}, {}},       {19, {71, 15}, {}},
    {20, {1, 82}, {5}},    {21, {42, 54}, {}},    {22, {29, 157}, {}},  {23, {201}, {}},
    {24, {209}, {}},       {25, {74}, {7}},       {26, {78}, {6}},      {27, {}, {8}},
    {28, {}, {9}},         {29, {}, {10}},        {30, {}, {11}},
};

std::vector<Expected> EditExpected() {
  std::vector<Expected> table = {
      {0, {1}, {}},     {1, {200}, {0}},  {2, {208}, {1}},  {3, {203}, {2}},      {4, {205}, {3}},
      {5, {57}, {}},    {6, {28, 156}, {4}}, {7, {15}, {10}}, {8, {1}, {5}},     {9, {14}, {}},
      {10, {211}, {}},  {11, {199}, {}},  {12, {207}, {}},  {13, {42, 54}, {}},  {14, {58}, {}},
      {15, {43}, {}},
  };
  const int digitKeys[10][2] = {{11, 82}, {2, 79}, {3, 80}, {4, 81}, {5, 75},
                                {6, 76},  {7, 77}, {8, 71}, {9, 72}, {10, 73}};
  // Each pair is the main-row key and then the numeric-pad key, so digit 0 is action 16 on keys 11
  // and 82.
  for (int d = 0; d < 10; ++d) table.push_back({16 + d, {digitKeys[d][0], digitKeys[d][1]}, {}});
  const int letterKeys[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  // Letters count from A at 0, so Z is action 51 on key 44.
  for (int l = 0; l < 26; ++l) table.push_back({26 + l, {letterKeys[l]}, {}});
  return table;
}

// One controller over the fake keyboard and pad.
class ControllerTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // The pad is in place before the first Update, because CPadInput opens its joystick at the
    // first poll.
    pad_ = &input_.state.AddPad();
    keyboard_ = std::make_unique<CDIKeyboard>();
    padInput_ = std::make_unique<CPadInput>();
    const bool edit = GetParam();
    SetUpController(map_, edit ? EditControllerBindings() : MainControllerBindings(), *keyboard_, *padInput_);
    expected_ = edit ? EditExpected() : kMainExpected;
  }
  void SetInput(bool pad, int code, bool down) {
    if (!pad) {
      input_.state.SetKey(static_cast<std::uint8_t>(code), down);
    } else if (code < kPadButton0) {
      // Axis values in the order up, down, left, right; 32767 is the centre, so up keeps x there
      // and drives y to 0.
      const int pushed[4][2] = {{32767, 0}, {32767, 65535}, {0, 32767}, {65535, 32767}};
      pad_->reading.x = down ? pushed[code][0] : 32767;
      pad_->reading.y = down ? pushed[code][1] : 32767;
    } else {
      // Buttons start after the four directions, so code 4 sets bit 0.
      const std::uint32_t bit = 1u << (code - kPadButton0);
      pad_->reading.buttons = down ? (pad_->reading.buttons | bit) : (pad_->reading.buttons & ~bit);
    }
  }
  // Looks the table up the other way round, from an input to its actions: Escape on the main
  // controller gives 0 and 20.
  std::set<int> ActionsOf(bool pad, int code) const {
    std::set<int> actions;
    for (const Expected& e : expected_) {
      const auto& codes = pad ? e.pad : e.keys;
      if (std::find(codes.begin(), codes.end(), code) != codes.end()) actions.insert(e.action);
    }
    return actions;
  }

  // Declared first so that it is built before the devices that read it and destroyed after them.
  os::ScopedFakeInput input_;
  os::FakePadState* pad_ = nullptr;
  std::unique_ptr<CDIKeyboard> keyboard_;
  std::unique_ptr<CPadInput> padInput_;
  CActionMap map_;
  std::vector<Expected> expected_;
};

// Holds down one input at a time for three frames and checks all 88 actions, so a stray binding
// fails as surely as a missing one. Codes without a binding are tried too and must trigger
// nothing.
TEST_P(ControllerTest, EveryInputIsPressedOnceAndHeldWhileDownForItsActionsOnly) {
  EXPECT_EQ(map_.GetDevice(0), keyboard_.get());
  EXPECT_EQ(map_.GetDevice(1), padInput_.get());
  EXPECT_EQ(padInput_->GetButtonCount(), 15);
  std::set<int> covered;
  for (bool pad : {false, true}) {
    for (int code = 0; code < (pad ? kPadButton0 + 15 : 256); ++code) {
      const std::set<int> actions = ActionsOf(pad, code);
      covered.insert(actions.begin(), actions.end());
      SetInput(pad, code, true);
      for (int frame = 0; frame < 3; ++frame) {
        map_.Update();
        for (int action = 0; action < CActionMap::kActionCount; ++action) {
          const bool bound = actions.count(action) != 0;
          ASSERT_EQ(map_.IsHeld(action), bound) << (pad ? "pad " : "key ") << code << " action " << action;
          ASSERT_EQ(map_.IsPressed(action), bound && frame == 0)
              << (pad ? "pad " : "key ") << code << " action " << action << " frame " << frame;
        }
      }
      SetInput(pad, code, false);
      // Lets the release reach the devices before the next code goes down, so no frame mixes two
      // inputs.
      map_.Update();
    }
  }
  EXPECT_EQ(covered.size(), expected_.size()) << "every action of the table answers some input";
}

TEST_P(ControllerTest, EscapeAndEnterAcrossFrames) {
  const bool edit = GetParam();
  SetInput(false, 1, true);
  map_.Update();
  EXPECT_TRUE(map_.IsPressed(0));
  EXPECT_TRUE(map_.IsPressed(edit ? 8 : 20)) << "Escape also cancels";
  SetInput(false, 1, false);
  // Escape goes up and Enter goes down between the same two updates, so Enter's press shows in the
  // first frame alone and its hold in all five.
  SetInput(false, 28, true);
  int pressed = 0, held = 0;
  for (int frame = 0; frame < 5; ++frame) {
    map_.Update();
    pressed += map_.IsPressed(kActionDecide);
    held += map_.IsHeld(kActionDecide);
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(held, 5);
}

INSTANTIATE_TEST_SUITE_P(Controllers, ControllerTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Edit" : "Main"; });

}  // namespace
