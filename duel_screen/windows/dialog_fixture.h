// For the dialog tests: the duel screen's harness (the headless display over
// the built data, the card tables) with the fake host's window, keyboard and
// pointer, the game's mouse, controller and cursor layer, and the box-glyph
// font, so that frames do not depend on the machine's fonts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "duel_screen/testing/duel_screen_harness.h"
#include "duel_screen/windows/duel_component.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"
#include "shell/cursor/pointer_test_fixture.h"

namespace duel_screen::testing {

// Keys of the fake keyboard.
inline constexpr std::uint8_t kKeyEscape = 1;
inline constexpr std::uint8_t kKeyTab = 15;
inline constexpr std::uint8_t kKeyF1 = 59;
inline constexpr std::uint8_t kKeyEnter = 28;
inline constexpr std::uint8_t kKeyUp = 200;
inline constexpr std::uint8_t kKeyLeft = 203;
inline constexpr std::uint8_t kKeyRight = 205;
inline constexpr std::uint8_t kKeyDown = 208;

class DialogTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    harness = std::make_unique<DuelScreenHarness>();
    ASSERT_TRUE(harness->Ready()) << "the built data or the card tables are missing";
    SettleAt(5, 5, [this] { Frame(); });
  }
  void TearDown() override {
    harness.reset();
    PointerTest::TearDown();
  }

  // The start of a frame of the main loop: the controller, the mouse and the
  // pointer glide.
  void Frame() { StepInput(); }
  // One frame of a window as the scene runs it: its pointer handling, its
  // update and its drawing over a cleared buffer (none without `draw`).
  void Tick(CDuelComponent& window, bool draw = true) {
    Frame();
    window.Drag();
    window.Update();
    if (draw) {
      Back().Clear();
      window.Draw(&Back());
    } else {
      window.Draw(nullptr);
    }
  }
  void Ticks(CDuelComponent& window, int count, bool draw = true) {
    for (int i = 0; i < count; ++i) Tick(window, draw);
  }
  // A frame as the scene runs a window that shows card sprites: the window's
  // pointer handling, then every screen task (the window and its cards)
  // updated and drawn.
  void RunScreen(CDuelComponent& window, int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Frame();
      window.Drag();
      UpdateTasks(TASK_GROUP_SCREEN);
      Back().Clear();
      DrawTasks(&Back(), TASK_GROUP_SCREEN);
    }
  }
  // Runs the fade-in: the window is shown afterwards.
  void Open(CDuelComponent& window) {
    Ticks(window, CDuelComponent::kFadeStart / CDuelComponent::kFadeStep);
    ASSERT_TRUE(window.IsShown());
  }

  CSurface& Back() { return harness->BackBuffer(); }

  // Every answer a window gave, in order.
  DialogAnswer Recorder() {
    return [this](int result) { answers.push_back(result); };
  }
  std::vector<int> answers;

  os::FakeFontEngine fonts_;
  os::ScopedFontEngine fontScope_{fonts_};
  os::ScopedTextCodePage textPage_{os::CodePage::kWestern};
  std::unique_ptr<DuelScreenHarness> harness;
};

}  // namespace duel_screen::testing
