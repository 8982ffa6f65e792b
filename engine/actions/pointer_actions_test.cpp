/*
 * Checks the pointer menu in two ways. A table of board places runs through one parameterized
 * test, which compares the offered mask, the last help hint and the menu flag. Separate fixture
 * tests then drive act_play_spell_trap tick by tick and look up pile effects. The card rules are
 * replaced by a MenuRules object whose answers a case sets, so a refusal despite a favourable
 * answer must come from the menu's own conditions.
 */
#include "engine/actions/pointer_actions.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/pointer_fixture.h"
#include "engine/cards/card_names.h"

namespace engine::testing {
namespace {

constexpr CardNumber kLevel4 = card::kNormalWyrm1350;
constexpr CardNumber kLevel5 = card::kNormalPhantom1650;
// The cases that expect no hint rely on this monster being outside lists b and d; otherwise the
// look-at-effect hint would appear.
constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kTrap = card::kPurgeFoeStrongMonsters;
constexpr CardNumber kSpell = card::kMilledReturnsToDeck;
constexpr CardNumber kQuickPlay = card::kQuickAtk500;
constexpr CardNumber kEquipSpell = card::kEquipUmbral400;

constexpr u16 bits(std::initializer_list<int> codes) {
  u16 mask = 0;
  for (int code : codes) mask |= action_bit(code);
  return mask;
}

// One pointer place on a prepared board, with what the menu offers there and
// the last help hint (-1: none shown).
struct OfferCase {
  const char* name;
  // Receives the rules object too, so that a case can make an activation test succeed.
  std::function<void(BoardBuilder&, Duel&, MenuRules&)> setup;
  int phase;
  BoardPlace place;
  u16 expected;
  int hint;
  // Screen commands pressed before pointing; zero, the default, leaves the confirm test in
  // act_actions_at unmet.
  u32 commands = 0;
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class OfferTest : public PointerTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(OfferTest, OffersTheActionsOfThePlace) {
  const OfferCase& c = GetParam();
  // The phase is set before the setup runs, so a case can adjust the turn's state afterwards.
  // Pointing comes last, once the board and the commands are in place.
  turn_in_phase(0, c.phase);
  c.setup(board, duel, rules);
  press(c.commands);
  point_at(c.place.player, c.place.location, c.place.index);
  EXPECT_EQ(offered(), c.expected);
  EXPECT_EQ(last_hint(), c.hint);
  // The menu flag must agree with the mask, including being cleared when nothing is offered.
  EXPECT_EQ((duel.rec.state.action_mask & action_bits::kMenuShown) != 0, c.expected != 0);
}

// Sets the flag that own_trap_actions demands of a face-down trap.
void set_ready(Duel& duel, int player, int zone) { zone_record(duel, player, zone).state |= zone_state::kReady; }

const OfferCase kOfferCases[] = {
    {"LevelFiveWithoutTributeOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.hand(0, {kLevel5}); },
     PHASE_MAIN1,
     {0, LOC_HAND, 0},
     0,
     0},
    {"LevelFourOffersSummonAndSet",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.hand(0, {kLevel4}); },
     PHASE_MAIN1,
     {0, LOC_HAND, 0},
     bits({ACT_SUMMON, ACT_SET}),
     -1},
    {"UsedSummonRightOffersNothing",
     [](BoardBuilder& b, Duel& d, MenuRules&) {
       b.hand(0, {kLevel4});
       // kNormalSummonUsed is a bit number, hence the shift. It shuts off the normal summon and
       // the set, and this card has no special summon to fall back on.
       d.rec.player(0).status_flags() |= 1u << turn_status::kNormalSummonUsed;
     },
     PHASE_MAIN2,
     {0, LOC_HAND, 0},
     0,
     HINT_SUMMON_RIGHT_USED},
    {"OpponentsHandCardOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.hand(1, {kLevel4}); },
     PHASE_MAIN1,
     {1, LOC_HAND, 0},
     0,
     -1},
    {"SpellWithoutRoomOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules&) {
       // Zones 5 to 9 are the five spell zones; filling them all removes both setting and
       // activating.
       for (int zone = 5; zone < 10; ++zone) b.spell(0, zone, kSpell, Face::Down);
       b.hand(0, {kSpell});
     },
     PHASE_MAIN1,
     {0, LOC_HAND, 0},
     0,
     HINT_NO_ROOM},
    {"QuickPlaySpellInTheBattlePhaseIsActivated",
     [](BoardBuilder& b, Duel&, MenuRules& r) {
       // The battle branch adds nothing for a quick-play spell, so the bit must come from the
       // separate test for the turn player, and no hint is posted.
       b.hand(0, {kQuickPlay});
       r.activate_card = 1;
     },
     PHASE_BATTLE,
     {0, LOC_HAND, 0},
     bits({ACT_ACTIVATE}),
     -1},
    {"NormalSpellInTheBattlePhaseWaits",
     [](BoardBuilder& b, Duel&, MenuRules& r) {
       b.hand(0, {kSpell});
       // The rules would accept the card, which proves that timing alone holds it back.
       r.activate_card = 1;
     },
     PHASE_BATTLE,
     {0, LOC_HAND, 0},
     0,
     HINT_SPELL_TIMING},
    {"TrapSetThisTurnOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules& r) {
       // Zone 7 is the place pointed at below, spell zone index 2. Without the ready flag the trap
       // is refused although the rules would allow it.
       b.spell(0, 7, kTrap, Face::Down);
       r.activate_card = 1;
     },
     PHASE_MAIN1,
     {0, LOC_SPELL_ZONE, 2},
     0,
     HINT_TRAP_NOT_READY},
    {"TrapSetEarlierIsActivated",
     [](BoardBuilder& b, Duel& d, MenuRules& r) {
       b.spell(0, 7, kTrap, Face::Down);
       // The ready flag is what turns the refusal of the previous case into an offer.
       set_ready(d, 0, 7);
       r.activate_card = 1;
     },
     PHASE_MAIN2,
     {0, LOC_SPELL_ZONE, 2},
     bits({ACT_ACTIVATE}),
     HINT_EFFECT_TO_LOOK_AT},
    {"SetEquipSpellTellsItsKind",
     [](BoardBuilder& b, Duel&, MenuRules& r) {
       // The general effect hint is posted first, so expecting the other one checks that the equip
       // hint follows it.
       b.spell(0, 5, kEquipSpell, Face::Down);
       r.activate_card = 1;
     },
     PHASE_MAIN1,
     {0, LOC_SPELL_ZONE, 0},
     bits({ACT_ACTIVATE}),
     HINT_CONTINUOUS_SPELL},
    {"FaceUpAttackMonsterGoesToDefence",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.monster(0, 2, kGolem); },
     PHASE_MAIN1,
     {0, LOC_MONSTER_ZONE, 2},
     bits({ACT_TO_DEFENCE}),
     -1},
    {"SetMonsterIsFlipSummoned",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.monster(0, 0, kGolem, Pos::Defence, Face::Down); },
     PHASE_MAIN2,
     {0, LOC_MONSTER_ZONE, 0},
     bits({ACT_FLIP_SUMMON}),
     -1},
    {"MonsterPlacedThisTurnStays",
     [](BoardBuilder& b, Duel&, MenuRules&) {
       // own_monster_actions does not post the expected hint itself, so this case also covers the
       // hint from the checks it calls.
       b.monster(0, 0, kGolem).zone_flags |= zone_flag::kPositionLockedThisTurn;
     },
     PHASE_MAIN1,
     {0, LOC_MONSTER_ZONE, 0},
     0,
     HINT_PLACED_OR_ATTACKED},
    {"MonsterInTheBattlePhaseAttacks",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.monster(0, 1, kGolem); },
     PHASE_BATTLE,
     {0, LOC_MONSTER_ZONE, 1},
     bits({ACT_ATTACK}),
     HINT_ATTACK},
    {"MonsterThatAttackedWaits",
     [](BoardBuilder& b, Duel& d, MenuRules&) {
       b.monster(0, 1, kGolem);
       // Bit 1 belongs to zone 1, the zone pointed at; a bit for another zone would leave the
       // attack on offer.
       d.rec.player(0).attacked_mask |= 1u << 1;
     },
     PHASE_BATTLE,
     {0, LOC_MONSTER_ZONE, 1},
     0,
     HINT_ALREADY_ATTACKED},
    {"OpponentsFaceUpMonsterOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules& r) {
       b.monster(1, 1, kGolem);
       // Even a favourable rules answer does not help, since a card outside list d is turned away
       // before the rules are asked.
       r.activate_faceup = 1;
     },
     PHASE_MAIN1,
     {1, LOC_MONSTER_ZONE, 1},
     0,
     -1},
    {"OpponentsGraveyardIsViewed",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.grave(1, {kGolem}); },
     PHASE_MAIN1,
     {1, LOC_GRAVEYARD, 0},
     bits({ACT_VIEW_PILE}),
     -1},
    {"OpponentsExtraDeckOffersNothing",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.extra(1, {card::kAbsorbsFoeMonster}); },
     PHASE_MAIN1,
     {1, LOC_EXTRA_DECK, 0},
     0,
     -1},
    {"OwnExtraDeckIsViewed",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.extra(0, {card::kAbsorbsFoeMonster}); },
     PHASE_MAIN1,
     {0, LOC_EXTRA_DECK, 0},
     bits({ACT_VIEW_PILE}),
     -1},
    {"OwnDeckOffersNothingUntilConfirmed",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.deck(0, {kGolem}); },
     PHASE_MAIN1,
     {0, LOC_DECK, 0},
     0,
     -1},
    {"OwnDeckOffersSurrenderOnceConfirmed",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.deck(0, {kGolem}); },
     PHASE_MAIN1,
     {0, LOC_DECK, 0},
     bits({ACT_SURRENDER}),
     -1,
     screen_command::kClick},
    {"OpponentsDeckNeverOffersSurrender",
     [](BoardBuilder& b, Duel&, MenuRules&) { b.deck(1, {kGolem}); },
     PHASE_MAIN1,
     {1, LOC_DECK, 0},
     0,
     -1,
     screen_command::kClick},
};

