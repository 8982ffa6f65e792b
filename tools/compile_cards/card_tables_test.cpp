// The card tables as the build compiles them from data/cards/, read through
// the engine's accessors, and the compiler and validator on broken sources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/actions/summon.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "shell/save/collection.h"
#include "tools/compile_cards/card_compiler.h"
#include "tools/compile_cards/card_rules_check.h"
#include "tools/compile_cards/card_text_check.h"
#include "tools/compile_cards/codepage.h"
#include "tools/compile_cards/game_text_check.h"
#include "platform/os/codepage.h"

namespace {

using namespace engine;

// A number no card has.
constexpr int kNoSuchCard = 1105;

const char* data_folder() {
  // Falls back to the working directory when the variable is not set.
  const char* dir = std::getenv("ZANTRI_DATA_DIR");
  return dir ? dir : ".";
}

// The card sources the tables were compiled from: data/cards, or the folder
// ZANTRI_CARD_SOURCES names (a copy with a card added, add_a_card_test.sh).
const char* card_sources() {
  // The environment variable and the macro share a name but are separate things: the variable is
  // read when the test runs and wins, the macro is a path fixed when the test is built.
  const char* dir = std::getenv("ZANTRI_CARD_SOURCES");
  return dir ? dir : ZANTRI_CARD_SOURCES;
}

// A table of the card sources by the path its problems name it by.
std::string source_table(const char* name) { return (std::filesystem::path(card_sources()) / name).string(); }

// Loads the built English tables once for the whole suite. The card_get_ functions read that
// shared state, so a test that loads another language has to load English again before it ends, or
// the tests after it would read the wrong names.
class BuiltTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    card_set_data_folder(data_folder());
    ASSERT_TRUE(card_db_load_language(LANG_ENGLISH));
    ASSERT_TRUE(card_db_check_tables().empty());
  }
};

TEST_F(BuiltTables, NumbersAndIndexes) {
  // A second printing takes the index right after its first, which is also what the compiler
  // demands of the sources.
  EXPECT_EQ(card_number_to_index(card::kEffectlessComboBruteReprint),
            card_number_to_index(card::kEffectlessComboBrute) + 1);
  EXPECT_EQ(card_index_to_number(card_number_to_index(card::kEffectlessComboBruteReprint)),
            card::kEffectlessComboBruteReprint);
  // A number that no card has gives index 0, the same index that stands for "no card", so 0 can be
  // tested for as a failed lookup.
  EXPECT_EQ(card_number_to_index(engine::test_card_number(4000)), 0);
  // The count includes index 0, so the count itself is the first index past the end. With three
  // cards the count is 4, the valid indexes are 1 to 3, and index 4 gives kNoCardNumber, while
  // index 0 gives kNoCard.
  EXPECT_EQ(card_index_to_number(card_index_count()), engine::kNoCardNumber);
  for (unsigned i = 1; i < card_index_count(); ++i) EXPECT_NE(card_index_to_number(i), engine::kNoCard) << "index " << i;
  EXPECT_EQ(card_index_to_number(0), engine::kNoCard);
  // The hand damage stopper has no second printing.
  ASSERT_NE(card_number_to_index(card::kHandDamageStopper), 0);
  EXPECT_EQ(card_number_to_index(engine::card_second_printing(card::kHandDamageStopper)), 0);
  EXPECT_EQ(card_number_to_index(engine::test_card_number(1999)), 0);
}

// In the sources a spell or trap has "-" for its kind, and the parser refuses anything else. The
// accessors still answer with a kind and an attribute of their own for these cards,
// CARD_KIND_SPELL and CARD_ATTR_SPELL or the trap values, so callers need not look at the type
// first.
TEST_F(BuiltTables, SpellsHaveNoMonsterValues) {
  const unsigned field = card_number_to_index(card::kFieldPyreStoneSylvanAvian);
  EXPECT_EQ(card_get_type(field), CARD_TYPE_SPELL);
  EXPECT_EQ(card_get_subtype(field), CARD_SUBTYPE_FIELD);
  EXPECT_EQ(card_get_level(field), 0);
  EXPECT_EQ(card_get_atk(field), 0);
  EXPECT_EQ(card_get_def(field), 0);
  EXPECT_EQ(card_get_attribute(field), CARD_ATTR_SPELL);
  EXPECT_EQ(card_get_kind(field), CARD_KIND_SPELL);
  EXPECT_EQ(card_is_monster(field), 0);
  const unsigned counter = card_number_to_index(card::kHalfLifeNegateAny);
  EXPECT_EQ(card_get_attribute(counter), CARD_ATTR_TRAP);
  EXPECT_EQ(card_get_kind(counter), CARD_KIND_TRAP);
  EXPECT_EQ(card_get_subtype(counter), CARD_SUBTYPE_COUNTER);
}

// The loop reads the kind held in the compiled properties, which is normal for each number of the
// fixed list. The three lines after it ask card_get_kind about named cards and get ritual or
// effect, so code that reads the properties directly can see another kind than code that goes
// through the accessor.
TEST_F(BuiltTables, FixedKindsWinOverTheTable) {
  for (const card_prop::FixedKind& fixed : card_prop::kFixedKinds) {
    const unsigned index = card_number_to_index(fixed.number);
    // Index 0 would mean the card is missing, and the properties read on the next line would then
    // belong to no card.
    ASSERT_NE(index, 0u);
    EXPECT_EQ(card_prop::frame_kind(card_get_prop(index)), CARD_KIND_NORMAL) << fixed.number;
  }
  EXPECT_EQ(card_get_kind(card_number_to_index(card::kRitualWithoutRite)), CARD_KIND_RITUAL);
  EXPECT_EQ(card_get_kind(card_number_to_index(card::kEffectlessAvian1050)), CARD_KIND_EFFECT);
  EXPECT_EQ(card_get_kind(card_number_to_index(card::kEffectlessPyre550)), CARD_KIND_EFFECT);
}

