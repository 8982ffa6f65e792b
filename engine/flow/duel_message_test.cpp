/*
 * Checks the message markup and the life of a dialog request against a screen and a shell that
 * exist in memory. The fixture wires these doubles into the duel's services; a test sets their
 * fields, calls the duel functions and reads what the screen was given. No test closes a dialog:
 * the screen reports busy or alive just as its flags say, so a test can run the next request at
 * once.
 */
#include "engine/flow/duel_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/cards/card_db.h"
#include "engine/flow/headless.h"
#include "engine/state/fake_card_lookup.h"

namespace engine::testing {
namespace {

// The language is a plain field so that one test can build the same text both ways; it starts at
// 1, which turns the double-byte handling off.
class MessageShell : public MemoryShell {
 public:
  int language = 1;
  int language_index() const override { return language; }
};

// Keeps the last message dialog presented, ignoring other presentations. An empty `dialog`
// therefore proves that no message dialog has reached the screen yet.
class DialogScreen : public HeadlessScreen {
 public:
  std::optional<Presentation> dialog;
  std::string text;
  bool busy = false;
  bool alive = false;
  void present(const Presentation& what) override {
    if (what.kind != Show::MessageDialog) return;
    dialog = what;
    // Copied into a string of its own, so the tests can compare it whatever happens to the message
    // record later.
    text = std::string(what.text);
  }
  bool is_card_choice_busy() const override { return busy; }
  // A busy choice counts as alive too, while `alive` alone gives a prompt that lives without being
  // busy.
  bool is_dialog_alive() const override { return alive || busy; }
};

class MessageTest : public ::testing::Test {
 protected:
  MessageTest() {
    cards.add_card(card::kHandDamageStopper);
    cards.set_text(250, "Use the effect of %s?");
    cards.set_text(229, "@0Go to the @5battle@0 phase?\nSure?");
    // The duel gets the addresses of the members declared before it, so they are built earlier and
    // destroyed later than the duel that uses them.
    duel.io = DuelServices{&cards, &screen, &shell, &rules, nullptr, &screen, nullptr};
  }
  std::string build(std::string_view text) { return duel_build_message_text(duel, text); }