// The case name becomes part of the test name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Places, OfferTest, ::testing::ValuesIn(kOfferCases),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

// ---- the action procedures ------------------------------------------------------------

TEST_F(PointerTest, AHandSpellIsPlayedInThreeTicksAndItsActivationQueued) {
  board.hand(0, {kSpell});
  const CardWord card = duel.rec.player(0).hand[0];
  record_chosen_action(duel, {card_word_index(card), 0, LOC_HAND, 0, card_word_handle(card)});
  // Marks an action as running, as the procedure expects; its disappearance later shows that
  // action_end was called.
  duel.rec.state.action_mask |= action_bits::kChosen;
  EXPECT_EQ(act_play_spell_trap(duel, true), 0);
  EXPECT_EQ(posted(EVT_SPELL_FROM_HAND_W).size(), 1u);
  // Runs the posted event between the ticks, as the three-step procedure assumes.
  pump_events(duel);
  EXPECT_EQ(act_play_spell_trap(duel, true), 0);
  // The second tick only moves the step on, so the action must still be marked as chosen.
  EXPECT_TRUE(duel.rec.state.action_mask & action_bits::kChosen);
  EXPECT_EQ(act_play_spell_trap(duel, true), 1);
  EXPECT_FALSE(duel.rec.state.action_mask & action_bits::kChosen);
  ASSERT_EQ(duel.rec.chain.pending_count, 1);
  const ChainLink& link = duel.rec.chain.pending[0];
  EXPECT_EQ(link.card, card_word_index(card));
  // The link names zone 5, the spell zone the card was played to, not the hand it came from.
  EXPECT_EQ(link_location(link), 5);
  EXPECT_EQ(link_source_kind(link), SOURCE_CARD);
  EXPECT_EQ(link_handle(link), card_word_handle(card));
}