// Anything without a name or text comes back as an empty string and not as null: type 0, attribute
// 0, index 0, index 5000, which lies past the last possible index 2047, and a game text id that
// has no text.
TEST_F(BuiltTables, NamesTextsAndGameTexts) {
  EXPECT_STREQ(card_get_type_name(0), "");
  EXPECT_STREQ(card_get_attribute_name(0), "");
  EXPECT_STREQ(card_get_type_name(1), "Knight");
  EXPECT_STREQ(card_get_attribute_name(6), "Gale");
  // Compares the characters and not the pointers, so it holds whether or not the two cards share
  // one stored name.
  EXPECT_STREQ(card_get_name(card_number_to_index(card::kEffectlessComboBruteReprint)),
               card_get_name(card_number_to_index(card::kEffectlessComboBruteTwin)));
  EXPECT_STRNE(card_get_desc(card_number_to_index(card::kNormalKnight800)), "");
  EXPECT_STREQ(card_get_name(0), "");
  EXPECT_STREQ(card_get_name(5000), "");
  EXPECT_STREQ(card_get_desc(5000), "");
  EXPECT_STREQ(card_get_dlg_text(0x1FFFF), "");
  // Other tests here take marks out of text 232 or swap them, so the text has to keep both a %s
  // and a %d.
  EXPECT_NE(std::strstr(card_get_dlg_text(232), "%s"), nullptr);
  EXPECT_NE(std::strstr(card_get_dlg_text(232), "%d"), nullptr);
}

// With `count` including index 0 there are count - 1 cards, and their keys must be the numbers 1
// to count - 1, each used once. For a count of 4 the keys 2, 3, 1 pass, while 2, 2, 1 fail on the
// second 2.
TEST_F(BuiltTables, SortKeysOrderTheNames) {
  const unsigned count = card_index_count();
  std::vector<unsigned> seen(count, 0);
  for (unsigned i = 1; i < count; ++i) {
    const unsigned key = card_get_sort_key(i);
    // The two range checks are fatal because the key is used as an index into `seen` below; a key
    // out of range would write outside the vector.
    ASSERT_GE(key, 1u);
    ASSERT_LT(key, count);
    // Compares the old count and then raises it: the first card with a key sees 0 and passes, a
    // second one sees 1 and fails.
    EXPECT_EQ(seen[key]++, 0u) << "key " << key << " given twice";
  }
}

// German and French give every card a name and text of their own, stored in
// the Western code page, with the cards a text names quoted in the language's
// marks.
TEST_F(BuiltTables, GermanAndFrenchCardsReadInTheirOwnWords) {
  // The index is looked up once and used for all three languages, since a language changes the
  // names and texts of the cards but not their order.
  const unsigned eel = card_number_to_index(card::kFusionSylvan2950);
  ASSERT_TRUE(card_db_load_language(LANG_GERMAN));
  EXPECT_STREQ(card_get_name(eel), "Laternenaal");
  // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
  // and the "f" of "ftler" is one. The same split stands before the "B" of "Bricoleur" below.
  EXPECT_STREQ(card_get_desc(eel), "Fusionsmonster. \x84Moosviper\x93 + \x84Hollowwyn-T\xFC" "ftler\x93");
  EXPECT_STREQ(card_get_name(card_number_to_index(card::kFusionSylvan2950Reprint)), "Laternenaal");
  ASSERT_TRUE(card_db_load_language(LANG_FRENCH));
  EXPECT_STREQ(card_get_name(eel), "Anguille \xE0 lanterne");
  EXPECT_STREQ(card_get_desc(eel),
               "Monstre de fusion. \xAB\xA0Vip\xE8re des mousses\xA0\xBB + \xAB\xA0" "Bricoleur de Hollowwyn\xA0\xBB");
  // Puts the shared tables back into English for the rest of the suite.
  ASSERT_TRUE(card_db_load_language(LANG_ENGLISH));
  EXPECT_STREQ(card_get_name(eel), "Lantern Eel");
}

TEST_F(BuiltTables, PassTheRules) {
  // Uses a database of its own, because the check leaves its last language loaded and the suite's
  // shared tables must stay in English.
  CardDatabase db;
  const auto problems = check_card_rules(db);
  for (const auto& p : problems) ADD_FAILURE() << p;
}

// Compiles the real sources after `edit` into memory and validates them.
std::vector<std::string> check_edited_sources(const std::function<void(CardSources&)>& edit,
                                              std::vector<std::string>* compile_errors = nullptr) {
  // The list must still be empty after the sources are read, so that whatever it holds later comes
  // from the edit. The sources are read afresh on every call, and so one case cannot affect the
  // next.
  std::vector<std::string> errors;
  CardSources sources = read_card_sources(card_sources(), errors);
  EXPECT_TRUE(errors.empty());
  edit(sources);
  // Tables are compiled even when the compiler reports errors. That is what lets a test feed the
  // validator with sources that the compiler itself refuses.
  const CardTableFiles files = compile_card_tables(sources, errors);
  if (compile_errors) *compile_errors = errors;
  // Serves the compiled files from memory in place of the disk, and a path that was not compiled
  // counts as a missing file. The lambda holds `files` by reference, so the database must not
  // outlive this function.
  CardDatabase db([&files](const std::string& path) -> std::optional<std::vector<std::uint8_t>> {
    const auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
  return check_card_rules(db);
}

// Hands out a reference into s.cards so that an edit changes the row in place. The reference goes
// stale once the vector grows or is reassigned. A number that is not in the set throws, which
// fails the test instead of quietly editing nothing.
CardRow& row_of(CardSources& s, engine::CardNumber card) {
  const int number = engine::card_number_value(card);
  for (CardRow& row : s.cards) {
    if (row.number == number) return row;
  }
  throw std::runtime_error("no card " + std::to_string(number));
}

// Looks for the text anywhere in a line, so an expectation may be just the telling part of a
// message. One broken source can raise several problems, and the others do not matter here.
bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines) {
    if (l.find(text) != std::string::npos) return true;
  }
  return false;
}

// A deliberate fault in the sources and the line that must report it.
struct BrokenSource {
  const char* what;
  std::function<void(CardSources&)> edit;
  // A std::string and not a plain pointer, since some expectations are put together from card
  // numbers and paths when the test runs.
  std::string expected;
};