  FakeCardLookup cards;
  DialogScreen screen;
  MessageShell shell;
  NoRules rules;
  Duel duel;
};

TEST_F(MessageTest, ColourMarksAndLineBreaksBecomeMarkup) {
  struct Case {
    std::string_view text;
    std::string_view markup;
  };
  // Covers a dropped leading "@0", a later one that closes a tag, marks side by side, and "@"
  // signs that are no marks. In "@@3" the first "@" is followed by no digit, so it stays and the
  // second one starts the mark.
  const Case cases[] = {
      {"@0Hello", "Hello"},
      {"x@0y", "x</FONT>y"},
      {"a@5b", "a<FONT color=\"#00ff00\">b"},
      {"@1@9", "<FONT color=\"#ffffff\"><FONT color=\"#808080\">"},
      {"@x and @", "@x and @"},
      {"@@3", "@<FONT color=\"#fa8fe2\">"},
      {"one\ntwo", "one<BR>two"},
      {"\n\n", "<BR><BR>"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(build(c.text), c.markup) << c.text;
}

TEST_F(MessageTest, AGameTextIsBuiltByItsId) {
  EXPECT_EQ(duel_build_message_text(duel, TextId{229}),
            "Go to the <FONT color=\"#00ff00\">battle</FONT> phase?<BR>Sure?");
}

TEST_F(MessageTest, JapaneseKeepsTheBytesOfADoubleByteCharacterWhole) {
  // A full-width space (0x81 0x40) before a digit: its second byte is no mark.
  const std::string text = "\x81\x40" "1\n@2";
  shell.language = 0;
  EXPECT_EQ(build(text), "\x81\x40" "1<BR><FONT color=\"#8cffd8\">");
  shell.language = 1;
  // Outside Japanese 0x81 is an ordinary byte, and 0x40 is "@": with the "1" after it, it becomes
  // the white tag.
  EXPECT_EQ(build(text), "\x81<FONT color=\"#ffffff\"><BR><FONT color=\"#8cffd8\">");
}

// The real Japanese game texts of the build (code page 932) come through
// whole, "@" trail bytes (枚, 機) included.
TEST_F(MessageTest, RealJapaneseTextsKeepTheirDoubleByteCharacters) {
  CardDatabase japanese;
  ASSERT_TRUE(japanese.LoadLanguage(LANG_JAPANESE));
  shell.language = 0;
  int texts = 0, atTrails = 0;
  for (unsigned id = 1; id < 5000; ++id) {
    const std::string text = japanese.DlgText(id);
    if (text.empty()) continue;
    ++texts;
    // The expected text is worked out by a separate loop that changes line breaks only. A game
    // text with a colour mark outside a double-byte character would therefore fail here, as would
    // a changed trail byte.
    std::string expected;
    bool atTrail = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
      if (lead && i + 1 < text.size()) {
        atTrail = atTrail || text[i + 1] == '@';
        // i++ steps over the trail byte here, and the loop's own step then moves past the lead
        // byte's place.
        expected += text.substr(i++, 2);
      } else {
        expected += text[i] == '\n' ? std::string("<BR>") : std::string(1, text[i]);
      }
    }
    EXPECT_EQ(build(text), expected) << "text " << id;
    atTrails += atTrail;
  }
  // These two counts keep the test from passing on an empty database or on texts that never reach
  // the "@" trail byte case.
  EXPECT_GT(texts, 250);
  EXPECT_GT(atTrails, 0) << "no text holds a character whose second byte is \"@\"";
}

TEST_F(MessageTest, SettingAMessageClearsTheAnswerAndAsksForAnOkDialog) {
  duel.rec.ui_answer = 5;
  duel_set_message(duel, TextId{229});
  EXPECT_EQ(duel.rec.ui_answer, 0);
  EXPECT_EQ(duel_run_dialog(duel), 1);
  ASSERT_TRUE(screen.dialog);
  EXPECT_EQ(screen.dialog->a, DLG_OK);
  EXPECT_EQ(screen.text, "Go to the <FONT color=\"#00ff00\">battle</FONT> phase?<BR>Sure?");
  // The screen's flags are both false, so 0 here comes from the cleared pending flag alone.
  EXPECT_EQ(duel_run_dialog(duel), 0);  // built once
}

TEST_F(MessageTest, EachDialogKindGetsItsValues) {
  struct Case {
    int kind;
    u32 value;
    int a, b, c;
  };
  const u16 card = cards.number_to_index(card::kHandDamageStopper);
  // The two-card value 57 is below 0x10000 and gives the flag 1; with bit 16 set the flag is 0
  // while the card stays the same. The last two rows show that an unknown kind falls back to
  // yes/no and drops the value.
  const Case cases[] = {
      {DLG_OK, 0, DLG_OK, 0, 0},
      {DLG_YES_NO, 0, DLG_YES_NO, 0, 0},
      {DLG_YES_NO, kYesNoRestsOnNo, DLG_YES_NO, 0, 1},
      {DLG_CARD_CHOICE, 7, DLG_CARD_CHOICE, -1, 0},
      {DLG_CARD_CHOICE_VALUE, 2, DLG_CARD_CHOICE_VALUE, 2, 0},
      {DLG_ICON_CHOICE_20, 0, DLG_ICON_CHOICE_20, 0, 0},
      {DLG_ICON_CHOICE_6, 0x2A03, DLG_ICON_CHOICE_6, 3, 0x2A},
      {DLG_TWO_CARD_CHOICE, 57, DLG_TWO_CARD_CHOICE, card, 1},
      {DLG_TWO_CARD_CHOICE, 0x10000 | 57, DLG_TWO_CARD_CHOICE, card, 0},
      {DLG_COIN_CALL, 0, DLG_COIN_CALL, 0, 0},
      {DLG_CARD_LIST, 0, DLG_CARD_LIST, 0, 0},
      {DLG_RITUAL, 9, DLG_RITUAL, 9, 0},
      {42, 0, DLG_YES_NO, 0, 0},
      {42, kYesNoRestsOnNo, DLG_YES_NO, 0, 0},
  };
  for (const Case& c : cases) {
    // Each round sets a fresh request, which marks it pending again after the round before has
    // presented its own.
    duel_ask(duel, "?", c.kind, c.value);
    ASSERT_EQ(duel_run_dialog(duel), 1);
    EXPECT_EQ(screen.dialog->a, c.a) << c.kind;
    EXPECT_EQ(screen.dialog->b, c.b) << c.kind;
    EXPECT_EQ(screen.dialog->c, c.c) << c.kind;
  }
}

TEST_F(MessageTest, ABusyDialogHoldsTheRulesAndTheNextDialog) {
  screen.busy = true;
  duel_set_message(duel, "later");
  EXPECT_EQ(duel_run_dialog(duel), 1);
  // The call returned 1 without presenting anything: the request stays pending and is shown by the
  // first call after the screen is free.
  EXPECT_FALSE(screen.dialog);
  screen.busy = false;
  EXPECT_EQ(duel_run_dialog(duel), 1);
  EXPECT_EQ(screen.text, "later");
}

TEST_F(MessageTest, APromptThatLivesWithoutBeingBusyHoldsTheNextDialogToo) {
  // The discard and ritual prompts leave the board the clicks (not busy)
  // but the request they drive waits for them.
  screen.alive = true;
  duel_set_message(duel, "later");
  EXPECT_EQ(duel_run_dialog(duel), 1);
  EXPECT_FALSE(screen.dialog);
  screen.alive = false;
  EXPECT_EQ(duel_run_dialog(duel), 1);
  EXPECT_EQ(screen.text, "later");
}

TEST_F(MessageTest, TheAnswerComesBackWithTheCursorOnThePointersPlace) {
  ScreenLink& link = duel.rec.screen_link;
  link.pointer_player = 1;
  link.pointer_location = 0;
  link.pointer_index = 7;  // the spell row, index 2
  duel_answer_request(duel, 3);
  EXPECT_EQ(duel.rec.ui_answer, 3);
  EXPECT_EQ(link.cursor_player, 1u);
  EXPECT_EQ(link.cursor_location, static_cast<u32>(LOC_SPELL_ZONE));
  EXPECT_EQ(link.cursor_index, 2u);
  // Pointer index 10 in the same location 0 maps to the field zone, whose cursor index is 0.
  link.pointer_index = 10;
  duel_answer_request(duel, 0);
  EXPECT_EQ(link.cursor_location, static_cast<u32>(LOC_FIELD_ZONE));
  EXPECT_EQ(link.cursor_index, 0u);
}

}  // namespace
}  // namespace engine::testing
