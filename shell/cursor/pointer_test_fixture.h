// For tests of what the player points at and presses: the fake host's window,
// keyboard and pointer, with the game's mouse, controller and cursor layer
// made and installed as the game installs them. A fixture on top adds its
// screen and its own frame step, which starts with StepInput().
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/input/input_test_fixture.h"
#include "platform/os/window.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/input/game_input.h"
#include "shell/input/game_mouse.h"

class PointerTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    mouse_ = std::make_unique<CGameMouse>();
    layer_ = std::make_unique<CCursorLayer>();
    controller_ = std::make_unique<CGameInput>();
    g_Mouse = mouse_.get();
    g_CursorLayer = layer_.get();
    g_Input = controller_.get();
  }
  void TearDown() override {
    g_Input = nullptr;
    g_CursorLayer = nullptr;
    g_Mouse = nullptr;
    controller_.reset();
    layer_.reset();
    mouse_.reset();
    InputTest::TearDown();
  }

  // The start of a frame of the main loop: the controller, the mouse and the
  // pointer glide; true while a glide moves the pointer.
  bool StepInput() {
    controller_->Update();
    mouse_->Update();
    return layer_->StepGlide(true);
  }
  // Puts the pointer at (x, y) and runs two frames of the fixture's own
  // step, past the mouse's settle.
  template <class Step>
  void SettleAt(int x, int y, Step step) {
    MoveTo(x, y);
    step();
    step();
  }

  void MoveTo(int x, int y) { host_->SetCursorPos({x, y}); }
  void Left(bool down) { Send(down ? os::kMsgLButtonDown : os::kMsgLButtonUp); }
  void Right(bool down) { Send(down ? os::kMsgRButtonDown : os::kMsgRButtonUp); }
  // A key goes down or up as the host tells it: the keyboard's state, and
  // the key message (no virtual key: it stands for no window command and
  // types no text; a key-down of a key down already is the host's repeat).
  void Key(std::uint8_t code, bool down) {
    const bool wasDown = input_.state.keys[code] != 0;
    input_.state.SetKey(code, down);
    if (down) Send(os::kMsgKeyDown, 0, os::PackKeyCodeParam(code, wasDown, false));
    else if (wasDown) Send(os::kMsgKeyUp, 0, os::PackKeyCodeParam(code, true, true));
  }
  // A key pressed and let go, and a left click at (x, y): the fixture's own
  // frame step runs after each change of the input.
  template <class Step>
  void PressWith(std::uint8_t code, Step step) {
    Key(code, true);
    step();
    Key(code, false);
    step();
  }
  template <class Step>
  void ClickWith(int x, int y, Step step) {
    MoveTo(x, y);
    step();
    Left(true);
    step();
    Left(false);
    step();
  }
  os::Point Pointer() const { return host_->CursorPos(); }

  std::unique_ptr<CGameMouse> mouse_;
  std::unique_ptr<CCursorLayer> layer_;
  std::unique_ptr<CGameInput> controller_;
};
