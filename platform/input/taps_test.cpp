// Every way a press reaches the game keeps a quick tap: a press released
// before the next frame reads (a quick hand, or a frame that came late) is
// seen in that frame, once, and a held press reads as before.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/action_map.h"
#include "platform/input/input_test_fixture.h"
#include "platform/input/key_text_input.h"
#include "platform/input/mouse.h"
#include "platform/os/keys.h"
#include "platform/os/window.h"

namespace {

class TapTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    pad_ = &input_.state.AddPad();  // x and y 0 ... 65535, centred
    // Made once the window is there: they follow its messages.
    keyboard_ = std::make_unique<CDIKeyboard>();
    SetUpController(controller_, MainControllerBindings(), *keyboard_, padInput_);
    mouse_ = std::make_unique<CMouseInput>();
    text_ = std::make_unique<CKeyTextInput>();
    for (int i = 0; i < CMouseInput::kSettleFrames; ++i) Frame();
  }
  void TearDown() override {
    text_.reset();
    mouse_.reset();
    keyboard_.reset();
    InputTest::TearDown();
  }

  // The main loop's input steps of one frame.
  void Frame() {
    controller_.Update();
    mouse_->Update();
    text_->Update();
  }

  void Key(std::uint8_t scan, bool down) {
    Send(down ? os::kMsgKeyDown : os::kMsgKeyUp, 0, os::PackKeyParam(scan, false, !down, !down));
    input_.state.SetKey(scan, down);
  }

  std::unique_ptr<CDIKeyboard> keyboard_;
  CPadInput padInput_;
  CActionMap controller_;
  os::FakePadState* pad_ = nullptr;
  std::unique_ptr<CMouseInput> mouse_;
  std::unique_ptr<CKeyTextInput> text_;
};

TEST_F(TapTest, ATapIsPressedOnceInTheNextFrameAndAHoldAsBefore) {
  constexpr std::uint8_t kEnter = 28;
  constexpr std::int32_t kCentre = 32767, kEnd = 65535;
  struct Kind {
    const char* name;
    bool holds;  // reads held while down
    std::function<void()> press, release;
    std::function<bool()> pressed, held;
  };
  const std::vector<Kind> kinds = {
      {"a key of the action map", true, [&] { Key(kEnter, true); }, [&] { Key(kEnter, false); },
       [&] { return controller_.IsPressed(kActionDecide); }, [&] { return controller_.IsHeld(kActionDecide); }},
      {"a pad button of the action map", true, [&] { pad_->Press(0); }, [&] { pad_->Release(0); },
       [&] { return controller_.IsPressed(kActionDecide); }, [&] { return controller_.IsHeld(kActionDecide); }},
      {"a pad direction of the action map", true, [&] { pad_->Move(kCentre, kEnd); }, [&] { pad_->Move(kCentre, kCentre); },
       [&] { return controller_.IsPressed(kActionDown); }, [&] { return controller_.IsHeld(kActionDown); }},
      {"the left mouse button", true, [&] { Send(os::kMsgLButtonDown); }, [&] { Send(os::kMsgLButtonUp); },
       [&] { return mouse_->LeftPressed(); }, [&] { return mouse_->IsLeftDown(); }},
      {"the right mouse button", true, [&] { Send(os::kMsgRButtonDown); }, [&] { Send(os::kMsgRButtonUp); },
       [&] { return mouse_->RightPressed(); }, [&] { return mouse_->IsRightDown(); }},
      // Text entry has no hold: a key types its text once (the host's
      // auto-repeat sends the key again).
      {"a letter of text entry", false,
       [&] {
         Send(os::kMsgKeyDown, 'A', 0);
         Send(os::kMsgChar, 'a', 1);
       },
       [&] { Send(os::kMsgKeyUp, 'A', 0); },
       [&] {
         return text_->state() == kKeyTextReady && std::string(text_->text()) == "a" &&
                text_->keyTexts() == std::vector<std::string>{"a"};
       },
       [] { return false; }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // A tap between two frames.
    kind.press();
    kind.release();
    Frame();
    EXPECT_TRUE(kind.pressed()) << "the frame after the tap";
    Frame();
    EXPECT_FALSE(kind.pressed()) << "once";
    EXPECT_FALSE(kind.held()) << "let go";
    // A press held over four frames.
    kind.press();
    Frame();
    EXPECT_TRUE(kind.pressed());
    EXPECT_EQ(kind.held(), kind.holds);
    for (int frame = 0; frame < 3; ++frame) {
      Frame();
      EXPECT_FALSE(kind.pressed()) << "held, frame " << frame;
      EXPECT_EQ(kind.held(), kind.holds) << "held, frame " << frame;
    }
    kind.release();
    Frame();
    EXPECT_FALSE(kind.pressed()) << "released";
    EXPECT_FALSE(kind.held()) << "released";
  }
}

}  // namespace
