// Keyboard text entry: the last key pressed in a frame becomes text, with the
// dead keys and keyboard-specific letters of German, Spanish, French and
// Italian keyboards; and the accent folding of name searches.
//
// A key's character is the text the host typed for it (kMsgChar after its
// key-down): the host applies the player's layout, Shift, Caps Lock and AltGr.
// On the layouts whose dead keys are composed here (German, Spanish,
// French), the host passes those dead keys on as their spacing accents
// (os::SetOwnDeadKeys), which are held here and composed with the next key.
// Every other sequence the host composes by the desktop's own rules (the
// dead keys of other layouts, the Compose key on any layout): it types
// nothing for the keys inside a sequence and the composed text for the key
// that ends it, which is taken as it comes.
//
// The text is given in the code page of the game's texts (os::TextCodePage),
// which the names typed into the game are kept in: the Western page holds
// the letters of Western European languages, the Japanese one also Greek
// and Cyrillic letters without accents. A typed letter the page cannot hold
// is no part of the text; it is given apart (unkept), for the player to be
// told.
#pragma once

#include <cstdint>
#include <string>

#include "platform/app/main_window.h"

// Pending dead keys.
enum : std::uint32_t {
  kDeadCircumflex = 1,
  kDeadGrave = 2,
  kDeadAcute = 4,
  kDeadDiaeresis = 8,
  kDeadTilde = 16,
};

// What CKeyTextInput::Update found this frame.
enum : std::uint32_t { kKeyTextNone = 0, kKeyTextKey = 1, kKeyTextReady = 2 };

class CKeyTextInput : public CWindowListener {
 public:
  // Registers with the current application's window; the destructor unregisters.
  CKeyTextInput();
  ~CKeyTextInput() override;
  CKeyTextInput(const CKeyTextInput&) = delete;
  CKeyTextInput& operator=(const CKeyTextInput&) = delete;

  // Keeps the last key-down message, the keyboard state at that moment and
  // the text the host typed for it (up to two characters; none after a
  // system key). Never consumes a message.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // Once per frame: turns the kept key into text.
  void Update();

  // The character a keyboard-specific key stands for: the character the
  // key translation gave, the key (by its scan code) and the layout (0: the
  // active one) select the replacement; 0 when there is none.
  static std::uint8_t ComposeAltGr(std::uint8_t c, std::uint8_t virtualKey, int language, bool shift);

  std::uint32_t state() const { return state_; }
  // Up to two characters in the text code page (three with the accent of a
  // dead key held before text the host composed).
  const char* text() const { return text_; }
  // The letters typed this frame that the text code page cannot hold (none
  // of them is in text()); state() is kKeyTextKey when no other letter came.
  const std::u32string& unkept() const { return unkept_; }
  std::uint32_t pendingDeadKeys() const { return pending_; }
  std::uint32_t lastVirtualKey() const { return lastKey_; }
  bool alt() const { return alt_ != 0; }
  bool ctrl() const { return ctrl_ != 0; }
  bool shift() const { return shift_ != 0; }

 private:
  // Text is ready: what the text code page holds of `out` (the rest is
  // unkept), and no dead key pending.
  void Finish(const std::u32string& out);

  std::uint32_t storedMessage_ = 0;
  std::uint32_t storedKey_ = 0;
  std::uint8_t keyState_[256] = {};
  char32_t typed_[2] = {};
  std::size_t typedCount_ = 0;
  bool typedComposed_ = false;  // the host composed the text from a sequence
  bool takesText_ = false;  // the last key-down was a plain one
  // The key's text: up to two characters the host typed, after the accent
  // of a dead key held here, each of up to two bytes; and the end.
  char text_[3 * 2 + 1] = {};
  std::u32string unkept_;
  std::uint32_t pending_ = 0;
  std::uint32_t state_ = kKeyTextNone;
  std::uint8_t alt_ = 0;
  std::uint8_t ctrl_ = 0;
  std::uint8_t shift_ = 0;
  std::uint32_t lastKey_ = 0;
};

// The index of the lowest set bit of a non-zero mask.
int LowestSetBit(std::uint32_t mask);

// Replaces every accented Latin-1 letter by its plain letter (É → E, ñ → n,
// ß → S, Ø → O); × and ÷ and every other byte stay.
void FoldAccents(std::string& text);
