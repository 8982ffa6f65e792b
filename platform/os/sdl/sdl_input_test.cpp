/*
 * Tests SDL input and the keyboard layout functions without real devices. A virtual joystick plays
 * the pad: the test sets its controls, lets SDL look at them, and checks what the next read
 * gathered. Layout detection is fed made-up keymaps, each a short list of differences laid over
 * DefaultKey, and then SDL's own keymap under a dummy video driver.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>

#include "platform/os/input_devices.h"
#include "platform/os/keys.h"
#include "platform/os/sdl/key_table.h"

namespace {

// The unshifted character of a key on a US keyboard.
std::uint32_t DefaultKey(SDL_Scancode code) {
  // SDL numbers the letter keys in a row, so SDL_SCANCODE_C, two after A, gives 'c'.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'a' + (code - SDL_SCANCODE_A);
  switch (code) {
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    default: return 0;
  }
}

TEST(SdlInput, WithoutAFocusedWindowTheKeyboardReadsZeros) {
  auto input = os::CreateSdlInput();
  std::uint8_t keys[256];
  // A mark the read must wipe: ReadKeyboard clears the buffer before it looks for a focused
  // window, so zeros are due even when it returns false.
  keys[0] = 0xFF;
  EXPECT_FALSE(input->ReadKeyboard(keys));
  for (std::uint8_t byte : keys) ASSERT_EQ(byte, 0);
  EXPECT_GE(input->PadCount(), 0);
  // Pads are numbered from 0, so the count itself is one past the last and cannot be opened.
  EXPECT_EQ(input->OpenPad(input->PadCount()), nullptr);
}

// SDL reads a pad's device once for all it reported: a press that came and
// went before the frame's read is kept for it, whatever the control.
TEST(SdlInput, APadReadKeepsWhatThePadDidSinceTheReadBefore) {
  auto input = os::CreateSdlInput();
  // Two axes, four buttons and one hat. The input must exist first, since its constructor starts
  // SDL's joystick subsystem.
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 1);
  ASSERT_GE(index, 0) << SDL_GetError();
  auto pad = input->OpenPad(index);
  // Finds the joystick OpenPad has just opened, so it must come after it. The pad owns it and
  // closes it.
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_TRUE(pad != nullptr && joystick != nullptr);
  // The virtual device reports what is set at SDL's next look at it.
  const auto report = [] { SDL_JoystickUpdate(); };
  os::PadReading reading;
  // Takes the starting state away, so that the next read covers only the changes below.
  ASSERT_TRUE(pad->Read(reading));

  // Each change needs a report before it is undone: SDL compares states only when it looks, and a
  // press released before that would leave no event.
  SDL_JoystickSetVirtualButton(joystick, 2, 1);
  report();
  SDL_JoystickSetVirtualButton(joystick, 2, 0);
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_LEFT);
  report();
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_CENTERED);
  SDL_JoystickSetVirtualAxis(joystick, 1, 32767);
  report();
  // Needs no report of its own, since Read updates SDL's joysticks first.
  SDL_JoystickSetVirtualAxis(joystick, 1, 0);
  ASSERT_TRUE(pad->Read(reading));
  EXPECT_EQ(reading.buttons, 0u);
  EXPECT_EQ(reading.wentDown, 1u << 2);
  EXPECT_EQ(reading.wentUp, 1u << 2);
  EXPECT_EQ(reading.x, 0);
  // The pad turns a hat pushed left into the x axis at its minimum.
  EXPECT_EQ(reading.leastX, -32768) << "the hat pushed left";
  EXPECT_EQ(reading.mostY, 32767) << "the stick pushed down";
  EXPECT_EQ(reading.y, 0);

  SDL_JoystickSetVirtualButton(joystick, 0, 1);
  ASSERT_TRUE(pad->Read(reading));
  EXPECT_EQ(reading.buttons, 1u);
  EXPECT_EQ(reading.wentDown, 1u);
  // A second read with no change between: the button is still down, but its press was already
  // handed out.
  ASSERT_TRUE(pad->Read(reading));
  EXPECT_EQ(reading.buttons, 1u) << "held";
  EXPECT_EQ(reading.wentDown | reading.wentUp, 0u);
  EXPECT_EQ(reading.leastX, 0) << "nothing moved";
  EXPECT_EQ(reading.mostX, 0);

  // The pad closes its joystick before the device behind it is detached.
  pad.reset();
  SDL_JoystickDetachVirtual(index);
}

TEST(KeyboardLayout, VirtualKeysMapToTheirScanCodes) {
  EXPECT_EQ(os::ScanCodeOfVirtualKey('A'), 0x1E);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkOemMinus), 12);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkReturn), 0x1C);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkUp), 0x48);
  // A key without a scan code gives 0.
  EXPECT_EQ(os::ScanCodeOfVirtualKey(0xFF), 0);
}

TEST(KeyboardLayout, TheKeymapTellsTheLanguage) {
  struct Case {
    const char* what;
    std::map<SDL_Scancode, std::uint32_t> differences;  // from the US keymap
    int language;
  };
  // The Swiss German row shares the German one's 'z' on the Y key but has another character on the
  // minus key, and must not count as German.
  const Case cases[] = {
      {"US", {}, os::kLayoutEnglish},
      {"UK", {{SDL_SCANCODE_GRAVE, '`'}, {SDL_SCANCODE_BACKSLASH, '#'}}, os::kLayoutEnglish},
      {"German", {{SDL_SCANCODE_Y, 'z'}, {SDL_SCANCODE_Z, 'y'}, {SDL_SCANCODE_MINUS, 0xDF}}, os::kLayoutGerman},
      {"Swiss German", {{SDL_SCANCODE_Y, 'z'}, {SDL_SCANCODE_MINUS, '\''}}, os::kLayoutEnglish},
      {"French", {{SDL_SCANCODE_Q, 'a'}, {SDL_SCANCODE_A, 'q'}, {SDL_SCANCODE_SEMICOLON, 'm'}}, os::kLayoutFrench},
      {"Spanish", {{SDL_SCANCODE_SEMICOLON, 0xF1}}, os::kLayoutSpanish},
      {"Italian", {{SDL_SCANCODE_SEMICOLON, 0xF2}, {SDL_SCANCODE_LEFTBRACKET, 0xE8}}, os::kLayoutItalian},
  };
  for (const Case& c : cases) {
    const auto keyOf = [&c](SDL_Scancode code) -> std::uint32_t {
      const auto it = c.differences.find(code);
      if (it != c.differences.end()) return it->second;
      return DefaultKey(code);
    };
    EXPECT_EQ(os::sdl::LayoutLanguageOfKeymap(keyOf), c.language) << c.what;
  }
}

TEST(KeyboardLayout, ComesFromTheHostKeymapNotTheEnvironment) {
  // The player's locale and the layout named in the environment say German;
  // the keyboard the window reads from (SDL's default keymap) is a US one.
  setenv("XKB_DEFAULT_LAYOUT", "de", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  // Must be set before the video starts, which is when SDL chooses its driver; the dummy one needs
  // no display.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
  EXPECT_EQ(os::KeyboardLayoutLanguage(), os::kLayoutEnglish);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(KeyboardLayout, ASetLanguageWinsUntilCleared) {
  os::SetKeyboardLayoutLanguage(os::kLayoutItalian);
  EXPECT_EQ(os::KeyboardLayoutLanguage(), os::kLayoutItalian);
  // Zero clears the set language. What is found then depends on the host, so the test asks only
  // for some language.
  os::SetKeyboardLayoutLanguage(0);
  EXPECT_NE(os::KeyboardLayoutLanguage(), 0);
}

}  // namespace
