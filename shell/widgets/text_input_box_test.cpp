#include "shell/widgets/text_input_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/widgets/widget_test_fixture.h"

namespace {

// Keyboard codes of the editing keys.
constexpr std::uint8_t kLeftKey = 203, kRightKey = 205, kHomeKey = 199, kEndKey = 207, kDeleteKey = 211,
                       kBackspaceKey = 14;
constexpr ColorRef kInk = 0x00F0E0D0;

class TextInputBoxTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    box = std::make_unique<CTextInputBox>();
    box->SetBounds(100, 50, 300, 70);
    box->SetColor(kInk);
    box->SetActive(true);
  }
  void TearDown() override {
    box.reset();
    WidgetTest::TearDown();
  }
  // One frame: the main loop's input, then the box's update and draw.
  void Step() {
    Frame();
    box->Update();
    box->Draw(&Back());
  }
  // The host types `text` for one key in this frame.
  void Type(const std::u32string& text) {
    Send(os::kMsgKeyDown, 'A', 0);
    for (char32_t c : text) Send(os::kMsgChar, c, 1);
    Step();
  }
  // Presses a key for one frame; the key is seen from the next frame on.
  void Press(std::uint8_t key) { PressWith(key, [this] { Step(); }); }

  std::unique_ptr<CTextInputBox> box;
};

TEST_F(TextInputBoxTest, ConstructionIsEmptyWhiteAndInactive) {
  CTextInputBox fresh;
  EXPECT_EQ(fresh.GetText(), "");
  EXPECT_EQ(fresh.GetCaretStops(), std::vector<int>{0});
  EXPECT_EQ(fresh.GetColor(), 0xFFFFFFu);
  EXPECT_FALSE(fresh.IsActive());
  int l = 0, t = 0, r = 0, b = 0;
  fresh.GetBounds(&l, &t, &r, &b);
  EXPECT_EQ(r, 800);
  EXPECT_EQ(b, 600);
}

