// The keyboard layouts the program types with: the characters of the main
// keys, by scan code, for the English layout and the keys in which the German,
// French, Spanish and Italian layouts differ from it.
#include <array>
#include <atomic>
#include <cstdlib>
#include <string_view>

#include "platform/os/input_devices.h"
#include "platform/os/keys.h"
#include "platform/os/sdl/key_table.h"

namespace os {
namespace {

// Spacing accents that the layouts type as dead keys.
constexpr std::uint8_t kCircumflex = 94, kGrave = 96, kTilde = 126, kDiaeresis = 168, kAcute = 180;

struct LayoutKey {
  std::uint8_t scan;
  std::uint8_t base;   // 0: as on the English layout
  std::uint8_t shift;  // 0: as on the English layout
  std::uint8_t altGr;  // 0: nothing
};

constexpr char kUsBase[] =
    "\0\0" "1234567890-=" "\0\0" "qwertyuiop[]" "\0\0" "asdfghjkl;'`" "\0" "\\" "zxcvbnm,./";
constexpr char kUsShift[] =
    "\0\0" "!@#$%^&*()_+" "\0\0" "QWERTYUIOP{}" "\0\0" "ASDFGHJKL:\"~" "\0" "|" "ZXCVBNM<>?";
constexpr std::size_t kUsKeys = sizeof(kUsBase) - 1;  // scan codes 0x00-0x35
static_assert(sizeof(kUsShift) == sizeof(kUsBase));

constexpr LayoutKey kGerman[] = {
    {0x29, kCircumflex, 176, 0}, {0x03, 0, '"', 178}, {0x04, 0, 167, 179}, {0x07, 0, '&', 0},
    {0x08, 0, '/', '{'}, {0x09, 0, '(', '['}, {0x0A, 0, ')', ']'}, {0x0B, 0, '=', '}'},
    {0x0C, 223, '?', '\\'}, {0x0D, kAcute, kGrave, 0}, {0x10, 0, 0, '@'}, {0x15, 'z', 'Z', 0},
    {0x1A, 252, 220, 0}, {0x1B, '+', '*', '~'}, {0x27, 246, 214, 0}, {0x28, 228, 196, 0},
    {0x2B, '#', '\'', 0}, {0x2C, 'y', 'Y', 0}, {0x32, 0, 0, 181}, {0x33, ',', ';', 0},
    {0x34, '.', ':', 0}, {0x35, '-', '_', 0}, {0x56, '<', '>', '|'},
};

constexpr LayoutKey kFrench[] = {
    {0x02, '&', '1', 0}, {0x03, 233, '2', kTilde}, {0x04, '"', '3', '#'}, {0x05, '\'', '4', '{'},
    {0x06, '(', '5', '['}, {0x07, '-', '6', '|'}, {0x08, 232, '7', kGrave}, {0x09, '_', '8', '\\'},
    {0x0A, 231, '9', '^'}, {0x0B, 224, '0', '@'}, {0x0C, ')', 176, ']'}, {0x0D, '=', '+', '}'},
    {0x10, 'a', 'A', 0}, {0x11, 'z', 'Z', 0}, {0x1A, kCircumflex, kDiaeresis, 0}, {0x1B, '$', 163, 164},
    {0x1E, 'q', 'Q', 0}, {0x27, 'm', 'M', 0}, {0x28, 249, '%', 0}, {0x29, 178, 178, 0},
    {0x2B, '*', 181, 0}, {0x2C, 'w', 'W', 0}, {0x32, ',', '?', 0}, {0x33, ';', '.', 0},
    {0x34, ':', '/', 0}, {0x35, '!', 167, 0}, {0x56, '<', '>', 0},
};

constexpr LayoutKey kSpanish[] = {
    {0x02, 0, 0, '|'}, {0x03, 0, '"', '@'}, {0x04, 0, 183, '#'}, {0x05, 0, 0, kTilde},
    {0x07, 0, '&', 172}, {0x08, 0, '/', 0}, {0x09, 0, '(', 0}, {0x0A, 0, ')', 0}, {0x0B, 0, '=', 0},
    {0x0C, '\'', '?', 0}, {0x0D, 161, 191, 0}, {0x1A, kGrave, kCircumflex, '['}, {0x1B, '+', '*', ']'},
    {0x27, 241, 209, 0}, {0x28, kAcute, kDiaeresis, '{'}, {0x29, 186, 170, '\\'}, {0x2B, 231, 199, '}'},
    {0x33, ',', ';', 0}, {0x34, '.', ':', 0}, {0x35, '-', '_', 0}, {0x56, '<', '>', 0},
};

constexpr LayoutKey kItalian[] = {
    {0x03, 0, '"', 0}, {0x04, 0, 163, 0}, {0x07, 0, '&', 0}, {0x08, 0, '/', 0}, {0x09, 0, '(', 0},
    {0x0A, 0, ')', 0}, {0x0B, 0, '=', 0}, {0x0C, '\'', '?', 0}, {0x0D, 236, '^', 0},
    {0x1A, 232, 233, '['}, {0x1B, '+', '*', ']'}, {0x27, 242, 231, '@'}, {0x28, 224, 176, '#'},
    {0x29, '\\', '|', 0}, {0x2B, 249, 167, 0}, {0x33, ',', ';', 0}, {0x34, '.', ':', 0},
    {0x35, '-', '_', 0}, {0x56, '<', '>', 0},
};

struct LayoutTable {
  int language;
  const LayoutKey* keys;
  std::size_t count;
};

template <std::size_t N>
constexpr LayoutTable Table(int language, const LayoutKey (&keys)[N]) {
  return {language, keys, N};
}

constexpr LayoutTable kLayouts[] = {
    Table(kLayoutGerman, kGerman), Table(kLayoutFrench, kFrench),
    Table(kLayoutSpanish, kSpanish), Table(kLayoutItalian, kItalian),
};

const LayoutKey* FindLayoutKey(int language, std::uint8_t scan) {
  for (const LayoutTable& table : kLayouts) {
    if (table.language != language) continue;
    for (std::size_t i = 0; i < table.count; ++i) {
      if (table.keys[i].scan == scan) return &table.keys[i];
    }
  }
  return nullptr;
}

// Keys that type the same on every layout, by virtual-key code.
std::uint8_t FixedKeyChar(std::uint8_t vk) {
  switch (vk) {
    case kVkBack: return 8;
    case kVkTab: return 9;
    case kVkReturn: return 13;
    case kVkEscape: return 27;
    case kVkSpace: return ' ';
    case kVkMultiply: return '*';
    case kVkAdd: return '+';
    case kVkSubtract: return '-';
    case kVkDecimal: return '.';
    case kVkDivide: return '/';
    default: break;
  }
  if (vk >= kVkNumpad0 && vk <= kVkNumpad9) return static_cast<std::uint8_t>('0' + (vk - kVkNumpad0));
  return 0;
}

struct LanguageName {
  std::string_view prefix;
  int language;
};
constexpr LanguageName kLanguageNames[] = {
    {"de", kLayoutGerman}, {"fr", kLayoutFrench}, {"es", kLayoutSpanish},
    {"it", kLayoutItalian}, {"en", kLayoutEnglish}, {"us", kLayoutEnglish}, {"gb", kLayoutEnglish},
};

int LanguageOfName(const char* name) {
  if (name == nullptr) return 0;
  const std::string_view text(name);
  for (const LanguageName& entry : kLanguageNames) {
    if (text.substr(0, entry.prefix.size()) == entry.prefix) return entry.language;
  }
  return 0;
}

int HostLayoutLanguage() {
  for (const char* variable : {"XKB_DEFAULT_LAYOUT", "LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (const int language = LanguageOfName(value)) return language;
    if (variable[0] == 'X') continue;  // an unknown layout name: the locale may still tell
    break;
  }
  return kLayoutEnglish;
}

std::atomic<int> g_layoutLanguage{0};

bool Down(const std::uint8_t keyState[256], std::uint8_t vk) { return (keyState[vk] & 0x80) != 0; }

}  // namespace

int KeyboardLayoutLanguage() {
  const int fixed = g_layoutLanguage.load();
  if (fixed != 0) return fixed;
  static const int host = HostLayoutLanguage();
  return host;
}

void SetKeyboardLayoutLanguage(int language) { g_layoutLanguage = language; }

std::uint8_t ScanCodeOfVirtualKey(std::uint8_t virtualKey) {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> scans{};
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
      const sdl::KeyCodes keys = sdl::TranslateScancode(static_cast<SDL_Scancode>(code));
      if (keys.vk && !scans[keys.vk]) scans[keys.vk] = keys.scan;
    }
    return scans;
  }();
  return table[virtualKey];
}

