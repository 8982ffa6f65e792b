#include "effects/cpu/cpu_judge.h"

#include <functional>

#include "effects/cpu/cpu_fixture.h"

namespace effects::testing {
namespace {

using Judge = CpuTest;

TEST_F(Judge, OwnSetMonstersCountWithTheirStatsTheOpponentsByLevel) {
  board.monster(kCpu, 0, 5, Pos::Defence, Face::Down);     // level 4, 1350/1300
  board.monster(kHuman, 0, 5, Pos::Defence, Face::Down);
  board.monster(kHuman, 1, 9, Pos::Defence, Face::Down);   // level 7, 2500/2300
  board.monster(kHuman, 2, 9, Pos::Attack, Face::Up);
  const u16 state = zone_record(duel, kCpu, 0).state;

  const CardStats own = cpu_stats_as_owner(duel, kCpu, 0);
  EXPECT_EQ(own.atk, 1350);
  EXPECT_EQ(own.def, 1300);
  EXPECT_EQ(zone_record(duel, kCpu, 0).state, state);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 0).atk, 1000);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 1).def, 1900);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 1).card_index, 0);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 2).atk, 2500);
  // The CPU sees its own set monster as it is, the opponent's as a guess.
  EXPECT_EQ(cpu_seen_stats(duel, kCpu, kCpu, 0).atk, 1350);
  EXPECT_EQ(cpu_seen_stats(duel, kCpu, kHuman, 0).atk, 1000);
  EXPECT_EQ(cpu_pick_strongest_monster(duel, kCpu, kHuman, kNoZone, true, false), 2);
  EXPECT_EQ(cpu_pick_strongest_monster(duel, kCpu, kHuman, 2, true, false), 1);
  EXPECT_EQ(cpu_max_monster_value(duel, kCpu, kHuman, 2, false, true), 1900);
  EXPECT_EQ(cpu_sum_atk(duel, kCpu, kHuman), 1000 + 1900 + 2500);
  EXPECT_EQ(cpu_max_monster_value(duel, kCpu, kCpu, 0, true, true), -1);
}

struct BalanceCase {
  const char* name;
  u16 own;
  Face own_face;
  u16 theirs;
  Face their_face;
  int balance;
};

TEST_F(Judge, BoardBalance) {
  const BalanceCase cases[] = {
      {"own stronger, even when set", 143, Face::Down, 23, Face::Up, 2},
      {"their face-up monster stronger", 23, Face::Up, 143, Face::Up, -2},
      {"their set monster is not counted", 23, Face::Up, 143, Face::Down, 2},
      {"equal", 80, Face::Up, 80, Face::Up, 0},
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    b.monster(kCpu, 0, c.own, c.own_face == Face::Up ? Pos::Attack : Pos::Defence, c.own_face);
    b.monster(kHuman, 0, c.theirs, c.their_face == Face::Up ? Pos::Attack : Pos::Defence, c.their_face);
    EXPECT_EQ(cpu_board_balance(duel, kCpu), c.balance);
  }
}

// A board, then the position the CPU judges for a monster of that ATK and DEF.
struct PositionCase {
  const char* name;
  std::function<void(BoardBuilder&)> board;
  int atk, def;
  int expected;
};

TEST_F(Judge, JudgePosition) {
  const PositionCase cases[] = {
      {"empty field, lethal: attack", [](BoardBuilder& b) { b.monster(kCpu, 0, 23); b.life(kHuman, 1500); }, 1000, 500, 0},
      {"empty field, lethal, ATK 0: defence", [](BoardBuilder& b) { b.monster(kCpu, 0, 23); b.life(kHuman, 1500); }, 0, 500, 1},
      {"ATK 0: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, 37); }, 0, 2000, 1},
      {"1000 short: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, 143); }, 1500, 1000, 1},
      {"strongest: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, 23); }, 1800, 1000, 0},
      {"300 short with life points: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, 23); }, 1500, 1000, 0},
      {"300 short at 300 life points: undecided", [](BoardBuilder& b) { b.monster(kHuman, 0, 23); b.life(kCpu, 300); },
       1500, 1000, -1},
      {"more than 300 short: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, 12); }, 1100, 1000, 1},
      {"DEF above ATK, undecided", [](BoardBuilder& b) { b.monster(kHuman, 0, 12); }, 1300, 1400, -1},
      {"DEF above ATK, strong enough: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, 23); }, 1800, 2000, 0},
      {"DEF the best of the side: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, 12); }, 1000, 1600, 1},
      {"card 1424 in force: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, 143); b.spell(kCpu, 5, 1424); }, 500, 400, 0},
      {"a set level-4 monster counts 1000", [](BoardBuilder& b) { b.monster(kHuman, 0, 5, Pos::Defence, Face::Down); },
       1000, 500, 0},
      {"a set level-7 monster counts 1900",
       [](BoardBuilder& b) { b.monster(kHuman, 0, 9, Pos::Defence, Face::Down); }, 1000, 500, 1},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    c.board(b);
    EXPECT_EQ(cpu_judge_position(duel, kCpu, c.atk, c.def), c.expected);
  }
}

TEST_F(Judge, SummonPosition) {
  board.monster(kHuman, 0, 23);  // 1700 ATK
  struct Case {
    u16 card;
    int expected;
  } cases[] = {
      {15, 0},   // always attacks (400 ATK)
      {39, 1},   // a flip effect: set
      {1326, 1}, // judged while field 333 is not active: too weak
      {143, 0},  // judged: stronger
      {27, 1},   // judged: too weak
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(c.card), false, 7), c.expected);
  }
  // Undecided gives the caller's default; locked monsters are judged.
  zone_clear(duel, kHuman, 0);
  board.monster(kHuman, 0, 12);  // 1550 ATK
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(64), false, 7), 7);  // 1250/1400
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(39), true, 7), 0);  // 1700 ATK
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(15), true, 7), 1);  // 400 is 1300 short
  board.field_code_of(333);
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(1326), false, 7), 0);
}

