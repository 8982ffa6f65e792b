#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/input_devices.h"
#include "platform/os/keys.h"

namespace {

TEST(SdlInput, WithoutAFocusedWindowTheKeyboardReadsZeros) {
  auto input = os::CreateSdlInput();
  std::uint8_t keys[256];
  keys[0] = 0xFF;
  EXPECT_FALSE(input->ReadKeyboard(keys));
  for (std::uint8_t byte : keys) ASSERT_EQ(byte, 0);
  EXPECT_GE(input->PadCount(), 0);
  EXPECT_EQ(input->OpenPad(input->PadCount()), nullptr);
}

TEST(KeyboardLayout, VirtualKeysMapToTheirScanCodes) {
  EXPECT_EQ(os::ScanCodeOfVirtualKey('A'), 0x1E);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkOemMinus), 12);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkReturn), 0x1C);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(os::kVkUp), 0x48);
  EXPECT_EQ(os::ScanCodeOfVirtualKey(0xFF), 0);
}

TEST(KeyboardLayout, ModifiersSelectTheCharacter) {
  std::uint8_t state[256] = {};
  EXPECT_EQ(os::TranslateKey('2', state, os::kLayoutEnglish), '2');
  state[os::kVkShift] = 0x80;
  EXPECT_EQ(os::TranslateKey('2', state, os::kLayoutEnglish), '@');
  EXPECT_EQ(os::TranslateKey('2', state, os::kLayoutGerman), '"');
  state[os::kVkShift] = 0;
  state[os::kVkRMenu] = 0x80;
  EXPECT_EQ(os::TranslateKey('Q', state, os::kLayoutGerman), '@');
  EXPECT_EQ(os::TranslateKey('Q', state, os::kLayoutEnglish), 0);
  state[os::kVkRMenu] = 0;
  state[os::kVkControl] = 0x80;
  EXPECT_EQ(os::TranslateKey('C', state, os::kLayoutEnglish), 3);
  EXPECT_EQ(os::TranslateKey(os::kVkLeft, state, os::kLayoutEnglish), 0);
}

TEST(KeyboardLayout, ASetLanguageWinsUntilCleared) {
  os::SetKeyboardLayoutLanguage(os::kLayoutItalian);
  EXPECT_EQ(os::KeyboardLayoutLanguage(), os::kLayoutItalian);
  os::SetKeyboardLayoutLanguage(0);
  EXPECT_NE(os::KeyboardLayoutLanguage(), 0);
}

}  // namespace
