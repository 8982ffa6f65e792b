/*
 * Checks the keyboard and pad devices against a fake host: a test sets key, focus or pad state in
 * the fake, polls a device and then asks which codes are down or newly pressed. Keyboard tests
 * that need window messages run with an application window and must both send the message and set
 * the polled key, since the two reach the device by separate paths. Pad tests go through
 * CPadInput, which makes its joystick at the first poll, so a pad added before that poll is found
 * by it. The connection and the pad list are counted process-wide objects, so a client outliving
 * its test would change what the next one sees.
 */
#include "platform/input/input_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_test_fixture.h"
#include "platform/os/fake/fake_input.h"
#include "platform/os/window.h"

namespace {

using Log = std::vector<std::string>;

// Gives each test a fresh fake host and no application of its own, so a keyboard made here is
// driven by the polled state alone, with no key messages between polls.
class DeviceTest : public ::testing::Test {
 protected:
  // Devices made in a test body are locals and go before this member does, so they let go of the
  // shared connection while the fake host still exists.
  os::ScopedFakeInput input_;
  os::FakeInputState& fake() { return input_.state; }
};

// Both ranges span 65535, so a third is 21845. The signed limits are -32768 + 21845 = -10923 and
// 32767 - 21845 = 10922.
TEST(AxisThresholds, AreTheThirdsOfTheRange) {
  const AxisThresholds unsignedRange = ThirdsOf({0, 65535});
  EXPECT_EQ(unsignedRange.low, 21845);
  EXPECT_EQ(unsignedRange.high, 43690);
  const AxisThresholds signedRange = ThirdsOf({-32768, 32767});
  EXPECT_EQ(signedRange.low, -10923);
  EXPECT_EQ(signedRange.high, 10922);
}

// The limits themselves still count as centred: x 21844 is left but 21845 is not, and 43691 is
// right but 43690 is not. The value 32767 lies in the middle third, so it keeps an axis out of
// play while the other is tested; the last row pushes both axes at once.
TEST_F(DeviceTest, PadDirectionsFollowTheThresholds) {
  os::FakePadState& pad = fake().AddPad();  // x and y 0 ... 65535
  CPadInput input;
  struct Case {
    int x, y;
    bool up, down, left, right;
  };
  const Case cases[] = {
      {21844, 32767, false, false, true, false}, {21845, 32767, false, false, false, false},
      {43690, 32767, false, false, false, false}, {43691, 32767, false, false, false, true},
      {32767, 0, true, false, false, false}, {32767, 65535, false, true, false, false},
      {0, 65535, false, true, true, false},
  };
  for (const Case& c : cases) {
    pad.reading.x = c.x;
    pad.reading.y = c.y;
    ASSERT_EQ(input.Poll(), 0);
    EXPECT_EQ(input.IsDown(kPadUp), c.up) << c.x << "," << c.y;
    EXPECT_EQ(input.IsDown(kPadDown), c.down) << c.x << "," << c.y;
    EXPECT_EQ(input.IsDown(kPadLeft), c.left) << c.x << "," << c.y;
    EXPECT_EQ(input.IsDown(kPadRight), c.right) << c.x << "," << c.y;
  }
}

TEST_F(DeviceTest, PadReadsOnlyItsButtonCount) {
  os::FakePadState& pad = fake().AddPad();
  CPadInput input;
  EXPECT_EQ(input.GetButtonCount(), 2);
  // Fifteen buttons are bits 0 to 14 of the reading, which become codes 4 to 18. The count is set
  // before the first poll, when no joystick exists yet, so it has to reach the joystick made
  // later.
  input.SetButtonCount(15);
  pad.reading.buttons = (1u << 0) | (1u << 14) | (1u << 15);
  input.Poll();
  EXPECT_TRUE(input.IsDown(kPadButton0));
  EXPECT_TRUE(input.IsDown(kPadButton0 + 14));
  EXPECT_FALSE(input.IsDown(kPadButton0 + 15)) << "button 15 is past the count";
  // The state has 256 bytes, so -1 and 256 are the nearest codes outside it on either side and
  // must answer false rather than index the array.
  EXPECT_FALSE(input.IsDown(-1));
  EXPECT_FALSE(input.IsDown(256));
}

TEST_F(DeviceTest, KeyHeldForTenPollsIsPressedOnceAndDownTenTimes) {
  CDIKeyboard keyboard;
  fake().SetKey(28, true);
  int pressed = 0, down = 0;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(keyboard.Poll(), 0);
    // Adding the bool counts the polls that report a press. Only the first can, because from the
    // second on the previous half already holds the key as down.
    pressed += keyboard.IsPressed(28);
    down += keyboard.IsDown(28);
  }
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(down, 10);
  fake().SetKey(28, false);
  // This poll has to see the key up. Without it the two polls around the release would both read
  // down and no new press edge could arise.
  keyboard.Poll();
  fake().SetKey(28, true);
  keyboard.Poll();
  EXPECT_TRUE(keyboard.IsPressed(28)) << "pressed again after a release";
}

