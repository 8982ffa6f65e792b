// The engine's lookup over the real card tables of the build.
#include "engine/state/card_db_lookup.h"

#include <gtest/gtest.h>

#include "engine/cards/card_db.h"

namespace engine {
namespace {

TEST(DatabaseCardLookup, ConvertsBetweenIndexAndNumber) {
  const DatabaseCardLookup cards;
  const u16 index = cards.number_to_index(card::kNameSealer);
  // Index 0 means no card, so the way back is worth asking only after this holds.
  ASSERT_NE(index, 0);
  EXPECT_EQ(cards.index_to_number(index), card::kNameSealer);
  EXPECT_EQ(cards.number_to_index(test_card_number(3999)), 0);  // no second printing
  // 5000 lies past the 4096 index slots, so the bounds check answers and no table is read.
  EXPECT_EQ(cards.index_to_number(5000), kNoCardNumber);
}

TEST(DatabaseCardLookup, AnswersPrintedProperties) {
  const DatabaseCardLookup cards;
  const PrintedCard golem =
      cards.printed(cards.number_to_index(card::kNormalSorcerer650));  // sorcerer, umbral, level 2
  EXPECT_TRUE(cards.is_monster(cards.number_to_index(card::kNormalSorcerer650)));
  EXPECT_EQ(golem.type, 2);
  EXPECT_EQ(golem.attribute, 2);
  EXPECT_EQ(golem.level, 2);
  EXPECT_EQ(golem.atk, 650);
  EXPECT_EQ(golem.def, 700);

  // A field spell shows the other side of the tables: no monster, with its spell type and its
  // subtype filled in.
  const u16 field = cards.number_to_index(card::kFieldFiendUpWyrmDown);
  EXPECT_FALSE(cards.is_monster(field));
  EXPECT_EQ(cards.printed(field).type, kTypeSpell);
  EXPECT_EQ(cards.printed(field).subtype, kSubtypeField);
  EXPECT_EQ(cards.printed(cards.number_to_index(card::kAbsorbsFoeMonster)).kind, kKindFusion);
  // Index 0 names no card and must read as all zeros, not as some card's properties.
  EXPECT_EQ(cards.printed(0).type, 0);
}

TEST(DatabaseCardLookup, ReadsGameTexts) {
  // The game texts depend on the language, so one is loaded before they are read, and the test
  // stops if that fails.
  ASSERT_TRUE(card_db_load_language(1));
  const DatabaseCardLookup cards;
  EXPECT_EQ(cards.dlg_text(501), std::string_view(card_get_dlg_text(501)));
  EXPECT_FALSE(cards.dlg_text(501).empty());
  // An id without a text gives an empty view.
  EXPECT_TRUE(cards.dlg_text(0x1FFFF).empty());
}

}  // namespace
}  // namespace engine
