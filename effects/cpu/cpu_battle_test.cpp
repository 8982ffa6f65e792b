#include "effects/cpu/cpu_battle.h"

#include "effects/cpu/cpu_fixture.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/cpu/cpu_turn.h"
#include "engine/cards/card_names.h"

namespace effects::testing {
namespace {

namespace bits = engine::attack_plan;

using Battle = CpuTest;

// The CPU's attacker (face-up attack in zone 0) against the opponent's
// monster in zone 0: the plan's destroyed bits, worth bit and value.
struct AttackCase {
  const char* name;
  CardNumber attacker;
  CardNumber target;
  Pos pos;
  Face face;
  bool attacker_destroyed, target_destroyed, worth;
  int value;
};

TEST_F(Battle, EvaluateAttack) {
  const AttackCase cases[] = {
      {"stronger attacker", card::kNormalSeraph1700, card::kNormalPsion1550, Pos::Attack, Face::Up, false, true, true, 150},
      {"weaker attacker", card::kNormalPsion1550, card::kNormalSeraph1700, Pos::Attack, Face::Up, true, false, false, -150},
      {"equal: both go", card::kNormalPsion1550, card::kNormalPsion1550, Pos::Attack, Face::Up, true, true, false, 0},
      {"defence beaten: no damage, worth it", card::kNormalSeraph1700, card::kNormalAvian1200, Pos::Defence, Face::Up, false, true, true, 0},
      {"defence holds: neither goes, not worth it", card::kNormalPsion1550, card::kNormalAvian1200, Pos::Defence, Face::Up, false, false, false, -50},
      {"a set level-4 monster is taken as 1000", card::kNormalSeraph1700, card::kNormalWyrm1350, Pos::Defence, Face::Down, false, true, true, 0},
      {"a set level-7 monster is taken as 1900", card::kNormalSeraph1700, card::kNormalPsion2500, Pos::Defence, Face::Down, false, false, false, -200},
      {"card 1231 never falls and deals 500", card::kOwnPhaseSurvivor, card::kNormalBeast2800, Pos::Attack, Face::Up, false, false, true,
       500},
      {"card 1231 against defence deals nothing", card::kOwnPhaseSurvivor, card::kNormalAvian1200, Pos::Defence, Face::Up, false, false,
       false, 0},
  };
  for (const AttackCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    b.monster(kCpu, 0, c.attacker);
    b.monster(kHuman, 0, c.target, c.pos, c.face);
    const AttackPlan plan = cpu_evaluate_attack(duel, kCpu, 0, 0);
    EXPECT_EQ((plan.word & bits::kAttackerDestroyed) != 0, c.attacker_destroyed);
    EXPECT_EQ((plan.word & bits::kTargetDestroyed) != 0, c.target_destroyed);
    EXPECT_EQ((plan.word & bits::kWorth) != 0, c.worth);
    EXPECT_EQ(plan.value, c.value);
    EXPECT_EQ(bits::attacker(plan.word), 0);
    EXPECT_EQ(bits::target(plan.word), 0);
  }
}

TEST_F(Battle, StatusBit22KeepsASidesMonstersFromBeingDestroyed) {
  board.monster(kCpu, 0, card::kNormalSeraph1700);
  board.monster(kHuman, 0, card::kNormalPsion1550);
  board.monster(kHuman, 1, card::kNormalBeast2800);
  player_write_status_flag(duel, kHuman, turn_status::kSafeFromBattle, true);
  AttackPlan plan = cpu_evaluate_attack(duel, kCpu, 0, 0);
  EXPECT_FALSE(plan.word & bits::kTargetDestroyed);
  EXPECT_EQ(plan.value, 0);
  player_write_status_flag(duel, kCpu, turn_status::kSafeFromBattle, true);
  plan = cpu_evaluate_attack(duel, kCpu, 0, 1);
  EXPECT_FALSE(plan.word & bits::kAttackerDestroyed);
  EXPECT_EQ(plan.value, 0);
}

TEST_F(Battle, PlansTheWeakestUsefulAttackerFirst) {
  board.monster(kCpu, 0, card::kNormalBeast2800);  // 2800
  board.monster(kCpu, 1, card::kNormalSeraph1700);   // 1700
  board.monster(kCpu, 2, card::kNormalBeast950);   // 950: nothing it could beat
  board.monster(kHuman, 3, card::kNormalPsion1550, Pos::Attack);   // 1550
  board.monster(kHuman, 4, card::kNormalAvian1200, Pos::Defence);  // 1200/1600
  ASSERT_TRUE(cpu_plan_next_attack(duel, kCpu));
  const CpuWork& work = duel.rec.cpu;
  EXPECT_TRUE(work.attack_plan & bits::kValid);
  EXPECT_EQ(bits::attacker(work.attack_plan), 1);
  EXPECT_EQ(bits::target(work.attack_plan), 3);  // 150 damage beats destroying the wall for nothing
  EXPECT_EQ(work.attack_value, 150);

  // The battle's hooks answer with the plan word.
  EXPECT_EQ(rules.cpu_choose_attacker(duel, kCpu), work.attack_plan);
  const int target = rules.cpu_choose_attack_target(duel, kCpu, 0);
  EXPECT_EQ((target >> bits::kTargetShift) & 7, 3);  // 1250 damage
  EXPECT_EQ(rules.cpu_choose_attack_target(duel, kCpu, 2), 0);
}

TEST_F(Battle, DirectAttacksAndNoAttackAtAll) {
  board.monster(kCpu, 0, card::kNormalSeraph1700);
  EXPECT_TRUE(cpu_plan_next_attack(duel, kCpu));
  EXPECT_TRUE(duel.rec.cpu.attack_plan & bits::kDirect);
  EXPECT_EQ(duel.rec.cpu.attack_value, 1700);
  EXPECT_EQ(cpu_simulate_battle_phase(duel, kCpu), 1700);

  board.monster(kHuman, 0, card::kNormalBeast2800);
  EXPECT_FALSE(cpu_plan_next_attack(duel, kCpu));
  EXPECT_EQ(rules.cpu_choose_attacker(duel, kCpu), 0);
  EXPECT_EQ(cpu_simulate_battle_phase(duel, kCpu), 0);
}

TEST_F(Battle, TheSimulationLeavesTheBoardAsItWas) {
  board.monster(kCpu, 0, card::kNormalBeast2800);
  board.monster(kCpu, 1, card::kNormalSeraph1700, Pos::Defence);
  board.monster(kCpu, 2, card::kNormalWyrm1350, Pos::Defence, Face::Down);
  board.monster(kHuman, 0, card::kNormalPsion1550);
  board.monster(kHuman, 1, card::kNormalAvian1200, Pos::Defence);
  board.monster(kHuman, 2, card::kNormalWyrm1100, Pos::Defence, Face::Down);
  board.hand(kCpu,
             {card::kNormalPsion2500, card::kNormalSeraph1400, card::kNormalBeast950, card::kRemoveFiveGraveCards});
  duel.rec.player(kCpu).attacked_mask = 0x10;
  duel.rec.cpu.attack_plan = 0x1234;
  const Snapshot before = snapshot();

  const int total = cpu_simulate_battle_phase(duel, kCpu);
  expect_unchanged(before);
  EXPECT_EQ(duel.rec.cpu.attack_plan, 0x1234);
  // Raised to attack, all three attack, the weakest first: the set monster
  // (taken as 1000) falls to 5, 12 to 23 (150 damage), the wall to 143.
  EXPECT_EQ(total, 150);
  EXPECT_EQ(duel.rec.cpu.sim_attacked_mask, 0x7);
  EXPECT_EQ(sim_counts::field(duel.rec.cpu.sim_counts, sim_counts::kOpponentDestroyedShift), 3);

  cpu_choose_summon(duel, kCpu, -1);
  cpu_choose_hand_monster(duel, kCpu);
  expect_unchanged(before);
}

TEST_F(Battle, SummonChoice) {
  board.monster(kHuman, 0, card::kNormalSeraph1700);  // 1700
  board.hand(kCpu,
             {card::kNormalWyrm1100, card::kNormalPsion1550, card::kNormalBeast2800, card::kFlipBreaksKnightOath});
  // Nothing gets past 1700 without a tribute: no summon improves the battle.
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, 0), -1);
  // With one monster to give, the level-7 one needs two.
  board.monster(kCpu, 0, card::kNormalBeast950);
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, -1), -1);
  board.monster(kCpu, 1, card::kBanishesBeasts);
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, -1), 2);
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, 0), -1);
  // Against an empty field every attacker deals damage: the strongest.
  zone_clear(duel, kHuman, 0);
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, 0), 1);
}