// What a card of each list the rules keep is checked for: a card of the list
// made into something else is reported with the rule's words.
struct BrokenCard {
  const char* what;
  // The number the card has before the edit. It serves twice: to find the row, and to build the
  // line that must be reported, even when the edit changes the row's own number.
  engine::CardNumber number;
  std::function<void(CardRow&)> edit;
  const char* rule;
};

// Fields not named here keep their defaults, so assigning one of these to a row wipes its level,
// ATK, DEF and subtype as well as its type.
const CardProps kSpell{.type = CARD_TYPE_SPELL};
const CardProps kTrap{.type = CARD_TYPE_TRAP};
const CardProps kNormalMonster{.type = monster_type::kKnight, .attribute = monster_attribute::kRadiant, .level = 4};

// The words must follow the number directly, so a rule's text is matched from its beginning:
// number 14 with "equip cards" gives "card 14: equip cards".
std::string card_line(engine::CardNumber number, const char* words) { return "card " + std::to_string(engine::card_number_value(number)) + ": " + words; }

TEST(CardValidator, FailsOnACardOfEveryListThatBreaksItsRule) {
  // Packs are edition bits, so packs = 1 puts the token into edition 0, and packs = 4 is bit 2
  // alone, which takes the starter card out of edition 0. The last case renames the row to a
  // number no card has instead of erasing it, so the rows after it keep their indexes and only the
  // lookup of the old number fails.
  const BrokenCard cases[] = {
      {"a piece too strong", kPieceCards[1], [](CardRow& r) { r.props.atk = 1600; }, "the five pieces"},
      {"a flip monster as a spell", kFlipEffectCards.front(), [](CardRow& r) { r.props = kSpell; }, "flip-effect"},
      {"the flip monster of no battle flip as a spell", kFlipNotInBattle, [](CardRow& r) { r.props = kSpell; },
       "flip-effect"},
      {"a special-summon-only monster as a normal one", kSpecialSummonOnly[0],
       [](CardRow& r) { r.props.frame_kind = CARD_KIND_NORMAL; }, "special-summon-only"},
      {"a world-bound monster as a normal one", kWorldBoundMonsters[0],
       [](CardRow& r) { r.props.frame_kind = CARD_KIND_NORMAL; }, "world-bound"},
      {"a fusion with an effect as an effect monster", kOtherKindsWithEffects[0],
       [](CardRow& r) { r.props.frame_kind = CARD_KIND_EFFECT; }, "ritual and fusion monsters with an effect"},
      {"an equip without subtype", card::kSpriteOnlyEquip300, [](CardRow& r) { r.props.subtype = 0; }, "equip cards"},
      {"an attached trap as a spell", card::kAttachTrapStopOrBoost, [](CardRow& r) { r.props.type = CARD_TYPE_SPELL; },
       "equip cards"},
      {"a field spell as a trap", kFieldCodes[std::size(kFieldCodes) - 1].card_number,
       [](CardRow& r) { r.props.type = CARD_TYPE_TRAP; }, "field spells"},
      {"a letter as a monster", kLetterCards[0], [](CardRow& r) { r.props = kNormalMonster; }, "letter cards"},
      {"a token in a pack", kTokenNumbers[1], [](CardRow& r) { r.packs = 1; }, "tokens"},
      {"a counter trap of the response window as a normal trap", summon_card::kResponseSetCards[0],
       [](CardRow& r) { r.props.subtype = 0; }, "counter traps of the summon's response window"},
      {"a card of a fixed kind in an effect monster's frame", card_prop::kFixedKinds[0].number,
       [](CardRow& r) { r.props.frame_kind = CARD_KIND_EFFECT; }, "cards of a fixed kind"},
      {"a hand-activated monster as a spell", kHandActivatable[1], [](CardRow& r) { r.props = kSpell; },
       "monsters whose effect is activated from the hand"},
      {"a fusion substitute as a spell", kFusionSubstitutes[0], [](CardRow& r) { r.props = kSpell; },
       "monsters that stand in for a fusion material"},
      {"an attribute monster as a trap", kAttributeAtkModifiers[0].card, [](CardRow& r) { r.props = kTrap; },
       "attribute monsters"},
      {"a direct attacker as a spell", kDirectAttackers[0], [](CardRow& r) { r.props = kSpell; },
       "attackers that tribute or attack directly"},
      {"a battle monster as a spell", card::kPiercer, [](CardRow& r) { r.props = kSpell; },
       "battle and stat monsters"},
      {"a lasting card as a normal spell", card::kWorldPermit, [](CardRow& r) { r.props.subtype = 0; },
       "cards that stay on the field"},
      {"an upkeep card as a normal trap", card::kHalvesAttackerAtk, [](CardRow& r) { r.props.subtype = 0; },
       "kept by an upkeep"},
      {"a fusion as a normal monster", card::kFusionTerraPyre1800,
       [](CardRow& r) { r.props.frame_kind = CARD_KIND_NORMAL; }, "must be a fusion"},
      {"a ritual spell without its subtype", card::kRitualSummonsFoeHolder, [](CardRow& r) { r.props.subtype = 0; },
       "must be a ritual spell"},
      {"a wrong attribute", card::kBanishesAqua, [](CardRow& r) { r.props.attribute = monster_attribute::kRadiant; },
       "must have attribute 4"},
      {"a starter card out of the first edition", kStarterMainDeck[0], [](CardRow& r) { r.packs = 4; },
       "the starter deck"},
      {"a same-name pair that differs", card::kEffectlessComboBruteTwin, [](CardRow& r) { r.props.atk += 100; },
       "must have the properties of card"},
      {"a standby monster as a spell", card::kAttackPosLife1000, [](CardRow& r) { r.props = kSpell; },
       "watched by the standby checks in the monster zones"},
      {"an end-phase monster as a trap", card::kPassedControlDrains300, [](CardRow& r) { r.props = kTrap; },
       "watched by the standby checks in the monster zones"},
      {"a standby spell as a monster", card::kDieLevelPurge, [](CardRow& r) { r.props = kNormalMonster; },
       "watched by the standby checks in the spell zones"},
      {"a watched card missing", card::kLoneMonsterDefends, [](CardRow& r) { r.number = kNoSuchCard; },
       "missing (watched by the standby checks)"},
  };
  for (const BrokenCard& c : cases) {
    // The row is found by its old number before the edit runs. Each case compiles the whole set
    // again with this single change in it.
    const auto problems = check_edited_sources([&](CardSources& s) { c.edit(row_of(s, c.number)); });
    EXPECT_TRUE(mentions(problems, card_line(c.number, c.rule))) << c.what << "\n" << testing::PrintToString(problems);
  }
}