// A failed poll still switches halves and leaves zeros as the current state. The next successful
// poll therefore compares the held key with an up state and reports it as pressed.
TEST_F(DeviceTest, KeyboardReadsZerosWithoutFocus) {
  CDIKeyboard keyboard;
  fake().SetKey(57, true);
  fake().focused = false;
  EXPECT_EQ(keyboard.Poll(), 1);
  EXPECT_FALSE(keyboard.IsDown(57));
  fake().focused = true;
  EXPECT_EQ(keyboard.Poll(), 0);
  EXPECT_TRUE(keyboard.IsPressed(57)) << "the key counts as newly down when focus returns";
}

// The keyboard is polled once per frame; the window's key messages between
// two polls make sure no key is lost: every press gives one press edge.
using KeyboardTest = InputTest;

TEST_F(KeyboardTest, NoKeyIsLostBetweenTwoPolls) {
  constexpr std::uint8_t kEnter = 28, kCursorUp = 200;  // 200: scan code 0x48, extended
  enum Event { kDown, kUp };
  struct Poll {
    std::vector<Event> events;  // key messages before the poll; the key's polled state follows them
    bool down, pressed;
  };
  struct Case {
    const char* name;
    std::uint8_t code;
    std::vector<Poll> polls;
  };
  // A press edge needs an up reading before it. When a held key is released and pressed again
  // within one frame, poll 1 therefore reads up and the new press shows at poll 2, one poll late.
  // A tap from up needs no such delay: it reads down at once and up at the next poll.
  const std::vector<Case> cases = {
      {"a tap within one frame", kEnter, {{{kDown, kUp}, true, true}, {{}, false, false}, {{}, false, false}}},
      {"an extended key tapped within one frame", kCursorUp, {{{kDown, kUp}, true, true}, {{}, false, false}}},
      {"a held key released and pressed again within one frame",
       kEnter,
       {{{kDown}, true, true}, {{kUp, kDown}, false, false}, {{}, true, true}, {{}, true, false}}},
      {"a tap pressed again from up: one press, held",
       kEnter,
       {{{kDown, kUp, kDown}, true, true}, {{}, true, false}, {{kUp}, false, false}}},
      {"a held key tapped twice within one frame",
       kEnter,
       {{{kDown}, true, true}, {{kUp, kDown, kUp}, false, false}, {{}, true, true}, {{}, false, false}}},
      {"a press and release in separate frames as before",
       kEnter,
       {{{kDown}, true, true}, {{}, true, false}, {{kUp}, false, false}, {{}, false, false}}},
      {"auto-repeat while held: one press", kEnter, {{{kDown}, true, true}, {{kDown, kDown}, true, false}}},
  };
  for (const Case& c : cases) {
    // A new keyboard starts with empty states and notes. A row may leave the key held in the fake,
    // but the next row's first events set it again before its first poll.
    CDIKeyboard keyboard;
    bool held = false;
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
      for (const Event e : c.polls[i].events) {
        // Bit 7 of the code travels in the message as the extended flag, apart from the scan code:
        // 200 becomes 72 with the flag set, 28 stays 28 without it.
        const bool extended = (c.code & 0x80) != 0;
        const auto scan = static_cast<std::uint8_t>(c.code & 0x7F);
        // Here held is still the state before this event, so a second kDown in a row goes out
        // marked as a repeat. Updating it before the send would mark a first press as a repeat
        // too.
        Send(e == kDown ? os::kMsgKeyDown : os::kMsgKeyUp, 0, os::PackKeyParam(scan, extended, held, e == kUp));
        held = e == kDown;
        // The poll reads the fake's key state, not the messages, so the two must agree by the time
        // Poll runs.
        input_.state.SetKey(c.code, held);
      }
      ASSERT_EQ(keyboard.Poll(), 0);
      EXPECT_EQ(keyboard.IsDown(c.code), c.polls[i].down) << c.name << ", poll " << i;
      EXPECT_EQ(keyboard.IsPressed(c.code), c.polls[i].pressed) << c.name << ", poll " << i;
    }
  }
}

