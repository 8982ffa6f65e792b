/*
 * Feeds button messages and pointer positions to CMouse and CMouseInput and checks the masks,
 * edges and positions they answer. The CMouseInput tests send messages first and then call Update,
 * since its queries read the stored frame. A new CMouseInput starts out settling, so tests that
 * look for edges run two updates beforehand. The CMouse tests have no frame: there PollClicks or
 * GetState reads the state directly.
 */
#include "platform/input/mouse.h"

#include <vector>

#include "platform/input/input_test_fixture.h"

namespace {

using MouseTest = InputTest;

struct Frame {
  int mask;
  bool rightPressed;
  bool rightReleased;
};

// Runs one frame and reads it back. Update comes first, because the mask and both edges describe
// the frame it stored.
Frame Step(CMouseInput& mouse) {
  mouse.Update();
  int x = 0, y = 0, mask = 0;
  mouse.GetState(&x, &y, &mask);
  return {mask, mouse.RightPressed(), mouse.RightReleased()};
}

TEST_F(MouseTest, RightClickIsPressedOnExactlyOneFrameAfterTheFirst) {
  CMouseInput mouse;
  Send(os::kMsgRButtonDown);
  // The settle count goes from 2 to 1 here, which hides the edge but leaves the mask alone.
  Frame first = Step(mouse);
  EXPECT_EQ(first.mask, kMouseRight);
  EXPECT_FALSE(first.rightPressed) << "no edge in the first frame after construction";
  Send(os::kMsgRButtonUp);
  // This update brings the settle count to 0 and reads the button up, so the press sent below
  // starts from a released button.
  Step(mouse);
  EXPECT_TRUE(Step(mouse).mask == 0);  // settled now

  Send(os::kMsgRButtonDown);
  const Frame down = Step(mouse);
  EXPECT_EQ(down.mask, kMouseRight);
  EXPECT_TRUE(down.rightPressed);
  // No message came in between, so the down flag stands and both frames read down: the mask stays
  // set without an edge.
  const Frame held = Step(mouse);
  EXPECT_EQ(held.mask, kMouseRight);
  EXPECT_FALSE(held.rightPressed);
  Send(os::kMsgRButtonUp);
  const Frame up = Step(mouse);
  EXPECT_TRUE(up.rightReleased);
  EXPECT_FALSE(Step(mouse).rightReleased);
}

TEST_F(MouseTest, SettlingHoldsBackEdgesButNotTheButtonState) {
  CMouseInput mouse;
  Step(mouse);
  Step(mouse);
  ASSERT_FALSE(mouse.IsSettling());

  mouse.StartSettling();
  Send(os::kMsgLButtonDown);
  // The settle count drops from 2 to 1, so LeftPressed is held back while IsLeftDown reads the
  // frame directly.
  mouse.Update();
  EXPECT_TRUE(mouse.IsLeftDown());
  EXPECT_FALSE(mouse.LeftPressed());
  bool left = false, right = false;
  // For CMouseInput this compares the two stored frames and takes no sample, so asking does not
  // use the edge up.
  EXPECT_TRUE(mouse.PollClicks(&left, &right)) << "the unfiltered edge is still there";
  // The count reaches 0, but the previous frame now reads down too: an edge hidden by settling is
  // dropped, not delivered late.
  mouse.Update();
  EXPECT_FALSE(mouse.IsSettling());
  EXPECT_FALSE(mouse.LeftPressed()) << "the button was already down the frame before";
  Send(os::kMsgLButtonUp);
  mouse.Update();
  EXPECT_TRUE(mouse.LeftReleased());
  EXPECT_TRUE(mouse.PollReleases(&left, &right));
  EXPECT_FALSE(right);
}

// A frame that comes late sees all the messages since the one before: every
// press still gives one press edge and every release one release edge.
TEST_F(MouseTest, NoClickIsLostBetweenTwoFrames) {
  enum Button { kLeft, kRight };
  // Hides the Step function inside this test, which is why the loop below calls Update itself. The
  // three flags are what the frame must read after its messages.
  struct Step {
    std::vector<std::uint32_t> messages;  // before the frame's update
    bool down, pressed, released;
  };
  struct Case {
    const char* name;
    Button button;
    std::vector<Step> steps;
  };
  constexpr std::uint32_t LD = os::kMsgLButtonDown, LU = os::kMsgLButtonUp;
  constexpr std::uint32_t RD = os::kMsgRButtonDown, RU = os::kMsgRButtonUp;
  // Steps without messages show what the memory carried over. In the held button clicked twice,
  // RU, RD, RU leaves the button up with a press after a release: that frame reads up and keeps
  // the press, the next reads down from it, and the one after reads up.
  const std::vector<Case> cases = {
      {"a left click within one frame",
       kLeft,
       {{{LD, LU}, true, true, false}, {{}, false, false, true}, {{}, false, false, false}}},
      {"a right click within one frame", kRight, {{{RD, RU}, true, true, false}, {{}, false, false, true}}},
      {"a held button released and pressed again within one frame",
       kLeft,
       {{{LD}, true, true, false}, {{LU, LD}, false, false, true}, {{}, true, true, false}, {{}, true, false, false}}},
      {"a click released and pressed again from up: one press, held",
       kLeft,
       {{{LD, LU, LD}, true, true, false}, {{}, true, false, false}, {{LU}, false, false, true}}},
      {"a held button clicked twice within one frame",
       kRight,
       {{{RD}, true, true, false},
        {{RU, RD, RU}, false, false, true},
        {{}, true, true, false},
        {{}, false, false, true}}},
      {"a press and release in separate frames as before",
       kLeft,
       {{{LD}, true, true, false}, {{}, true, false, false}, {{LU}, false, false, true}, {{}, false, false, false}}},
  };
  for (const Case& c : cases) {
    // A new mouse for each case, so no flags or memory carry over from the one before.
    CMouseInput mouse;
    mouse.Update();
    mouse.Update();  // past the settle that follows construction
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      for (const std::uint32_t message : step.messages) Send(message);
      mouse.Update();
      const bool left = c.button == kLeft;
      EXPECT_EQ(left ? mouse.IsLeftDown() : mouse.IsRightDown(), step.down) << c.name << ", frame " << i;
      EXPECT_EQ(left ? mouse.LeftPressed() : mouse.RightPressed(), step.pressed) << c.name << ", frame " << i;
      EXPECT_EQ(left ? mouse.LeftReleased() : mouse.RightReleased(), step.released) << c.name << ", frame " << i;
      // The button that got no messages must show no edge in either direction.
      EXPECT_FALSE(left ? mouse.RightPressed() || mouse.RightReleased() : mouse.LeftPressed() || mouse.LeftReleased())
          << c.name << ": the other button, frame " << i;
    }
  }
}