TEST(CardValidator, FailsOnBrokenNamesAndTexts) {
  // The second case copies the sorcerer's name onto the pyre card, yet the message names the
  // sorcerer first, so the order of the two numbers is part of what is expected. The third does
  // the opposite and parts two cards that have to share a name.
  const BrokenSource cases[] = {
      {"a missing game text", [](CardSources& s) { s.texts[LANG_ENGLISH].erase(232); }, "game text 232 is missing"},
      {"two cards with one name",
       [](CardSources& s) { row_of(s, card::kNormalPyre1350).name = row_of(s, card::kNormalSorcerer650).name; },
       "ENG: cards " + std::to_string(engine::card_number_value(card::kNormalSorcerer650)) + " and " + std::to_string(engine::card_number_value(card::kNormalPyre1350)) +
           " share a name"},
      {"a same-name pair apart", [](CardSources& s) { row_of(s, card::kHandDamageStopperReprint).name = "Other"; },
       "cards " + std::to_string(engine::card_number_value(card::kHandDamageStopper)) + " and " +
           std::to_string(engine::card_number_value(card::kHandDamageStopperReprint)) + " must share a name"},
  };
  for (const BrokenSource& c : cases) {
    const auto problems = check_edited_sources(c.edit);
    EXPECT_TRUE(mentions(problems, c.expected)) << c.what;
  }
}

// The stand-in that named no rule, as card::kAtkPerFoeKnight carried it before its text was
// written, fails the validator in whichever language it is left.
TEST(CardValidator, FailsOnTheStandInTextInAnyLanguage) {
  struct StandIn {
    int language;
    const char* text;
  };
  // The texts are UTF-8, as in the sources. The French one is split before "e", which would
  // otherwise be read as part of the hex escape. The last case mixes an Italian opening with the
  // English sentence, so each language must also be searched for the English wording.
  const StandIn cases[] = {
      {LANG_ENGLISH, "Effect monster. Its rule is applied by the duel."},
      {LANG_GERMAN, "Effektmonster. Seine Regel wendet das Duell an."},
      {LANG_FRENCH, "Monstre \xC3\xA0 effet. Sa r\xC3\xA8gle est appliqu\xC3\xA9" "e par le duel."},
      {LANG_ITALIAN, "Mostro con effetto. La sua regola \xC3\xA8 applicata dal duello."},
      {LANG_SPANISH, "Monstruo de efecto. Su regla la aplica el duelo."},
      // 効果モンスター。このカードの効果はデュエルによって適用される。
      {LANG_JAPANESE,
       "\xE5\x8A\xB9\xE6\x9E\x9C\xE3\x83\xA2\xE3\x83\xB3\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC\xE3\x80\x82"
       "\xE3\x81\x93\xE3\x81\xAE\xE3\x82\xAB\xE3\x83\xBC\xE3\x83\x89\xE3\x81\xAE\xE5\x8A\xB9\xE6\x9E\x9C\xE3\x81\xAF"
       "\xE3\x83\x87\xE3\x83\xA5\xE3\x82\xA8\xE3\x83\xAB\xE3\x81\xAB\xE3\x82\x88\xE3\x81\xA3\xE3\x81\xA6"
       "\xE9\x81\xA9\xE7\x94\xA8\xE3\x81\x95\xE3\x82\x8C\xE3\x82\x8B\xE3\x80\x82"},
      // The English stand-in left in a translation.
      {LANG_ITALIAN, "Mostro con effetto. Its rule is applied by the duel."},
  };
  for (const StandIn& c : cases) {
    const auto problems = check_edited_sources([&](CardSources& s) {
      // English text sits in the card's own row, while every other language has a map of
      // translated rows keyed by card number. Only the text is replaced; the name stays as it is.
      if (c.language == LANG_ENGLISH) row_of(s, card::kAtkPerFoeKnight).text = c.text;
      else s.names[static_cast<std::size_t>(c.language)][engine::card_number_value(card::kAtkPerFoeKnight)].text = c.text;
    });
    const std::string suffix(kLanguageSuffixes[static_cast<std::size_t>(c.language)]);
    EXPECT_TRUE(mentions(problems, suffix + ": card " + std::to_string(engine::card_number_value(card::kAtkPerFoeKnight)) +
                                       " has only the stand-in text"))
        << c.text;
  }
  EXPECT_FALSE(holds_stand_in_text("Effect monster. It has no effect of its own."));
}

TEST(CardCompiler, RejectsBrokenSources) {
  // The swap puts the second printing's number on the first row, away from the card it has to
  // follow. 1234 leaves 4 when divided by 10. A name of 64 letters leaves no room for the closing
  // zero in its 64 bytes. Resizing to CARD_INDEX_LIMIT makes 2048 rows, one more than fits, as
  // index 0 belongs to no card. The last case appends a copy of the first row, whose index is then
  // out of place at the end.
  const BrokenSource cases[] = {
      {"a second printing apart from its first",
       [](CardSources& s) { std::swap(s.cards[0].number, row_of(s, card::kEffectlessComboBruteReprint).number); },
       "must follow card"},
      {"a second printing that differs",
       [](CardSources& s) { row_of(s, card::kFusionSylvan2950Reprint).props.atk += 10; }, "a second printing has"},
      {"an odd ATK", [](CardSources& s) { row_of(s, card::kNormalSorcerer650).props.atk = 1234; },
       "multiples of 10"},
      {"a name too long", [](CardSources& s) { row_of(s, card::kNormalSorcerer650).name = std::string(64, 'a'); },
       "longer than 63 bytes"},
      {"a German name the Western page cannot hold",
       [](CardSources& s) { s.names[LANG_GERMAN][1] = {"\xE6\x97\xA5", "x"}; }, "GER card 1: a character"},
      {"a Japanese text the Japanese page cannot hold",
       [](CardSources& s) { s.texts[LANG_JAPANESE][1] = "\xF0\x9F\x98\x80"; },
       "JPN text 1: a character the language's code page cannot hold"},
      {"a translated text English lacks", [](CardSources& s) { s.texts[LANG_ITALIAN][9999] = "x"; },
       "ITA text 9999: has no English text"},
      {"more cards than indexes", [](CardSources& s) { s.cards.resize(CARD_INDEX_LIMIT, s.cards.back()); },
       "2048 cards, expected 1 to 2047"},
      {"a card out of index order", [](CardSources& s) { s.cards.push_back(s.cards.front()); }, "out of order"},
  };
  for (const BrokenSource& c : cases) {
    std::vector<std::string> errors;
    // The validator's result is dropped on purpose, as only the compiler's errors count here.
    check_edited_sources(c.edit, &errors);
    EXPECT_TRUE(mentions(errors, c.expected)) << c.what;
  }
}

