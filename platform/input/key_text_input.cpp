#include "platform/input/key_text_input.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/app/application.h"
#include "platform/os/codepage.h"
#include "platform/os/input_devices.h"
#include "platform/os/keys.h"

namespace {

// One row per dead key, in bit order: the letters with an accented form and
// those forms, then the spacing accent typed when nothing composes.
struct DeadKeyRow {
  std::string_view letters;
  std::string_view forms;
  std::uint8_t spacing;
};

constexpr DeadKeyRow kDeadKeyRows[] = {
    {"AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB", 94},
    {"AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9", 96},
    {"AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD", 180},
    {"AEIOUaeiouy", "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC\xFF", 168},
    {"ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5", 126},
};

// The dead keys each layout has.
std::uint32_t AcceptedDeadKeys(int language) {
  switch (language) {
    case os::kLayoutGerman: return kDeadCircumflex | kDeadGrave | kDeadAcute;
    case os::kLayoutSpanish: return kDeadCircumflex | kDeadGrave | kDeadAcute | kDeadDiaeresis | kDeadTilde;
    case os::kLayoutFrench: return kDeadCircumflex | kDeadGrave | kDeadDiaeresis | kDeadTilde;
    default: return 0;
  }
}

std::uint32_t DeadKeyBit(char32_t c, bool shift) {
  switch (c) {
    case 94: return kDeadCircumflex;
    case 96: return kDeadGrave;
    case 126: return kDeadTilde;
    case 168: return kDeadDiaeresis;
    case 180: return kDeadAcute;
    case 129: return shift ? kDeadDiaeresis : kDeadAcute;
    default: return 0;
  }
}

struct AltGrRow {
  int language;
  std::uint8_t c;
  std::uint8_t scan;
  std::uint8_t result;
  std::uint8_t shiftedResult;  // 0: the same as result
};

constexpr AltGrRow kAltGrRows[] = {
    {os::kLayoutGerman, 'A', 40, 0xC4, 0}, {os::kLayoutGerman, 'O', 39, 0xD6, 0},
    {os::kLayoutGerman, 'U', 26, 0xDC, 0}, {os::kLayoutGerman, 'a', 40, 0xE4, 0},
    {os::kLayoutGerman, 'o', 39, 0xF6, 0}, {os::kLayoutGerman, 's', 12, 0xDF, 0},
    {os::kLayoutGerman, 'u', 26, 0xFC, 0}, {os::kLayoutGerman, 129, 41, 0xB0, 0},
    {os::kLayoutSpanish, '!', 13, 0xA1, 0}, {os::kLayoutSpanish, '?', 13, 0xBF, 0},
    {os::kLayoutSpanish, 'C', 43, 0xC7, 0}, {os::kLayoutSpanish, 'N', 39, 0xD1, 0},
    {os::kLayoutSpanish, 'a', 41, 0xAA, 0}, {os::kLayoutSpanish, 'c', 43, 0xE7, 0},
    {os::kLayoutSpanish, 'n', 39, 0xF1, 0}, {os::kLayoutSpanish, 'o', 41, 0xBA, 0},
    {os::kLayoutFrench, 'a', 11, 0xE0, 0}, {os::kLayoutFrench, 'c', 10, 0xE7, 0},
    {os::kLayoutFrench, 'e', 3, 0xE9, 0}, {os::kLayoutFrench, 'e', 8, 0xE8, 0},
    {os::kLayoutFrench, 'u', 39, 0xF9, 0},
    {os::kLayoutItalian, 'a', 40, 0xE0, 0}, {os::kLayoutItalian, 'c', 39, 0xE7, 0},
    {os::kLayoutItalian, 'e', 26, 0xE8, 0xE9}, {os::kLayoutItalian, 'i', 13, 0xEC, 0},
    {os::kLayoutItalian, 'o', 39, 0xF2, 0}, {os::kLayoutItalian, 'u', 43, 0xF9, 0},
};

bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Every byte from 192 up, by its offset from 192; 0 keeps the byte.
constexpr char kFolded[] =
    "AAAAAAACEEEEIIIIDNOOOOO\0OUUUUYPS"
    "aaaaaaaceeeeiiiidnooooo\0ouuuuypy";
static_assert(sizeof(kFolded) == 65);

}  // namespace

