#include "platform/input/key_text_input.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input/input_test_fixture.h"
#include "platform/os/fake/host_key_events.h"
#include "platform/os/fake/scoped_code_page.h"
#include "platform/os/input_devices.h"
#include "platform/os/keys.h"

namespace {

struct Stroke {
  std::uint8_t key;     // virtual-key code: the key's place on an English keyboard
  std::u32string text;  // what the host typed for it (the player's layout)
  bool shift = false;
  bool altGr = false;
  bool composed = false;  // the host composed `text` by the desktop's rules
};

class KeyTextTest : public InputTest {
 protected:
  // Presses one key in a frame; the text of that frame, or "" without text.
  std::string Type(const Stroke& stroke) {
    host_->SetKeyDown(os::kVkShift, stroke.shift);
    host_->SetKeyDown(os::kVkRMenu, stroke.altGr);
    Send(os::kMsgKeyDown, stroke.key, 0);
    for (char32_t c : stroke.text) Send(os::kMsgChar, c, stroke.composed ? 1 | os::kCharComposed : 1);
    host_->SetKeyDown(os::kVkShift, false);
    host_->SetKeyDown(os::kVkRMenu, false);
    return Frame();
  }
  std::string Frame() {
    text().Update();
    return text().state() == kKeyTextReady ? std::string(text().text()) : std::string();
  }
  void SetUp() override {
    InputTest::SetUp();
    input_text_ = std::make_unique<CKeyTextInput>();
  }
  void TearDown() override {
    input_text_.reset();
    InputTest::TearDown();
  }
  CKeyTextInput& text() { return *input_text_; }
  std::unique_ptr<CKeyTextInput> input_text_;
};

struct Case {
  const char* name;
  int language;
  std::vector<Stroke> strokes;
  std::string text;        // of the last stroke
  std::uint32_t pending;   // after the last stroke
};

// The spacing accents as a host that leaves dead keys to the program types them.
constexpr char32_t kAcute = 0xB4, kDiaeresis = 0xA8;

TEST_F(KeyTextTest, DeadKeysPerLayout) {
  const Stroke frCircumflex{os::kVkOem4, U"^"};
  const Stroke frGrave{'7', U"`", false, true};
  const Stroke deAcute{os::kVkOemPlus, {kAcute}};
  const Stroke deGrave{os::kVkOemPlus, U"`", true};
  const Stroke deCircumflex{os::kVkOem3, U"^"};
  const Stroke esAcute{os::kVkOem7, {kAcute}};
  const Stroke esDiaeresis{os::kVkOem7, {kDiaeresis}, true};
  const Stroke esTilde{'4', U"~", false, true};
  const Case cases[] = {
      {"french circumflex e", os::kLayoutFrench, {frCircumflex, {'E', U"e"}}, "\xEA", 0},
      {"french circumflex b", os::kLayoutFrench, {frCircumflex, {'B', U"b"}}, "^b", 0},
      {"french circumflex twice", os::kLayoutFrench, {frCircumflex, frCircumflex}, "^^", 0},
      {"french circumflex then grave", os::kLayoutFrench, {frCircumflex, frGrave}, "", kDeadGrave},
      {"french grave after a dropped circumflex", os::kLayoutFrench, {frCircumflex, frGrave, {'Q', U"a"}}, "\xE0", 0},
      {"french diaeresis", os::kLayoutFrench, {{os::kVkOem4, {kDiaeresis}, true}, {'I', U"i"}}, "\xEF", 0},
      {"french tilde", os::kLayoutFrench, {{'2', U"~", false, true}, {'O', U"O", true}}, "\xD5", 0},
      {"french e acute key", os::kLayoutFrench, {{'2', U"\u00E9"}}, "\xE9", 0},
      {"a dead key the host composed", os::kLayoutFrench, {{os::kVkOem4, U""}, {'E', U"\u00EA"}}, "\xEA", 0},
      {"german acute", os::kLayoutGerman, {deAcute, {'E', U"e"}}, "\xE9", 0},
      {"german grave", os::kLayoutGerman, {deGrave, {'U', U"U", true}}, "\xD9", 0},
      {"german circumflex", os::kLayoutGerman, {deCircumflex, {'O', U"o"}}, "\xF4", 0},
      {"german AltGr at sign", os::kLayoutGerman, {{'Q', U"@", false, true}}, "@", 0},
      {"spanish acute y", os::kLayoutSpanish, {esAcute, {'Y', U"y"}}, "\xFD", 0},
      {"spanish diaeresis", os::kLayoutSpanish, {esDiaeresis, {'U', U"u"}}, "\xFC", 0},
      {"spanish tilde", os::kLayoutSpanish, {esTilde, {'N', U"n"}}, "\xF1", 0},
      {"spanish tilde on a letter without one", os::kLayoutSpanish, {esTilde, {'E', U"e"}}, "~e", 0},
      {"spanish digit after acute", os::kLayoutSpanish, {esAcute, {'1', U"1"}}, "\xB4" "1", 0},
      {"two characters the host typed at once", os::kLayoutSpanish, {{'B', U"~b"}}, "~b", 0},
      {"italian has no dead keys", os::kLayoutItalian, {{os::kVkOemPlus, U"^", true}}, "^", 0},
      {"italian e grave", os::kLayoutItalian, {{os::kVkOem4, U"\u00E8"}}, "\xE8", 0},
      {"english has no dead keys", os::kLayoutEnglish, {{os::kVkOem3, U"`"}, {'E', U"e"}}, "e", 0},
      {"english shifted letter", os::kLayoutEnglish, {{'Q', U"Q", true}}, "Q", 0},
      // Text the host composed by the desktop's rules stands as typed: an
      // accent it composed is no dead key here, a letter no key to replace.
      {"a letter the desktop composed", os::kLayoutEnglish, {{'E', U"\u00EA", false, false, true}}, "\xEA", 0},
      {"an accent the desktop composed", os::kLayoutGerman, {{'E', U"^", false, false, true}}, "^", 0},
      {"a composed letter after a held dead key", os::kLayoutGerman,
       {deCircumflex, {'E', U"\u00E9", false, false, true}}, "^\xE9", 0},
      {"a composed s that is no sharp s", os::kLayoutGerman, {{os::kVkOemMinus, U"s", false, false, true}}, "s", 0},
  };
  for (const Case& c : cases) {
    os::SetKeyboardLayoutLanguage(c.language);
    std::string last;
    for (const Stroke& stroke : c.strokes) last = Type(stroke);
    EXPECT_EQ(last, c.text) << c.name;
    EXPECT_EQ(text().pendingDeadKeys(), c.pending) << c.name;
    while (text().pendingDeadKeys()) Type({'X', U"x"});
  }
}

// The host leaves the dead keys of the layout in use that this entry
// composes out of the desktop's composition, and composes every other.
TEST_F(KeyTextTest, TheHostIsToldWhichDeadKeysAreComposedHere) {
  struct OwnCase {
    int language;
    const char32_t* own;
    const char32_t* others;
  };
  const OwnCase cases[] = {
      {os::kLayoutGerman, U"^`\u00B4", U"\u00A8~"},
      {os::kLayoutFrench, U"^`\u00A8~", U"\u00B4"},
      {os::kLayoutSpanish, U"^`\u00B4\u00A8~", U""},
      {os::kLayoutItalian, U"", U"^`\u00B4\u00A8~"},
      {os::kLayoutEnglish, U"", U"^`\u00B4\u00A8~"},
  };
  for (const OwnCase& c : cases) {
    os::SetKeyboardLayoutLanguage(c.language);
    for (const char32_t* a = c.own; *a; ++a) EXPECT_TRUE(os::IsOwnDeadKey(*a)) << c.language << " " << int(*a);
    for (const char32_t* a = c.others; *a; ++a) EXPECT_FALSE(os::IsOwnDeadKey(*a)) << c.language << " " << int(*a);
  }
  input_text_.reset();
  os::SetKeyboardLayoutLanguage(os::kLayoutGerman);
  EXPECT_FALSE(os::IsOwnDeadKey(U'^')) << "without a text entry the host composes every dead key";
  input_text_ = std::make_unique<CKeyTextInput>();
}

TEST_F(KeyTextTest, EnglishLayoutNeverKeepsADeadKey) {
  os::SetKeyboardLayoutLanguage(os::kLayoutEnglish);
  for (char32_t c = 32; c < 256; ++c) {
    Type({'A', std::u32string(1, c)});
    ASSERT_EQ(text().pendingDeadKeys(), 0u) << "character " << static_cast<int>(c);
  }
}

TEST_F(KeyTextTest, KeyboardSpecificCharacters) {
  struct AltGrCase {
    int language;
    std::uint8_t c;
    std::uint8_t key;
    bool shift;
    std::uint8_t result;
  };
  const AltGrCase cases[] = {
      {os::kLayoutGerman, 's', os::kVkOemMinus, false, 0xDF},  // scan code 12
      {os::kLayoutGerman, 'A', os::kVkOem7, false, 0xC4},      // 40
      {os::kLayoutGerman, 's', 'S', false, 0},                 // another key
      {os::kLayoutSpanish, '?', os::kVkOemPlus, false, 0xBF},  // 13
      {os::kLayoutSpanish, 'n', os::kVkOem1, false, 0xF1},     // 39
      {os::kLayoutFrench, 'e', '2', false, 0xE9},              // 3
      {os::kLayoutFrench, 'e', '7', false, 0xE8},              // 8
      {os::kLayoutItalian, 'e', os::kVkOem4, false, 0xE8},     // 26
      {os::kLayoutItalian, 'e', os::kVkOem4, true, 0xE9},
      {os::kLayoutEnglish, 's', os::kVkOemMinus, false, 0},
  };
  for (const AltGrCase& c : cases) {
    EXPECT_EQ(CKeyTextInput::ComposeAltGr(c.c, c.key, c.language, c.shift), c.result)
        << "language " << c.language << " char " << int(c.c);
  }
  os::SetKeyboardLayoutLanguage(os::kLayoutGerman);
  EXPECT_EQ(CKeyTextInput::ComposeAltGr('s', os::kVkOemMinus, 0, false), 0xDF) << "0 means the active layout";
}

TEST_F(KeyTextTest, ControlKeysMakeStateOneWithoutText) {
  for (std::uint8_t key : {os::kVkReturn, os::kVkBack, os::kVkEscape, os::kVkTab, os::kVkLeft, os::kVkF1}) {
    EXPECT_EQ(Type({key, U""}), "");
    EXPECT_EQ(text().state(), kKeyTextKey);
    EXPECT_EQ(text().lastVirtualKey(), key);
  }
  EXPECT_EQ(Type({'A', U"\x01"}), "") << "a control code the host typed is no text either";
  EXPECT_EQ(text().state(), kKeyTextKey);
  text().Update();
  EXPECT_EQ(text().state(), kKeyTextNone) << "no key this frame";
}

// Keys typed faster than the frames come (a quick hand, a late frame) are
// all typed, in the order they came.
TEST_F(KeyTextTest, EveryKeyOfAFrameCountsInOrder) {
  const Stroke frCircumflex{os::kVkOem4, U"^"};
  struct FrameCase {
    const char* name;
    int language;
    std::vector<Stroke> strokes;  // all before one update
    std::vector<std::string> keyTexts;
    std::uint32_t state;
    std::uint8_t lastKey;
  };
  const FrameCase cases[] = {
      {"two letters", os::kLayoutEnglish, {{'A', U"a"}, {'B', U"b"}}, {"a", "b"}, kKeyTextReady, 'B'},
      {"a shifted letter among them", os::kLayoutEnglish, {{'A', U"a"}, {os::kVkShift, U""}, {'B', U"B", true}},
       {"a", "B"}, kKeyTextReady, 'B'},
      {"letters, then Enter", os::kLayoutEnglish, {{'O', U"o"}, {'K', U"k"}, {os::kVkReturn, U""}}, {"o", "k"},
       kKeyTextReady, os::kVkReturn},
      {"a dead key and its letter", os::kLayoutFrench, {frCircumflex, {'E', U"e"}, {'T', U"t"}}, {"\xEA", "t"},
       kKeyTextReady, 'T'},
      {"two characters of one key", os::kLayoutSpanish, {{'B', U"~b"}, {'C', U"c"}}, {"~b", "c"}, kKeyTextReady,
       'C'},
      {"control keys alone", os::kLayoutEnglish, {{os::kVkLeft, U""}, {os::kVkBack, U""}}, {}, kKeyTextKey,
       os::kVkBack},
  };
  for (const FrameCase& c : cases) {
    os::SetKeyboardLayoutLanguage(c.language);
    for (const Stroke& stroke : c.strokes) {
      host_->SetKeyDown(os::kVkShift, stroke.shift);
      Send(os::kMsgKeyDown, stroke.key, 0);
      for (char32_t ch : stroke.text) Send(os::kMsgChar, ch, 1);
      host_->SetKeyDown(os::kVkShift, false);
    }
    std::string joined;
    for (const std::string& key : c.keyTexts) joined += key;
    EXPECT_EQ(Frame(), joined) << c.name;
    EXPECT_EQ(text().keyTexts(), c.keyTexts) << c.name;
    EXPECT_EQ(text().state(), c.state) << c.name;
    EXPECT_EQ(text().lastVirtualKey(), c.lastKey) << c.name;
    EXPECT_EQ(Frame(), "") << c.name << ": typed once";
  }
}

// Each key of a frame is told with what it typed, in the order the keys
// came, so that a reader that also edits with keys (a name box) applies each
// where it came: its keyboard code (scan code, 128 added for an extended
// key), the host's repeat of a key held, and the input method's commits
// between the keys. Modifiers are no keystrokes.
TEST_F(KeyTextTest, EveryKeyOfAFrameIsAKeystrokeInOrder) {
  // A message of the frame: a key-down (with its code and the text the host
  // typed for it), or text the input method committed (key 0).
  struct Message {
    std::uint8_t key;
    std::uint8_t code;
    std::u32string text;
    bool repeat = false;
  };
  struct Told {
    std::uint8_t code;
    bool repeat;
    std::string text;
    bool operator==(const CKeyTextInput::Keystroke& k) const {
      return k.code == code && k.repeat == repeat && k.text == text;
    }
  };
  constexpr std::uint8_t kBackspaceCode = 14, kLeftCode = 203, kShiftCode = 42;
  struct FrameCase {
    const char* name;
    int language;
    std::vector<Message> messages;
    std::vector<Told> told;
  };
  const FrameCase cases[] = {
      {"BackSpace among letters", os::kLayoutEnglish,
       {{'A', 30, U"a"}, {os::kVkBack, kBackspaceCode, U""}, {'B', 48, U"b"}},
       {{30, false, "a"}, {kBackspaceCode, false, ""}, {48, false, "b"}}},
      {"an extended key, Left", os::kLayoutEnglish, {{os::kVkLeft, kLeftCode, U""}, {'X', 45, U"x"}},
       {{kLeftCode, false, ""}, {45, false, "x"}}},
      {"the host's repeat of a key held", os::kLayoutEnglish,
       {{os::kVkBack, kBackspaceCode, U""}, {os::kVkBack, kBackspaceCode, U"", true}},
       {{kBackspaceCode, false, ""}, {kBackspaceCode, true, ""}}},
      {"a modifier is none", os::kLayoutEnglish, {{os::kVkShift, kShiftCode, U""}, {'B', 48, U"B"}},
       {{48, false, "B"}}},
      {"a dead key types nothing, its letter both", os::kLayoutFrench,
       {{os::kVkOem4, 26, U"^"}, {'E', 18, U"e"}}, {{26, false, ""}, {18, false, "\xEA"}}},
      {"commits between keys", os::kLayoutEnglish,
       {{0, 0, U"\u00E9"}, {'X', 45, U"x"}, {0, 0, U"Gr\u00FC\u00DFe"}, {os::kVkBack, kBackspaceCode, U""}},
       {{0, false, "\xE9"}, {45, false, "x"}, {0, false, "Gr\xFC\xDF" "e"}, {kBackspaceCode, false, ""}}},
  };
  for (const FrameCase& c : cases) {
    os::SetKeyboardLayoutLanguage(c.language);
    for (const Message& m : c.messages) {
      if (m.key == 0) {
        for (std::size_t i = 0; i < m.text.size(); ++i) {
          Send(os::kMsgChar, m.text[i], 1 | os::kCharCommitted | (i == 0 ? os::kCharCommitBegins : 0));
        }
        continue;
      }
      Send(os::kMsgKeyDown, m.key, os::PackKeyParam(static_cast<std::uint8_t>(m.code & 0x7F), m.code >= 0x80,
                                                   m.repeat, false));
      for (char32_t ch : m.text) Send(os::kMsgChar, ch, 1);
    }
    Frame();
    const std::vector<CKeyTextInput::Keystroke>& strokes = text().keystrokes();
    ASSERT_EQ(strokes.size(), c.told.size()) << c.name;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
      EXPECT_TRUE(c.told[i] == strokes[i]) << c.name << ", keystroke " << i << ": code " << int(strokes[i].code)
                                           << (strokes[i].repeat ? ", a repeat" : "") << ", \"" << strokes[i].text
                                           << "\"";
    }
    Frame();
    EXPECT_TRUE(text().keystrokes().empty()) << c.name << ": told once";
  }
}

