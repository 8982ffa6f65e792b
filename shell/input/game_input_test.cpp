/*
 * Drives both controllers through a fake input device: a test sets key states, calls Update to
 * poll them, then asks for actions. A key change is invisible to the controllers until that
 * update. The fixture covers the main controller with its idle count and lock, and the last test
 * polls both controllers over the same keys.
 */
#include "shell/input/game_input.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/os/fake/fake_input.h"

namespace {

// Keyboard codes of the keys the tests press.
enum : std::uint8_t { kEscape = 1, kKeyA = 30, kLeftShift = 42, kRightShift = 54, kNumpad0 = 82 };

class GameInputTest : public ::testing::Test {
 protected:
  void Press(std::uint8_t key, bool down) { fake_.state.SetKey(key, down); }
  // Asks for every action number rather than the expected ones, so a key that answers an extra
  // action fails the comparison too.
  std::set<int> Held() const {
    std::set<int> held;
    for (int action = 0; action < CActionMap::kActionCount; ++action) {
      if (input_.IsHeld(action)) held.insert(action);
    }
    return held;
  }

  os::ScopedFakeInput fake_;
  CGameInput input_;
};

TEST_F(GameInputTest, KeysAnswerTheirActionsOnly) {
  struct Case {
    std::uint8_t key;
    std::set<int> actions;
  };
  const std::vector<Case> cases = {
      {kEscape, {0, 20}},  // leaves a screen and cancels
      {kNumpad0, {20}},    // cancels only
      {kLeftShift, {21}},
      {kRightShift, {21}},
      {kKeyA, {}},         // no binding in the main table
  };
  for (const Case& c : cases) {
    Press(c.key, true);
    input_.Update();
    EXPECT_EQ(Held(), c.actions) << "key " << int(c.key);
    for (int action : c.actions) EXPECT_TRUE(input_.IsPressed(action)) << "key " << int(c.key);
    // The release needs its own update: without it the next key's Held() would still contain this
    // key's actions.
    Press(c.key, false);
    input_.Update();
  }
}

TEST_F(GameInputTest, IdleCounterStaysZeroWhileABoundKeyIsHeldAndCountsFramesAfter) {
  input_.Update();
  EXPECT_EQ(input_.GetIdleCounter(), 1u);
  Press(kNumpad0, true);
  for (int frame = 0; frame < 3; ++frame) {
    input_.Update();
    EXPECT_EQ(input_.GetIdleCounter(), 0u) << "frame " << frame;
  }
  Press(kNumpad0, false);
  // A stays down through all 40 updates, yet the count climbs from 1 to 40, because only bound
  // actions are scanned.
  Press(kKeyA, true);  // a key without a binding is no input of the game
  for (std::uint32_t frame = 1; frame <= 40; ++frame) {
    input_.Update();
    ASSERT_EQ(input_.GetIdleCounter(), frame);
  }
  input_.Lock();  // a lock silences the queries, not the count of the next update
  Press(kEscape, true);
  input_.Update();
  EXPECT_EQ(input_.GetIdleCounter(), 0u);
}

TEST_F(GameInputTest, ShiftAnswersThroughTheLockAndLeavesItSet) {
  EXPECT_FALSE(IsShiftHeld()) << "no controller yet";
  g_Input = &input_;
  Press(kRightShift, true);
  input_.Update();
  input_.Lock();
  EXPECT_FALSE(input_.IsHeld(kActionShift));
  EXPECT_TRUE(IsShiftHeld());
  EXPECT_TRUE(input_.IsLocked());
  EXPECT_FALSE(input_.IsHeld(kActionShift));

  // The key is still down but the update has cleared the lock, so this call covers restoring an
  // unlocked state.
  input_.Update();
  EXPECT_TRUE(IsShiftHeld());
  EXPECT_FALSE(input_.IsLocked()) << "an unlocked controller stays unlocked";
  Press(kRightShift, false);
  input_.Update();
  EXPECT_FALSE(IsShiftHeld());
  // The controller dies with the fixture, so the global must not keep its address.
  g_Input = nullptr;
}

TEST(EditInput, TypesLettersAndDigitsTheMainControllerIgnores) {
  os::ScopedFakeInput fake;
  CEditInput edit;
  CGameInput game;
  // Both keys are down for both controllers: numeric-pad 0 is action 16 under the editing table
  // and cancel under the main one.
  fake.state.SetKey(kKeyA, true);
  fake.state.SetKey(kNumpad0, true);
  edit.Update();
  game.Update();
  EXPECT_TRUE(edit.IsPressed(26)) << "A";
  EXPECT_TRUE(edit.IsPressed(16)) << "0 on the numeric pad";
  EXPECT_FALSE(edit.IsHeld(8)) << "numeric-pad 0 is no cancel while typing";
  EXPECT_TRUE(game.IsHeld(kActionCancel));
}

}  // namespace