CKeyTextInput::CKeyTextInput() {
  AddWindowListener(this);
  // The dead keys of the layout in use that this entry composes; the host
  // composes the rest by the desktop's rules.
  os::SetOwnDeadKeys([](char32_t accent) {
    return (DeadKeyBit(accent, false) & AcceptedDeadKeys(os::KeyboardLayoutLanguage())) != 0;
  });
}

CKeyTextInput::~CKeyTextInput() {
  os::SetOwnDeadKeys({});
  RemoveWindowListener(this);
}

std::int32_t CKeyTextInput::OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                            std::int64_t lParam) {
  switch (message) {
    case os::kMsgKeyDown: {
      KeptKey kept;
      kept.key = static_cast<std::uint8_t>(wParam & 0xFF);
      kept.code = os::KeyParamKeyboardCode(lParam);
      kept.repeat = os::KeyParamWasDown(lParam);
      if (window) {
        std::uint8_t keys[256];
        window->KeyboardState(keys);
        kept.shift = (keys[os::kVkShift] & 0x80) != 0;
      }
      lastKept_ = kept;
      takesText_ = Keep(kept) != nullptr;
      break;
    }
    case os::kMsgSysKeyDown:
      takesText_ = false;  // what Alt with a key types is no text
      break;
    case os::kMsgChar: {
      const auto c = static_cast<char32_t>(wParam);
      if ((lParam & os::kCharCommitted) != 0) {
        // The input method's own text: a key-down before it (or an Alt
        // combination) has nothing to do with it.
        takesText_ = false;
        KeptKey* commit = !keys_.empty() ? &keys_.back() : nullptr;
        if (commit == nullptr || !commit->commit || (lParam & os::kCharCommitBegins) != 0) {
          KeptKey begun;
          begun.commit = true;
          begun.composed = true;
          commit = Keep(begun);
        }
        if (commit != nullptr && commit->typed.size() < kMaxTypedPerKey) commit->typed.push_back(c);
        break;
      }
      if (!takesText_) break;
      // The key's own text, read in a frame after its key-down, is still
      // that key's (whose press counted in the frame before).
      if (keys_.empty()) {
        KeptKey again = lastKept_;
        again.repeat = true;
        if (Keep(again) == nullptr) break;
      }
      KeptKey& kept = keys_.back();
      if (kept.typed.size() < kMaxTypedPerKey) kept.typed.push_back(c);
      if ((lParam & os::kCharComposed) != 0) kept.composed = true;
      break;
    }
    default:
      break;
  }
  return 0;
}

CKeyTextInput::KeptKey* CKeyTextInput::Keep(const KeptKey& kept) {
  if (keys_.size() >= kMaxKeptKeys) return nullptr;
  keys_.push_back(kept);
  return &keys_.back();
}

std::uint8_t CKeyTextInput::ComposeAltGr(std::uint8_t c, std::uint8_t virtualKey, int language, bool shift) {
  const std::uint8_t scan = os::ScanCodeOfVirtualKey(virtualKey);
  if (language == 0) language = os::KeyboardLayoutLanguage();
  for (const AltGrRow& row : kAltGrRows) {
    if (row.language == language && row.c == c && row.scan == scan) {
      return shift && row.shiftedResult ? row.shiftedResult : row.result;
    }
  }
  return 0;
}

// The byte of a modifier key (Shift, Ctrl, Alt); null for any other key.
std::uint8_t* CKeyTextInput::ModifierByte(std::uint8_t key) {
  switch (key) {
    case os::kVkShift: return &shift_;
    case os::kVkControl: return &ctrl_;
    case os::kVkMenu: return &alt_;
    default: return nullptr;
  }
}