// The trials of one summon decision serve each mode it asks in turn: the
// choices are those worked out afresh, the board is left as it was, and a
// trial once worked out is not played again.
TEST_F(Battle, SummonTrialsServeEveryModeOfOneDecision) {
  board.monster(kHuman, 0, card::kNormalPsion1550);
  board.monster(kCpu, 0, card::kNormalBeast950);
  board.monster(kCpu, 1, card::kBanishesBeasts);
  board.hand(kCpu, {card::kNormalWyrm1100, card::kNormalPsion1550, card::kNormalBeast2800, card::kFlipBreaksKnightOath,
                    card::kNormalPsion2500});
  const Snapshot before = snapshot();
  SummonTrials trials;
  for (const int mode : {0, 1, -1, 0}) {
    SCOPED_TRACE(mode);
    const int afresh = cpu_choose_summon(duel, kCpu, mode);
    EXPECT_EQ(cpu_choose_summon(duel, kCpu, mode, trials), afresh);
    expect_unchanged(before);
  }
  EXPECT_EQ(trials.board_total(duel, kCpu), cpu_simulate_battle_phase(duel, kCpu));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(trials.trial(i).tried) << i;
  SummonTrials::Trial& first = trials.trial(1);
  first.total += 5000;  // what is kept is what is weighed
  EXPECT_EQ(cpu_choose_summon(duel, kCpu, 0, trials), first.counts ? 1 : cpu_choose_summon(duel, kCpu, 0));
}