TEST(CardSourceParser, ReportsBadRows) {
  std::vector<std::string> errors;
  const auto rows = parse_card_rows(
      "index\tnumber\ttype\tattr\tlevel\tkind\tsubtype\tatk\tdef\tpacks\tname\ttext\n"
      "# a comment\n"
      "1\t5\tknight\tgale\t4\tnormal\t-\t1000\t800\t0,2\tA\tB\n"
      "2\t6\tdragon\tgale\t4\tnormal\t-\t1000\t800\t0\tA\tB\n"
      "3\t7\tspell\t-\t0\tnormal\tfield\t0\t0\t0\tA\tB\n"
      "4\t8\ttrap\t-\t0\t-\tcounter\t0\t0\t-\tA\n"
      "5\t9\tdragon\tgale\t4\tnormal\t-\t1000\t800\t0\tA\tB\n",
      "cards.tsv", errors);
  // Fatal, because the lines below index into the rows; the same goes for the count of errors.
  ASSERT_EQ(rows.size(), 1u);
  // Packs "0,2" set bit 0 and bit 2.
  EXPECT_EQ(rows[0].packs, 0b101);
  // "gale" is at position 6 of the attribute keywords, counting "-" as 0.
  EXPECT_EQ(rows[0].props.attribute, 6);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "cards.tsv:4: unknown type 'dragon'");
  EXPECT_EQ(errors[1], "cards.tsv:5: only monsters have a kind");
  EXPECT_EQ(errors[2], "cards.tsv:6: 11 columns, expected 12: the table is read no further");
}

TEST(CodePage, EncodesThroughTheHost) {
  using os::CodePage;
  EXPECT_EQ(encode_utf8("Caf\xC3\xA9", CodePage::kWestern), std::optional<std::string>("Caf\xE9"));
  // The euro sign at 0x80, and the dash at 0x97 below, lie in the range where Latin-1 has control
  // codes, so these two lines tell the Windows Western page from Latin-1.
  EXPECT_EQ(encode_utf8("\xE2\x82\xAC", CodePage::kWestern), std::optional<std::string>("\x80"));
  EXPECT_EQ(encode_utf8("\xE2\x80\x94", CodePage::kWestern), std::optional<std::string>("\x97"));
  EXPECT_FALSE(encode_utf8("\xE6\x97\xA5", CodePage::kWestern));  // not in the Western page
  EXPECT_FALSE(encode_utf8("\xC3", CodePage::kWestern));          // cut short
  EXPECT_FALSE(encode_utf8("\xC0\xAF", CodePage::kWestern));      // overlong
  // The length is given because a view made from the bare literal would stop at the zero and hold
  // just "a". Stored texts are read as zero-terminated strings, so a zero inside one would cut it
  // short.
  EXPECT_FALSE(encode_utf8(std::string_view("a\0b", 3), CodePage::kWestern));
  // 日本 and a half-width katakana in the Japanese page; é and an emoji are not in it.
  EXPECT_EQ(encode_utf8("\xE6\x97\xA5\xE6\x9C\xAC", CodePage::kJapanese), std::optional<std::string>("\x93\xFA\x96\x7B"));
  // Half-width katakana take a single byte in this page, unlike the two kanji above, which take
  // two each.
  EXPECT_EQ(encode_utf8("\xEF\xBD\xB1", CodePage::kJapanese), std::optional<std::string>("\xB1"));
  EXPECT_EQ(encode_utf8("Plain %s", CodePage::kJapanese), std::optional<std::string>("Plain %s"));
  EXPECT_FALSE(encode_utf8("Caf\xC3\xA9", CodePage::kJapanese));
  EXPECT_FALSE(encode_utf8("\xF0\x9F\x98\x80", CodePage::kJapanese));
}

// Every Japanese game text of the sources comes back from the built CP932
// tables, through the host's conversion, as it was written.
TEST(JapaneseTexts, RoundTripThroughTheBuiltTables) {
  std::vector<std::string> errors;
  const CardSources sources = read_card_sources(card_sources(), errors);
  ASSERT_TRUE(errors.empty());
  CardDatabase db;
  ASSERT_TRUE(db.LoadLanguage(LANG_JAPANESE));
  const auto& japanese = sources.texts[LANG_JAPANESE];
  // The loop below walks the Japanese texts alone, so a list shorter than the English one would
  // otherwise pass without its missing texts being noticed.
  ASSERT_GE(japanese.size(), sources.texts[LANG_ENGLISH].size());
  int double_byte = 0;
  for (const auto& [id, text] : japanese) {
    const std::string stored = db.DlgText(static_cast<unsigned>(id));
    // Checked both ways: decoding the stored bytes must give the source text, and encoding the
    // source text must give the same bytes, so a character that maps back to a different code is
    // caught too.
    EXPECT_EQ(os::DecodeToUtf8(os::CodePage::kJapanese, stored), text) << "text " << id;
    EXPECT_EQ(os::EncodeFromUtf8(os::CodePage::kJapanese, text), stored) << "text " << id;
    // Looks at the first byte only. The cast matters because char may be signed, and a lead byte,
    // which is above 0x7F, would then turn negative.
    if (!stored.empty() && os::IsLeadByte(os::CodePage::kJapanese, static_cast<std::uint8_t>(stored[0]))) ++double_byte;
  }
  EXPECT_GT(double_byte, 200);  // real Japanese, not English stand-ins
}

