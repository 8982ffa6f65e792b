/*
 * Checks the game mouse by sending window messages and moving the host's cursor, then calling
 * Update and reading the result. Messages sent between two updates belong to the same frame, so
 * the place of each Update call decides what a test sees. The tests cover wheel steps, the settle
 * after activation, the lock, the idle count and held buttons.
 */
#include "shell/input/game_mouse.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/input/input_test_fixture.h"

namespace {

// Places the delta in the high word, where the handler reads it. For -120 the 16-bit form is
// 0xFF88, so the parameter is 0xFF880000; going through uint16 first keeps sign bits out of the
// upper half.
std::uint64_t WheelParam(int delta) { return static_cast<std::uint64_t>(static_cast<std::uint16_t>(delta)) << 16; }

class GameMouseTest : public InputTest {
 protected:
  // Past the settle that follows construction.
  void SetUp() override {
    InputTest::SetUp();
    mouse_ = std::make_unique<CGameMouse>();  // joins the window's listeners
    mouse_->Update();
    mouse_->Update();
  }
  struct Edges {
    bool leftPressed, rightPressed, leftReleased, rightReleased;
  };
  Edges EdgesNow() const {
    Edges e{};
    mouse_->GetPressed(&e.leftPressed, &e.rightPressed);
    mouse_->GetReleased(&e.leftReleased, &e.rightReleased);
    return e;
  }
  // Built on the pair getters, so it sees what widgets see: edges after the lock and the settle
  // have been applied.
  bool AnyEdge() const {
    const Edges e = EdgesNow();
    return e.leftPressed || e.rightPressed || e.leftReleased || e.rightReleased;
  }

  void TearDown() override {
    // The mouse goes before the base fixture is torn down, the reverse of the order in SetUp.
    mouse_.reset();
    InputTest::TearDown();
  }