std::vector<std::string> CKeyTextInput::keyTexts() const {
  std::vector<std::string> texts;
  for (const Keystroke& stroke : keystrokes_) {
    if (!stroke.text.empty()) texts.push_back(stroke.text);
  }
  return texts;
}

void CKeyTextInput::Update() {
  text_.clear();
  keystrokes_.clear();
  unkept_.clear();
  state_ = kKeyTextNone;  // a modifier types nothing
  const bool keyCame = std::any_of(keys_.begin(), keys_.end(), [](const KeptKey& kept) { return kept.key != 0; });
  // A modifier's byte stays set until the first update after its key-down.
  if (!keyCame) {
    if (std::uint8_t* byte = ModifierByte(lastKept_.key)) *byte = 0;
  }
  for (const KeptKey& kept : keys_) {
    if (std::uint8_t* byte = ModifierByte(kept.key)) {
      *byte = 1;
      continue;
    }
    if (kept.key != 0) {
      if (state_ == kKeyTextNone) state_ = kKeyTextKey;
      lastKey_ = kept.key;
    }
    keystrokes_.push_back({kept.commit ? std::uint8_t{0} : kept.code, kept.repeat, TypeKey(kept)});
  }
  keys_.clear();
}

std::string CKeyTextInput::TypeKey(const KeptKey& kept) {
  // The key's character is what the host typed for it, with the player's
  // own layout, Shift, Caps Lock and AltGr; keys that type nothing (Enter,
  // the cursor keys, Ctrl with a letter, a dead key the host composes into
  // the next letter) give none.
  std::u32string out = kept.typed;
  if (out.empty()) return {};
  if (out.size() != 1 || kept.composed) {
    // The host composed the text itself, or its input method committed it:
    // it stands as typed, after the accent of a dead key still held here.
    if (pending_ != 0) out.insert(out.begin(), kDeadKeyRows[LowestSetBit(pending_)].spacing);
    return Finish(out);
  }
  const int language = os::KeyboardLayoutLanguage();
  char32_t c = out[0];
  if (c <= 0xFF) {
    if (const std::uint8_t replacement = ComposeAltGr(static_cast<std::uint8_t>(c), kept.key, language, kept.shift)) {
      c = replacement;
    }
  }
  if (c < 32) return {};

  const std::uint32_t dead = DeadKeyBit(c, kept.shift) & AcceptedDeadKeys(language);
  out.assign(1, c);
  if (dead != 0) {
    if (pending_ != dead) {
      pending_ = dead;  // an older dead key is dropped without output
      return {};
    }
    out.push_back(c);
  } else if (pending_ != 0) {
    const DeadKeyRow& row = kDeadKeyRows[LowestSetBit(pending_)];
    const std::size_t at = IsAsciiLetter(c) ? row.letters.find(static_cast<char>(c)) : std::string_view::npos;
    if (at != std::string_view::npos) {
      out[0] = static_cast<std::uint8_t>(row.forms[at]);
    } else {
      out = {row.spacing, c};
    }
  }
  return Finish(out);
}

std::string CKeyTextInput::Finish(const std::u32string& out) {
  const os::CodePage page = os::TextCodePage();
  std::string kept;
  for (const char32_t c : out) {
    if (const std::optional<std::string> encoded = os::EncodeFromUtf32Exact(page, std::u32string_view(&c, 1))) {
      kept += *encoded;
    } else {
      unkept_.push_back(c);
    }
  }
  pending_ = 0;
  if (kept.empty()) return {};
  text_ += kept;
  state_ = kKeyTextReady;
  return kept;
}

int LowestSetBit(std::uint32_t mask) {
  int bit = 0;
  while (bit < 31 && !(mask & (1u << bit))) ++bit;
  return bit;
}

void FoldAccents(std::string& text) {
  for (char& ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    if (byte >= 192 && kFolded[byte - 192] != '\0') ch = kFolded[byte - 192];
  }
}
