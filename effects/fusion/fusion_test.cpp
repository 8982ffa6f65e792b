/*
 * Checks the fusion queries against the recipe tables and small hand-built boards. The table test
 * reads recipes directly by card number. The other tests put monsters in the hand or on the field,
 * ask whether a fusion can be made, and read back the places chosen for its materials. A place is
 * one u16, a hand or zone flag combined with an index, and the same encoding serves as search
 * result, as exclusion argument and as key for looking a card up. Expected hand indices depend on
 * the order in which a test adds cards.
 */
#include "effects/fusion/fusion.h"

#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {
namespace {

using namespace engine;
using namespace engine::testing;

class Fusion : public BoardTest {
 protected:
  // Converts the card number to the index the query takes and hands it the shared positions, so a
  // test can inspect the chosen places right after the call.
  int possible(CardNumber fusion, int player = 0) {
    return eff_fusion_possible(duel, player, index_of(fusion), positions);
  }
  FusionPositions positions{};
};

// The index is or'ed into the flag: hand_at(2) is the third card in the hand, zone_at(2) the third
// monster zone.
constexpr u16 hand_at(int i) { return static_cast<u16>(kFusionHandPosition | i); }
constexpr u16 zone_at(int z) { return static_cast<u16>(kFusionZonePosition | z); }

TEST(FusionTables, RecipesByNumberAndSecondPrinting) {
  // With two materials the third array entry is kNoCard, so count tells how many entries are
  // meaningful.
  EXPECT_EQ(fusion_recipe(card::kFusionSylvan2950).count, 2);
  EXPECT_EQ(fusion_recipe(card::kFusionSylvan2950).materials,
            (std::array<CardNumber, 3>{card::kNormalReptile2350, card::kNormalBeast1200, kNoCard}));
  EXPECT_EQ(fusion_recipe(card::kFusionSylvan2950Reprint).materials, fusion_recipe(card::kFusionSylvan2950).materials);
  EXPECT_EQ(fusion_recipe(card::kFusionFiend1850).count, 3);
  EXPECT_EQ(fusion_recipe(card::kFusionFiend1850).materials,
            (std::array<CardNumber, 3>{card::kNormalBrute1100, card::kNormalSerpent2000, card::kNormalMachine2000}));
  EXPECT_EQ(fusion_recipe(card::kNormalReptile2350).count, 0);
  EXPECT_TRUE(fusion_material_matches(card::kNormalBeast950, card::kNormalBeast950Reprint));
  // An empty material slot matches nothing, not even another empty one; otherwise an unused recipe
  // entry could be satisfied by no card.
  EXPECT_FALSE(fusion_material_matches(kNoCard, kNoCard));
  EXPECT_FALSE(fusion_material_matches(kNoCard, card_second_printing(kNoCard)));
}

// Every recipe of both tables can be fusion summoned with its materials on
// the field (some are fusion monsters themselves), and not without them;
// kFusionBeast3650 names no materials and never can.
TEST_F(Fusion, EveryRecipeFromItsMaterials) {
  const auto check = [&](CardNumber fusion, std::initializer_list<CardNumber> materials) {
    SCOPED_TRACE(fusion);
    // Replacing the whole duel drops the monsters of the previous recipe. It also resets the card
    // table pointer, which has to be set again before any lookup.
    duel = Duel{};
    duel.io.cards = &real_cards();
    BoardBuilder fresh(duel);
    EXPECT_EQ(possible(fusion), 0);
    const int count = static_cast<int>(materials.size());
    for (int n = 0; n < count; ++n) fresh.monster(0, n, std::data(materials)[n]);
    EXPECT_EQ(eff_fusion_material_count(duel, index_of(fusion)), count);
    EXPECT_EQ(possible(fusion), fusion == card::kFusionBeast3650 ? 0 : 1);
    if (fusion == card::kFusionBeast3650) return;
    // The default materials are the monsters in recipe order.
    for (int n = 0; n < count; ++n) {
      EXPECT_EQ(eff_fusion_material(duel, index_of(fusion), n), std::data(materials)[n]);
      EXPECT_EQ(eff_fusion_card_at(duel, 0, positions[static_cast<std::size_t>(n)]),
                index_of(std::data(materials)[n]));
    }
    EXPECT_EQ(possible(fusion, 1), 0);  // the other player holds nothing
  };
  for (const FusionRecord2& r : g_FusionTable2) check(r.fusion, {r.material1, r.material2});
  for (const FusionRecord3& r : g_FusionTable3) {
    if (r.material1 == kNoCard) {
      check(r.fusion, {card::kSubstituteSerpent, card::kSubstituteSeraphTerra,
                       card::kSubstituteSeraphAqua});  // substitutes cannot stand in for nothing
    } else {
      check(r.fusion, {r.material1, r.material2, r.material3});
    }
  }
}

TEST_F(Fusion, TwoCopiesOfOneMaterial) {
  board.hand(0, {card::kDiscardFetchesCopies});
  EXPECT_EQ(possible(card::kFusionTerraPyre1800), 0);
  // The hand now reads copy, sorcerer, copy. One copy could not fill both material slots; the
  // second one, at index 2, completes the pair.
  board.hand(0, {card::kNormalSorcerer650, card::kDiscardFetchesCopies});
  EXPECT_EQ(possible(card::kFusionTerraPyre1800), 1);
  EXPECT_EQ(positions, (FusionPositions{hand_at(0), hand_at(2), kNoFusionPosition}));
}

TEST_F(Fusion, SecondPrintingsServeAndFuse) {
  board.hand(0, {card::kNormalBeast950Reprint, card::kNormalSylvan1050});
  EXPECT_EQ(possible(card::kFusionWyrm2900), 1);
  board.extra(0, {card::kFusionSylvan2950Reprint});
  EXPECT_EQ(eff_fusion_material_count(duel, index_of(card::kFusionSylvan2950Reprint)), 2);
}

TEST_F(Fusion, AtMostOneSubstitute) {
  board.hand(0, {card::kNormalReptile2350, card::kSubstituteSerpent});
  EXPECT_EQ(possible(card::kFusionSylvan2950), 1);
  // The substitute at index 1 fills the slot of the missing beast, the second material.
  EXPECT_EQ(positions[1], hand_at(1));
  board.hand(0, {card::kSubstituteSeraphTerra});
  // The last two arguments are places already taken. With index 1 excluded the search goes on to
  // the other substitute at index 2.
  EXPECT_EQ(eff_fusion_find_material(duel, 0, card::kNormalBeast1200, hand_at(1), kNoFusionPosition), hand_at(2));
  // Emptying slot 0 removes the real material, and compacting closes the gap, which leaves two
  // substitutes for two slots.
  hand_clear_slot(duel, 0, 0);
  hand_compact(duel, 0);
  EXPECT_EQ(possible(card::kFusionSylvan2950), 0);  // two substitutes
}

TEST_F(Fusion, FieldBeforeHandAndUsableMonstersOnly) {
  board.hand(0, {card::kNormalReptile2350});
  board.monster(0, 2, card::kNormalReptile2350);
  // The copy in the zone is preferred to the one in the hand. Excluding each found place in turn
  // then leads from zone 2 to hand 0 to no position.
  EXPECT_EQ(eff_fusion_find_material(duel, 0, card::kNormalReptile2350, kNoFusionPosition, kNoFusionPosition),
            zone_at(2));
  EXPECT_EQ(eff_fusion_find_material(duel, 0, card::kNormalReptile2350, zone_at(2), kNoFusionPosition), hand_at(0));
  EXPECT_EQ(eff_fusion_find_material(duel, 0, card::kNormalReptile2350, zone_at(2), hand_at(0)), kNoFusionPosition);
  EXPECT_EQ(eff_fusion_find_material(duel, 0, kNoCard, kNoFusionPosition, kNoFusionPosition), kNoFusionPosition);
  // A protected monster is passed over.
  board.monster(0, 1, card::kSanctumUnattackable);
  board.hand(0, {card::kSanctumUnattackable});
  board.spell(0, 10, card::kFieldFiendUpWyrmDown);
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  // Zone 1 would win by the field-first order. The hand copy is at index 1 because the reptile
  // still holds index 0.
  EXPECT_EQ(eff_fusion_find_material(duel, 0, card::kSanctumUnattackable, kNoFusionPosition, kNoFusionPosition),
            hand_at(1));
}

TEST_F(Fusion, TheFusionNeedsAZone) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) board.monster(0, zone, card::kNormalSorcerer650);
  board.hand(0, {card::kNormalReptile2350, card::kNormalBeast1200});
  // Both materials come from the hand here, so using them opens none of the occupied zones.
  EXPECT_EQ(possible(card::kFusionSylvan2950), 0);
  zone_clear(duel, 0, 3);
  board.monster(0, 3, card::kNormalReptile2350);  // a material leaving the field frees its zone
  EXPECT_EQ(possible(card::kFusionSylvan2950), 1);
  EXPECT_EQ(positions[0], zone_at(3));
}

