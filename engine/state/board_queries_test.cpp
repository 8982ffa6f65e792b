// Searches, in-force counts, name sealing, zone availability and the
// location dispatchers on real cards.
#include "engine/state/board_queries.h"

#include <gtest/gtest.h>

#include "engine/cards/card_names.h"
#include "engine/state/board_fixture.h"
#include "engine/state/fake_card_lookup.h"

namespace engine {
namespace {

using testing::BoardTest;
using testing::Face;
using testing::Pos;

constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kSeal = card::kNameSealer;                    // seals a declared card name
constexpr CardNumber kShutter = card::kZoneShutter;                // holds a monster zone shut
constexpr CardNumber kSpellGuard = card::kSpellSetDelayNoDiscard;  // set spells are not ready at once
constexpr CardNumber kContinuousSpell = card::kPositionFreeze;

class BoardQueriesTest : public BoardTest {};

struct SealCase {
  const char* name;
  bool negated;
  // A declared number is put on the seal's own zone as a link. Without one, the seal in force
  // covers every card.
  CardNumber declared;     // number declared by a kind-9 link, kNoCard none
  bool exempt;      // the asked card holds an exemption
  int handle;       // 0, -1 or the card's own handle (1)
  bool sealed;
};

// Each row gets a Duel of its own, so the links and flags of one row cannot seal or free the card
// of the next.
TEST_F(BoardQueriesTest, NameSealing) {
  const SealCase cases[] = {
      {"handle 0 is never sealed", false, kNoCard, false, 0, false},
      {"no declaration seals every card", false, kNoCard, false, 1, true},
      {"an exemption frees the card", false, kNoCard, true, 1, false},
      {"the declared name is sealed", false, kGolem, false, 1, true},
      {"any copy of the declared name", false, kGolem, true, -1, true},
      {"another declared name frees the card", false, card::kNormalPyre1350, false, 1, false},
      {"a negated seal seals nothing", true, kNoCard, false, 1, false},
  };
  for (const SealCase& c : cases) {
    SCOPED_TRACE(c.name);
    Duel d;
    d.io.cards = &testing::real_cards();
    testing::BoardBuilder b(d);
    const CardWord golem = b.card(kGolem, 0);
    ZoneRecord& seal = b.spell(1, 7, kSeal);
    // A pending flag takes the seal out of force while the card itself stays in its zone.
    if (c.negated) seal.zone_flags |= zone_flag::kEffectsPending;
    if (c.declared != kNoCard) b.card_link(1, 7, c.declared, LINK_DECLARED_NAME);
    // The exemption is keyed by the seal's card index and carries the handle of the one card it
    // frees. The row that asks with handle -1 holds such a link too and still expects a sealed
    // name.
    if (c.exempt) b.link(1, 7, card_word_index(seal.card), LINK_EXEMPTION, card_word_handle(golem));
    // The golem's handle is known only once the card is made, so the table writes 1 for it and the
    // real one is put in here; 0 and -1 go through as they are.
    const int handle = c.handle == 1 ? card_word_handle(golem) : c.handle;
    EXPECT_EQ(card_name_is_sealed(d, card_word_index(golem), handle), c.sealed);
  }
}

TEST_F(BoardQueriesTest, InForceCountsLookAtTheRightZonesAndTests) {
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kGolem, Pos::Defence, Face::Down);
  board.monster(1, 2, kGolem);
  board.spell(0, 5, kContinuousSpell);
  board.spell(0, 6, kContinuousSpell).zone_flags |= zone_flag::kEffectsPending;
  // Three golems lie on the field, but the one in player 0's zone 1 is face down and so not in
  // force, which leaves 2.
  EXPECT_EQ(duel_count_active_number(duel, kGolem), 2);
  EXPECT_EQ(zone_count_active_number(duel, 0, kContinuousSpell), 1);
  EXPECT_EQ(zone_count_face_up_number(duel, 0, kContinuousSpell), 1);  // flag 1 counts for non-monsters
  // This count does not ask whether a card is in force, so the face-down golem counts as well.
  EXPECT_EQ(zone_count_number(duel, 0, kGolem), 2);