// The tap is complete before the focus goes, so only the deactivation message can drop it. The
// failed poll would keep it, and the key would then read down at the first poll after the focus
// returns.
TEST_F(KeyboardTest, KeysPressedBeforeTheFocusLeftAreDropped) {
  CDIKeyboard keyboard;
  Send(os::kMsgKeyDown, 0, os::PackKeyParam(28, false, false, false));
  Send(os::kMsgKeyUp, 0, os::PackKeyParam(28, false, true, true));
  Send(os::kMsgActivate, 0);
  input_.state.focused = false;
  EXPECT_EQ(keyboard.Poll(), 1);
  input_.state.focused = true;
  Send(os::kMsgActivate, 1);
  EXPECT_EQ(keyboard.Poll(), 0);
  EXPECT_FALSE(keyboard.IsDown(28));
}

// The window gets the focus and its first keys before the host lets the
// keyboard be read: the keys count at the first poll that reads it, once
// each.
TEST_F(KeyboardTest, KeysThatComeBeforeTheKeyboardCanBeReadCountAtTheFirstReadingPoll) {
  constexpr std::uint8_t kEnter = 28;
  struct Case {
    const char* name;
    bool heldWhenReadable;  // still down at the first poll that reads the keyboard
  };
  // The window is told it is active while the fake still refuses to be read, so one poll fails
  // with the key already noted. That poll must keep the note: the tap then reads down once and up
  // afterwards, while the hold stays down with a single press edge.
  for (const Case c : {Case{"a tap", false}, Case{"a hold", true}}) {
    CDIKeyboard keyboard;
    Send(os::kMsgActivate, 0);
    input_.state.focused = false;
    ASSERT_EQ(keyboard.Poll(), 1) << c.name;
    Send(os::kMsgActivate, 1);
    Send(os::kMsgKeyDown, 0, os::PackKeyParam(kEnter, false, false, false));
    if (!c.heldWhenReadable) Send(os::kMsgKeyUp, 0, os::PackKeyParam(kEnter, false, true, true));
    ASSERT_EQ(keyboard.Poll(), 1) << c.name << ": the host cannot read the keyboard yet";
    EXPECT_FALSE(keyboard.IsDown(kEnter)) << c.name;
    input_.state.focused = true;
    input_.state.SetKey(kEnter, c.heldWhenReadable);
    ASSERT_EQ(keyboard.Poll(), 0) << c.name;
    EXPECT_TRUE(keyboard.IsPressed(kEnter)) << c.name;
    ASSERT_EQ(keyboard.Poll(), 0) << c.name;
    EXPECT_FALSE(keyboard.IsPressed(kEnter)) << c.name << ": once";
    EXPECT_EQ(keyboard.IsDown(kEnter), c.heldWhenReadable) << c.name;
    input_.state.SetKey(kEnter, false);
  }
}

TEST_F(KeyboardTest, KeyboardLeavesTheListenersWithItsLife) {
  const std::size_t before = app_.window().listeners().Count();
  {
    CDIKeyboard keyboard;
    EXPECT_EQ(app_.window().listeners().Count(), before + 1);
  }
  EXPECT_EQ(app_.window().listeners().Count(), before);
  // A keyboard still registered would be called here after its destruction.
  Send(os::kMsgKeyDown, 0, os::PackKeyParam(28, false, false, false));  // reaches no keyboard
}