TEST_F(Judge, TributesTakeTheWeakestAndLeaveTheRitualMonstersToLast) {
  board.monster(kCpu, 0, 730);   // 550/300, taken only when nothing else is left
  board.monster(kCpu, 1, 5);     // 1350/1300: 2*ATK+DEF 4000
  board.monster(kCpu, 2, 1514);  // an effect monster, 500/250: 1250
  board.monster(kCpu, 3, 37);    // a normal monster, 950/1050: 2950
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 2));
  // Loose: a normal monster of at most 1300 goes first.
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, false), make_zone_ref(kCpu, 3));
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, make_zone_ref(kCpu, 2), true), make_zone_ref(kCpu, 3));
  zone_clear(duel, kCpu, 1);
  zone_clear(duel, kCpu, 2);
  zone_clear(duel, kCpu, 3);
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 0));
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, make_zone_ref(kCpu, 0), true), -1);
}

TEST_F(Judge, SpecialTributesComeFirst) {
  board.monster(kCpu, 0, 1514);
  board.monster(kCpu, 1, 47);  // the CPU's own card 47
  EXPECT_EQ(cpu_pick_special_tribute(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 1));
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 1));
  // A tribute for a summon must be weaker than the monster summoned.
  EXPECT_EQ(cpu_pick_tribute_for(duel, kCpu, make_zone_ref(kCpu, 1), index_of(143), false), make_zone_ref(kCpu, 0));
  EXPECT_EQ(cpu_pick_tribute_for(duel, kCpu, make_zone_ref(kCpu, 1), index_of(1514), false), -1);
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(143), false));   // level 7: two
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(27), false));    // level 4: none
  zone_clear(duel, kCpu, 1);
  EXPECT_FALSE(cpu_has_tributes_for(duel, kCpu, index_of(143), false));
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(793), false));   // level 5: one
}

struct HoldCase {
  u16 card;
  int mode;
  std::function<void(BoardBuilder&)> board;
  bool held;
};

TEST_F(Judge, HoldBack) {
  const auto nothing = [](BoardBuilder&) {};
  const HoldCase cases[] = {
      {16, 0, nothing, true},
      {20, 2, nothing, true},
      {47, 1, nothing, true},
      {47, 2, nothing, false},
      {335, 1, nothing, true},
      {335, 0, nothing, false},
      {5, 2, nothing, false},
      {101, 2, nothing, true},
      {101, 2, [](BoardBuilder& b) { b.grave(kCpu, {1091}); }, false},
      {427, 2, [](BoardBuilder& b) { b.grave(kCpu, {1024}); }, false},
      {1246, 2, nothing, true},
      {1246, 2, [](BoardBuilder& b) { b.monster(kHuman, 0, 5); }, false},
      {1246, 2, [](BoardBuilder& b) { b.monster(kHuman, 0, 5, Pos::Defence, Face::Down); }, true},
      {39, 2, nothing, false},
      {39, 2, [](BoardBuilder& b) { b.hand(kHuman, {328}); }, true},
      {15, 2, [](BoardBuilder& b) { b.monster(kCpu, 0, 143); }, true},
      {15, 2, nothing, false},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "card " << c.card << " mode " << c.mode);
    BoardBuilder b = fresh_board();
    c.board(b);
    EXPECT_EQ(cpu_hold_back_card(duel, kCpu, c.mode, c.card), c.held);
  }
}

TEST_F(Judge, CardsOwnedTollAndSpellZones) {
  board.deck(kCpu, {20}).grave(kCpu, {5}).hand(kHuman, {1434});
  EXPECT_TRUE(cpu_owns_card(duel, kCpu, 20));
  EXPECT_TRUE(cpu_owns_card(duel, kCpu, 5));
  EXPECT_FALSE(cpu_owns_card(duel, kCpu, 1434));
  EXPECT_EQ(cpu_lp_gain_state(duel, kCpu), 1);
  EXPECT_EQ(cpu_lp_gain_state(duel, kHuman), 0);

  board.life(kCpu, 500);
  EXPECT_TRUE(cpu_can_afford_toll(duel, kCpu));
  board.spell(kHuman, 5, 1078);
  EXPECT_FALSE(cpu_can_afford_toll(duel, kCpu));

  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(1024)));
  board.spell(kCpu, 5, 1024);
  board.spell(kCpu, 6, 1091);
  board.spell(kCpu, 7, 1008);
  EXPECT_FALSE(cpu_spell_zone_ok(duel, kCpu, index_of(1024)));  // already there
  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(336)));
  board.spell(kCpu, 8, 335);
  EXPECT_FALSE(cpu_spell_zone_ok(duel, kCpu, index_of(336)));   // one zone left
  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(333)));    // the field zone
}

}  // namespace
}  // namespace effects::testing