// However many keys come between two frames, a hand's or an input method's,
// none is lost; only a flood past the backlog no hand reaches is dropped.
// Faults it catches: a frame's share of keys as small as a quick hand fills
// (32 kept 30 of 42 letters sent at once); a key's text cut to two
// characters; a backlog without a bound. Controls: the next frame's keys
// are kept again once a flood is dropped.
TEST_F(KeyTextTest, EveryKeyOfAFrameIsKeptUpToAFloodNoHandTypes) {
  struct Case {
    const char* name;
    std::size_t keys;  // letters sent before one update
    std::size_t kept;
  };
  const Case cases[] = {
      {"42 letters at once", 42, 42},
      {"a backlog's worth", CKeyTextInput::kMaxKeptKeys, CKeyTextInput::kMaxKeptKeys},
      {"a flood past it", CKeyTextInput::kMaxKeptKeys + 100, CKeyTextInput::kMaxKeptKeys},
  };
  for (const Case& c : cases) {
    std::string typed;
    for (std::size_t i = 0; i < c.keys; ++i) {
      const char letter = static_cast<char>('a' + i % 26);
      Send(os::kMsgKeyDown, static_cast<std::uint64_t>(letter - 'a' + 'A'), 0);
      Send(os::kMsgChar, static_cast<std::uint64_t>(letter), 1);
      if (i < c.kept) typed.push_back(letter);
    }
    EXPECT_EQ(Frame(), typed) << c.name;
    Send(os::kMsgKeyDown, 'Z', 0);
    Send(os::kMsgChar, 'z', 1);
    EXPECT_EQ(Frame(), "z") << c.name << ": the next frame's keys are kept again";
  }
  // A key (or commit) keeps its first kMaxTypedPerKey characters.
  Send(os::kMsgKeyDown, 'A', 0);
  for (std::size_t i = 0; i < CKeyTextInput::kMaxTypedPerKey + 5; ++i) Send(os::kMsgChar, 'a', 1 | os::kCharComposed);
  EXPECT_EQ(Frame(), std::string(CKeyTextInput::kMaxTypedPerKey, 'a'));
}