TEST_F(MouseTest, AClickBetweenTwoPollsIsOnePress) {
  CMouse mouse;
  Send(os::kMsgLButtonDown);
  Send(os::kMsgLButtonUp);
  bool left = false, right = false;
  EXPECT_TRUE(mouse.PollClicks(&left, &right));
  EXPECT_FALSE(right);
  // The first poll used up the memory, so this one reads up. It also stores that reading, which
  // lets the next button-down count as a new press.
  EXPECT_FALSE(mouse.PollClicks(&left, &right)) << "one press";
  Send(os::kMsgLButtonDown);
  EXPECT_TRUE(mouse.PollClicks(&left, &right)) << "the next click is pressed again";
}

TEST_F(MouseTest, MoveMessagesCarryBothButtons) {
  CMouse mouse;
  Send(os::kMsgMouseMove, os::kMkLButton | os::kMkRButton, os::PackPoint(5, 5));
  EXPECT_TRUE(mouse.IsLeftDown());
  EXPECT_TRUE(mouse.IsRightDown());
  // The left bit is missing from wParam, which alone clears the left flag; no button-up message is
  // sent.
  Send(os::kMsgMouseMove, os::kMkRButton, os::PackPoint(5, 5));
  EXPECT_FALSE(mouse.IsLeftDown());
  bool left = false, right = false;
  // The return value speaks for the left button, so the right one is checked through its out
  // parameter.
  mouse.PollClicks(&left, &right);
  EXPECT_TRUE(right);
  mouse.PollClicks(&left, &right);
  EXPECT_FALSE(right) << "the poll remembers the buttons";
}

TEST_F(MouseTest, WindowedButtonHeldOutsideTheClientAreaReadsUpUnlessKept) {
  struct Case {
    bool fullScreen;
    bool keep;
    bool downAfter;
  };
  // The windowed case without keep expects the button dropped; keeping buttons or full screen each
  // skips the outside test and leaves it down.
  for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true}}) {
    SetFullScreenFlag(c.fullScreen);
    CMouse mouse;
    mouse.SetKeepButtonsOutside(c.keep);
    Send(os::kMsgLButtonDown);
    // The button goes down before the pointer moves, so there is a set flag to clear. The first
    // case needs 810 to lie past the client width.
    host_->SetCursorPos({810, 20});
    int x = 0, y = 0, mask = 0;
    // Reading the state is what applies the outside test. The position itself is not clamped, so x
    // still reads 810.
    mouse.GetState(&x, &y, &mask);
    EXPECT_EQ(x, 810);
    EXPECT_EQ(mask != 0, c.downAfter) << "full screen " << c.fullScreen << " keep " << c.keep;
  }
}

TEST_F(MouseTest, EachUpdateSamplesThePointerForTheFrame) {
  CMouseInput mouse;
  host_->SetCursorPos({250, 140});
  mouse.Update();
  host_->SetCursorPos({260, 150});  // moved after the sample
  int x = 0, y = 0;
  // Answers the stored sample of 250, 140; the later move shows after the next Update.
  mouse.GetPosition(&x, &y);
  EXPECT_EQ(x, 250);
  EXPECT_EQ(y, 140);
  mouse.Update();
  mouse.GetPosition(&x, &y);
  EXPECT_EQ(x, 260);
  EXPECT_EQ(y, 150);
}

TEST_F(MouseTest, SetPositionMovesTheFramePositionAndThePointer) {
  CMouseInput mouse;
  // No Update runs in this test, so the position read back proves that SetPosition writes the
  // frame's fields itself as well as moving the pointer.
  mouse.SetPosition(120, 45);
  int x = 0, y = 0;
  mouse.GetPosition(&x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 45);
  EXPECT_EQ(host_->CursorPos().x, 120);
  EXPECT_EQ(host_->CursorPos().y, 45);
}

TEST_F(MouseTest, MouseLeavesTheListenersWithItsLife) {
  // Compared as a difference, so listeners already registered do not matter. The inner scope ends
  // the mouse's life, and its destructor must bring the count back.
  const std::size_t before = app_.window().listeners().Count();
  {
    CMouseInput mouse;
    EXPECT_EQ(app_.window().listeners().Count(), before + 1);
  }
  EXPECT_EQ(app_.window().listeners().Count(), before);
}

}  // namespace