// Every card of the set reads in Japanese: its name and text come back from
// the built CP932 tables as cards_JPN.tsv wrote them (a second printing with
// the row of its first), each begins with a double-byte character, and the
// name's record ends inside its 64 bytes.
TEST(JapaneseCards, EveryCardRoundTripsThroughTheBuiltTables) {
  std::vector<std::string> errors;
  const CardSources sources = read_card_sources(card_sources(), errors);
  ASSERT_TRUE(errors.empty());
  CardDatabase db;
  ASSERT_TRUE(db.LoadLanguage(LANG_JAPANESE));
  const auto& japanese = sources.names[LANG_JAPANESE];
  // An empty string gives false, so a card without a name or text fails the check as well.
  const auto lead = [](const std::string& s) {
    return !s.empty() && os::IsLeadByte(os::CodePage::kJapanese, static_cast<std::uint8_t>(s[0]));
  };
  for (std::size_t i = 0; i < sources.cards.size(); ++i) {
    const CardRow& card = sources.cards[i];
    // The remainder leads a second printing back to its first, which owns the translated row: card
    // 2014 is looked up as 14.
    const auto row = japanese.find(card.number % CARD_SECOND_PRINTING);
    // Fatal, since `row` is dereferenced below.
    ASSERT_NE(row, japanese.end()) << "card " << card.number << " has no Japanese row";
    // Tables are compiled in the order of the source rows and index 0 is no card, so row 0 becomes
    // index 1.
    const unsigned index = static_cast<unsigned>(i + 1);
    const std::string name = db.Name(index), text = db.Desc(index);
    // strnlen stops after CARD_NAME_SIZE bytes and returns that size when it meets no zero, so the
    // comparison fails exactly when the name is not closed inside its record.
    EXPECT_LT(strnlen(db.Name(index), CARD_NAME_SIZE), static_cast<std::size_t>(CARD_NAME_SIZE)) << card.number;
    EXPECT_EQ(os::DecodeToUtf8(os::CodePage::kJapanese, name), row->second.name) << "card " << card.number;
    EXPECT_EQ(os::DecodeToUtf8(os::CodePage::kJapanese, text), row->second.text) << "card " << card.number;
    EXPECT_TRUE(lead(name) && lead(text)) << "card " << card.number << " is not in Japanese";
  }
}

TEST(GameTextMarks, InsertMarksInOrder) {
  // A mark is returned whole, with its flags and width, so "%3d" and "%d" count as different. "%%"
  // prints a percent sign and takes no value, so it is left out, while a lone "%" is returned and
  // can show up as a difference.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Pay the cost of %s (%d life points)?", {"%s", "%d"}},
      {"%d%%: %s", {"%d", "%s"}},
      {"%3d and %-5s", {"%3d", "%-5s"}},
      {"No marks.", {}},
      {"A lone %", {"%"}},
  };
  for (const auto& [text, marks] : cases) EXPECT_EQ(insert_marks(text), marks) << text;
}

TEST(GameTextMarkup, WellFormedAndFaulty) {
  // An empty fault means the text is sound. Tag names may be in either case, <BR> and <HR> need no
  // partner, a lone </P> is accepted, and an unknown tag such as <x> counts as plain characters.
  // Tags must close in reverse order: in the crossed case <B> is the innermost open tag, so
  // </FONT> closes nothing although a <FONT> is open. Attribute values need their quotes.
  const std::pair<const char*, const char*> cases[] = {
      {"<B>Lesson 1</B><BR>Text", ""},
      {"<b>lower case</b> and <font size=\"-1\" color=\"#FFAA00\">small</font></P><HR>", ""},
      {"1 < 2 and <x> are characters", ""},
      {"<FONT size=\"+1\"><B>nested</B></FONT>", ""},
      {"<B>open", "a <B> is not closed"},
      {"</B>", "a </B> closes no <B>"},
      {"<FONT size=\"1\"><B>crossed</FONT></B>", "a </FONT> closes no <FONT>"},
      {"<FONT size=1>", "malformed"},
      {"<FONT colour=\"#FFFFFF\">", "malformed"},
      {"<FONT color=\"#FFFFFF\"", "malformed"},
      {"<FONT size=\"2\">", "a <FONT> is not closed"},
  };
  for (const auto& [text, fault] : cases) {
    const std::string found = markup_fault(text);
    // Sound texts are compared for equality, because searching for an empty string succeeds in any
    // message and would hide a fault.
    if (*fault == '\0') {
      EXPECT_EQ(found, "") << text;
    } else {
      EXPECT_NE(found.find(fault), std::string::npos) << text << " -> " << found;
    }
  }
  std::string deep;
  // One level more than the 32 that may be open at a time.
  for (int i = 0; i < 33; ++i) deep += "<FONT size=\"1\">";
  EXPECT_NE(markup_fault(deep).find("deeper than 32"), std::string::npos);
}