// The pad is read once per frame; what it did between two reads makes sure no
// press is lost: every press gives one press edge, and moving the stick
// within a direction gives none.
TEST_F(DeviceTest, NoPadPressIsLostBetweenTwoPolls) {
  enum Event { kDown, kUp, kWithin };  // kWithin: further into the direction, or the button untouched
  struct Poll {
    std::vector<Event> events;  // before the poll
    bool down, pressed;
  };
  struct Case {
    const char* name;
    std::vector<Poll> polls;
  };
  const std::vector<Case> cases = {
      {"a tap within one frame", {{{kDown, kUp}, true, true}, {{}, false, false}, {{}, false, false}}},
      {"a held press released and pressed again within one frame",
       {{{kDown}, true, true}, {{kUp, kDown}, false, false}, {{}, true, true}, {{}, true, false}}},
      {"a tap pressed again from up: one press, held", {{{kDown, kUp, kDown}, true, true}, {{kUp}, false, false}}},
      {"a press and release in separate frames as before",
       {{{kDown}, true, true}, {{}, true, false}, {{kUp}, false, false}, {{}, false, false}}},
      {"a held press moved within its direction: no new press",
       {{{kDown}, true, true}, {{kWithin, kWithin}, true, false}, {{kUp}, false, false}}},
  };
  // This one pad serves each code and row in turn, while the input is made anew for each row.
  os::FakePadState& pad = fake().AddPad();  // x and y 0 ... 65535
  constexpr std::int32_t kCentre = 32767;
  struct Code {
    const char* name;
    int code;
    std::function<void(Event)> send;
  };
  // For the stick, kWithin stays beyond the threshold: 0 and 100 are both below 21845, 65535 and
  // 65000 both above 43690, and the centre 32767 lies between. For the button it presses again
  // while already down.
  const Code codes[] = {
      {"button 3", kPadButton0 + 3,
       [&](Event e) { e == kDown ? pad.Press(3) : e == kUp ? pad.Release(3) : pad.Press(3); }},
      {"left", kPadLeft, [&](Event e) { pad.Move(e == kDown ? 0 : e == kUp ? kCentre : 100, kCentre); }},
      {"down", kPadDown, [&](Event e) { pad.Move(kCentre, e == kDown ? 65535 : e == kUp ? kCentre : 65000); }},
  };
  for (const Code& code : codes) {
    for (const Case& c : cases) {
      CPadInput input;
      input.SetButtonCount(15);
      for (std::size_t i = 0; i < c.polls.size(); ++i) {
        for (const Event e : c.polls[i].events) code.send(e);
        ASSERT_EQ(input.Poll(), 0);
        EXPECT_EQ(input.IsDown(code.code), c.polls[i].down) << code.name << ": " << c.name << ", poll " << i;
        EXPECT_EQ(input.IsPressed(code.code), c.polls[i].pressed) << code.name << ": " << c.name << ", poll " << i;
      }
      // Some rows end with the control held, and the pad outlives the input. Without this release
      // the next row's first kDown would find it already down.
      code.send(kUp);
      input.Poll();
    }
  }
}

TEST_F(DeviceTest, NoPadAnswersNotDown) {
  CPadInput input;
  EXPECT_EQ(input.Poll(), -1);
  // The first poll gives -1 because the joystick it made could not open a pad. The joystick is
  // kept, so later polls return its own result, 1, and each looks for a pad again.
  EXPECT_EQ(input.Poll(), 1) << "the joystick stays held and keeps trying";
  EXPECT_FALSE(input.IsDown(kPadUp));
  input.SetDeviceKind(kPadKindNone);
  EXPECT_EQ(input.Poll(), -1);
  // With kind 19 there is no state to point to, so a caller of GetState has to allow for null.
  EXPECT_EQ(input.GetState(), nullptr);
}

// Pads are plugged in while the game runs: a pad that appears is taken at
// the next poll, whatever its place in the list, and one pulled out lets go
// of its buttons.
TEST_F(DeviceTest, APadPluggedInLaterIsTakenAndLetGoWhenItLeaves) {
  fake().AddPad();
  fake().AddPad();
  CPadInput listed;
  listed.SetDeviceKind(kPadKindListed + 2);  // kind 5: the third pad of two
  EXPECT_EQ(listed.Poll(), -1);
  CPadInput either;
  EXPECT_EQ(either.Poll(), 0);
  fake().pads[0]->attached = fake().pads[1]->attached = false;
  EXPECT_EQ(either.Poll(), 1);
  EXPECT_EQ(listed.Poll(), 1);

  os::FakePadState& late = fake().AddPad();
  late.reading.buttons = 1;
  // The first two pads return before the poll so that the late one is third among those attached.
  // Kind 5 names entry 5 - 3 = 2, which needs three pads in the list.
  fake().pads[0]->attached = fake().pads[1]->attached = true;
  EXPECT_EQ(listed.Poll(), 0) << "the third pad, plugged in late";
  EXPECT_TRUE(listed.IsDown(kPadButton0));
  late.attached = false;
  EXPECT_EQ(listed.Poll(), 1);
  EXPECT_FALSE(listed.IsDown(kPadButton0)) << "let go when it leaves";

  CPadInput none;
  none.SetDeviceKind(kPadKindNone);
  EXPECT_EQ(none.Poll(), -1);
}

TEST_F(DeviceTest, OnePluggedInAfterTheFirstPollIsUsed) {
  CPadInput input;
  EXPECT_EQ(input.Poll(), -1);
  os::FakePadState& pad = fake().AddPad();
  // The value 2 is bit 1, hence button 1 and code 5. The list made at the first poll was empty, so
  // the pad is found only if the list is read again.
  pad.reading.buttons = 2;
  EXPECT_EQ(input.Poll(), 0);
  EXPECT_TRUE(input.IsDown(kPadButton0 + 1));
}