  duel.rec.state.destroy_mask = 1u << 0;  // player 0's zone 0 is on its way out
  // Zone 0 is left out because it is marked for destruction, zone 1 because it is face down. The
  // mark matters to the count alone: the test of the single zone on the next line still says yes.
  EXPECT_EQ(zone_count_active_number(duel, 0, kGolem), 0);
  EXPECT_TRUE(zone_is_active_number(duel, 0, 0, kGolem));
  EXPECT_EQ(zone_count_active_number_except(duel, 1, kGolem, 2), 0);
}

// What the census-backed queries answer, for comparison with and without a
// census scope.
struct CensusAnswers {
  int golems, seals, spells;
  u32 held;
  u32 zones_held;
  bool operator==(const CensusAnswers&) const = default;
};

// Gathers the queries in one value so that a single comparison covers them all.
CensusAnswers census_answers(const Duel& duel) {
  static constexpr CardNumberList kAsked = {kSeal, kGolem, kShutter, kContinuousSpell};
  return {duel_count_active_number(duel, kGolem), zone_count_number(duel, 1, kSeal),
          duel_count_face_up_number(duel, kContinuousSpell), duel_numbers_held(duel, kAsked),
          duel_zones_maybe_held(duel)};
}

TEST_F(BoardQueriesTest, ACensusScopeAnswersAsTheRecordsDoWhileTheBoardChangesBetweenScopes) {
  // Asks first without a census and then within a scope made for the board as it stands. The two
  // must agree in everything but the zone mask.
  const auto check = [&](const char* step, u32 zones_held) {
    SCOPED_TRACE(step);
    const CensusAnswers plain = census_answers(duel);
    // Without a census nothing is known about the zones, so the mask has to name every one as
    // possibly held.
    EXPECT_EQ(plain.zones_held, kEveryZoneBit);
    const BoardCensusScope census(duel);
    CensusAnswers expected = plain;
    expected.zones_held = zones_held;
    EXPECT_EQ(census_answers(duel), expected);
  };
  check("an empty board", 0);
  board.monster(0, 0, kGolem);
  board.spell(1, 7, kSeal);
  // Player 1's zones follow the 11 of player 0, so zone z of player 1 is bit 11 + z: the seal in
  // zone 7 is bit 18.
  check("a monster and a seal", 1u << 0 | 1u << 18);
  board.monster(1, 3, kGolem);
  board.spell(0, 5, kContinuousSpell);
  check("a second golem and a spell", 1u << 0 | 1u << 5 | 1u << 14 | 1u << 18);
  zone_clear(duel, 0, 0);
  check("the first golem gone", 1u << 5 | 1u << 14 | 1u << 18);
  zone_clear(duel, 1, 3);
  zone_clear(duel, 1, 7);
  check("the other golem and the seal gone", 1u << 5);
  {
    // A card that leaves during a scope is looked up in the records.
    board.monster(0, 2, kGolem);
    const BoardCensusScope census(duel);
    EXPECT_EQ(duel_count_active_number(duel, kGolem), 1);
    // The census was taken while the golem lay in zone 2. The answer must drop to 0 all the same,
    // or a card that left would go on counting until the scope ends.
    zone_clear(duel, 0, 2);
    EXPECT_EQ(duel_count_active_number(duel, kGolem), 0);
  }
  check("the golem gone during the scope", 1u << 5);
}

TEST_F(BoardQueriesTest, ASandboxCountsTheCardsThatCameInAndLeavesTheDuelsCensusAsItWas) {
  board.monster(0, 0, kGolem);
  // This outer census counts the golem in zone 0 and must give the same answers once the sandbox
  // is gone.
  const BoardCensusScope census(duel);
  {
    BoardCensusSandbox sandbox(duel);
    // A copy, not a reference: the zone is cleared on the next line, and the copy is what puts the
    // golem back before the sandbox ends.
    const ZoneRecord kept = zone_record(duel, 0, 0);
    zone_clear(duel, 0, 0);
    EXPECT_EQ(duel_count_active_number(duel, kGolem), 0);  // a card that left is looked up in the records
    board.spell(1, 6, kSeal);
    // A card that came in after the count is not in the census yet, so the seal needs a recount
    // before it is asked for.
    sandbox.recount();
    EXPECT_EQ(zone_count_number(duel, 1, kSeal), 1);
    {
      // A scope within the sandbox uses the sandbox's census.
      const BoardCensusScope inner(duel);
      EXPECT_EQ(duel_count_active_number(duel, kGolem), 0);
      EXPECT_EQ(zone_count_number(duel, 1, kSeal), 1);
      EXPECT_EQ(duel_zones_maybe_held(duel), 1u << 17);
    }
    // The board is put back to what the outer census counted, because that census answers again
    // after the sandbox and would otherwise describe other records.
    zone_clear(duel, 1, 6);
    zone_record(duel, 0, 0) = kept;
  }
  EXPECT_EQ(duel_count_active_number(duel, kGolem), 1);
  EXPECT_EQ(zone_count_number(duel, 1, kSeal), 0);
  EXPECT_EQ(duel_zones_maybe_held(duel), 1u);
}

TEST(CardNumberListTest, TwoSummariesMeetWhenTheListsMayShareANumber) {
  // Numbers of their own: the summary keeps bit n % 256 of each.
  static constexpr CardNumberList kList = {test_card_number(1), test_card_number(300), card::kNameSealer};
  EXPECT_EQ(kList.numbers().size(), 3u);
  const auto summary_of = [](std::initializer_list<CardNumber> numbers) {
    NumberSummary summary{};
    for (const CardNumber number : numbers) summary_add(summary, number);
    return summary;
  };
  EXPECT_TRUE(summaries_meet(kList.summary(), summary_of({card::kNameSealer})));
  // One shared number is enough: 2 is not in the list, but 300 sets bit 300 % 256 = 44 on both
  // sides.
  EXPECT_TRUE(summaries_meet(kList.summary(), summary_of({test_card_number(2), test_card_number(300)})));
  // 257 % 256 == 1: a false meeting, never a missed one
  EXPECT_TRUE(summaries_meet(kList.summary(), summary_of({test_card_number(257)})));
  // Near misses: 2 and 299 set bits 2 and 43, while 1 and 300 in the list set bits 1 and 44.
  EXPECT_FALSE(summaries_meet(kList.summary(),
                              summary_of({test_card_number(2), test_card_number(299), card::kLookRandomFoeHandCard})));
  EXPECT_FALSE(summaries_meet(kList.summary(), NumberSummary{}));
}

TEST_F(BoardQueriesTest, SetSpellsAreReadyAtOnceUnlessTheGuardIsInForce) {
  // Readiness is given when the card is placed, so the record the builder returns already shows
  // it. A card placed face up does not get the flag.
  EXPECT_TRUE(board.spell(0, 5, kContinuousSpell, Face::Down).state & zone_state::kReady);
  EXPECT_FALSE(board.spell(0, 6, kContinuousSpell, Face::Up).state & zone_state::kReady);
  // The guard lies on player 1's side and still holds back player 0's set spell.
  board.spell(1, 5, kSpellGuard);
  EXPECT_FALSE(board.spell(0, 7, kContinuousSpell, Face::Down).state & zone_state::kReady);
}

TEST_F(BoardQueriesTest, ShutMonsterZones) {
  // A removed card set aside with high byte 0x31 keeps player 1's zone 3 and is shown face down.
  board.removed(0, kGolem, 0x3140);
  EXPECT_FALSE(zone_monster_slot_open(duel, 1, 3));
  EXPECT_TRUE(zone_monster_slot_open(duel, 0, 3));
  EXPECT_FALSE(loc_is_visible(duel, 0, LOC_REMOVED, 0));

  board.spell(0, 8, kShutter);
  // The hold is a link on player 1's record, with the shutter's zone as its source and the shut
  // zone, 1, as its value.
  board.link(1, kPlayerRecordZone, make_zone_ref(0, 8), LINK_HOLD, /*zone=*/1);
  EXPECT_FALSE(zone_monster_slot_open(duel, 1, 1));
  // The mask has five bits a player, so player 1's zones 1 and 3 are bits 6 and 8. Zone 3 is still
  // kept by the removed card.
  EXPECT_EQ(duel_closed_zone_mask(duel), (1u << (5 + 1)) | (1u << (5 + 3)));
  EXPECT_EQ(zone_first_free_monster_zone(duel, 1), 0);
  // Negating the shutter is enough to open zone 1 again; its link is not taken away.
  zone_record(duel, 0, 8).zone_flags |= zone_flag::kEffectsNegated;
  EXPECT_TRUE(zone_monster_slot_open(duel, 1, 1));
}

TEST_F(BoardQueriesTest, DamageStepKeepsTheZoneOfAMonsterInABattleCopy) {
  for (int z = 1; z < 5; ++z) board.monster(0, z, kGolem);
  BattleRecord& battle = duel.rec.battle;
  battle.attacker_copy.card = board.card(kGolem, 0);
  battle.flags = 0u << 0 | 0u << battle_flag::kAttackerZoneShift;  // player 0's zone 0 attacked
  EXPECT_EQ(zone_first_free_monster_zone(duel, 0), 0);  // flag clear
  duel.rec.state.duel_flags |= duel_flag::kDamageStep;
  EXPECT_EQ(zone_first_free_monster_zone(duel, 0), 0);  // the only free zone
  // With a second empty zone to choose from, the search passes over zone 0, which the battle
  // copy's monster keeps, and answers 3.
  zone_clear(duel, 0, 3);
  EXPECT_EQ(zone_first_free_monster_zone(duel, 0), 3);
}

TEST_F(BoardQueriesTest, HandleFinderSearchesInItsOrder) {
  board.hand(0, {kGolem});
  const CardWord in_hand = duel.rec.player(0).hand[0];
  // A found place is packed with the player in the low bits, the location from bit 8 and the index
  // from bit 16.
  EXPECT_EQ(duel_find_card_by_handle(duel, card_word_handle(in_hand)), (0u | LOC_HAND << 8 | 0u << 16));
  board.grave(1, {card::kNormalPyre1350, kGolem});
  const CardWord in_grave = duel.rec.player(1).graveyard[1];
  EXPECT_EQ(duel_find_card_by_handle(duel, card_word_handle(in_grave)), (1u | LOC_GRAVEYARD << 8 | 1u << 16));
  EXPECT_EQ(duel_card_index_by_handle(duel, card_word_handle(in_grave)), index_of(kGolem));

  duel.rec.battle.flags = 1u | 4u << battle_flag::kAttackerZoneShift;
  duel.rec.battle.attacker_copy.card = board.card(card::kNormalWyrm300, 1);
  const CardHandle copied = card_word_handle(duel.rec.battle.attacker_copy.card);
  // A card that is only in a battle copy is reported at the zone the battle flags name, here
  // player 1's zone 4, with 0xFFFF in place of an index.
  EXPECT_EQ(duel_find_card_by_handle(duel, copied), (1u | 4u << 8 | 0xFFFFu << 16));
  EXPECT_EQ(duel_card_index_by_handle(duel, copied), index_of(card::kNormalWyrm300));
  // A handle that no card here bears needs an answer of its own: 0 could not serve, since it packs
  // player 0's zone 0.
  EXPECT_EQ(duel_find_card_by_handle(duel, 0xFE), kCardNotFound);
}

TEST_F(BoardQueriesTest, OneZoneHasSeveralLocationForms) {
  board.spell(0, 8, kContinuousSpell);
  board.spell(0, kFieldZone, card::kFieldFiendUpWyrmDown);
  // Location and index add up to the zone: 5 + 3, 0 + 8 and 8 + 0 all reach zone 8.
  EXPECT_EQ(loc_get_card_ptr(duel, 0, 5, 3), loc_get_card_ptr(duel, 0, 8, 0));
  EXPECT_EQ(loc_get_card_ptr(duel, 0, 0, 8), loc_get_card_ptr(duel, 0, 8, 0));
  for (auto [location, index] : {std::pair{10, 0}, {0, 10}, {5, 5}})
    EXPECT_EQ(number_at(0, location, index), card::kFieldFiendUpWyrmDown);
  EXPECT_EQ(loc_count(duel, 0, 8), 1);
  EXPECT_EQ(loc_get_card_index(duel, 0, LOC_HAND, 0), 0);  // past the count: no card
}

TEST_F(BoardQueriesTest, PutAndRemoveThroughTheDispatchers) {
  // The position 0x0100 puts the monster face down in defence, as the next two checks show.
  loc_put_card(duel, 0, 2, 0x0100, board.card(kGolem, 0));
  EXPECT_TRUE(loc_is_defence(duel, 0, 2, 0));
  EXPECT_FALSE(loc_is_visible(duel, 0, 2, 0));
  loc_put_card(duel, 0, LOC_DECK, 0, board.card(card::kNormalPyre1350, 0));
  loc_put_card(duel, 0, LOC_DECK, 1, board.card(card::kNormalWyrm300, 0));
  EXPECT_EQ(number_at(0, LOC_DECK, 0), card::kNormalPyre1350);
  EXPECT_EQ(number_at(0, LOC_DECK, 1), card::kNormalWyrm300);
  loc_put_card(duel, 0, LOC_REMOVED, removed_mark::kFaceDown, board.card(card::kNormalSorcerer1550, 0));
  EXPECT_FALSE(loc_is_visible(duel, 0, LOC_REMOVED, 0));

  // Removal must clear the zone's destruction mark as well, or the next card placed in zone 2
  // would be left out of the counts.
  duel.rec.state.destroy_mask = 1u << 2;
  loc_remove_card(duel, 0, 0, 2);
  EXPECT_TRUE(zone_is_empty(duel, 0, 2));
  EXPECT_EQ(duel.rec.state.destroy_mask, 0u);
  // Taking the first card moves the rest up, so the second card goes from index 1 to 0.
  loc_remove_card(duel, 0, LOC_DECK, 0);
  EXPECT_EQ(number_at(0, LOC_DECK, 0), card::kNormalWyrm300);
}

TEST_F(BoardQueriesTest, FieldCodes) {
  const std::pair<CardNumber, int> cases[] = {{card::kFieldPyreStoneSylvanAvian, 1},
                                       {card::kFieldKnightPhantomReptile, 3},
                                       {card::kFieldBeastStormBruteDown, 6},
                                       {card::kDefenceField, 7},
                                       {card::kBlazeFieldAtk500, 8},
                                       {card::kAquaFieldAtk500, 10},
                                       {card::kUmbralFieldAtk500, 13},
                                       {card::kBanishingFusion, 14},
                                       {card::kNormalSorcerer650, 0},
                                       {card::kKnightsToDefence, 0},
                                       {card::kDestroyAllMonsters, 0},
                                       {card::kEquipTakesFoeControl, 0},
                                       {card::kPay1000DiscardFoeChoice, 0},
                                       {card::kDestroysSameNameMonster, 0},
                                       {card::kStrongAttackBan, 0},
                                       {card::kDefuseMonster, 0},
                                       {card::kEquipDoomsMonster, 0}};
  for (auto [number, code] : cases) EXPECT_EQ(card_field_code(number), code) << number;
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  EXPECT_TRUE(duel_field_card_is(duel, card::kFieldFiendUpWyrmDown));
  EXPECT_FALSE(duel_field_card_is(duel, card::kFieldSylvanSerpent));
}

TEST_F(BoardQueriesTest, ProtectionNeedsTheFieldCodeAndAnUnsealedName) {
  board.monster(0, 0, card::kSanctumUnattackable);
  EXPECT_FALSE(zone_monster_is_protected(duel, 0, 0));
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  EXPECT_TRUE(zone_monster_is_protected(duel, 0, 0));
  // A seal without a declared name seals every card, so the monster loses its protection although
  // the field code still stands.
  board.spell(1, 5, kSeal);
  EXPECT_FALSE(zone_monster_is_protected(duel, 0, 0));
}

TEST_F(BoardQueriesTest, FlagWritersTakeTheBitModulo32) {
  // 33 % 32 is 1, so bit 1 is set and the flags read 2.
  duel_write_flag(duel, 33, true);
  EXPECT_EQ(duel.rec.state.duel_flags, 2u);
  // Player 3 is taken as 3 & 1, which is player 1.
  player_write_status_flag(duel, 3, 20, true);
  EXPECT_TRUE(player_status(duel, 1, turn_status::kCannotNormalSummon));
  zone_write_flag(duel, 0, 4, 18, true);
  zone_write_flag(duel, 0, 4, 18, false);
  EXPECT_EQ(zone_record(duel, 0, 4).zone_flags, 0u);
}

}  // namespace
}  // namespace engine