TEST_F(KeyTextTest, TextIsWhatTheHostTypedNotWhatTheKeyIsCalled) {
  // Whatever layout the environment names, the host's text is the character:
  // the key at the English Y types z on a German keyboard, Caps Lock makes
  // capitals, and Alt with a key (a menu shortcut) types nothing.
  os::SetKeyboardLayoutLanguage(os::kLayoutGerman);
  EXPECT_EQ(Type({'Y', U"z"}), "z");
  EXPECT_EQ(Type({'A', U"A"}), "A");
  Send(os::kMsgSysKeyDown, 'X', 0);
  Send(os::kMsgChar, 'x', 1);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(text().state(), kKeyTextNone);
}

TEST_F(KeyTextTest, TextTheHostSendsAFrameLateIsTheKeys) {
  Send(os::kMsgKeyDown, 'K', 0);
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(text().state(), kKeyTextKey);
  Send(os::kMsgChar, 'k', 1);
  EXPECT_EQ(Frame(), "k");
  EXPECT_EQ(text().lastVirtualKey(), 'K');
  EXPECT_EQ(Frame(), "");
}

// What the desktop's input method commits is kept whatever came before it:
// the input method takes the keys that make it, so the host reports no key
// for them. Faults it catches (each fails a row): text dropped until the
// first plain key-down (a commit first, or after an Alt combination, typed
// nothing); a key's text cut to two characters (a commit of three lost the
// rest); a commit put on the key before it (refused with that key's text, or
// dropped with a system key's); two commits of a frame taken as one (a sign
// in the first refused the second); a commit taken for a key (Enter's, for
// the box that confirms on it). Controls: a system key's own text stays no
// text, and text that follows a commit is no key's own.
TEST_F(KeyTextTest, EveryCommitOfTheInputMethodIsKept) {
  // One step of a frame: a plain key with its own text, a system key (with
  // Alt) with its own text, or a commit of the input method.
  enum Kind { kKey, kSysKey, kCommit, kStray };
  struct Step {
    Kind kind;
    std::uint8_t key;
    std::u32string text;
  };
  struct Case {
    const char* name;
    os::CodePage page;
    std::vector<std::vector<Step>> frames;
    std::vector<std::string> keyTexts;  // of the last frame
    std::uint32_t state;                // of the last frame
    std::uint8_t lastKey;               // after the last frame
  };
  const Case cases[] = {
      {"a commit before any key", os::CodePage::kWestern, {{{kCommit, 0, U"\u00E9"}}}, {"\xE9"}, kKeyTextReady, 0},
      {"a commit after an Alt combination", os::CodePage::kWestern,
       {{{kSysKey, 'X', U"x"}}, {{kCommit, 0, U"\u00E9"}}}, {"\xE9"}, kKeyTextReady, 0},
      {"an Alt combination and a commit in one frame", os::CodePage::kWestern,
       {{{kSysKey, 'X', U"x"}, {kCommit, 0, U"\u00E9"}}}, {"\xE9"}, kKeyTextReady, 0},
      {"a word of five characters", os::CodePage::kWestern, {{{kCommit, 0, U"Gr\u00FC\u00DFe"}}},
       {"Gr\xFC\xDF" "e"}, kKeyTextReady, 0},
      {"a Japanese word", os::CodePage::kJapanese, {{{kCommit, 0, U"\u65E5\u672C\u8A9E"}}},
       {"\x93\xFA\x96\x7B\x8C\xEA"}, kKeyTextReady, 0},
      {"between keys, in order", os::CodePage::kWestern,
       {{{kKey, 'A', U"a"}, {kCommit, 0, U"\u00E9"}, {kKey, 'B', U"b"}}}, {"a", "\xE9", "b"}, kKeyTextReady, 'B'},
      {"two commits of one frame", os::CodePage::kWestern, {{{kCommit, 0, U"a:"}, {kCommit, 0, U"b"}}},
       {"a:", "b"}, kKeyTextReady, 0},
      {"a commit after Enter is no Enter", os::CodePage::kWestern,
       {{{kKey, os::kVkReturn, U""}}, {{kCommit, 0, U"\u00E9"}}}, {"\xE9"}, kKeyTextReady, os::kVkReturn},
      {"text after a commit is no key's own", os::CodePage::kWestern,
       {{{kKey, 'A', U"a"}, {kCommit, 0, U"\u00E9"}, {kStray, 0, U"x"}}}, {"a", "\xE9"}, kKeyTextReady, 'A'},
      {"a system key's own text is none", os::CodePage::kWestern, {{{kSysKey, 'X', U"x"}}}, {}, kKeyTextNone, 0},
  };
  os::SetKeyboardLayoutLanguage(os::kLayoutEnglish);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const os::ScopedTextCodePage page(c.page);
    input_text_ = std::make_unique<CKeyTextInput>();
    for (const std::vector<Step>& frame : c.frames) {
      for (const Step& step : frame) {
        switch (step.kind) {
          case kKey: Send(os::kMsgKeyDown, step.key, 0); break;
          case kSysKey: Send(os::kMsgSysKeyDown, step.key, 0); break;
          case kCommit: case kStray: break;
        }
        const std::int64_t flags = step.kind == kCommit ? os::kCharCommitted : 0;
        for (std::size_t i = 0; i < step.text.size(); ++i) {
          Send(os::kMsgChar, step.text[i], 1 | flags | (i == 0 && flags != 0 ? os::kCharCommitBegins : 0));
        }
      }
      text().Update();
    }
    EXPECT_EQ(text().keyTexts(), c.keyTexts);
    EXPECT_EQ(text().state(), c.state);
    EXPECT_EQ(text().lastVirtualKey(), c.lastKey);
    text().Update();
    EXPECT_TRUE(text().keyTexts().empty()) << "typed once";
  }
}

