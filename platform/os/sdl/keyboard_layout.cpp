// The keyboard layout the player types with, as the host's keymap tells it,
// and the scan codes of the virtual keys.
#include <SDL.h>

#include <array>
#include <atomic>

#include "platform/os/input_devices.h"
#include "platform/os/sdl/key_table.h"

namespace os {
namespace sdl {

namespace {

// The keys whose unshifted character only one of the layouts has, with the
// X keyboard description's names for their positions.
struct TellingKey {
  SDL_Scancode code;
  const char* xkbName;
};
constexpr TellingKey kTellingKeys[] = {
    {SDL_SCANCODE_MINUS, "AE11"},
    {SDL_SCANCODE_Q, "AD01"},
    {SDL_SCANCODE_SEMICOLON, "AC10"},
    {SDL_SCANCODE_LEFTBRACKET, "AD11"},
};

std::atomic<int> g_languageOfPress{0};

}  // namespace

int LayoutLanguageOfKeymap(const KeyOfScancode& keyOf) {
  constexpr std::uint32_t kSharpS = 0xDF, kNTilde = 0xF1, kOGrave = 0xF2, kEGrave = 0xE8;
  if (keyOf(SDL_SCANCODE_MINUS) == kSharpS) return kLayoutGerman;
  if (keyOf(SDL_SCANCODE_Q) == 'a') return kLayoutFrench;
  if (keyOf(SDL_SCANCODE_SEMICOLON) == kNTilde) return kLayoutSpanish;
  if (keyOf(SDL_SCANCODE_SEMICOLON) == kOGrave || keyOf(SDL_SCANCODE_LEFTBRACKET) == kEGrave) return kLayoutItalian;
  return kLayoutEnglish;
}

const char* XkbKeyNameOfScancode(SDL_Scancode code) {
  for (const TellingKey& key : kTellingKeys) {
    if (key.code == code) return key.xkbName;
  }
  return nullptr;
}

void NoteLayoutLanguageOfPress(int language) { g_languageOfPress = language; }

}  // namespace sdl

namespace {
std::atomic<int> g_layoutLanguage{0};
}  // namespace

int KeyboardLayoutLanguage() {
  const int fixed = g_layoutLanguage.load();
  if (fixed != 0) return fixed;
  // The layout of the group the last key was pressed in; before the first
  // press, the one SDL's keymap has.
  const int ofPress = sdl::g_languageOfPress.load();
  if (ofPress != 0) return ofPress;
  return sdl::LayoutLanguageOfKeymap(
      [](SDL_Scancode code) { return static_cast<std::uint32_t>(SDL_GetKeyFromScancode(code)); });
}

void SetKeyboardLayoutLanguage(int language) { g_layoutLanguage = language; }

std::uint8_t ScanCodeOfVirtualKey(std::uint8_t virtualKey) {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> scans{};
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      const sdl::KeyCodes keys = sdl::TranslateScancode(code);
      if (keys.vk && !scans[keys.vk]) scans[keys.vk] = keys.scan;
    }
    return scans;
  }();
  return table[virtualKey];
}

}  // namespace os