// The zones asked in turn while the board stands still share one simulated
// battle phase: played once, by the first occupied zone, the same as afresh.
TEST_F(Battle, ZonesAskedInTurnShareOneSimulatedBattlePhase) {
  board.monster(kCpu, 1, card::kNormalBeast2800);
  board.monster(kCpu, 3, card::kNormalSeraph1700);
  board.monster(kHuman, 0, card::kNormalPsion1550);
  const Snapshot before = snapshot();
  BattlePhaseTrial trial;
  EXPECT_EQ(cpu_position_for_battle(duel, kCpu, 0, false, trial), 0);
  EXPECT_FALSE(trial.played) << "an empty zone asks nothing";
  for (int zone = 1; zone < kMonsterZoneCount; ++zone)
    EXPECT_EQ(cpu_position_for_battle(duel, kCpu, zone, false, trial), 0) << "already in attack position";
  ASSERT_TRUE(trial.played);
  cpu_simulate_battle_phase(duel, kCpu);
  EXPECT_EQ(trial.attacked, duel.rec.cpu.sim_attacked_mask);
  EXPECT_NE(trial.attacked, 0);
  expect_unchanged(before);
}

// A simulated battle phase asked again of an equal board gives what the
// last one found; after any change of the board it is played afresh.
struct BoardChange {
  const char* name;
  void (*apply)(Duel& duel);
  int player;  // the player the second simulation is asked for
  int total;   // what it finds
};

TEST_F(Battle, ASimulationOfAChangedBoardIsPlayedAfresh) {
  const BoardChange changes[] = {
      {"nothing changes", [](Duel&) {}, kCpu, 150},
      {"the opponent's monster leaves", [](Duel& d) { zone_clear(d, kHuman, 0); }, kCpu, 1700},
      {"the opponent's monster turns to defence",
       [](Duel& d) { zone_record(d, kHuman, 0).state |= zone_state::kDefence; }, kCpu, 0},
      {"the opponent's monsters cannot be destroyed",
       [](Duel& d) { player_write_status_flag(d, kHuman, turn_status::kSafeFromBattle, true); }, kCpu, 0},
      {"the other player asks", [](Duel&) {}, kHuman, 0},
  };
  for (const BoardChange& c : changes) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    b.monster(kCpu, 0, card::kNormalSeraph1700);    // 1700
    b.monster(kHuman, 0, card::kNormalPsion1550);  // 1550
    EXPECT_EQ(cpu_simulate_battle_phase(duel, kCpu), 150);
    c.apply(duel);
    const int kept = cpu_simulate_battle_phase(duel, c.player);
    EXPECT_EQ(kept, c.total);
    const CpuWork seen = duel.rec.cpu;
    duel.simulated_battle = SimulatedBattleMemo{};
    EXPECT_EQ(kept, cpu_simulate_battle_phase(duel, c.player));
    EXPECT_EQ(seen.sim_attacked_mask, duel.rec.cpu.sim_attacked_mask);
    EXPECT_EQ(seen.sim_counts, duel.rec.cpu.sim_counts);
  }
}

// The plans of one simulated battle phase share what they work out only
// while no monster is taken out: card 1118 loses 1000 ATK while the
// opponent controls a monster, and attacks at full strength once 23 has
// destroyed the only one.
TEST_F(Battle, APlanAfterAMonsterFellSeesTheChangedStats) {
  board.monster(kCpu, 0, card::kNormalSeraph1700);    // 1700
  board.monster(kCpu, 1, card::kDiesWhenNormalSummoned);  // 1500, 500 while the opponent controls a monster
  board.monster(kHuman, 0, card::kNormalPsion1550);  // 1550
  EXPECT_EQ(zone_get_atk(duel, kCpu, 1), 500);
  EXPECT_EQ(cpu_simulate_battle_phase(duel, kCpu), 150 + 1500);
  EXPECT_EQ(duel.rec.cpu.sim_attacked_mask, 0x3);
}

TEST_F(Battle, HandMonsterChoice) {
  board.monster(kHuman, 0, card::kNormalSeraph1700);  // 1700
  board.hand(kCpu, {card::kNormalWyrm1100, card::kNormalPsion1550, card::kRemoveFiveGraveCards});
  // None beats 1700: the first level-4 monster that may be summoned.
  EXPECT_EQ(cpu_choose_hand_monster(duel, kCpu), 0);
  board.hand(kCpu, {card::kNormalTidal1800});  // level 5, 1800: no tribute
  EXPECT_EQ(cpu_choose_hand_monster(duel, kCpu), 0);
  board.monster(kCpu, 0, card::kBanishesBeasts);
  EXPECT_EQ(cpu_choose_hand_monster(duel, kCpu), 3);
  // A flip monster the board calls for.
  board.hand(kCpu, {card::kFlipDestroysMonster});
  EXPECT_EQ(cpu_choose_hand_monster(duel, kCpu), 4);
}

}  // namespace
}  // namespace effects::testing