// A commit of letters the text code page cannot hold is told as typed keys'
// letters are.
TEST_F(KeyTextTest, ACommitOfLettersTheCodePageCannotHoldIsGivenApart) {
  const os::ScopedTextCodePage page(os::CodePage::kWestern);
  const std::u32string word = U"\u65E5\u672C\u8A9E";
  for (std::size_t i = 0; i < word.size(); ++i) {
    Send(os::kMsgChar, word[i], 1 | os::kCharCommitted | (i == 0 ? os::kCharCommitBegins : 0));
  }
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(text().unkept(), word);
}

TEST_F(KeyTextTest, ModifierBytesLastOneUpdate) {
  Send(os::kMsgKeyDown, os::kVkShift, 0);
  text().Update();
  EXPECT_TRUE(text().shift());
  text().Update();
  EXPECT_FALSE(text().shift());
}

TEST_F(KeyTextTest, AModifierAfterATextFrameEndsTheText) {
  os::SetKeyboardLayoutLanguage(os::kLayoutEnglish);
  EXPECT_EQ(Type({'A', U"a"}), "a");
  for (std::uint8_t modifier : {os::kVkShift, os::kVkControl, os::kVkMenu}) {
    Send(os::kMsgKeyDown, modifier, 0);
    text().Update();
    EXPECT_EQ(text().state(), kKeyTextNone) << "modifier " << int(modifier);
  }
  for (int frame = 0; frame < 3; ++frame) {
    text().Update();
    EXPECT_EQ(text().state(), kKeyTextNone) << "frame " << frame << ": the letter came once";
  }
}

