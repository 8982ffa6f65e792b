// The watchers: what they count at the moment of an event, what the
// trigger check pays out and in which order, and the watchers of the
// standby phase, the summons and the hand.
#include "effects/chain/watchers.h"

#include "effects/chain/chain_fixture.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/chain.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/link_rules.h"

namespace effects::testing {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;  // vanilla, type 2
constexpr CardNumber kKnight = card::kNormalKnight1450;  // vanilla, type 1
constexpr CardNumber kTrap = card::kPurgeFoeStrongMonsters;  // a normal trap

// The life points each player lost, in the order the losses were posted.
std::vector<std::pair<int, int>> losses(const std::vector<DuelEvent>& events) {
  std::vector<std::pair<int, int>> out;
  for (const DuelEvent& e : events) out.emplace_back(event_player(e), e.param1);
  return out;
}

// ---- the hand toll ----------------------------------------------------------------------

TEST_F(WatchersTest, EachTollCardInForceCostsTheHandPlayer500) {
  eff_hand_activation_toll(duel, 0);
  pump();
  EXPECT_EQ(lp(0), 8000);
  EXPECT_TRUE(posted(EVT_EFFECT_SHOW).empty());
  board.spell(0, 5, card::kHandToll);
  board.spell(1, 6, card::kHandToll);
  board.spell(1, 7, card::kHandToll, Face::Down);  // not in force
  eff_hand_activation_toll(duel, 0);
  pump();
  EXPECT_EQ(lp(0), 7000);
  EXPECT_EQ(lp(1), 8000);
  ASSERT_EQ(posted(EVT_EFFECT_SHOW).size(), 1u);
  EXPECT_EQ(posted(EVT_EFFECT_SHOW)[0].param1, card_number_value(card::kHandToll));
}

// ---- counting and paying out ------------------------------------------------------------

TEST_F(WatchersTest, DiscardsOfTheOpponentAreCountedAndPaidAsDamageAtTheNextCheck) {
  board.spell(1, 5, card::kDiscardCounter);
  board.spell(0, 5, card::kDiscardCounter);  // player 0's own copy counts only player 1's discards
  for (int i = 0; i < 3; ++i) eff_count_opponent_discards(duel, 0, 1);
  pump();
  EXPECT_EQ(zone(1, 5).counter, 3);
  EXPECT_EQ(zone(0, 5).counter, 0);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(lp(0), 8000 - 1500);
  EXPECT_EQ(lp(1), 8000);
  EXPECT_EQ(zone(1, 5).counter, 0);
  EXPECT_EQ(eff_run_trigger_checks(duel), 0);  // nothing left to pay
}

TEST_F(WatchersTest, ACounterGatheredBeforeTheCardWasNegatedIsResetWithoutPay) {
  board.spell(1, 5, card::kDiscardCounter);
  eff_count_opponent_discards(duel, 0, 1);
  pump();
  negate(1, 5);
  eff_count_opponent_discards(duel, 0, 1);  // a negated card counts nothing more
  pump();
  EXPECT_EQ(zone(1, 5).counter, 1);
  EXPECT_EQ(eff_release_discard_counters(duel), 0);
  pump();
  EXPECT_EQ(lp(0), 8000);
  EXPECT_EQ(zone(1, 5).counter, 0);
}

TEST_F(WatchersTest, CardsSentToTheGraveyardDamageTheirOwnersTheTurnPlayerFirst) {
  duel.rec.state.turn_word |= 1;  // player 1's turn
  board.spell(0, 5, card::kGraveSendBurn300);
  eff_count_sent_to_grave(duel, 0, 2);
  eff_count_sent_to_grave(duel, 1, 1);
  pump();
  EXPECT_EQ(zone(0, 5).counter, 0x0102);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(losses(posted(EVT_LP_LOSS)), (std::vector<std::pair<int, int>>{{1, 300}, {0, 600}}));
  EXPECT_EQ(lp(0), 7400);
  EXPECT_EQ(lp(1), 7700);
}

TEST_F(WatchersTest, DrawsAreCountedAndPaidOnceWhateverTheCount) {
  board.spell(0, 5, card::kGainLifeAfterDraws);
  for (int i = 0; i < 3; ++i) eff_count_draws(duel, 0);
  eff_count_draws(duel, 1);  // the opponent's draws are not his
  pump();
  EXPECT_EQ(zone(0, 5).counter, 3);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(lp(0), 8500);
  EXPECT_EQ(zone(0, 5).counter, 0);
}

TEST_F(WatchersTest, GainsAreCountedByAnUnsealedFaceUpMonsterAndPaid500Each) {
  board.monster(0, 1, card::kLifeGainBurn500);
  board.monster(0, 2, card::kLifeGainBurn500, Pos::Defence, Face::Down);
  duel_gain_lp(duel, 0, 100);  // counts through the rules
  duel_gain_lp(duel, 0, 100);
  pump();
  EXPECT_EQ(zone(0, 1).counter, 2);
  EXPECT_EQ(zone(0, 2).counter, 0);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(losses(posted(EVT_LP_LOSS)), (std::vector<std::pair<int, int>>{{1, 500}, {1, 500}}));
  EXPECT_EQ(lp(1), 7000);
}

TEST_F(WatchersTest, TheRevivalCounterQueuesItsOwnEffect) {
  board.spell(0, 5, card::kGraveSummonDraw);
  board.deck(0, {kGolem});  // its effect draws
  zone_record(duel, 0, 5).counter = 1;
  EXPECT_EQ(eff_release_revive_counters(duel), 1);
  pump();
  EXPECT_EQ(zone(0, 5).counter, 0);
  ASSERT_EQ(duel.rec.chain.pending_count, 1);
  const ChainLink& link = duel.rec.chain.pending[0];
  EXPECT_EQ(link.card, index_of(card::kGraveSummonDraw));
  EXPECT_EQ(link_location(link), 5);
  EXPECT_EQ(link_trigger_type(link), TRIG_NORMAL_SUMMONED);
}

// A monster special summoned from the graveyard wakes only a bargain card
// in force: a set copy, or one whose effects are negated, draws nothing.
struct BargainCase {
  const char* name;
  Face face;
  bool negated;
  int draws;
};
void PrintTo(const BargainCase& c, std::ostream* os) { *os << c.name; }
class BargainTest : public WatchersTest, public ::testing::WithParamInterface<BargainCase> {};

TEST_P(BargainTest, OnlyACardInForceAnswersASummonFromTheGraveyard) {
  const BargainCase& c = GetParam();
  duel.rec.duel_mode |= duel_mode::cpu_bit(0);  // a CPU side takes the draw it is offered
  board.spell(0, 5, card::kGraveSummonDraw, c.face);
  if (c.negated) negate(0, 5);
  board.grave(0, {kGolem});
  board.deck(0, {kGolem});
  ASSERT_EQ(summon_start_special_pos(duel, 0, duel.rec.player(0).graveyard[0], true, false, 0, LOC_GRAVEYARD, 0), 0);
  for (int i = 0; i < 100 && summon_run(duel); ++i) pump();
  for (int i = 0; i < 100; ++i) {
    chain_run(duel);
    pump();
  }
  EXPECT_EQ(duel.rec.player(0).hand_count, c.draws);
}

INSTANTIATE_TEST_SUITE_P(Faces, BargainTest,
                         ::testing::Values(BargainCase{"FaceUp", Face::Up, false, 1},
                                           BargainCase{"Set", Face::Down, false, 0},
                                           BargainCase{"Negated", Face::Up, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WatchersTest, TheFirstDiscardOfATurnQueuesTheEffectAndLaterOnesOnlyCount) {
  board.spell(0, 6, card::kFoeMatchesDiscards);
  eff_answer_discard(duel, 1);  // the other player's discard
  pump();
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
  eff_answer_discard(duel, 0);
  pump();
  EXPECT_NE(zone(0, 6).zone_flags & zone_flag::kDiscardAnswered, 0u);
  ASSERT_EQ(duel.rec.chain.pending_count, 1);
  EXPECT_EQ(link_trigger_type(duel.rec.chain.pending[0]), TRIG_DISCARDED);
  eff_answer_discard(duel, 0);
  eff_answer_discard(duel, 0);
  pump();
  EXPECT_EQ(duel.rec.chain.pending_count, 1);
  EXPECT_EQ(zone(0, 6).counter, 2);
}

// ---- the check's order ------------------------------------------------------------------

TEST_F(WatchersTest, ThePositionLockTurnsType1AttackersToDefenceFirst) {
  board.spell(0, 5, card::kKnightsToDefence);
  board.spell(1, 5, card::kGainLifeAfterDraws);
  zone_record(duel, 1, 5).counter = 1;
  board.monster(1, 0, kGolem);  // type 2: stays
  // Nothing of type 1 attacks: the check goes on to the draw counter.
  EXPECT_EQ(eff_check_position_lock(duel), 0);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(lp(1), 8500);
  board.monster(1, 2, kKnight);
  board.monster(0, 3, kKnight, Pos::Defence);
  zone_record(duel, 1, 5).counter = 1;
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_TRUE(record_defence(zone(1, 2)));
  EXPECT_FALSE(record_defence(zone(1, 0)));
  EXPECT_EQ(lp(1), 8500);  // the counter waits for the next check
  EXPECT_EQ(zone(1, 5).counter, 1);
  ASSERT_EQ(posted(EVT_EFFECT_SHOW).size(), 1u);
  EXPECT_EQ(event_player(posted(EVT_EFFECT_SHOW)[0]), 1);  // for the player who is not the turn player
  EXPECT_EQ(eff_check_position_lock(duel), 0);
}

TEST_F(WatchersTest, TheRevivalLockSendsMonstersRevivedByItsCardToTheGraveyard) {
  board.spell(1, 5, card::kRevivalLock);
  board.monster(0, 0, kGolem);
  board.monster(0, 1, kGolem);
  board.card_link(0, 0, card::kReviveFromEitherGrave);
  EXPECT_EQ(eff_run_trigger_checks(duel), 1);
  pump();
  EXPECT_EQ(zone_card_index(duel, 0, 0), 0);
  EXPECT_NE(zone_card_index(duel, 0, 1), 0);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 1);
  EXPECT_EQ(eff_check_revival_lock(duel), 0);
}

// ---- the aura -----------------------------------------------------------------------------

TEST_F(WatchersTest, TheAuraDestroysMonstersSharingANameAndMarksTheRest) {
  board.monster(0, 0, card::kDestroysSameNameMonster);
  board.monster(0, 1, kGolem);
  board.monster(1, 1, kGolem);
  board.monster(1, 2, kKnight);
  EXPECT_EQ(eff_aura_destroy_check(duel), 1);
  pump();
  EXPECT_EQ(zone_card_index(duel, 0, 1), 0);
  EXPECT_EQ(zone_card_index(duel, 1, 1), 0);
  EXPECT_NE(zone_card_index(duel, 1, 2), 0);
  EXPECT_EQ(zone_count_active_links_from_number(duel, 1, 2, card::kDestroysSameNameMonster), 1);
  EXPECT_EQ(eff_aura_destroy_check(duel), 0);
  // A marked monster is not looked at again; a copy that arrives is.
  board.monster(0, 3, kKnight);
  EXPECT_EQ(eff_aura_destroy_check(duel), 1);
  pump();
  EXPECT_NE(zone_card_index(duel, 1, 2), 0);
  EXPECT_EQ(zone_card_index(duel, 0, 3), 0);
}

// The trigger collection passes over a board on which it found nothing
// before; a change of what it reads is still seen, made by an event or not.
TEST_F(WatchersTest, TheTriggerCollectionSeesTheAuraAgainOnceTheDamageStepEndsOrACopyArrives) {
  board.monster(0, 0, card::kDestroysSameNameMonster);
  board.monster(0, 1, kGolem);
  board.monster(1, 2, kKnight);
  EXPECT_EQ(chain_collect_triggers(duel), 0);  // the aura marks the two
  pump();
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(chain_collect_triggers(duel), 0);
    EXPECT_EQ(duel.rec.events.count, 0);
  }
  // A copy arrives in the damage step, when the aura waits.
  duel.rec.state.duel_flags |= duel_flag::kDamageStep;
  board.monster(1, 1, kGolem);
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_EQ(chain_collect_triggers(duel), 0);
    EXPECT_EQ(duel.rec.events.count, 0);
  }
  // The step ends without an event: the aura destroys the copy that came
  // in (the marked one stays).
  duel.rec.state.duel_flags &= ~duel_flag::kDamageStep;
  EXPECT_EQ(chain_collect_triggers(duel), 1);
  pump();
  EXPECT_NE(zone_card_index(duel, 0, 1), 0);
  EXPECT_EQ(zone_card_index(duel, 1, 1), 0);
  EXPECT_EQ(chain_collect_triggers(duel), 0);
  pump();
  EXPECT_EQ(chain_collect_triggers(duel), 0);
  EXPECT_EQ(duel.rec.events.count, 0);
  board.monster(0, 3, kKnight);
  EXPECT_EQ(chain_collect_triggers(duel), 1);
  pump();
  EXPECT_EQ(zone_card_index(duel, 0, 3), 0);
}

