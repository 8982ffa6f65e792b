// Keyboard text entry: the keys pressed since the last frame become the
// frame's text, in the order they came (a letter typed while the frame before
// it was drawn is never lost), with the dead keys and keyboard-specific
// letters of German, Spanish, French and Italian keyboards; and the accent
// folding of name searches.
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
#include <vector>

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

  // At most this many keys (and commits of the input method) are kept from
  // one frame to the next: far more than a hand or an input method types
  // between two frames, however late one comes; a flood past it (a key held
  // down while the game is stopped) is dropped.
  static constexpr std::size_t kMaxKeptKeys = 1024;
  // At most this many characters are kept of what one key, or one commit of
  // the input method, typed (a commit may be a long word: what is past it is
  // no name's).
  static constexpr std::size_t kMaxTypedPerKey = 64;

  // Keeps each key-down message, whether Shift was held with it and the text
  // the host typed for it (none after a system key), and each text the
  // host's input method committed, with or without a key-down before it.
  // Never consumes a message.
  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // Once per frame: turns the keys kept since the last update into text.
  void Update();

  // The character a keyboard-specific key stands for: the character the
  // key translation gave, the key (by its scan code) and the layout (0: the
  // active one) select the replacement; 0 when there is none.
  static std::uint8_t ComposeAltGr(std::uint8_t c, std::uint8_t virtualKey, int language, bool shift);

  // kKeyTextReady when the keys of this frame, or the input method, typed
  // text; kKeyTextKey when keys came that typed none (Enter, a cursor key, a
  // dead key held), kKeyTextNone without a key (a modifier alone is none).
  std::uint32_t state() const { return state_; }
  // The text of this frame's keys and commits in the text code page, in the
  // order they came.
  const char* text() const { return text_.c_str(); }
  // The same, one string for each key that typed text and each commit of
  // the input method: a reader that takes text key by key (a name refuses a
  // character and what its key typed after it) takes each as if it came in
  // a frame of its own.
  std::vector<std::string> keyTexts() const;

  // A key pressed since the last update (modifiers left out), or a commit
  // of the input method, with what it typed.
  struct Keystroke {
    // The key's keyboard code (the set-1 scan code, 128 added for an
    // extended key), as the polled keyboard has it; 0 for a commit.
    std::uint8_t code = 0;
    // The host repeats a key held down: a repeat is no press of its own.
    bool repeat = false;
    // What it typed, in the text code page (empty for a key that types
    // nothing: an editing key, a dead key held, a letter that could not be
    // kept).
    std::string text;
  };
  // This frame's keystrokes, in the order they came: a reader that edits
  // with keys as well as taking text (a name box) applies each press where
  // it came among the letters, however many came in one frame.
  const std::vector<Keystroke>& keystrokes() const { return keystrokes_; }
  // The letters typed this frame that the text code page cannot hold (none
  // of them is in text()); state() is kKeyTextKey when no other letter came.
  const std::u32string& unkept() const { return unkept_; }
  std::uint32_t pendingDeadKeys() const { return pending_; }
  // The last key of this frame (of an earlier one when none came), modifiers
  // left out; a commit of the input method is no key.
  std::uint32_t lastVirtualKey() const { return lastKey_; }
  bool alt() const { return alt_ != 0; }
  bool ctrl() const { return ctrl_ != 0; }
  bool shift() const { return shift_ != 0; }

 private:
  // A key pressed since the last update, or a text the input method
  // committed.
  struct KeptKey {
    bool commit = false;    // the input method's text, no key
    std::uint8_t key = 0;   // virtual-key code (0 where the host gave none)
    std::uint8_t code = 0;  // keyboard code
    bool repeat = false;    // the host's repeat of a key held down
    bool shift = false;     // held as the key went down
    std::u32string typed;
    bool composed = false;  // the host composed the text (from a sequence, or its input method)
  };
  // The kept key (or commit) that text goes on, or null when the backlog is full.
  KeptKey* Keep(const KeptKey& kept);
  std::uint8_t* ModifierByte(std::uint8_t key);
  // The key's text, added to the frame's; what of it the text code page holds.
  std::string TypeKey(const KeptKey& kept);
  // Text is ready: what the text code page holds of `out` (the rest is
  // unkept), and no dead key pending.
  std::string Finish(const std::u32string& out);

  std::vector<KeptKey> keys_;  // since the last update, in order
  KeptKey lastKept_;           // the last key-down, also once updated
  // What the host types next is the last key-down's own text: it was a
  // plain one (not with Alt), kept, and nothing came after it yet.
  bool takesText_ = false;
  std::string text_;
  std::vector<Keystroke> keystrokes_;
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