TEST_F(TextInputBoxTest, CaretStopsAndTheLabel) {
  // Box glyphs at 14 pixels advance 7: each stop is where the next
  // character starts.
  struct Case {
    std::string text;
    std::vector<int> stops;
  };
  const Case cases[] = {
      {"ab", {0, 7, 14}},
      {"a  bc", {0, 7, 14, 21, 28, 35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    box->SetText(c.text);
    EXPECT_EQ(box->GetCaretStops(), c.stops);
  }
  const CTextLabel& label = box->GetTextImage().label;
  EXPECT_EQ(label.Text(), "a  bc");
  EXPECT_EQ(label.FontHeight(), 14);
  EXPECT_EQ(label.TextColor(), kInk);
  EXPECT_EQ(label.ShadowColor(), kNoColor);
  EXPECT_EQ(label.FaceName(), FaceNameOfIndex(0));
}

TEST_F(TextInputBoxTest, TypedTextGoesInAtTheCaretUpToTwentyCharacters) {
  Type(U"ab");
  EXPECT_EQ(box->GetText(), "ab");
  EXPECT_EQ(box->GetCaret(), 2);
  Press(kHomeKey);
  Type(U"c");
  EXPECT_EQ(box->GetText(), "cab");
  EXPECT_EQ(box->GetCaret(), 1);

  box->SetText("abcdefghijklmnopqrs");  // 19
  box->SetCaret(19);
  Type(U"tu");
  EXPECT_EQ(box->GetText(), "abcdefghijklmnopqrst") << "a pair typed at 19 keeps 20";
  EXPECT_EQ(box->GetCaret(), 20);
  Type(U"v");
  EXPECT_EQ(box->GetLength(), 20);
  box->SetText("abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(box->GetText(), "abcdefghijklmnopqrst") << "a longer text is cut";
  EXPECT_EQ(box->GetCaret(), 20);
}

// A sign a name cannot hold (a space, or one a file name cannot) is told
// beside the box as a letter of another alphabet is; a control character
// (what some keys send besides their edit) drops without a word.
TEST_F(TextInputBoxTest, ARefusedCharacterDropsItselfAndWhatFollows) {
  box->SetActive(true);
  const std::u32string signs = U" \"*/:<>?\\|";
  for (char32_t refused : signs + U"\x01\x1F\x7F") {
    SCOPED_TRACE(static_cast<int>(refused));
    const bool told = signs.find(refused) != std::u32string::npos;
    for (int frame = 0; frame <= CTextInputBox::kNoticeFrames; ++frame) Step();
    ASSERT_FALSE(box->IsTellingUnkept());
    box->SetText("x");
    box->SetCaret(1);
    Type(std::u32string{refused, U'a'});
    EXPECT_EQ(box->GetText(), "x");
    EXPECT_EQ(box->IsTellingUnkept(), told);
    Type(std::u32string{U'a', refused});
    EXPECT_EQ(box->GetText(), "xa") << "what came before it stays";
  }
  box->InsertChar(":", -1);
  box->InsertChar("\n", 0);
  EXPECT_EQ(box->GetText(), "xa");
}

// Keys typed faster than the frames come go in as if each came in a frame of
// its own: a refused key drops its own text only.
TEST_F(TextInputBoxTest, KeysTypedWithinOneFrameGoInOneByOne) {
  struct Case {
    std::vector<std::u32string> keys;
    const char* text;
  };
  const Case cases[] = {
      {{U"a", U"b", U"c"}, "abc"},
      {{U"a", U" ", U"b"}, "ab"},
      {{U"a", U"?x", U"b"}, "ab"},
  };
  for (const Case& c : cases) {
    box->SetText("");
    for (const std::u32string& key : c.keys) {
      Send(os::kMsgKeyDown, 'A', 0);
      for (char32_t ch : key) Send(os::kMsgChar, ch, 1);
    }
    Step();
    EXPECT_EQ(box->GetText(), c.text);
  }
}

// A key as the host reports it (its key-down and key-up messages and the
// keyboard's state, Key) and the text it typed. A key held stays down after
// it: the host repeats it, and its next key-down is that repeat.
struct HostKey {
  std::uint8_t code;
  std::u32string text;
  bool held = false;
};
constexpr std::uint8_t kLetterKey = 30;  // the key of A: no editing key
HostKey Letter(char32_t c) { return {kLetterKey, std::u32string(1, c)}; }
const HostKey kBackspace{kBackspaceKey, U""}, kBackspaceHeld{kBackspaceKey, U"", true}, kLeft{kLeftKey, U""},
    kRight{kRightKey, U""}, kHome{kHomeKey, U""}, kEnd{kEndKey, U""}, kDelete{kDeleteKey, U""};

// Keys typed faster than the frames come (a quick hand, a busy machine whose
// late frames gather keys) act as if each came in a frame of its own: every
// press counts, and each editing key acts where it came among the letters.
// Faults the rows catch: the frame's letters before its editing keys (x
// typed after BackSpace deleted, y typed after Left before x), one press of
// a key however often it came (four BackSpaces deleting one letter), and
// the host's repeat of a key held taken for a press. Control: the same keys
// at a hand's pace, a frame apart.
TEST_F(TextInputBoxTest, EveryKeyActsInTheOrderTypedHoweverManyComeInAFrame) {
  struct Case {
    const char* name;
    int caret;  // in "joinAabcd", before the keys
    std::vector<HostKey> keys;
    const char* text;
    int caretAfter;
  };
  const Case cases[] = {
      {"BackSpace then a letter", 9, {kBackspace, Letter(U'x')}, "joinAabcx", 9},
      {"four BackSpaces", 9, {kBackspace, kBackspace, kBackspace, kBackspace}, "joinA", 5},
      {"End, a letter, Left, a letter", 0, {kEnd, Letter(U'x'), kLeft, Letter(U'y')}, "joinAabcdyx", 10},
      {"a letter, Left, a letter", 9, {Letter(U'z'), kLeft, Letter(U'w')}, "joinAabcdwz", 10},
      {"Home, Delete twice, a letter", 9, {kHome, kDelete, kDelete, Letter(U'J')}, "JinAabcd", 1},
      {"Right past the end, then BackSpace", 8, {kRight, kRight, kBackspace}, "joinAabc", 8},
      {"a letter, Home, a letter", 9, {Letter(U'e'), kHome, Letter(U'n')}, "njoinAabcde", 1},
      {"BackSpace held: the host's repeat is no press of its own", 9, {kBackspaceHeld, kBackspace, Letter(U'x')},
       "joinAabcx", 9},
  };
  for (const Case& c : cases) {
    for (const bool oneFrame : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (oneFrame ? ", in one frame" : ", a frame apart"));
      box->SetText("joinAabcd");
      box->SetCaret(c.caret);
      Step();
      for (const HostKey& key : c.keys) {
        Key(key.code, true);
        for (char32_t ch : key.text) Send(os::kMsgChar, ch, 1);
        if (!key.held) Key(key.code, false);
        if (!oneFrame) {
          Step();
          Step();
        }
      }
      Step();
      Step();
      EXPECT_EQ(box->GetText(), c.text);
      EXPECT_EQ(box->GetCaret(), c.caretAfter);
    }
  }
}

// The pad's directions move the caret as the cursor keys do.
TEST_F(TextInputBoxTest, ThePadMovesTheCaret) {
  os::FakePadState& pad = input_.state.AddPad();  // x and y 0 ... 65535
  box->SetText("abc");
  box->SetCaret(3);
  Step();
  pad.Move(0, 32767);
  Step();  // the controller sees the pad at the end of this frame
  Step();
  EXPECT_EQ(box->GetCaret(), 2);
  pad.Move(32767, 32767);
  Step();
  Step();
  EXPECT_EQ(box->GetCaret(), 2) << "one press, one move";
}

TEST_F(TextInputBoxTest, DeleteAndBackspaceAtTheEnds) {
  box->SetText("abc");
  box->SetCaret(0);
  Press(kBackspaceKey);
  EXPECT_EQ(box->GetText(), "abc");
  EXPECT_EQ(box->GetCaret(), 0);
  Press(kDeleteKey);
  EXPECT_EQ(box->GetText(), "bc");
  EXPECT_EQ(box->GetCaret(), 0);
  Press(kEndKey);
  EXPECT_EQ(box->GetCaret(), 2);
  Press(kDeleteKey);
  EXPECT_EQ(box->GetText(), "bc");
  Press(kBackspaceKey);
  EXPECT_EQ(box->GetText(), "b");
  EXPECT_EQ(box->GetCaret(), 1);
  box->DeleteChar(5);
  box->DeleteChar(-1);
  EXPECT_EQ(box->GetText(), "b");
}

TEST_F(TextInputBoxTest, AHeldArrowMovesOnceThenEveryFrameAfterSixteen) {
  box->SetText("abcdefghijklmnopqrst");
  box->SetCaret(20);
  Key(kLeftKey, true);
  Step();  // the controller sees the key at the end of this frame
  std::vector<int> carets;
  for (int i = 0; i < 20; ++i) {
    Step();
    carets.push_back(box->GetCaret());
  }
  Key(kLeftKey, false);
  std::vector<int> expected(17, 19);
  expected.insert(expected.end(), {18, 17, 16});
  EXPECT_EQ(carets, expected);
  // Right stops at the end.
  Key(kRightKey, true);
  for (int i = 0; i < 30; ++i) Step();
  Key(kRightKey, false);
  EXPECT_EQ(box->GetCaret(), 20);
}

TEST_F(TextInputBoxTest, SetCaretFromXTakesTheNearestStop) {
  box->SetText("abcd");  // stops 0, 7, 14, 21, 28 from x 100
  struct Case {
    int x, caret;
  };
  const Case cases[] = {{0, 0}, {99, 0}, {103, 0}, {104, 1}, {110, 1}, {111, 2}, {500, 4}, {128, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    box->SetCaretFromX(c.x);
    EXPECT_EQ(box->GetCaret(), c.caret);
    EXPECT_EQ(box->GetBlink(), 0);
  }
}

TEST_F(TextInputBoxTest, TheCaretBlinksOnlyWhileActive) {
  box->SetText("ab");
  box->SetCaret(1);
  // Below the glyphs, which are 10 rows tall.
  auto caretShown = [&] { return Pixel(100 + 7, 66) == kInk; };
  std::vector<bool> shown;
  for (int i = 0; i < 33; ++i) {
    Step();
    shown.push_back(caretShown());
  }
  std::vector<bool> expected(16, true);
  expected.insert(expected.end(), 16, false);
  expected.push_back(true);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(Pixel(100 + 7, 68), kInk);
  EXPECT_NE(Pixel(100 + 7, 69), kInk) << "to the bottom, less one";
  EXPECT_EQ(Pixel(100 + 2, 55), kInk) << "the text is drawn";

  box->SetActive(false);
  for (int i = 0; i < 40; ++i) {
    Step();
    EXPECT_FALSE(caretShown());
  }
  EXPECT_EQ(Pixel(100 + 2, 55), kInk) << "the text is drawn";
  Type(U"x");
  Press(kHomeKey);
  Press(kBackspaceKey);
  EXPECT_EQ(box->GetText(), "ab");
  EXPECT_EQ(box->GetCaret(), 1);
}

// A typed letter the text's code page cannot hold is told beside the box,
// in the words and at the place its owner gives, for a few seconds, while
// the box is active; the letters typed with it that can be kept are kept.
TEST_F(TextInputBoxTest, ALetterTheTextCannotHoldIsToldBesideTheBox) {
  constexpr ColorRef kNoticeInk = 0x0020C0E0;
  constexpr int kLeft = 100, kTop = 80;
  // Box glyphs at 12 pixels advance 6: "one two" fits 48 pixels, "three" goes on.
  box->SetUnkeptNotice("one two three", kLeft, kTop, kLeft + 48, kNoticeInk);
  EXPECT_EQ(box->GetNoticeImage().label.Text(), "one two\nthree");
  EXPECT_EQ(box->GetNoticeImage().label.FontHeight(), CTextInputBox::kNoticeFontSize);
  const auto noticeShown = [&] { return Pixel(kLeft + 2, kTop + 5) == kNoticeInk; };
  Step();
  EXPECT_FALSE(noticeShown());

  Type(U"\u0444");  // Cyrillic: the Western page has no such letter
  EXPECT_EQ(box->GetText(), "");
  EXPECT_TRUE(box->IsTellingUnkept());
  EXPECT_TRUE(noticeShown());
  Type(U"a\u0444");
  EXPECT_EQ(box->GetText(), "a") << "what can be kept is";
  Type(U"b");
  EXPECT_EQ(box->GetText(), "ab");
  EXPECT_TRUE(noticeShown()) << "still, after a letter kept";
  for (int frame = 2; frame < CTextInputBox::kNoticeFrames; ++frame) Step();
  EXPECT_TRUE(noticeShown());
  Step();
  EXPECT_FALSE(box->IsTellingUnkept());
  EXPECT_FALSE(noticeShown());

  Type(U"\u0444");
  box->SetActive(false);
  Step();
  EXPECT_FALSE(noticeShown()) << "only while the box is active";

  // Words without spaces (Japanese) wrap after the last character that fits.
  os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
  const std::string a = "\x82\xA0";  // hiragana a, 12 pixels wide
  box->SetUnkeptNotice(a + a + a, kLeft, kTop, kLeft + 24, kNoticeInk);
  EXPECT_EQ(box->GetNoticeImage().label.Text(), a + a + "\n" + a);
}

TEST_F(TextInputBoxTest, ADoubleByteCharacterIsOneCharacter) {
  os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
  os::ScopedCodePage system(os::CodePage::kJapanese);
  const std::string a = "\x82\xA0";  // hiragana a
  box->SetText("x" + a + "y");
  EXPECT_EQ(box->GetLength(), 3);
  EXPECT_EQ(box->GetCaretStops(), (std::vector<int>{0, 7, 21, 28})) << "a full-width character is 14 wide";
  box->SetCaretFromX(100 + 14);
  EXPECT_EQ(box->GetCaret(), 1) << "of two stops as near, the first";
  box->SetCaret(2);
  Press(kBackspaceKey);
  EXPECT_EQ(box->GetText(), "xy");
  EXPECT_EQ(box->GetCaret(), 1);

  box->SetText("abcdefghijklmnopqrs");
  box->SetCaret(19);
  Type(U"\u3042");
  EXPECT_EQ(box->GetText(), "abcdefghijklmnopqrs" + a);
  EXPECT_EQ(box->GetLength(), 20);
  EXPECT_EQ(box->GetCaret(), 20);
  Press(kLeftKey);
  EXPECT_EQ(box->GetCaret(), 19);
  Press(kDeleteKey);
  EXPECT_EQ(box->GetText(), "abcdefghijklmnopqrs") << "the pair goes whole";

  // A trail byte that reads as a backslash is not refused.
  const std::string so = "\x83\x5C";
  box->SetText("");
  box->InsertChar(so, -1);
  EXPECT_EQ(box->GetText(), so);
  // Twenty pairs: 40 bytes, 20 characters.
  std::string pairs;
  for (int i = 0; i < 22; ++i) pairs += a;
  box->SetText(pairs);
  EXPECT_EQ(box->GetLength(), 20);
  EXPECT_EQ(box->GetText().size(), 40u);
}

}  // namespace