std::uint8_t TranslateKey(std::uint8_t virtualKey, const std::uint8_t keyState[256], int language) {
  const bool shift = Down(keyState, kVkShift) || Down(keyState, kVkLShift) || Down(keyState, kVkRShift);
  const bool control = Down(keyState, kVkControl);
  const bool altGr = Down(keyState, kVkRMenu) || (control && Down(keyState, kVkMenu));
  if (const std::uint8_t fixed = FixedKeyChar(virtualKey)) return altGr ? 0 : fixed;

  const std::uint8_t scan = ScanCodeOfVirtualKey(virtualKey);
  std::uint8_t base = 0, shifted = 0;
  if (scan == 0x56) {
    base = '\\';
    shifted = '|';
  } else if (scan < kUsKeys) {
    base = static_cast<std::uint8_t>(kUsBase[scan]);
    shifted = static_cast<std::uint8_t>(kUsShift[scan]);
  }
  std::uint8_t altGrChar = 0;
  if (const LayoutKey* key = FindLayoutKey(language, scan)) {
    if (key->base) base = key->base;
    if (key->shift) shifted = key->shift;
    altGrChar = key->altGr;
  }
  if (altGr) return altGrChar;
  const std::uint8_t c = shift ? shifted : base;
  if (control) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter ? static_cast<std::uint8_t>(c & 0x1F) : 0;
  }
  return c;
}

}  // namespace os