TEST_F(WatchersTest, AFaceDownAuraWatchesNothing) {
  board.monster(0, 0, card::kDestroysSameNameMonster, Pos::Defence, Face::Down);
  board.monster(0, 1, kGolem);
  board.monster(1, 1, kGolem);
  EXPECT_EQ(eff_aura_destroy_check(duel), 0);
  EXPECT_EQ(duel.rec.events.count, 0);
}

// ---- counters of the turn ------------------------------------------------------------------

TEST_F(WatchersTest, TurnCountersGrowWhileTheirCardIsFaceUpAndStopAtFour) {
  board.monster(1, 0, card::kFlipSorcererGrowth);
  board.monster(0, 1, card::kPartnerCounterGrowth).state |= zone_state::kUseFlag;
  eff_step_turn_counters(duel, -1);  // the chain's check: only the use flag
  pump();
  EXPECT_EQ(zone(0, 1).state & zone_state::kUseFlag, 0);
  EXPECT_EQ(zone(0, 1).state & zone_state::kCounterMask, 0);
  for (int i = 0; i < 5; ++i) {
    eff_step_turn_counters(duel, 0);
    pump();
  }
  EXPECT_EQ((zone(0, 1).state & zone_state::kCounterMask) >> zone_state::kCounterShift, 4);
  zone_clear(duel, 1, 0);
  const u16 before = zone(0, 1).state;
  eff_step_turn_counters(duel, 0);
  EXPECT_EQ(duel.rec.events.count, 0);
  EXPECT_EQ(zone(0, 1).state, before);
}