// Typed letters are kept in the code page of the game's texts; a letter it
// cannot hold is given apart, never as a "?" (which a name refuses, so the
// letter would vanish unsaid).
TEST_F(KeyTextTest, LettersTheTextCodePageCannotHoldAreGivenApart) {
  os::SetKeyboardLayoutLanguage(os::kLayoutEnglish);
  struct Case {
    const char* name;
    os::CodePage page;
    const char32_t* typed;
    bool composed;  // by the desktop's rules
    const char* text;
    const char32_t* unkept;
  };
  const Case cases[] = {
      {"Cyrillic, Western", os::CodePage::kWestern, U"\u0444", false, "", U"\u0444"},
      {"Cyrillic, Japanese", os::CodePage::kJapanese, U"\u0444", false, "\x84\x86", U""},
      {"Greek, Japanese", os::CodePage::kJapanese, U"\u03B1", false, "\x83\xBF", U""},
      {"Greek with tonos, Japanese", os::CodePage::kJapanese, U"\u03AC", true, "", U"\u03AC"},
      {"accented Latin, Western", os::CodePage::kWestern, U"\u00E9", false, "\xE9", U""},
      {"accented Latin, Japanese", os::CodePage::kJapanese, U"\u00E9", false, "", U"\u00E9"},
      {"a pair, one kept", os::CodePage::kWestern, U"a\u0444", true, "a", U"\u0444"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const os::ScopedTextCodePage page(c.page);
    EXPECT_EQ(Type({'A', c.typed, false, false, c.composed}), c.text);
    EXPECT_EQ(text().unkept(), c.unkept);
    EXPECT_EQ(text().state(), c.text[0] == '\0' ? kKeyTextKey : kKeyTextReady);
  }
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(text().unkept().empty()) << "told for the frame of its key only";
}

// A key by its set-1 scan code, as key messages carry it.
struct HostKey {
  std::uint8_t scan;
  bool extended = false;
};
constexpr HostKey kQ{0x10}, kX{0x2D}, kY{0x15}, kLeftAlt{0x38}, kAltGr{0x38, true}, kCtrl{0x1D};

// The same through the real host window (SDL under its dummy video driver):
// key and text events as the keyboard and the input method send them.
class HostKeyTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    WindowSettings settings;
    settings.clientWidth = 800;
    settings.clientHeight = 600;
    ASSERT_EQ(app_.window().Create(settings, nullptr), 0);
    RegisterThreadApp(&app_);
    text_ = std::make_unique<CKeyTextInput>();
  }
  void TearDown() override {
    text_.reset();
    UnregisterThreadApp(&app_);
  }
  // Holds the modifiers, presses the key while the input method types `text`,
  // lets everything go; the text entry's text of the key's frame.
  std::string TypeWith(const std::vector<HostKey>& held, HostKey key, const char* text) {
    for (const HostKey& h : held) EXPECT_TRUE(os::QueueHostKey(h.scan, h.extended, true));
    Frame();
    EXPECT_TRUE(os::QueueHostKey(key.scan, key.extended, true));
    os::QueueHostText(text);
    const std::string typed = Frame();
    EXPECT_TRUE(os::QueueHostKey(key.scan, key.extended, false));
    for (const HostKey& h : held) EXPECT_TRUE(os::QueueHostKey(h.scan, h.extended, false));
    Frame();
    return typed;
  }
  // One frame: the window's messages reach the listeners, then text entry.
  std::string Frame() {
    app_.Pump();
    text_->Update();
    return text_->state() == kKeyTextReady ? std::string(text_->text()) : std::string();
  }

  CApplication app_;
  std::unique_ptr<CKeyTextInput> text_;
};

