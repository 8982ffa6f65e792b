#include "platform/input/key_text_input.h"

#include <string>
#include <vector>

#include "platform/input/input_test_fixture.h"
#include "platform/os/input_devices.h"
#include "platform/os/keys.h"

namespace {

struct Stroke {
  std::uint8_t key;  // virtual-key code: the key's place on an English keyboard
  bool shift = false;
  bool altGr = false;
};

class KeyTextTest : public InputTest {
 protected:
  // Presses one key in a frame; the text of that frame, or "" without text.
  std::string Type(const Stroke& stroke) {
    host_->SetKeyDown(os::kVkShift, stroke.shift);
    host_->SetKeyDown(os::kVkRMenu, stroke.altGr);
    Send(os::kMsgKeyDown, stroke.key, 0);
    host_->SetKeyDown(os::kVkShift, false);
    host_->SetKeyDown(os::kVkRMenu, false);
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

TEST_F(KeyTextTest, DeadKeysPerLayout) {
  const Stroke frCircumflex{os::kVkOem4};
  const Stroke frGrave{'7', false, true};
  // On the French layout the key at the English Q types a.
  const Stroke deAcute{os::kVkOemPlus};
  const Stroke deGrave{os::kVkOemPlus, true};
  const Stroke deCircumflex{os::kVkOem3};
  const Stroke esAcute{os::kVkOem7};
  const Stroke esDiaeresis{os::kVkOem7, true};
  const Stroke esTilde{'4', false, true};
  const Case cases[] = {
      {"french circumflex e", os::kLayoutFrench, {frCircumflex, {'E'}}, "\xEA", 0},
      {"french circumflex b", os::kLayoutFrench, {frCircumflex, {'B'}}, "^b", 0},
      {"french circumflex twice", os::kLayoutFrench, {frCircumflex, frCircumflex}, "^^", 0},
      {"french circumflex then grave", os::kLayoutFrench, {frCircumflex, frGrave}, "", kDeadGrave},
      {"french grave after a dropped circumflex", os::kLayoutFrench, {frCircumflex, frGrave, {'Q'}}, "\xE0", 0},
      {"french diaeresis", os::kLayoutFrench, {{os::kVkOem4, true}, {'I'}}, "\xEF", 0},
      {"french tilde", os::kLayoutFrench, {{'2', false, true}, {'O', true}}, "\xD5", 0},
      {"french e acute key", os::kLayoutFrench, {{'2'}}, "\xE9", 0},
      {"german acute", os::kLayoutGerman, {deAcute, {'E'}}, "\xE9", 0},
      {"german grave", os::kLayoutGerman, {deGrave, {'U', true}}, "\xD9", 0},
      {"german circumflex", os::kLayoutGerman, {deCircumflex, {'O'}}, "\xF4", 0},
      {"german sharp s", os::kLayoutGerman, {{os::kVkOemMinus}}, "\xDF", 0},
      {"german z and y swap", os::kLayoutGerman, {{'Y'}}, "z", 0},
      {"spanish acute y", os::kLayoutSpanish, {esAcute, {'Y'}}, "\xFD", 0},
      {"spanish diaeresis", os::kLayoutSpanish, {esDiaeresis, {'U'}}, "\xFC", 0},
      {"spanish tilde", os::kLayoutSpanish, {esTilde, {'N'}}, "\xF1", 0},
      {"spanish tilde on a letter without one", os::kLayoutSpanish, {esTilde, {'E'}}, "~e", 0},
      {"spanish digit after acute", os::kLayoutSpanish, {esAcute, {'1'}}, "\xB4" "1", 0},
      {"italian has no dead keys", os::kLayoutItalian, {{os::kVkOemPlus, true}}, "^", 0},
      {"italian e grave", os::kLayoutItalian, {{os::kVkOem4}}, "\xE8", 0},
      {"english has no dead keys", os::kLayoutEnglish, {{os::kVkOem3}, {'E'}}, "e", 0},
      {"english shifted letter", os::kLayoutEnglish, {{'Q', true}}, "Q", 0},
  };
  for (const Case& c : cases) {
    os::SetKeyboardLayoutLanguage(c.language);
    std::string last;
    for (const Stroke& stroke : c.strokes) last = Type(stroke);
    EXPECT_EQ(last, c.text) << c.name;
    EXPECT_EQ(text().pendingDeadKeys(), c.pending) << c.name;
    while (text().pendingDeadKeys()) Type({'X'});
  }
}

TEST_F(KeyTextTest, EnglishLayoutNeverKeepsADeadKey) {
  os::SetKeyboardLayoutLanguage(os::kLayoutEnglish);
  for (int key = 0; key < 256; ++key) {
    for (bool shift : {false, true}) {
      Type({static_cast<std::uint8_t>(key), shift});
      ASSERT_EQ(text().pendingDeadKeys(), 0u) << "key " << key;
    }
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
    EXPECT_EQ(Type({key}), "");
    EXPECT_EQ(text().state(), kKeyTextKey);
    EXPECT_EQ(text().lastVirtualKey(), key);
  }
  host_->SetKeyDown(os::kVkControl, true);
  EXPECT_EQ(Type({'A'}), "") << "Ctrl+A types a control code";
  host_->SetKeyDown(os::kVkControl, false);
  text().Update();
  EXPECT_EQ(text().state(), kKeyTextNone) << "no key this frame";
}

TEST_F(KeyTextTest, OnlyTheLastKeyOfAFrameCounts) {
  Send(os::kMsgKeyDown, 'A', 0);
  Send(os::kMsgKeyDown, 'B', 0);
  text().Update();
  EXPECT_STREQ(text().text(), "b");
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
  EXPECT_EQ(Type({'A'}), "a");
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