TEST_F(WatchersTest, TheStandbyCounterLinksAgainTheType2MonstersItHolds) {
  board.monster(0, 0, card::kFlipSorcererGrowth).state |= zone_state::kUseFlag;
  eff_standby_counter(duel, 0, 0);  // nothing while its use flag is set
  EXPECT_EQ(duel.rec.events.count, 0);
  zone_record(duel, 0, 0).state &= ~zone_state::kUseFlag;
  board.monster(1, 1, kGolem);   // type 2, already held
  board.monster(1, 2, kGolem);   // type 2, not held
  board.monster(1, 3, kKnight);  // type 1, held
  board.link(1, 1, make_zone_ref(0, 0), LINK_CARD_HOLD_6);
  board.link(1, 3, make_zone_ref(0, 0), LINK_CARD_HOLD_6);
  eff_standby_counter(duel, 0, 0);
  pump();
  EXPECT_EQ((zone(0, 0).state & zone_state::kCounterMask) >> zone_state::kCounterShift, 1);
  EXPECT_EQ(zone(1, 1).link_count, 2);
  EXPECT_EQ(zone(1, 2).link_count, 0);
  EXPECT_EQ(zone(1, 3).link_count, 1);
  negate(0, 0);  // negated: only the counter
  eff_standby_counter(duel, 0, 0);
  pump();
  EXPECT_EQ((zone(0, 0).state & zone_state::kCounterMask) >> zone_state::kCounterShift, 2);
  EXPECT_EQ(zone(1, 1).link_count, 2);
}

