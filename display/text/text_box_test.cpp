#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/text/char_wrap_box.h"
#include "display/text/text_label.h"
#include "display/text/text_markup.h"
#include "display/text/word_wrap_box.h"
#include "platform/app/application.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

// The box font's arithmetic: a half-width character advances size / 2 (one
// more in bold), a full-width one size; a label measures its advances + 4
// by the size + 3.
constexpr int kHalf = 14;  // at the default size 28

struct Drawn {
  std::string text;
  bool bold = false;
  int size = 0;
  Rect run;
};

class RecordingWordBox : public CWordWrapTextBox {
 public:
  std::vector<Drawn> drawn;

 protected:
  void RenderRunText(const CMarkupState& state, const std::string& word, Rect& run) override {
    CWordWrapTextBox::RenderRunText(state, word, run);
    drawn.push_back({word, state.bold, state.fontSize, run});
  }
};

class RecordingCharBox : public CCharWrapTextBox {
 public:
  std::vector<Drawn> drawn;

 protected:
  void RenderChar(const CMarkupState& state, int character, const Rect& run) override {
    CCharWrapTextBox::RenderChar(state, character, run);
    drawn.push_back({CharacterBytes(character), state.bold, state.fontSize, run});
  }
};

// One of the two boxes, for the cases they share.
struct EitherBox {
  explicit EitherBox(bool characters) : characters(characters) {}
  CTextBox& Box() { return characters ? static_cast<CTextBox&>(chars) : words; }
  std::vector<Drawn>& Record() { return characters ? chars.drawn : words.drawn; }

  bool characters;
  RecordingWordBox words;
  RecordingCharBox chars;
};

std::vector<std::string> Texts(const std::vector<Drawn>& drawn) {
  std::vector<std::string> texts;
  for (const Drawn& d : drawn) texts.push_back(d.text);
  return texts;
}

std::vector<Rect> Runs(const CTextBox& box) {
  std::vector<Rect> runs;
  for (const auto& run : const_cast<TextRuns&>(box.GetRuns())) runs.push_back(*run.pointer);
  return runs;
}

class TextBoxTest : public ::testing::Test {
 protected:
  // A factory state (gap 0) over the text.
  static CMarkupState State(const char* text, int widthLimit = 640) {
    CMarkupState state;
    state.gap = 0;
    state.widthLimit = widthLimit;
    state.SetText(text);
    return state;
  }
  template <class Box>
  static void LayOut(Box& box, const CMarkupState& state) {
    box.SetState(state);
    box.Layout();
  }

  os::FakeFontEngine fonts;
  os::ScopedFontEngine scope{fonts};
  os::ScopedTextCodePage page{os::CodePage::kWestern};
  ScopedThreadContext context;
  CHeadlessDisplay display;
  void SetUp() override { ASSERT_EQ(display.SetMode(64, 48, PF_XRGB8888), 0); }
};

// --- The markup -------------------------------------------------------------------

std::vector<int> Tokens(CMarkupState& state, bool skipBlanks = false) {
  std::vector<int> tokens;
  for (int i = 0; i < 64; ++i) {
    int c = 0;
    const int token = ReadMarkupToken(state, skipBlanks, &c);
    tokens.push_back(token == MARKUP_CHAR ? c : -100 - token);
    if (token == MARKUP_END) break;
  }
  return tokens;
}
constexpr int kBreak = -101, kEnd = -102, kError = -103;