// Each language must give every game text of English, with its marks and
// sound markup: the compiler refuses such sources, and the validator the
// tables they would make.
TEST(GameTexts, EveryLanguageNeedsEveryTextWithItsMarks) {
  // The French case keeps both marks and only changes their order, which is enough to be refused:
  // the values are handed over in the order of the English marks, so a %s standing where %d
  // belongs would receive the number. The Italian case drops one mark and keeps the other.
  const BrokenSource cases[] = {
      {"a German text left out", [](CardSources& s) { s.texts[LANG_GERMAN].erase(232); }, "GER text 232: missing"},
      {"a Japanese shell text left out", [](CardSources& s) { s.texts[LANG_JAPANESE].erase(4141); },
       "JPN text 4141: missing"},
      {"French marks swapped",
       [](CardSources& s) { s.texts[LANG_FRENCH][232] = "Payer %d points de vie pour %s ?"; },
       "FRA text 232: its insert marks"},
      {"an Italian mark lost", [](CardSources& s) { s.texts[LANG_ITALIAN][266] = "Calcolo dei danni: %d."; },
       "ITA text 266: its insert marks"},
      {"Spanish bold left open",
       [](CardSources& s) { s.texts[LANG_SPANISH][4190] = "<B>Lecci\xC3\xB3n 1<BR>Texto"; },
       "SPA text 4190: a <B> is not closed"},
  };
  for (const BrokenSource& c : cases) {
    std::vector<std::string> errors;
    // Both checks run on the same edited sources, and both must report the same words.
    const auto problems = check_edited_sources(c.edit, &errors);
    EXPECT_TRUE(mentions(errors, c.expected)) << c.what << ": the compiler";
    EXPECT_TRUE(mentions(problems, c.expected)) << c.what << ": the validator";
  }
}

// A German row for card 14 ("Fusion monster. "Moss Viper" + "Hollowwyn
// Tinker"") and its two materials.
void translate_fusion(CardSources& s, const std::string& text) {
  // Sets the two materials together with the fusion, because the names quoted in card 14 are
  // compared with the names of cards 141 and 292 in the same language. With all three rows given
  // here, the cases do not hang on the wording of the German table. The split literals keep the
  // "f" out of the hex escape.
  s.names[LANG_GERMAN][141] = {"Moosviper", "Summt."};
  s.names[LANG_GERMAN][292] = {"Hohlwyn-T\xC3\xBC""ftler", "T\xC3\xBC""ftelt."};
  s.names[LANG_GERMAN][14] = {"Laternenaal", text};
}

// Translated cards keep what their English texts hold and a complete
// language translates every card: the compiler refuses such rows, and the
// validator the tables they would make.
TEST(CardTranslations, KeepQuotedNamesMarkupAndEveryCard) {
  // Most cases break one thing and keep the rest right, so the expected line can only come from
  // that fault. Quoted names are checked in the order of the English text, and so a card with both
  // materials in the wrong marks is expected to name "Moss Viper", its first. The Spanish card
  // left out is expected by its plain number, which has to stay that of kGraveBanisher.
  const BrokenSource cases[] = {
      {"a material quoted by its English name",
       [](CardSources& s) {
         translate_fusion(s, "Fusionsmonster. \xE2\x80\x9EMoss Viper\xE2\x80\x9C + \xE2\x80\x9EHohlwyn-T\xC3\xBC""ftler\xE2\x80\x9C");
       },
       "GER card 14: the English text names \"Moss Viper\""},
      {"a material in English quote marks",
       [](CardSources& s) { translate_fusion(s, "Fusionsmonster. \"Moosviper\" + \"Hohlwyn-T\xC3\xBC""ftler\""); },
       "GER card 14: the English text names \"Moss Viper\""},
      {"a material left out",
       [](CardSources& s) { translate_fusion(s, "Fusionsmonster. \xE2\x80\x9EMoosviper\xE2\x80\x9C"); },
       "GER card 14: the English text names \"Hollowwyn Tinker\""},
      {"bold left open",
       [](CardSources& s) {
         translate_fusion(s, "<B>Fusionsmonster. \xE2\x80\x9EMoosviper\xE2\x80\x9C + \xE2\x80\x9EHohlwyn-T\xC3\xBC""ftler\xE2\x80\x9C");
       },
       "GER card 14: a <B> is not closed"},
      {"an insert mark added", [](CardSources& s) { s.names[LANG_FRENCH][1] = {"Golem", "%s vous regarde."}; },
       "FRA card 1: its insert marks"},
      {"a Japanese material quoted in English marks",
       [](CardSources& s) {
         // Each corner bracket is three UTF-8 bytes and becomes a one-byte quote. The second
         // search runs on the text already shortened by the first replacement, so its position is
         // right. Only the first pair is changed; the second material keeps its Japanese marks.
         std::string& text = s.names[LANG_JAPANESE][14].text;
         text.replace(text.find("\xE3\x80\x8C"), 3, "\"").replace(text.find("\xE3\x80\x8D"), 3, "\"");
       },
       "JPN card 14: the English text names \"Moss Viper\""},
      {"a card left out of a complete language",
       [](CardSources& s) {
         // A gap in the cards is a fault only for a language listed as complete, so French is put
         // into that set before its row is removed.
         s.complete_languages.insert(LANG_FRENCH);
         s.names[LANG_FRENCH].erase(1);
       },
       "FRA card 1"},
      // Italian and Spanish are complete and quote names in «».
      {"an Italian card left out", [](CardSources& s) { s.names[LANG_ITALIAN].erase(1); }, "ITA card 1"},
      {"a Spanish card left out", [](CardSources& s) { s.names[LANG_SPANISH].erase(engine::card_number_value(card::kGraveBanisher)); }, "SPA card 1107"},
      {"a Spanish material quoted by its English name",
       [](CardSources& s) {
         // The second material takes its name from the Spanish table, so the English name of the
         // first is the only fault.
         s.names[LANG_SPANISH][14].text = "Monstruo de fusi\xC3\xB3n. \xC2\xABMoss Viper\xC2\xBB + \xC2\xAB" +
                                          s.names[LANG_SPANISH][292].name + "\xC2\xBB";
       },
       "SPA card 14: the English text names \"Moss Viper\""},
      {"an Italian material in English quote marks",
       [](CardSources& s) {
         s.names[LANG_ITALIAN][14].text = "Mostro fusione. \"" + s.names[LANG_ITALIAN][141].name + "\" + \"" +
                                          s.names[LANG_ITALIAN][292].name + "\"";
       },
       "ITA card 14: the English text names \"Moss Viper\""},
      {"Italian bold left open", [](CardSources& s) { s.names[LANG_ITALIAN][1].text.insert(0, "<B>"); },
       "ITA card 1: a <B> is not closed"},
  };
  for (const BrokenSource& c : cases) {
    std::vector<std::string> errors;
    const auto problems = check_edited_sources(c.edit, &errors);
    EXPECT_TRUE(mentions(errors, c.expected)) << c.what << ": the compiler";
    // The compiler writes "GER card 14: ..." and the validator "GER: card 14: ...". Inserting a
    // colon after the third character turns one into the other, which relies on every language
    // suffix having three letters.
    const std::string validator_line = std::string(c.expected).replace(3, 0, ":");
    EXPECT_TRUE(mentions(problems, validator_line)) << c.what << ": the validator";
  }
}