  std::unique_ptr<CGameMouse> mouse_;
};

TEST_F(GameMouseTest, EveryWheelMessageIsOneStepAndZeroCountsDown) {
  struct Case {
    std::vector<int> deltas;  // messages before the update
    int expected;
  };
  const std::vector<Case> cases = {
      {{120}, 1}, {{-120}, -1}, {{0}, -1}, {{480}, 1}, {{1}, 1}, {{120, 120, -120}, 1}, {{}, 0},
  };
  // One mouse serves all cases without a reset, since each delta is measured from the previous
  // update. The three-message case gives 1 + 1 - 1 = 1.
  for (const Case& c : cases) {
    for (int delta : c.deltas) Send(os::kMsgMouseWheel, WheelParam(delta));
    mouse_->Update();
    EXPECT_EQ(mouse_->GetWheelDelta(), c.expected) << "case of " << c.deltas.size() << " messages";
  }
}

TEST_F(GameMouseTest, ConsumedWheelReadsZeroForTheRestOfTheFrame) {
  Send(os::kMsgMouseWheel, WheelParam(120));
  mouse_->Update();
  ASSERT_EQ(mouse_->GetWheelDelta(), 1);
  mouse_->ConsumeWheel();
  EXPECT_EQ(mouse_->GetWheelDelta(), 0);
  // With no new message both snapshots hold the same total, so the difference is 0.
  mouse_->Update();
  EXPECT_EQ(mouse_->GetWheelDelta(), 0) << "the step is not reported again";
}

TEST_F(GameMouseTest, TheTwoUpdatesAfterAnActivationReportNoEdges) {
  Send(os::kMsgActivate, 1);
  Send(os::kMsgLButtonDown);
  mouse_->Update();
  EXPECT_TRUE(mouse_->IsLeftDown());
  EXPECT_FALSE(AnyEdge()) << "the press that activated the window";
  Send(os::kMsgLButtonUp);
  mouse_->Update();
  EXPECT_FALSE(AnyEdge()) << "its release";

  // This is the third update since the activation. The settle is started with 3, which silences
  // two updates and lets this one report.
  Send(os::kMsgLButtonDown);
  mouse_->Update();
  EXPECT_TRUE(mouse_->LeftPressed()) << "the next click counts";

  // Deactivation holds nothing back.
  Send(os::kMsgActivate, 0);
  // A zero wParam starts no settle, so the release is reported in the very next update.
  Send(os::kMsgLButtonUp);
  mouse_->Update();
  EXPECT_TRUE(mouse_->LeftReleased());
}

TEST_F(GameMouseTest, LockSilencesEveryEdgeUntilTheNextUpdate) {
  Send(os::kMsgLButtonDown);
  Send(os::kMsgRButtonDown);
  mouse_->Update();
  ASSERT_TRUE(mouse_->LeftPressed());
  ASSERT_TRUE(mouse_->RightPressed());
  mouse_->Lock();
  EXPECT_FALSE(AnyEdge());
  EXPECT_TRUE(mouse_->IsLeftDown()) << "the buttons themselves still read";
  bool left = false, right = false;
  EXPECT_TRUE(mouse_->PollClicks(&left, &right)) << "the unfiltered edge stays for the pointer's own feedback";

  Send(os::kMsgLButtonUp);
  Send(os::kMsgRButtonUp);
  mouse_->Update();
  EXPECT_FALSE(mouse_->IsLocked());
  const Edges e = EdgesNow();
  EXPECT_TRUE(e.leftReleased);
  EXPECT_TRUE(e.rightReleased);
}

TEST_F(GameMouseTest, IdleCounterCountsFramesSinceThePlayerLastUsedTheMouse) {
  // Compared relative to the current value, so the test doesn't depend on how many updates SetUp
  // ran.
  const std::uint32_t before = mouse_->GetIdleCounter();
  mouse_->Update();
  EXPECT_EQ(mouse_->GetIdleCounter(), before + 1);

  host_->SetCursorPos({10, 0});
  mouse_->Update();
  EXPECT_EQ(mouse_->GetIdleCounter(), 0u) << "moved";
  mouse_->Update();
  EXPECT_EQ(mouse_->GetIdleCounter(), 1u);
  Send(os::kMsgRButtonDown);
  mouse_->Update();
  EXPECT_EQ(mouse_->GetIdleCounter(), 0u) << "a button changed";

  // The game moving the pointer is no use of the mouse.
  mouse_->SetPosition(300, 200);
  mouse_->Update();
  EXPECT_EQ(mouse_->GetIdleCounter(), 1u);
  int x = 0, y = 0;
  mouse_->GetPosition(&x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
}

TEST_F(GameMouseTest, TheRightButtonsHoldIsCountedInUpdates) {
  EXPECT_EQ(mouse_->GetRightHeldFrames(), 0u);
  Send(os::kMsgRButtonDown);
  for (std::uint32_t i = 1; i <= 3; ++i) {
    mouse_->Update();
    EXPECT_EQ(mouse_->GetRightHeldFrames(), i);
  }
  Send(os::kMsgRButtonUp);
  mouse_->Update();
  EXPECT_EQ(mouse_->GetRightHeldFrames(), 0u);
  // A quick click between two updates still counts as held in one.
  Send(os::kMsgRButtonDown);
  Send(os::kMsgRButtonUp);
  mouse_->Update();
  EXPECT_EQ(mouse_->GetRightHeldFrames(), 1u);
  mouse_->Update();
  EXPECT_EQ(mouse_->GetRightHeldFrames(), 0u);
}

TEST_F(GameMouseTest, AButtonHeldOutsideTheWindowStaysHeld) {
  Send(os::kMsgLButtonDown);
  mouse_->Update();
  // No button-up message is sent, so only the pointer's position could drop the button; the
  // constructor's SetKeepButtonsOutside(true) prevents that.
  host_->SetCursorPos({900, 100});  // dragged past the right edge
  mouse_->Update();
  EXPECT_TRUE(mouse_->IsLeftDown());
  EXPECT_FALSE(mouse_->LeftReleased());
}

}  // namespace