TEST_F(HostKeyTextTest, AltGrCharactersAreTypedAndAltShortcutsAreNot) {
  // German AltGr+Q types @, and Ctrl+Alt stands for AltGr; left Alt alone
  // makes a menu shortcut, which types nothing.
  EXPECT_EQ(TypeWith({kAltGr}, kQ, "@"), "@");
  EXPECT_EQ(TypeWith({kCtrl, kLeftAlt}, kQ, "@"), "@");
  EXPECT_EQ(TypeWith({kLeftAlt}, kX, "x"), "");
}

TEST_F(HostKeyTextTest, CharactersComeFromTheHostNotFromTheEnvironment) {
  // The environment names a German layout; the host's keyboard types y at
  // the key between T and U, and capitals with Caps Lock on.
  const char* lang = std::getenv("LANG");
  const std::string oldLang = lang ? lang : "";
  setenv("XKB_DEFAULT_LAYOUT", "de", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(TypeWith({}, kY, "y"), "y");
  EXPECT_EQ(TypeWith({}, kQ, "Q"), "Q");
  unsetenv("XKB_DEFAULT_LAYOUT");
  if (lang) setenv("LANG", oldLang.c_str(), 1);
  else unsetenv("LANG");
}

// Text the input method commits comes from the host with no key-down before
// it (the input method took the keys); it is typed all the same. Faults it
// catches: such text dropped until the first plain key-down, or after an
// Alt combination, or cut after two characters; text that does not follow
// its key-down taken for that key's own. Control: a key's own text with Alt
// held stays no text.
TEST_F(HostKeyTextTest, TextTheInputMethodCommitsIsTypedWithoutAKeyBeforeIt) {
  const os::ScopedTextCodePage page(os::CodePage::kWestern);
  os::QueueHostText("\xC3\xA9");
  EXPECT_EQ(Frame(), "\xE9") << "the first text of all";
  EXPECT_EQ(TypeWith({kLeftAlt}, kX, "x"), "");
  os::QueueHostText("\xC3\xA9");
  EXPECT_EQ(Frame(), "\xE9") << "after an Alt combination";
  os::QueueHostText("Gr\xC3\xBC\xC3\x9F" "e");
  EXPECT_EQ(Frame(), "Gr\xFC\xDF" "e") << "a word at once";
  EXPECT_TRUE(os::QueueHostKey(kQ.scan, kQ.extended, true));
  os::QueueHostText("q");
  EXPECT_TRUE(os::QueueHostKey(kQ.scan, kQ.extended, false));
  os::QueueHostText("\xC3\xA9");
  EXPECT_EQ(Frame(), "q\xE9") << "after a key's own text, in order";
  EXPECT_EQ(text_->keyTexts(), (std::vector<std::string>{"q", "\xE9"}));
}

TEST(LowestSetBit, FindsTheRowOfAPendingDeadKey) {
  EXPECT_EQ(LowestSetBit(kDeadCircumflex), 0);
  EXPECT_EQ(LowestSetBit(kDeadTilde | kDeadDiaeresis), 3);
  EXPECT_EQ(LowestSetBit(kDeadTilde), 4);
}

TEST(FoldAccents, FoldsLettersAndKeepsEverythingElse) {
  std::string text = "\xC9lan \xF1" "and\xFA \xDF \xD8\xF8 \xD7\xF7 \xFF\xFE\xDE plain ASCII 123!";
  FoldAccents(text);
  EXPECT_EQ(text, "Elan nandu S Oo \xD7\xF7 ypP plain ASCII 123!");
  std::string all;
  for (int byte = 192; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  FoldAccents(all);
  EXPECT_EQ(all.size(), 64u);
  EXPECT_EQ(all.find('\0'), std::string::npos) << "no byte becomes the end of the string";
}

}  // namespace