TEST_F(PointerTest, ASpellThatLeftItsZoneBeforeItsActivationIsNotQueued) {
  board.hand(0, {kSpell});
  const CardWord card = duel.rec.player(0).hand[0];
  record_chosen_action(duel, {card_word_index(card), 0, LOC_HAND, 0, card_word_handle(card)});
  act_play_spell_trap(duel, true);
  pump_events(duel);
  zone_clear(duel, 0, 5);
  // The new copy has the same card index, so only the handle comparison can reject it.
  board.spell(0, 5, kSpell);  // another copy stands there now
  act_play_spell_trap(duel, true);
  EXPECT_EQ(act_play_spell_trap(duel, true), 0);
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
}

TEST_F(PointerTest, APileEffectIsFoundOnlyWhenItsRulesLetItBeQueued) {
  // With the rules refusing by default, a matching table row is not enough.
  EXPECT_EQ(act_find_pile_effect(duel, 0, LOC_GRAVEYARD), 0u);
  EXPECT_EQ(act_pile_effect_bit(duel, 0, LOC_GRAVEYARD), 0);
  rules.chain_trigger_ok = 1;
  // Asked for player 1 so that the player bit checked below is nonzero.
  const PackedTriggerWord word = act_find_pile_effect(duel, 1, LOC_GRAVEYARD);
  // The word holds the card in its low 16 bits, the place in the next five, the source in bits 21
  // and 22 and the player in bit 31. The card is the first graveyard row of the table.
  EXPECT_EQ(word & 0xFFFF, index_of(card::kFallenToDeckTop));
  EXPECT_EQ((word >> 16) & 0x1F, static_cast<u32>(kTriggerNoPlace));
  EXPECT_EQ((word >> 21) & 3, static_cast<u32>(TRIGGER_FROM_ELSEWHERE));
  EXPECT_EQ(word >> 31, 1u);
  EXPECT_EQ(act_find_pile_effect(duel, 0, LOC_DECK) & 0xFFFF, index_of(card::kRecurringDeckSummon1500));
  // No table row names the removed pile, so even willing rules find nothing there.
  EXPECT_EQ(act_find_pile_effect(duel, 0, LOC_REMOVED), 0u);
  act_activate_from_pile(duel, 0, LOC_DECK);
  ASSERT_EQ(duel.rec.chain.pending_count, 1);
  EXPECT_EQ(duel.rec.chain.pending[0].card, index_of(card::kRecurringDeckSummon1500));
  // The off-field source has to survive the way from the packed word into the pending link.
  EXPECT_EQ(link_source_kind(duel.rec.chain.pending[0]), SOURCE_OFF_FIELD);
}

}  // namespace
}  // namespace engine::testing