TEST_F(Fusion, OnlyFusionMonstersWithARecipe) {
  board.hand(0, {card::kNormalReptile2350, card::kNormalBeast1200});
  EXPECT_EQ(possible(card::kNormalReptile2350), 0);
  EXPECT_EQ(eff_fusion_material_count(duel, index_of(card::kNormalReptile2350)), 0);
  // Index 2 is one past the two materials of this recipe; it and a negative index both give
  // kNoCard.
  EXPECT_EQ(eff_fusion_material(duel, index_of(card::kFusionSylvan2950), 2), kNoCard);
  EXPECT_EQ(eff_fusion_material(duel, index_of(card::kFusionSylvan2950), -1), kNoCard);
}

TEST_F(Fusion, CardAtAPosition) {
  board.hand(0, {card::kNormalReptile2350});
  board.monster(0, 4, card::kNormalBeast1200);
  EXPECT_EQ(eff_fusion_card_at(duel, 0, hand_at(0)), index_of(card::kNormalReptile2350));
  EXPECT_EQ(eff_fusion_card_at(duel, 0, zone_at(4)), index_of(card::kNormalBeast1200));
  EXPECT_EQ(eff_fusion_card_at(duel, 0, hand_at(1)), 0);    // past the hand
  EXPECT_EQ(eff_fusion_card_at(duel, 0, zone_at(5)), 0);    // not a monster zone
  EXPECT_EQ(eff_fusion_card_at(duel, 0, kNoFusionPosition), 0);
}

}  // namespace
}  // namespace effects::testing