TEST(MarkupTest, FontSizesAndColours) {
  struct Case {
    const char* text;
    int size;
    ColorRef color;
  };
  const Case cases[] = {
      {"<font size=\"-1\">", 18, 0xFFFFFF}, {"<FONT size=\"-2\">", 14, 0xFFFFFF},
      {"<Font SIZE=\"5\">", 140, 0xFFFFFF}, {"<FONT size=\"+1\">", 42, 0xFFFFFF},
      {"<FONT size=\"0\">", 28, 0xFFFFFF},  {"<FONT size=\"3\">", 84, 0xFFFFFF},
      {"<FONT size=\"-4\">", 7, 0xFFFFFF},  {"<FONT color=\"#FF0000\">", 28, 0x0000FF},
      {"<FONT\tcolor=\"#12abCD\"  size=\"2\" >", 56, 0xCDAB12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CMarkupState state;
    state.SetText(c.text);
    EXPECT_EQ(Tokens(state), (std::vector<int>{kEnd}));
    EXPECT_EQ(state.fontSize, c.size);
    EXPECT_EQ(state.color, c.color);
    EXPECT_EQ(state.sizeStack, (std::vector<std::int32_t>{28}));
  }
}

TEST(MarkupTest, TagsAndCharacters) {
  CMarkupState state;
  state.hAlign = ALIGN_CENTRE;
  state.SetText("a</FONT><b>b</B>\r\n<br>c</p><Hr>d");
  EXPECT_EQ(Tokens(state), (std::vector<int>{'a', 'b', kBreak, 'c', kBreak, kEnd}));
  EXPECT_EQ(state.hAlign, ALIGN_LEFT);  // "</p>" puts it back
  EXPECT_FALSE(state.bold);
  EXPECT_TRUE(state.faceStack.empty());
  EXPECT_STREQ(state.cursor, "d");  // behind the "<HR>"

  // A "<" that starts no tag is a character; so are spaces without blank
  // skipping, which the character box drops before tags only.
  CMarkupState loose;
  loose.SetText("<X a <BR>");
  EXPECT_EQ(Tokens(loose), (std::vector<int>{'<', 'X', ' ', 'a', ' ', kBreak, kEnd}));
  loose.SetText("<X a <BR>");
  EXPECT_EQ(Tokens(loose, true), (std::vector<int>{'<', 'X', ' ', 'a', kBreak, kEnd}));

  // The FONT tag's stacks come back on "</FONT>".
  CMarkupState font;
  font.SetText("<FONT size=\"2\" color=\"#00FF00\">x</FONT>");
  Tokens(font);
  EXPECT_EQ(font.fontSize, 28);
  EXPECT_EQ(font.color, 0xFFFFFFu);
}

TEST(MarkupTest, MalformedTagsEndTheText) {
  for (const char* text : {"<FONT size=3>x", "<FONT size=\"\">x", "<FONT size=\"2>x", "<FONT size=\"-\">x",
                           "<FONT color=\"FF0000\">x", "<FONT color=\"#\">x", "<FONT face=\"a\">x", "<FONT",
                           "<FONT size=\"2\"", "<FONT size="}) {
    SCOPED_TRACE(text);
    CMarkupState state;
    state.SetText(text);
    EXPECT_EQ(Tokens(state), (std::vector<int>{kError, kEnd}));
    EXPECT_EQ(*state.cursor, '\0');
  }
  // Thirty-two FONT tags may be open, not one more.
  std::string deep;
  for (std::size_t i = 0; i < kFontStackDepth; ++i) deep += "<FONT>";
  CMarkupState state;
  state.SetText(deep.c_str());
  EXPECT_EQ(Tokens(state), (std::vector<int>{kEnd}));
  deep += "<FONT>x";
  state.SetText(deep.c_str());
  EXPECT_EQ(Tokens(state), (std::vector<int>{kError, kEnd}));
}

TEST(MarkupTest, DoubleByteCharactersFollowTheTextCodePage) {
  CMarkupState state;
  {
    os::ScopedTextCodePage japanese(os::CodePage::kJapanese);
    state.SetText("\x82\xa0x\x81");  // "あ", x, then a lead byte cut off by the end
    EXPECT_EQ(Tokens(state), (std::vector<int>{0xA082, 'x', kEnd}));
    EXPECT_EQ(CharacterBytes(0xA082), "\x82\xa0");
  }
  os::ScopedTextCodePage western(os::CodePage::kWestern);
  state.SetText("\x82\xa0");
  EXPECT_EQ(Tokens(state), (std::vector<int>{0x82, 0xA0, kEnd}));
}

TEST(MarkupTest, StateOperations) {
  CMarkupState state;
  EXPECT_EQ(state.widthLimit, 640);
  EXPECT_EQ(state.gap, 4);
  EXPECT_EQ(state.shadowColor, kNoColor);
  state.SetBaseSize(20);
  EXPECT_EQ(state.fontSize, 20);
  EXPECT_EQ(state.lineHeight, 22);
  const char* text = "abcdef";
  state.SetText(text);
  state.SetOffset(3);
  EXPECT_EQ(state.GetOffset(), 3);
  EXPECT_EQ(state.cursor, text + 3);
}

TEST_F(TextBoxTest, FactoriesFollowTheLanguage) {
  CLinkedPtr<CMarkupState> state;
  for (int language : {0, 1, 5, 7}) {
    SetTextBoxFactory(language);
    CreateMarkupState(state);
    EXPECT_EQ(state->gap, 0);
    // Index 7 changes nothing: the last, the word box's, stays.
    EXPECT_EQ(state->face, language == 0 ? 2 : 0);
    CTextBoxRef box;
    const char* text = "ab";
    state->SetText(text);
    box.SetState(*state);
    box.Layout();
    EXPECT_EQ(box.GetRuns().Size(), language == 0 ? 2u : 1u);
  }
  SetTextBoxFactory(1);
}

// --- The word box -----------------------------------------------------------------

TEST_F(TextBoxTest, WordsShareALineUntilItIsFull) {
  RecordingWordBox box;
  LayOut(box, State("ab cd"));
  // "ab " is 3 x 14 + 4 wide, "cd" 2 x 14 + 4; each run gives back the margin.
  EXPECT_EQ(Runs(box), (std::vector<Rect>{{0, 0, 42, 31}, {42, 0, 70, 31}}));
  int w = 0, h = 0;
  box.GetSurface()->GetSize(&w, &h);
  EXPECT_EQ(w, 74);
  EXPECT_EQ(h, 33);
  box.Reveal(-1);
  EXPECT_EQ(Texts(box.drawn), (std::vector<std::string>{"ab ", "cd"}));
  EXPECT_TRUE(box.IsComplete());
  EXPECT_NE(box.GetSurface()->GetPixel(2, 2) & 0xFFFFFF, 0u);  // the first glyph's box

  // Too narrow for both: the second word starts the next line.
  RecordingWordBox narrow;
  LayOut(narrow, State("ab cd", 60));
  EXPECT_EQ(Runs(narrow), (std::vector<Rect>{{0, 0, 42, 31}, {0, 33, 28, 64}}));
  // Leading spaces and hyphens belong to the word, one trailing one ends it;
  // CR and LF inside a word are skipped.
  LayOut(narrow, State("  -a-b\r\nc d"));
  narrow.Reveal(-1);
  EXPECT_EQ(Texts(narrow.drawn), (std::vector<std::string>{"  -a-", "bc ", "d"}));
}

TEST_F(TextBoxTest, ATooWideWordShrinksDownToSizeTwo) {
  RecordingWordBox box;
  LayOut(box, State("abcdefgh xy", 12));
  // At sizes 3 and 2 the eight characters advance 1 each: 12, never below.
  ASSERT_EQ(box.GetRuns().Size(), 2u);
  // "abcdefgh " at size 2 (advances 9, height 5), sticking out, at the
  // bottom of a line of the line height.
  EXPECT_EQ(Runs(box)[0], (Rect{0, 25, 9, 30}));
  box.Reveal(-1);
  ASSERT_EQ(box.drawn.size(), 2u);
  EXPECT_EQ(box.drawn[0].run.Width(), 9 + 4);  // the image drawn at size 2
  EXPECT_EQ(box.drawn[0].run.Height(), 5);
}

TEST_F(TextBoxTest, ALoneDotOrCommaStaysOnItsLine) {
  for (const char* text : {"abcd .", "abcd ,", "abcd x"}) {
    SCOPED_TRACE(text);
    RecordingWordBox box;
    LayOut(box, State(text, 80));
    // "abcd " leaves 10 of 80; the last word needs 18.
    ASSERT_EQ(box.GetRuns().Size(), 2u);
    const bool stays = text[5] != 'x';
    EXPECT_EQ(Runs(box)[1], stays ? (Rect{70, 0, 84, 31}) : (Rect{0, 33, 14, 64}));
  }
}

TEST_F(TextBoxTest, ABoldRunFollowsWithoutAGap) {
  RecordingWordBox box;
  LayOut(box, State("a<B>b</B>"));
  EXPECT_EQ(Runs(box), (std::vector<Rect>{{0, 0, kHalf, 31}, {kHalf, 0, kHalf + kHalf + 1, 31}}));
  box.Reveal(-1);
  ASSERT_EQ(box.drawn.size(), 2u);
  EXPECT_FALSE(box.drawn[0].bold);
  EXPECT_TRUE(box.drawn[1].bold);
}

TEST_F(TextBoxTest, LineBreaksAlignmentAndSpacing) {
  struct Case {
    const char* text;
    int base;
    int hAlign;
    int vAlign;
    Rect last;
  };
  const Case cases[] = {
      // Two blank lines as high as the line height (22), then the word.
      {"<BR><BR>ab", 20, ALIGN_LEFT, VALIGN_BOTTOM, {0, 44, 20, 67}},
      // Centred: the line (20) is 100 narrower than the limit (120).
      {"ab", 20, ALIGN_CENTRE, VALIGN_BOTTOM, {50, 0, 70, 23}},
      {"ab", 20, ALIGN_RIGHT, VALIGN_BOTTOM, {100, 0, 120, 23}},
      // "</P>" ends a centred line and the next starts at the left.
      {"ab</P>cd", 20, ALIGN_CENTRE, VALIGN_BOTTOM, {0, 25, 20, 48}},
      // A small word below a large one: at the bottom, in the middle, on top.
      {"<FONT size=\"2\">a</FONT>b", 20, ALIGN_LEFT, VALIGN_BOTTOM, {20, 20, 30, 43}},
      {"<FONT size=\"2\">a</FONT>b", 20, ALIGN_LEFT, VALIGN_MIDDLE, {20, 10, 30, 33}},
      {"<FONT size=\"2\">a</FONT>b", 20, ALIGN_LEFT, VALIGN_TOP, {20, 0, 30, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CMarkupState state = State(c.text, 120);
    state.SetBaseSize(c.base);
    state.hAlign = c.hAlign;
    state.vAlign = c.vAlign;
    RecordingWordBox box;
    LayOut(box, state);
    ASSERT_FALSE(box.GetRuns().Size() == 0);
    EXPECT_EQ(Runs(box).back(), c.last);
  }
}

TEST_F(TextBoxTest, RevealGoesWordByWord) {
  RecordingWordBox box;
  LayOut(box, State("one two three four five"));
  const std::vector<Rect> laid = Runs(box);
  ASSERT_EQ(laid.size(), 5u);
  box.Reveal(2);
  EXPECT_EQ(Texts(box.drawn), (std::vector<std::string>{"one ", "two "}));
  box.Reveal(2);
  EXPECT_EQ(box.drawn.size(), 4u);
  EXPECT_FALSE(box.IsComplete());
  box.Reveal(2);
  EXPECT_EQ(box.drawn.back().text, "five");
  EXPECT_TRUE(box.IsComplete());
  // Every word is drawn where it was laid out, at the size it was measured.
  for (std::size_t i = 0; i < box.drawn.size(); ++i) {
    EXPECT_EQ(box.drawn[i].run.left, laid[i].left);
    EXPECT_EQ(box.drawn[i].run.Width(), laid[i].Width() + 4);
  }
}

TEST_F(TextBoxTest, PagesEndAtARule) {
  for (bool characters : {false, true}) {
    SCOPED_TRACE(characters ? "character box" : "word box");
    EitherBox either(characters);
    CTextBox& box = either.Box();
    auto& drawn = either.Record();
    LayOut(box, State("<B>one<HR>two <FONT size=\"-2\">x"));
    box.Reveal(-1);
    EXPECT_TRUE(box.IsComplete());
    EXPECT_TRUE(box.HasText());
    const std::size_t firstPage = drawn.size();
    EXPECT_EQ(firstPage, characters ? 3u : 1u);
    box.NextPage();
    box.Layout();
    box.Reveal(-1);
    ASSERT_GT(drawn.size(), firstPage);
    EXPECT_TRUE(drawn[firstPage].bold);  // the style in force after the rule
    EXPECT_EQ(drawn.back().size, 14);
    EXPECT_TRUE(box.IsComplete());
    EXPECT_FALSE(box.HasText());
  }
}

TEST_F(TextBoxTest, MarkupErrorsAndFontFailuresEndThePageInStep) {
  for (bool characters : {false, true}) {
    SCOPED_TRACE(characters ? "character box" : "word box");
    EitherBox either(characters);
    CTextBox& box = either.Box();
    auto& drawn = either.Record();
    LayOut(box, State("ab <FONT size=x>cd"));
    box.Reveal(-1);
    EXPECT_EQ(drawn.size(), box.GetRuns().Size());
    EXPECT_EQ(drawn.size(), characters ? 2u : 1u);
    EXPECT_TRUE(box.IsComplete());
    EXPECT_FALSE(box.HasText());

    // No font: nothing measures, an empty page.
    fonts.SetFailing(true);
    drawn.clear();
    LayOut(box, State("ab cd"));
    box.Reveal(-1);
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(box.IsComplete());
    int w = 0, h = 0;
    box.GetSurface()->GetSize(&w, &h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    fonts.SetFailing(false);
  }
}

TEST_F(TextBoxTest, AnEmptyTextIsOnePixelAndComplete) {
  for (const char* text : {"", "<BR><BR>", "<B>"}) {
    SCOPED_TRACE(text);
    RecordingWordBox box;
    LayOut(box, State(text));
    EXPECT_TRUE(box.IsComplete());
    EXPECT_EQ(box.GetRuns().Size(), 0u);
    int w = 0, h = 0;
    box.GetSurface()->GetSize(&w, &h);
    EXPECT_EQ(w * h, 1);
  }
}

// --- The character box --------------------------------------------------------------

class CharBoxTest : public TextBoxTest {
 protected:
  // Full-width characters at size 10 measure 14 x 13 and take 10 of the line:
  // three fit in 34.
  static CMarkupState Japanese(const char* text, int widthLimit = 34) {
    CMarkupState state = State(text, widthLimit);
    state.face = 2;
    state.SetBaseSize(10);
    return state;
  }
  // The line of each run, by its top.
  static std::vector<int> Lines(const CTextBox& box) {
    std::vector<int> lines;
    for (const Rect& r : Runs(box)) lines.push_back(r.top / 14);
    return lines;
  }
  os::ScopedTextCodePage japanese{os::CodePage::kJapanese};
};

#define J_A "\x82\xa0"   // あ
#define J_I "\x82\xa2"   // い
#define J_U "\x82\xa4"   // う
#define J_E "\x82\xa6"   // え
#define J_O "\x82\xa8"   // お
#define J_DOT "\x81\x42"  // 。
#define J_COMMA "\x81\x41"  // 、

TEST_F(CharBoxTest, FullStopsAndCommasHangAtTheLineEnd) {
  struct Case {
    const char* text;
    std::vector<int> lines;
  };
  const Case cases[] = {
      {J_A J_I J_U J_E, {0, 0, 0, 1}},
      // "。" would begin a line: it hangs, and "え" begins the next one.
      {J_A J_I J_U J_DOT J_E, {0, 0, 0, 0, 1}},
      {J_A J_I J_U J_COMMA J_E, {0, 0, 0, 0, 1}},
      // Two in a row: neither hangs, the first begins the next line.
      {J_A J_I J_U J_DOT J_DOT J_E, {0, 0, 0, 1, 1, 1}},
      // One hangs per line: the next line's stop at its end hangs again.
      {J_A J_I J_U J_DOT J_E J_O J_A J_DOT J_I, {0, 0, 0, 0, 1, 1, 1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(os::DecodeToUtf8(os::CodePage::kJapanese, c.text));
    RecordingCharBox box;
    LayOut(box, Japanese(c.text));
    EXPECT_EQ(Lines(box), c.lines);
  }
  // The hanging stop sticks out of the limit.
  RecordingCharBox box;
  LayOut(box, Japanese(J_A J_I J_U J_DOT J_E));
  EXPECT_EQ(Runs(box)[3], (Rect{30, 0, 40, 13}));
}

// A run of Latin letters or digits is a word a reader takes whole: a line
// that would end inside it ("Ta" over "b", "1" over "5") breaks before it,
// when the run fits on a line of its own. Full-width characters take 10 of
// the 34 of a line (three to a line), these letters and digits 5 (six).
TEST_F(CharBoxTest, ALatinWordOrNumberIsKeptWhole) {
  struct Case {
    const char* text;
    std::vector<int> lines;
  };
  const Case cases[] = {
      // Would break inside the word or the number: they begin the next line.
      {J_A J_I "Tab", {0, 0, 1, 1, 1}},
      {J_A J_I "150" J_U, {0, 0, 1, 1, 1, 1}},
      {J_A "Enter" J_U, {0, 1, 1, 1, 1, 1, 2}},
      // Controls: a run that ends on its line stays there; one after a line
      // break or at a line's start is placed as any character; one longer
      // than a line breaks where it must.
      {J_A "15" J_U, {0, 0, 0, 0}},
      {"Tab" J_A J_I, {0, 0, 0, 0, 1}},
      {J_A J_I "<BR>Tab", {0, 0, 1, 1, 1}},
      {J_A "abcdefghijk", {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2}},
      // Two runs apart: each is kept whole on its own.
      {"ab" J_A "cd" J_I "ef", {0, 0, 0, 0, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordingCharBox box;
    LayOut(box, Japanese(c.text));
    EXPECT_EQ(Lines(box), c.lines);
  }
}

TEST_F(CharBoxTest, WideCharactersBlanksAndBreaks) {
  // A character wider than the box goes on a new line after an empty one.
  RecordingCharBox wide;
  LayOut(wide, Japanese(J_A, 10));
  EXPECT_EQ(Runs(wide), (std::vector<Rect>{{0, 12, 10, 25}}));

  // Spaces right before a tag vanish with it; other spaces are characters.
  RecordingCharBox box;
  LayOut(box, Japanese("a  <BR>b c", 200));
  box.Reveal(-1);
  EXPECT_EQ(Texts(box.drawn), (std::vector<std::string>{"a", "b", " ", "c"}));
}

TEST_F(CharBoxTest, RevealDrawsFourCharactersAUnit) {
  RecordingCharBox box;
  LayOut(box, Japanese(J_A J_I "<BR>" J_U J_E J_O J_A, 200));
  ASSERT_EQ(box.GetRuns().Size(), 6u);
  box.Reveal(1);  // the line break does not count
  EXPECT_EQ(Texts(box.drawn), (std::vector<std::string>{J_A, J_I, J_U, J_E}));
  EXPECT_FALSE(box.IsComplete());
  box.Reveal(1);
  EXPECT_EQ(box.drawn.size(), 6u);
  box.Reveal(1);
  EXPECT_TRUE(box.IsComplete());
  // A double-byte character is one run, drawn from both bytes.
  EXPECT_EQ(box.drawn[0].run, Runs(box)[0]);
  EXPECT_EQ(fonts.Opened().back().height, 10);
  EXPECT_NE(box.GetSurface()->GetPixel(2, 2) & 0xFFFFFF, 0u);
}

TEST_F(CharBoxTest, SeekingFindsTheStyleAtTheOffset) {
  CCharWrapLayout layout;
  const char* text = "<B><FONT size=\"2\">" J_A "</FONT>" J_I;
  layout.initial = Japanese(text);
  layout.initial.SetOffset(static_cast<int>(std::string_view(text).find(J_A)) + 2);
  EXPECT_EQ(layout.SeekToOffset(layout.initial.GetOffset()), 0);
  EXPECT_TRUE(layout.initial.bold);
  EXPECT_EQ(layout.initial.fontSize, 20);
  const char* broken = "<FONT size=x>" J_A;
  layout.initial = Japanese(broken);
  layout.initial.SetOffset(5);
  EXPECT_EQ(layout.SeekToOffset(5), 1);
}

}  // namespace