TEST(CardTranslations, TheCompilerRefusesRowsOfNoCardAndLongNames) {
  // Name length is measured in bytes of the language's code page and not in UTF-8, with 63 as the
  // most. 64 times "ä" is 128 bytes in UTF-8 but 64 in the Western page, 32 kanji of two bytes are
  // 64, and 40 + 1 + 23 letters are 64 again: each is one too many. A second printing may have no
  // row of its own, since it uses that of its first.
  const BrokenSource cases[] = {
      {"a row for a second printing", [](CardSources& s) { s.names[LANG_GERMAN][engine::card_number_value(card::kFusionSylvan2950Reprint)] = {"Laternenaal", "x"}; },
       "GER card 2014: no card of " + source_table("cards.tsv")},
      {"a row for no card", [](CardSources& s) { s.names[LANG_FRENCH][1999] = {"Rien", "x"}; },
       "FRA card 1999: no card of " + source_table("cards.tsv")},
      {"a name of 64 bytes in the Western page",
       [](CardSources& s) {
         std::string name;
         for (int i = 0; i < 64; ++i) name += "\xC3\xA4";
         s.names[LANG_GERMAN][1] = {name, "x"};
       },
       "GER card 1: the name"},
      {"a name of 32 kanji: 64 bytes in the Japanese page",
       [](CardSources& s) {
         std::string name;
         for (int i = 0; i < 32; ++i) name += "\xE7\x8E\x8B";  // 王
         s.names[LANG_JAPANESE][1].name = name;
       },
       "JPN card 1: the name"},
      {"a card left out of a complete language",
       [](CardSources& s) {
         s.complete_languages.insert(LANG_FRENCH);
         // Every French row goes, and card 1 is the one looked for among the errors.
         s.names[LANG_FRENCH].clear();
       },
       "FRA card 1: no name and text in " + source_table("cards_FRA.tsv")},
      {"a Spanish name of 64 bytes in the Western page (its n with tilde is one byte there)",
       [](CardSources& s) { s.names[LANG_SPANISH][1].name = std::string(40, 'a') + "\xC3\xB1" + std::string(23, 'a'); },
       "SPA card 1: the name"},
      {"a Japanese card left out", [](CardSources& s) { s.names[LANG_JAPANESE].erase(2); },
       "JPN card 2: no name and text in " + source_table("cards_JPN.tsv")},
  };
  for (const BrokenSource& c : cases) {
    std::vector<std::string> errors;
    check_edited_sources(c.edit, &errors);
    EXPECT_TRUE(mentions(errors, c.expected)) << c.what;
  }
}

TEST(CardTranslations, AcceptNamesQuotedInTheLanguagesOwnMarks) {
  std::vector<std::string> errors;
  // The passing side of the cases above: names at the exact limit and materials quoted in the
  // right marks must raise nothing, neither in the compiler nor in the validator.
  const auto problems = check_edited_sources(
      [](CardSources& s) {
        translate_fusion(s, "Fusionsmonster. \xE2\x80\x9EMoosviper\xE2\x80\x9C + \xE2\x80\x9EHohlwyn-T\xC3\xBC""ftler\xE2\x80\x9C");
        // 63 characters of two UTF-8 bytes: 63 bytes in the Western page.
        std::string name;
        for (int i = 0; i < 63; ++i) name += "\xC3\xA4";
        // A card whose name is quoted elsewhere could not be renamed like this, because the text
        // that quotes it would no longer match.
        s.names[LANG_GERMAN][2] = {name, "Es schaut."};  // a card no text names
        // 31 kanji: 62 bytes in the Japanese page, 93 in UTF-8.
        std::string kanji;
        for (int i = 0; i < 31; ++i) kanji += "\xE7\x8E\x8B";
        s.names[LANG_JAPANESE][2].name = kanji;  // a card no text quotes
        s.names[LANG_FRENCH][141] = {"Gu\xC3\xAApe des mousses", "Bourdonne."};
        s.names[LANG_FRENCH][292] = {"Bricoleur de Hollowwyn", "Bricole."};
        // The first material has no-break spaces inside its marks and the second has ordinary
        // ones; both must be dropped before the names are compared.
        s.names[LANG_FRENCH][14] = {"Anguille-lanterne",
                                    "Monstre de fusion. \xC2\xAB\xC2\xA0Gu\xC3\xAApe des mousses\xC2\xA0\xC2\xBB + "
                                    "\xC2\xAB Bricoleur de Hollowwyn \xC2\xBB"};
      },
      &errors);
  // Each line is its own failure, so that one run shows all of them.
  for (const auto& e : errors) ADD_FAILURE() << e;
  for (const auto& p : problems) ADD_FAILURE() << p;
}

TEST(CardTranslations, QuotedPassagesDropTheSpacesInsideTheirMarks) {
  EXPECT_EQ(quoted_passages("\"A\" + \"B C\"", card_quote_marks(LANG_ENGLISH)), (std::vector<std::string>{"A", "B C"}));
  // The second opening mark has no closing one, so what follows it is not a passage.
  EXPECT_EQ(quoted_passages("\xC2\xAB\xC2\xA0Nom\xC2\xA0\xC2\xBB et \xC2\xAB x", card_quote_marks(LANG_FRENCH)),
            (std::vector<std::string>{"Nom"}));
  EXPECT_EQ(quoted_passages("\xE3\x80\x8C\xE5\x90\x8D\xE3\x80\x8D", card_quote_marks(LANG_JAPANESE)),
            (std::vector<std::string>{"\xE5\x90\x8D"}));
  // A text without marks gives an empty list.
  EXPECT_TRUE(quoted_passages("no quotes", card_quote_marks(LANG_GERMAN)).empty());
}

}  // namespace
