/*
 * Tests the battle in two ways. Some put an attack straight into the battle record and run just
 * the damage calculation, then read the two sides. The others set up a board, let the CPU rules or
 * a human's answers pick the attack and drive the step machine to its end or to a given step, then
 * check life points, zones, events and triggers. Board, rules and answers have to be in place
 * before the battle runs, and trigger collecting has to be switched on first too.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/actions/summon_battle_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"

namespace engine::testing {
namespace {

using namespace vanilla;

constexpr CardNumber kCrab = card::kHalvedDefVsRadiant;          // defends with half its DEF against attribute 1
constexpr CardNumber kCoinCaller = card::kCoinTossAttacker;      // its attack costs a coin call
constexpr CardNumber kHalver = card::kHalvesAttackerAtk;         // halves the bonuses of the monster it holds
constexpr CardNumber kSecondBattle = card::kSecondBattlePhase;   // its link on the player grants a second battle
constexpr CardNumber kDamageStopper = card::kHandDamageStopper;  // discarded from the hand to stop battle damage

class BattleTest : public SummonBattleTest {
 protected:
  BattleSide& side(int player) { return duel.rec.battle.sides[player]; }
  // Aims an attack of player 0's zone at player 1's zone (5: directly) for
  // the damage calculation alone.
  void aim(int attacker_zone, int defender_zone) {
    // aim(0, 2) gives 2 | 2 << 11 = 4098, with player 0 attacking. Zone 5 needs the direct flag as
    // well, since the calculation tests the flag and not the zone.
    duel.rec.battle.flags = 1u << 1 | static_cast<u32>(attacker_zone) << 8 | static_cast<u32>(defender_zone) << 11 |
                            (defender_zone == 5 ? battle_flag::kDirectAttack : 0u);
  }
  void calc() {
    battle_calc_stats(duel, false);
    battle_resolve_damage(duel, false);
  }
  // One attack of the CPU turn player, then the end of the battle.
  void attack(int zone, int target) {
    attack_once(zone, target);
    // A failed ASSERT leaves just this helper, so the checks of the calling test still run after
    // it.
    ASSERT_TRUE(run_battle());
  }
};

// 1500 against a DEF of 2000 costs the attacking player 500, from 8000 to 7500. Both monsters
// stay, because a defender in defence does not destroy a weaker attacker.
TEST_F(BattleTest, AnAttackOnAStrongerDefenceCostsTheAttackerTheDifference) {
  board.monster(0, 0, kAtk1500);
  board.monster(1, 2, kDef2000, Pos::Defence);
  attack(0, 2);

  EXPECT_EQ(lp(0), 7500);
  EXPECT_EQ(lp(1), 8000);
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kAtk1500);
  EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 2), kDef2000);
  const auto declared = posted(EVT_ATTACK);
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_EQ(declared[0], (DuelEvent{event_code_word(EVT_ATTACK, 0), 0, 2, 2}));
  const auto damage = posted(EVT_BATTLE_DAMAGE);
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].param1, 500);
  EXPECT_EQ(damage[0].param2, 0);
  EXPECT_EQ(damage[0].param3, 4 | (1 << 8));  // side 0 takes damage, side 1 in defence
  // The mask has one bit per monster zone, bit 0 for zone 0; the second check shows that the
  // finished battle bars the player from attacking again.
  EXPECT_TRUE(duel.rec.player(0).attacked_mask & 1);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kCannotAttack));
}

struct Outcome {
  const char* name;
  CardNumber attacker;
  CardNumber defender;
  Pos position;
  int lp0;
  int lp1;
  bool attacker_falls;
  bool defender_falls;
};

class BattleOutcomeTest : public BattleTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(BattleOutcomeTest, DamageAndDestructionFollowTheValues) {
  const Outcome& o = GetParam();
  board.monster(0, 1, o.attacker);
  board.monster(1, 3, o.defender, o.position);
  attack(1, 3);

  EXPECT_EQ(lp(0), o.lp0);
  EXPECT_EQ(lp(1), o.lp1);
  EXPECT_EQ(zone_is_empty(duel, 0, 1), o.attacker_falls);
  EXPECT_EQ(zone_is_empty(duel, 1, 3), o.defender_falls);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, o.attacker_falls ? 1 : 0);
  EXPECT_EQ(duel.rec.player(1).graveyard_count, o.defender_falls ? 1 : 0);
  EXPECT_EQ(card_word_index(duel.rec.battle.attacker_copy.card), 0);
  EXPECT_EQ(card_word_index(duel.rec.battle.defender_copy.card), 0);
}

// The ATK of kLevel4 is 1350, hence the 150 in both directions. The piercer's 1200 over a DEF of
// 1000 costs 200, while the 2000 in the row without piercing costs nothing.
INSTANTIATE_TEST_SUITE_P(
    Battles, BattleOutcomeTest,
    ::testing::Values(Outcome{"equal_attack_2000", kAtk2000, kAtk2000b, Pos::Attack, 8000, 8000, true, true},
                      Outcome{"equal_attack_0", kAtk0, kAtk0, Pos::Attack, 8000, 8000, false, false},
                      Outcome{"through_defence_1000", kAtk2000, kDef1000, Pos::Defence, 8000, 8000, false, true},
                      Outcome{"stronger_attacker", kAtk1500, kLevel4, Pos::Attack, 8000, 7850, false, true},
                      Outcome{"stronger_defender", kLevel4, kAtk1500, Pos::Attack, 7850, 8000, true, false},
                      Outcome{"piercing", card::kPiercer, kDef1000, Pos::Defence, 8000, 7800, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleTest, ADirectAttackDealsTheAttackersAtkAndPostsTheDamageTrigger) {
  board.monster(0, 4, kAtk1500);
  collect_triggers();
  attack(4, 5);

  EXPECT_EQ(lp(1), 6500);
  EXPECT_EQ(posted(EVT_DIRECT_ATTACK).size(), 1u);
  EXPECT_EQ(duel.rec.battle.defender_zone(), 5);
  // Amount in the low 16 bits, then dealer 0, his zone 4, taker 1 and place 5 for a hit on the
  // player himself.
  const u32 word = 1500 | 0u << 16 | 4u << 20 | 1u << 24 | 5u << 28;
  const auto all = triggers();
  EXPECT_NE(std::ranges::find(all, Trigger{TRIG_BATTLE_DAMAGE, word}), all.end());
  EXPECT_NE(std::ranges::find(all, Trigger{TRIG_ATTACK_DECLARED, (make_zone_ref(1, 5) << 16u) | make_zone_ref(0, 4)}),
            all.end());
}

// The word of a monster destroyed in battle names it by its handle, as the
// word of any card that leaves the field does: the rules that bring it back
// or judge the graveyard find it by that handle.
TEST_F(BattleTest, AMonsterDestroyedInBattleNamesItselfInItsTrigger) {
  board.monster(0, 0, kAtk2000);
  board.monster(1, 3, kLevel4);
  // Read before the attack, as the zone is empty afterwards and the trigger's low byte is compared
  // with it.
  const CardHandle defender = card_word_handle(zone_record(duel, 1, 3).card);
  ASSERT_NE(defender, 0);
  collect_triggers();
  attack(0, 3);

  ASSERT_EQ(number_at(1, LOC_GRAVEYARD, 0), kLevel4);
  const auto all = triggers();
  const auto destroyed = std::ranges::find(all, static_cast<int>(TRIG_BATTLE_DESTROYED), &Trigger::code);
  ASSERT_NE(destroyed, all.end());
  const LeaveWord word = destroyed->data;
  EXPECT_EQ(word & 0xFF, defender);
  EXPECT_EQ(leave_word_player(word), 1);
  EXPECT_EQ(leave_word_zone(word), 3);
  EXPECT_EQ(leave_word_destination(word), LOC_GRAVEYARD);
  EXPECT_EQ(leave_word_cause_side(word), 0);
  EXPECT_EQ(word & (leave_word::kDestroyed | leave_word::kBattle | leave_word::kFaceUp),
            leave_word::kDestroyed | leave_word::kBattle | leave_word::kFaceUp);
  // The lookup by handle must find the card in player 1's graveyard; the mask keeps the player and
  // the location and drops the bits above.
  EXPECT_EQ(duel_find_card_by_handle(duel, static_cast<CardHandle>(word & 0xFF)) & 0xFFFF,
            1u | static_cast<u32>(LOC_GRAVEYARD) << 8);
}

TEST_F(BattleTest, BattleDamageNeverPassesTheLimit) {
  board.monster(0, 0, kAtk1500);
  aim(0, 5);
  battle_calc_stats(duel, false);
  // Raised between the two halves of the calculation: battle_calc_stats would overwrite it, and
  // battle_resolve_damage takes it as it stands, so 70000 is cut to 65535.
  side(0).atk = 70000;
  battle_resolve_damage(duel, false);
  EXPECT_EQ(side(1).damage, 65535u);
}

TEST_F(BattleTest, AFaceDownDefenderIsTurnedFaceUpAtTheDamageStep) {
  board.monster(0, 0, kAtk2000);
  board.monster(1, 1, kDef1000, Pos::Defence, Face::Down);
  attack_once(0, 1);
  ASSERT_TRUE(run_battle_to(7));
  EXPECT_TRUE(zone_face_up(duel, 1, 1));
  EXPECT_EQ((duel.rec.battle.flags >> 16) & 0xFFF, index_of(kDef1000));
  EXPECT_EQ(posted(EVT_SHOW_CARD_INFO).size(), 1u);
}

// 1300 is the DEF after halving. The attacker beats it, but without piercing a win over a defender
// deals no damage to either player.
TEST_F(BattleTest, TheCrabDefendsWithHalfItsDefenceAgainstARadiantAttacker) {
  board.monster(0, 0, kRadiant);
  board.monster(1, 0, kCrab, Pos::Defence);
  aim(0, 0);
  calc();
  EXPECT_EQ(side(1).def, 1300u);
  EXPECT_TRUE(side(1).flags & battle_side::kDestroyed);
  EXPECT_EQ(side(0).damage + side(1).damage, 0u);
}

TEST_F(BattleTest, TwoHalvingLinksCutTheHuntersBonusToAQuarter) {
  board.monster(0, 0, card::kGaleHunter);
  board.monster(1, 0, kGale);
  aim(0, 0);
  calc();
  EXPECT_EQ(side(0).atk, 3000u);

  board.spell(1, 5, kHalver);
  board.spell(1, 6, kHalver);
  board.link(0, 0, make_zone_ref(1, 5), LINK_CARD_HOLD_6).link(0, 0, make_zone_ref(1, 6), LINK_CARD_HOLD_6);
  // Taken after the links stand, so the difference checked is the bonus alone: 1000, 500, 250.
  const u32 stats_atk = static_cast<u32>(zone_get_atk(duel, 0, 0));  // the links change the stats too
  calc();
  EXPECT_EQ(side(0).atk, stats_atk + 250);

  duel.rec.state.duel_flags |= duel_flag::kBonusesSubtracted;
  // With the flag the quarter is taken off. The stats are read once more under the flag, and the
  // expected value stops at 0 as the calculation does.
  const int subtracted = zone_get_atk(duel, 0, 0) - 250;
  calc();
  EXPECT_EQ(side(0).atk, static_cast<u32>(std::max(subtracted, 0)));
}

// A seed whose first coin roll is tails.
u32 seed_rolling_tails() {
  // Tries seeds from 0 on fresh records until the first draw of two gives 1. The probe leaves the
  // duel's own generator alone, and the tests seed that with the result before the attack.
  for (u32 seed = 0;; ++seed) {
    DuelRecords probe;
    probe.setup.version = 1100;
    probe.random.seed(seed);
    if (duel_rand_below(probe, 2) == 1) return seed;
  }
}

TEST_F(BattleTest, AWrongCoinCallCostsHalfTheLifePointsRoundedDown) {
  board.monster(0, 0, kCoinCaller);
  board.monster(1, 0, kLevel2);
  // An odd total shows the rounding: half of 7999 goes down to 3999, which leaves 4000.
  board.life(0, 7999);
  duel.rec.random.seed(seed_rolling_tails());  // the CPU calls heads
  attack_once(0, 0);
  ASSERT_TRUE(run_battle_to(4));
  const auto toss = posted(EVT_COIN_TOSS);
  ASSERT_EQ(toss.size(), 1u);
  EXPECT_EQ(toss[0].param1, 0);
  EXPECT_EQ(toss[0].param2, 1);
  EXPECT_EQ(lp(0), 4000);
}

TEST_F(BattleTest, TheCpuCallsTheCoinItsRulesName) {
  board.monster(0, 0, kCoinCaller);
  board.monster(1, 0, kLevel2);
  duel.rec.random.seed(seed_rolling_tails());
  // The seed is the same, so the coin shows 1 again; now the call is 1 too and no life points are
  // lost.
  rules.coin_call = 1;
  attack_once(0, 0);
  ASSERT_TRUE(run_battle_to(4));
  const auto toss = posted(EVT_COIN_TOSS);
  ASSERT_EQ(toss.size(), 1u);
  EXPECT_EQ(toss[0].param1, 1);
  EXPECT_EQ(toss[0].param2, 1);
  EXPECT_EQ(lp(0), 8000);
}

// A monster whose rule lets it attack the player past his monsters does so
// when the CPU's rules say so; otherwise it attacks the target they pick.
class CpuDirectAttackTest : public BattleTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CpuDirectAttackTest, TheCpuAttacksPastMonstersDirectlyAsItsRulesSay) {
  const bool directly = GetParam();
  board.monster(0, 0, card::kDirectAttackerAvian900);
  board.monster(1, 2, kLevel2);
  rules.attacks_directly = directly;
  attack_once(0, 2);
  // Step 3 comes after the declaration, so exactly one of the two events has been posted by then.
  ASSERT_TRUE(run_battle_to(3));
  EXPECT_EQ(posted(EVT_DIRECT_ATTACK).size(), directly ? 1u : 0u);
  EXPECT_EQ(posted(EVT_ATTACK).size(), directly ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Answers, CpuDirectAttackTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "directly" : "at_a_monster"); });

TEST_F(BattleTest, NoAttackOnTheFirstTurnNorAfterTheBattle) {
  board.monster(0, 0, kAtk1500);
  EXPECT_EQ(battle_can_attack(duel, 0), 1);
  // A turn count of 0 is the first turn. The count goes back to 3 before the battle runs, so that
  // the last refusal comes from the finished battle and not from the turn.
  duel.rec.state.turn_count = 0;
  EXPECT_EQ(battle_can_attack(duel, 0), 0);
  duel.rec.state.turn_count = 3;
  ASSERT_TRUE(run_battle());
  EXPECT_EQ(battle_can_attack(duel, 0), 0);
}

TEST_F(BattleTest, TheSecondBattleLinkRestartsTheBattleOnceAndIsGone) {
  board.monster(0, 0, kAtk1500);
  board.card_link(0, kPlayerRecordZone, kSecondBattle);
  ASSERT_TRUE(run_battle());
  // One phase event per battle: the ordinary one and the one granted. The link is used up, or it
  // would grant yet another.
  EXPECT_EQ(posted(EVT_PHASE_BATTLE).size(), 2u);
  EXPECT_FALSE(player_has_card_link(duel, 0, kSecondBattle));
}

// Card 1327 holds the monster it destroys in battle, as the attacker or as
// the monster attacked: at the end of the battle the fallen monster comes
// back face up into a spell and trap zone of 1327's side.
struct HoldCase {
  const char* name;
  bool holder_attacks;
};
// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
class BattleHoldTest : public BattleTest, public ::testing::WithParamInterface<HoldCase> {};

// The holder's 2600 beats 1350 in both roles, so the same monster falls whichever side attacks.
TEST_P(BattleHoldTest, TheHolderKeepsTheMonsterItDestroyed) {
  const HoldCase& c = GetParam();
  constexpr CardNumber kHolder = card::kHoldsFallenAttacker;  // 2600 ATK
  const int holder_side = c.holder_attacks ? 0 : 1;
  board.monster(0, 0, c.holder_attacks ? kHolder : kLevel4);
  board.monster(1, 2, c.holder_attacks ? kLevel4 : kHolder);
  attack(0, 2);

  const int fallen_side = 1 - holder_side;
  EXPECT_EQ(number_at(fallen_side, LOC_GRAVEYARD, 0), kNoCard);
  EXPECT_EQ(number_at(holder_side, LOC_SPELL_ZONE, 0), kLevel4);
  EXPECT_TRUE(zone_face_up(duel, holder_side, LOC_SPELL_ZONE));
}

INSTANTIATE_TEST_SUITE_P(Roles, BattleHoldTest,
                         ::testing::Values(HoldCase{"Attacking", true}, HoldCase{"Attacked", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Card 1340's kept links queue its effect at the end of the battle, one link
// per pass; an effect that leaves its link on the record loses it after it
// ran, so the clean-up comes to its end.
TEST_F(BattleTest, KeptEffectsThatLeaveTheirLinksDoNotHoldTheCleanUp) {
  constexpr CardNumber kAvenger = card::kRevivesItsKill;
  board.monster(0, 0, kAtk1500);
  // Two links of the same card that differ in their last argument, 3 and 5; both have to queue an
  // effect of their own.
  board.card_link(0, kPlayerRecordZone, kAvenger, LINK_LINGERING, 3);
  board.card_link(0, kPlayerRecordZone, kAvenger, LINK_LINGERING, 5);
  ASSERT_TRUE(run_battle());
  EXPECT_FALSE(player_has_card_link(duel, 0, kAvenger));
  ASSERT_EQ(duel.rec.chain.pending_count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(duel.rec.chain.pending[i].card, index_of(kAvenger));
    EXPECT_EQ(link_location(duel.rec.chain.pending[i]), kTriggerNoPlace);
  }
}

TEST_F(BattleTest, TheDefenderDiscardsTheStopperToTakeNoDamage) {
  board.monster(0, 0, kAtk2000);
  board.monster(1, 0, kLevel4);
  board.hand(1, {kLevel2, kDamageStopper});
  rules.activation_ok = 1;
  yes_no_answer = 1;
  attack(0, 0);

  EXPECT_EQ(yes_no_asked, 1);
  EXPECT_EQ(duel.rec.state.request.args[0], card_number_value(kDamageStopper));
  EXPECT_EQ(lp(1), 8000);
  // Just the damage is stopped: the monster with 1350 still falls to 2000.
  EXPECT_TRUE(zone_is_empty(duel, 1, 0));
  EXPECT_EQ(posted(EVT_BATTLE_CLEAR).size(), 1u);
  EXPECT_EQ(duel.rec.player(1).hand_count, 1);
  EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), kDamageStopper);  // before the battle's loser
}

TEST_F(BattleTest, ADeclinedStopperLeavesTheDamage) {
  board.monster(0, 0, kAtk2000);
  board.monster(1, 0, kLevel4);
  board.hand(1, {kDamageStopper});
  rules.activation_ok = 1;
  attack(0, 0);
  EXPECT_EQ(lp(1), 8000 - 650);
  EXPECT_EQ(duel.rec.player(1).hand_count, 1);
}

TEST_F(BattleTest, TheCpuWithoutATargetGivesTheAttackUpAndTheMonsterCountsAsHavingAttacked) {
  board.monster(0, 0, kAtk1500);
  board.monster(1, 0, kLevel4);
  rules.attacker_choice = 1;
  // Choices count from 1 here, so attacker 1 is zone 0 and a target of 0 is none.
  rules.target_choice = 0;
  ASSERT_TRUE(run_battle());
  EXPECT_TRUE(duel.rec.player(0).attacked_mask & 1);
  EXPECT_FALSE(posted_any(EVT_ATTACK));
  EXPECT_EQ(lp(1), 8000);
}

TEST_F(BattleTest, AnAttackerThatLeftBeforeTheDeclarationEndsItsAttack) {
  board.monster(0, 0, kAtk1500);
  board.monster(1, 0, kLevel2);
  attack_once(0, 0);
  ASSERT_TRUE(run_battle_to(5));
  // Takes the attacker away after it was declared; the steps that follow notice the empty zone and
  // go back to step 1, choosing an attacker, without damage.
  zone_clear(duel, 0, 0);
  battle_run_step(duel, 0);  // note the targets
  for (int i = 0; i < 3; ++i) battle_run_step(duel, 0);
  EXPECT_EQ(battle_step(duel), 1);
  EXPECT_EQ(lp(1), 8000);
}

TEST_F(BattleTest, ABattleStartedByAnEffectRunsTheDamageStepWithoutItsTriggers) {
  board.monster(0, 2, kAtk1500);
  board.monster(1, 1, kLevel2);
  // No step has chosen this attack, so the record is filled by hand: attacker zone 2, target zone
  // 1.
  duel.rec.battle.flags = 1u << 1 | 2u << 8 | 1u << 11;
  duel.rec.state.request.state = static_cast<u16>(request_state::kPending | REQ_BATTLE << request_state::kKindShift);
  collect_triggers();
  ASSERT_TRUE(run_until([&] { return battle_run_request(duel, 0, true) == 1; }));

  // Steps 6 to 8 ran, so the machine stands at 9. 1500 against an ATK of 650 costs 850.
  EXPECT_EQ(battle_step(duel), 9);
  EXPECT_EQ(lp(1), 8000 - 850);
  EXPECT_TRUE(duel.rec.battle.flags & battle_flag::kByEffect);
  for (const Trigger& t : triggers()) {
    EXPECT_NE(t.code, TRIG_DAMAGE_STEP);
    EXPECT_NE(t.code, TRIG_DAMAGE_CALC);
  }
  EXPECT_TRUE(duel.rec.player(0).attacked_mask & (1u << 2));
}

TEST_F(BattleTest, AHumanWhoEndsTheBattleForTheEndPhaseSetsTheTurnWord) {
  duel.rec.duel_mode = 0;
  board.monster(0, 0, kAtk1500);
  // Enters the sub-step that reads the answer directly. Both answers lead to step 12, and of the
  // two just the answer 1 sets bit 15 of phase_work.
  battle_set_step(duel, 1, 10);
  duel.rec.ui_answer = 1;
  battle_run_step(duel, 0);
  EXPECT_EQ(battle_step(duel), 12);
  EXPECT_TRUE(duel.rec.state.phase_work & (1u << 15));

  battle_set_step(duel, 1, 10);
  duel.rec.ui_answer = 0;
  battle_run_step(duel, 0);
  EXPECT_EQ(battle_step(duel), 12);
  EXPECT_FALSE(duel.rec.state.phase_work & (1u << 15));
}

TEST_F(BattleTest, AHumanPicksTheTargetWithThePointer) {
  duel.rec.duel_mode = 0;
  board.monster(0, 0, kAtk1500);
  board.monster(1, 3, kLevel2);
  battle_set_step(duel, 2, 0);
  duel.rec.battle.flags = 0;
  battle_run_step(duel, 0);
  EXPECT_EQ(battle_sub_step(duel), 2);
  battle_run_step(duel, 0);
  battle_run_step(duel, 0);
  EXPECT_EQ(battle_sub_step(duel), 3);
  // The pointer is set once the machine waits in sub-step 3; the command then needs two more steps
  // to become a declared attack on zone 3.
  point_at(1, LOC_MONSTER_ZONE, 3);
  duel.rec.screen_commands = 1;
  battle_run_step(duel, 0);
  battle_run_step(duel, 0);
  EXPECT_EQ(battle_step(duel), 3);
  EXPECT_EQ(duel.rec.battle.defender_zone(), 3);
  EXPECT_EQ(posted(EVT_ATTACK).size(), 1u);
}

// With the keys, the choice of the attacker starts with the cursor on the
// player's first monster that can attack; with the mouse the cursor stays.
TEST_F(BattleTest, WithTheKeysTheAttackerChoiceStartsOnTheFirstMonsterThatCanAttack) {
  struct Case {
    bool keys;
    int expected_zone;  // -1: the cursor stays where it was
  };
  duel.rec.duel_mode = 0;
  duel.rec.state.turn_count = 2;
  // In defence, so it cannot attack and the cursor has to pass zone 0 and stop at 2, before the
  // monster in zone 4.
  board.monster(0, 0, kAtk1500, Pos::Defence);
  board.monster(0, 2, kAtk1500);
  board.monster(0, 4, kAtk1500);
  for (const Case c : {Case{false, -1}, Case{true, 2}}) {
    duel.rec.input.keyboard_mode = c.keys;
    ScreenLink& link = duel.rec.screen_link;
    // Both cases share the duel, so the cursor is put back on the other player's side first;
    // otherwise a stale position could pass for a result.
    link.cursor_player = 1;
    link.cursor_location = LOC_SPELL_ZONE;
    link.cursor_index = 1;
    battle_set_step(duel, 1, 0);
    battle_run_step(duel, 0);
    if (c.expected_zone < 0) {
      EXPECT_EQ(link.cursor_player, 1u);
      EXPECT_EQ(link.cursor_location, static_cast<u32>(LOC_SPELL_ZONE));
    } else {
      EXPECT_EQ(link.cursor_player, 0u);
      EXPECT_EQ(link.cursor_location, static_cast<u32>(LOC_MONSTER_ZONE));
      EXPECT_EQ(link.cursor_index, static_cast<u32>(c.expected_zone));
    }
  }
}

}  // namespace
}  // namespace engine::testing