// ---- summons --------------------------------------------------------------------------------

TEST_F(WatchersTest, EveryOtherSummonGainCardGivesItsPlayer500) {
  board.monster(0, 0, card::kSummonsGiveLife500);  // the summoned one
  board.monster(0, 1, card::kSummonsGiveLife500);
  board.monster(1, 0, card::kSummonsGiveLife500);
  board.monster(1, 1, card::kSummonsGiveLife500, Pos::Defence, Face::Down);
  eff_on_summon_gain_lp(duel, 0, 0);
  pump();
  EXPECT_EQ(lp(0), 8500);
  EXPECT_EQ(lp(1), 8500);
  const auto gains = posted(EVT_LP_GAIN);
  ASSERT_EQ(gains.size(), 2u);
  EXPECT_EQ(event_player(gains[0]), 0);  // the summoner's side first
}

TEST_F(WatchersTest, TheTrapNegatorShowsEveryFaceUpTrapNegated) {
  board.monster(0, 0, card::kMonsterSealsTraps);
  board.spell(0, 5, card::kGainLifeAfterDraws);
  board.spell(1, 6, kTrap);
  board.spell(1, 7, kTrap, Face::Down);
  board.spell(1, 8, card::kHandToll);
  eff_show_trap_negation(duel);
  const auto shown = posted(EVT_NEGATE);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(event_player(shown[0]), 0);
  EXPECT_EQ(shown[0].param1, 5);
  EXPECT_EQ(event_player(shown[1]), 1);
  EXPECT_EQ(shown[1].param1, 6);
}

}  // namespace
}  // namespace effects::testing