TEST_F(DeviceTest, KindsChooseThePad) {
  os::FakePadState& first = fake().AddPad();
  os::FakePadState& second = fake().AddPad();
  // Each pad holds a different button, so the button that reads down tells which pad was opened.
  first.reading.buttons = 1;
  second.reading.buttons = 2;
  struct Case {
    int kind;
    int button;  // the one button down
  };
  for (const Case c : {Case{kPadKindFirst, 0}, Case{kPadKindSecond, 1}, Case{kPadKindEither, 0},
                       Case{kPadKindListed, 0}, Case{kPadKindListed + 1, 1}}) {
    CPadInput input;
    input.SetDeviceKind(c.kind);
    ASSERT_EQ(input.Poll(), 0) << c.kind;
    EXPECT_TRUE(input.IsDown(kPadButton0 + c.button)) << c.kind;
  }
  first.attached = false;
  CPadInput either;
  ASSERT_EQ(either.Poll(), 0);
  EXPECT_TRUE(either.IsDown(kPadButton0 + 1)) << "kind 2 takes the second pad when the first is missing";
}

TEST_F(DeviceTest, AtMostSixteenPadsAreListed) {
  for (int i = 0; i < 17; ++i) fake().AddPad();
  CPadInput input;
  // The poll makes the joystick, and with it the shared list; before that Existing() would be
  // null.
  input.Poll();
  ASSERT_NE(CSharedRef<CPadEnumeration>::Existing(), nullptr);
  EXPECT_EQ(CSharedRef<CPadEnumeration>::Existing()->count(), 16);
  // Kind 18 names entry 15, the last one the list can hold, so the seventeenth pad has no kind
  // that reaches it. Changing the kind drops the joystick, so the count is checked before this.
  input.SetDeviceKind(kPadKindListed + 15);
  EXPECT_EQ(input.Poll(), 0) << "the sixteenth pad";
}

TEST_F(DeviceTest, UnpluggedPadReadsZerosAndComesBack) {
  os::FakePadState& pad = fake().AddPad();
  pad.reading.buttons = 1;
  CPadInput input;
  ASSERT_EQ(input.Poll(), 0);
  pad.attached = false;
  // The fake's reading still has button 0 set while the pad is detached, so the zeros come from
  // the failed poll and the button is down again once the pad is back.
  EXPECT_EQ(input.Poll(), 1);
  EXPECT_FALSE(input.IsDown(kPadButton0));
  pad.attached = true;
  EXPECT_EQ(input.Poll(), 0);
  EXPECT_TRUE(input.IsDown(kPadButton0));
}

TEST_F(DeviceTest, SharedConnectionComesWithTheFirstClientAndGoesWithTheLast) {
  fake().AddPad();
  auto keyboard = std::make_unique<CDIKeyboard>();
  EXPECT_EQ(fake().log, (Log{"connect"}));
  EXPECT_EQ(CSharedRef<CDirectInput>::Clients(), 1);

  auto pad = std::make_unique<CPadInput>();
  EXPECT_EQ(CSharedRef<CDirectInput>::Clients(), 1) << "a pad makes no joystick before its first poll";
  pad->Poll();
  EXPECT_EQ(fake().log, (Log{"connect", "list pads", "open pad 0"}));
  // The joystick holds two references, one to the connection and one to the pad list, and the list
  // holds a connection reference of its own: 1 + 1 + 1 = 3.
  EXPECT_EQ(CSharedRef<CDirectInput>::Clients(), 3) << "keyboard, joystick and the pad list";
  EXPECT_EQ(CSharedRef<CPadEnumeration>::Clients(), 1);

  auto secondPad = std::make_unique<CPadInput>();
  secondPad->Poll();
  EXPECT_EQ(CSharedRef<CPadEnumeration>::Clients(), 2);
  // The second joystick adds only its opening of the pad to the three entries before it, with no
  // new connection and no new listing.
  EXPECT_EQ(fake().log.size(), 4u) << "the pad list is made once";

  keyboard.reset();
  pad.reset();
  // The second joystick and the pad list still hold the connection, although the keyboard that
  // made it is gone.
  EXPECT_EQ(fake().live, 1);
  secondPad.reset();
  EXPECT_EQ(fake().live, 0);
  EXPECT_EQ(fake().log.back(), "disconnect");
  EXPECT_EQ(CSharedRef<CDirectInput>::Existing(), nullptr);
  EXPECT_EQ(CSharedRef<CPadEnumeration>::Existing(), nullptr);

  // The count is back at 0, so this client makes a new connection instead of finding the deleted
  // one.
  CDIKeyboard again;
  EXPECT_EQ(fake().live, 1) << "a new first client connects again";
}

}  // namespace
