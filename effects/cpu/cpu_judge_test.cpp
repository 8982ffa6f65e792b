/*
 * Builds small boards and checks the CPU's judgements on them: strength as each side sees it,
 * battle positions, tributes and cards to hold back. A test places cards, hands and life points
 * through a builder, and the judgement functions then read the `duel` behind it. Table tests take
 * a new board for every row, so no card or life total leaks into the next. The other tests grow or
 * clear one board step by step, so their expectations depend on the order of the lines above them.
 */
#include "effects/cpu/cpu_judge.h"

#include <functional>

#include "effects/cpu/cpu_battle.h"
#include "effects/cpu/cpu_fixture.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"

namespace effects::testing {
namespace {

using Judge = CpuTest;

// The same level 4 card lies set on both sides, so the two views can be told apart: its owner
// reads 1350/1300, while the other side gets the guess of 1000. The human's zones 0, 1 and 2 are
// therefore worth 1000, 1900 and 2500 to the CPU.
TEST_F(Judge, OwnSetMonstersCountWithTheirStatsTheOpponentsByLevel) {
  board.monster(kCpu, 0, card::kNormalWyrm1350, Pos::Defence, Face::Down);     // level 4, 1350/1300
  board.monster(kHuman, 0, card::kNormalWyrm1350, Pos::Defence, Face::Down);
  board.monster(kHuman, 1, card::kNormalPsion2500, Pos::Defence, Face::Down);   // level 7, 2500/2300
  board.monster(kHuman, 2, card::kNormalPsion2500, Pos::Attack, Face::Up);
  // Kept for comparison, because computing the owner's view sets the face bit for a moment. The
  // state must read the same afterwards, or asking for stats would turn the monster over.
  const u16 state = zone_record(duel, kCpu, 0).state;

  const CardStats own = cpu_stats_as_owner(duel, kCpu, 0);
  EXPECT_EQ(own.atk, 1350);
  EXPECT_EQ(own.def, 1300);
  EXPECT_EQ(zone_record(duel, kCpu, 0).state, state);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 0).atk, 1000);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 1).def, 1900);
  // A guess carries card index 0, so the caller learns nothing about which card is set.
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 1).card_index, 0);
  EXPECT_EQ(cpu_stats_as_opponent(duel, kHuman, 2).atk, 2500);
  // The CPU sees its own set monster as it is, the opponent's as a guess.
  EXPECT_EQ(cpu_seen_stats(duel, kCpu, kCpu, 0).atk, 1350);
  EXPECT_EQ(cpu_seen_stats(duel, kCpu, kHuman, 0).atk, 1000);
  EXPECT_EQ(cpu_pick_strongest_monster(duel, kCpu, kHuman, kNoZone, true, false), 2);
  // With the 2500 in zone 2 left out, the guesses decide: 1900 in zone 1 beats 1000 in zone 0.
  EXPECT_EQ(cpu_pick_strongest_monster(duel, kCpu, kHuman, 2, true, false), 1);
  // Asks by DEF alone. Zone 2 is left out, so the answer is the guessed 1900 and not the set
  // monster's real 2300.
  EXPECT_EQ(cpu_max_monster_value(duel, kCpu, kHuman, 2, false, true), 1900);
  EXPECT_EQ(cpu_sum_atk(duel, kCpu, kHuman), 1000 + 1900 + 2500);
  // The CPU's one monster is the excluded one, which must give the same -1 as an empty side, not
  // 0.
  EXPECT_EQ(cpu_max_monster_value(duel, kCpu, kCpu, 0, true, true), -1);
}

// One monster for each side and the balance expected from the CPU's point of view. The faces
// matter as much as the cards: a set monster counts for its owner but not when it is the
// opponent's.
struct BalanceCase {
  const char* name;
  CardNumber own;
  Face own_face;
  CardNumber theirs;
  Face their_face;
  int balance;
};

TEST_F(Judge, BoardBalance) {
  const BalanceCase cases[] = {
      {"own stronger, even when set", card::kNormalBeast2800, Face::Down, card::kNormalSeraph1700, Face::Up, 2},
      {"their face-up monster stronger", card::kNormalSeraph1700, Face::Up, card::kNormalBeast2800, Face::Up, -2},
      {"their set monster is not counted", card::kNormalSeraph1700, Face::Up, card::kNormalBeast2800, Face::Down, 2},
      {"equal", card::kNormalSeraph1400, Face::Up, card::kNormalSeraph1400, Face::Up, 0},
  };
  for (const BalanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    // The face settles the position too: face-up monsters stand in attack, set ones in defence.
    b.monster(kCpu, 0, c.own, c.own_face == Face::Up ? Pos::Attack : Pos::Defence, c.own_face);
    b.monster(kHuman, 0, c.theirs, c.their_face == Face::Up ? Pos::Attack : Pos::Defence, c.their_face);
    EXPECT_EQ(cpu_board_balance(duel, kCpu), c.balance);
  }
}

// A board, then the position the CPU judges for a monster of that ATK and DEF.
struct PositionCase {
  const char* name;
  // A function rather than a single card, so that a row can also set life points or place a spell.
  std::function<void(BoardBuilder&)> board;
  int atk, def;
  int expected;
};

// The expected values follow from the gap to the opposing ATK. Against 1550, a 1100/1000 monster
// is 450 short and defends, and 1300/1400 is 250 short with the higher DEF and stays undecided. A
// 1000/1600 monster defends, since its DEF tops the 1550.
TEST_F(Judge, JudgePosition) {
  const PositionCase cases[] = {
      {"empty field, lethal: attack",
       [](BoardBuilder& b) {
         // The human has no monster and 1500 life points, which the 1700 here and the judged 1000
         // together exceed. The next row changes just the judged ATK to 0, and the answer turns to
         // defence.
         b.monster(kCpu, 0, card::kNormalSeraph1700);
         b.life(kHuman, 1500);
       },
       1000, 500, 0},
      {"empty field, lethal, ATK 0: defence",
       [](BoardBuilder& b) {
         b.monster(kCpu, 0, card::kNormalSeraph1700);
         b.life(kHuman, 1500);
       },
       0, 500, 1},
      {"ATK 0: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalBeast950); }, 0, 2000, 1},
      {"1000 short: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalBeast2800); }, 1500, 1000, 1},
      {"strongest: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalSeraph1700); }, 1800, 1000, 0},
      {"300 short with life points: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalSeraph1700); },
       1500, 1000, 0},
      {"300 short at 300 life points: undecided",
       [](BoardBuilder& b) {
         // 1500 against 1700 is a gap of 200. The row before accepts that gap and attacks; the
         // same gap with the CPU at 300 life points gives no decision.
         b.monster(kHuman, 0, card::kNormalSeraph1700);
         b.life(kCpu, 300);
       },
       1500, 1000, -1},
      {"more than 300 short: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPsion1550); }, 1100,
       1000, 1},
      {"DEF above ATK, undecided", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPsion1550); }, 1300, 1400,
       -1},
      {"DEF above ATK, strong enough: attack", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalSeraph1700); },
       1800, 2000, 0},
      {"DEF the best of the side: defence", [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPsion1550); }, 1000,
       1600, 1},
      {"card 1424 in force: attack",
       [](BoardBuilder& b) {
         // 500 against 2800 is a gap of 2300, far beyond what earlier rows turn into defence, so
         // the attack here comes from the CPU's spell in zone 5. The two rows after it test
         // guesses: 1000 equals the 1000 assumed for a set level 4 monster and attacks, though its
         // real 1350 would be 350 higher, while 1900 is 900 too much.
         b.monster(kHuman, 0, card::kNormalBeast2800);
         b.spell(kCpu, 5, card::kCoinZeroesAttacker);
       },
       500, 400, 0},
      {"a set level-4 monster counts 1000",
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalWyrm1350, Pos::Defence, Face::Down); }, 1000, 500, 0},
      {"a set level-7 monster counts 1900",
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPsion2500, Pos::Defence, Face::Down); }, 1000, 500, 1},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    c.board(b);
    EXPECT_EQ(cpu_judge_position(duel, kCpu, c.atk, c.def), c.expected);
  }
}

// The fallback passed is 7, which is neither 0 nor 1, so an undecided judgement cannot be mistaken
// for a chosen position.
TEST_F(Judge, SummonPosition) {
  board.monster(kHuman, 0, card::kNormalSeraph1700);  // 1700 ATK
  struct Case {
    CardNumber card;
    int expected;
  } cases[] = {
      {card::kCoinTossBoardWipe, 0},                          // always attacks (400 ATK)
      {card::kFlipBreaksKnightOath, 1},                          // a flip effect: set
      {card::kSanctumUnattackable, 1},  // judged while field 333 is not active: too weak
      {card::kNormalBeast2800, 0},                         // judged: stronger
      {card::kNormalWyrm1100, 1},                          // judged: too weak
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(c.card), false, 7), c.expected);
  }
  // Undecided gives the caller's default; locked monsters are judged.
  zone_clear(duel, kHuman, 0);
  board.monster(kHuman, 0, card::kNormalPsion1550);  // 1550 ATK
  // 1250 is 300 short of 1550 and the DEF of 1400 is above the ATK, so the judgement is undecided
  // and the fallback comes back.
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(card::kNormalWyrm1250), false, 7), 7);  // 1250/1400
  // This card was set in the table above because of its flip effect. With `forced` it cannot be
  // set, so its stats are judged instead: 1700 beats 1550 and it attacks.
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(card::kFlipBreaksKnightOath), true, 7), 0);  // 1700 ATK
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(card::kCoinTossBoardWipe), true, 7),
            1);  // 400 is 1300 short
  board.field_code_of(card::kFieldFiendUpWyrmDown);
  EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(card::kSanctumUnattackable), false, 7), 0);
}

// The monsters a normal summon face up destroys (each a row of the summon's
// rules) are set, never summoned face up, and kept in the hand while sets
// come face up; a monster the summon only wakes is summoned as judged.
TEST_F(Judge, MonstersANormalSummonDestroysAreSetOrKept) {
  // The cards come from the summon rules themselves, so a row added there is covered here without
  // a change to this test.
  std::vector<CardNumber> destroyed;
  for (const engine::summon_card::AfterSummon& row : engine::summon_card::kAfterSummon)
    if (engine::summon_card::destroyed_when_normal_summoned(row.card)) destroyed.push_back(row.card);
  // Stops the test when the table yields no card, since the loop below would otherwise pass
  // without checking anything.
  ASSERT_FALSE(destroyed.empty());
  EXPECT_FALSE(engine::summon_card::destroyed_when_normal_summoned(card::kSummonFetchesRam));
  for (const CardNumber number : destroyed) {
    SCOPED_TRACE(number);
    BoardBuilder b = fresh_board();
    EXPECT_TRUE(cpu_prefers_face_down(duel, index_of(number)));
    EXPECT_EQ(cpu_choose_summon_position(duel, kCpu, index_of(number), false, 7), 1);
    // With no card turning sets face up, the monster can still be set, so it is not held back from
    // play.
    EXPECT_FALSE(cpu_hold_back_card(duel, kCpu, kHoldFromPlay, number));
    // The only monster in hand, and a summon in attack position would win
    // the duel: still no face-up summon.
    b.hand(kCpu, {number});
    b.life(kHuman, 100);
    EXPECT_EQ(cpu_choose_summon(duel, kCpu, -1), -1);
    // While sets come face up, a set would destroy it as well.
    b.spell(kHuman, 5, card::kFaceUpSets);
    EXPECT_TRUE(cpu_hold_back_card(duel, kCpu, kHoldFromPlay, number));
    // Holding back is separate for each use: a monster that should not be played may still be
    // discarded.
    EXPECT_FALSE(cpu_hold_back_card(duel, kCpu, kHoldFromDiscard, number));
  }
}

// By 2*ATK+DEF the zones score 1400, 4000, 1250 and 2950. The strict pick takes zone 2 with 1250.
TEST_F(Judge, TributesTakeTheWeakestAndLeaveTheRitualMonstersToLast) {
  board.monster(kCpu, 0, card::kHoldsAttachedFoe);   // 550/300, taken only when nothing else is left
  board.monster(kCpu, 1, card::kNormalWyrm1350);     // 1350/1300: 2*ATK+DEF 4000
  board.monster(kCpu, 2, card::kBanishesBeasts);  // an effect monster, 500/250: 1250
  board.monster(kCpu, 3, card::kNormalBeast950);    // a normal monster, 950/1050: 2950
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 2));
  // Loose: a normal monster of at most 1300 goes first.
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, false), make_zone_ref(kCpu, 3));
  // With zone 2 left out, the lowest score is the 1400 in zone 0, yet zone 3 with 2950 is chosen.
  // This shows that zone 0 is ranked behind the others whatever its score.
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, make_zone_ref(kCpu, 2), true), make_zone_ref(kCpu, 3));
  zone_clear(duel, kCpu, 1);
  zone_clear(duel, kCpu, 2);
  zone_clear(duel, kCpu, 3);
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 0));
  // Even as a last resort, an excluded monster is not offered, so the result is -1.
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, make_zone_ref(kCpu, 0), true), -1);
}

TEST_F(Judge, SpecialTributesComeFirst) {
  board.monster(kCpu, 0, card::kBanishesBeasts);
  board.monster(kCpu, 1, card::kBattleLossSearchAtk1500);  // the CPU's own card 47
  EXPECT_EQ(cpu_pick_special_tribute(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 1));
  EXPECT_EQ(cpu_pick_monster(duel, kCpu, kNoZone, true), make_zone_ref(kCpu, 1));
  // A tribute for a summon must be weaker than the monster summoned.
  EXPECT_EQ(cpu_pick_tribute_for(duel, kCpu, make_zone_ref(kCpu, 1), index_of(card::kNormalBeast2800), false),
            make_zone_ref(kCpu, 0));
  // The remaining candidate is the same card as the one to be summoned. Equal strength is not
  // weaker, so there is no tribute.
  EXPECT_EQ(cpu_pick_tribute_for(duel, kCpu, make_zone_ref(kCpu, 1), index_of(card::kBanishesBeasts), false), -1);
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(card::kNormalBeast2800), false));   // level 7: two
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(card::kNormalWyrm1100), false));    // level 4: none
  zone_clear(duel, kCpu, 1);
  // One monster is left where level 7 needs two, so the second pick fails. The level 5 summon
  // below needs one and still succeeds.
  EXPECT_FALSE(cpu_has_tributes_for(duel, kCpu, index_of(card::kNormalBeast2800), false));
  EXPECT_TRUE(cpu_has_tributes_for(duel, kCpu, index_of(card::kNormalWyrm2150), false));   // level 5: one
}

struct HoldCase {
  CardNumber card;
  int mode;
  std::function<void(BoardBuilder&)> board;
  bool held;
};

// Mode 0 asks for neither kind of holding back, yet the first card is still held. Other cards
// depend on the mode or the board: the stat copier waits for a face-up opposing monster, and the
// last card is held while the CPU has its 2800 monster on the field.
TEST_F(Judge, HoldBack) {
  const auto nothing = [](BoardBuilder&) {};
  const HoldCase cases[] = {
      {card::kNormalKnight800, 0, nothing, true},
      {card::kNormalPsion300, 2, nothing, true},
      {card::kBattleLossSearchAtk1500, 1, nothing, true},
      {card::kBattleLossSearchAtk1500, 2, nothing, false},
      {card::kDestroyAllMonsters, 1, nothing, true},
      {card::kDestroyAllMonsters, 0, nothing, false},
      {card::kNormalWyrm1350, 2, nothing, false},
      {card::kFlipTrapFromGrave, 2, nothing, true},
      {card::kFlipTrapFromGrave, 2, [](BoardBuilder& b) { b.grave(kCpu, {card::kSpellFromFoeGrave}); }, false},
      {card::kFlipSpellFromGrave, 2, [](BoardBuilder& b) { b.grave(kCpu, {card::kRemoveFiveGraveCards}); }, false},
      {card::kCopiesFoePrintedStats, 2, nothing, true},
      {card::kCopiesFoePrintedStats, 2, [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalWyrm1350); }, false},
      {card::kCopiesFoePrintedStats, 2,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalWyrm1350, Pos::Defence, Face::Down); }, true},
      {card::kFlipBreaksKnightOath, 2, nothing, false},
      {card::kFlipBreaksKnightOath, 2, [](BoardBuilder& b) { b.hand(kHuman, {card::kKnightsToDefence}); }, true},
      {card::kCoinTossBoardWipe, 2, [](BoardBuilder& b) { b.monster(kCpu, 0, card::kNormalBeast2800); }, true},
      {card::kCoinTossBoardWipe, 2, nothing, false},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "card " << c.card << " mode " << c.mode);
    BoardBuilder b = fresh_board();
    c.board(b);
    EXPECT_EQ(cpu_hold_back_card(duel, kCpu, c.mode, c.card), c.held);
  }
}

TEST_F(Judge, CardsOwnedTollAndSpellZones) {
  // The CPU's cards lie in its deck and its graveyard, and both places count as owned. The card in
  // the human's hand must not count for the CPU.
  board.deck(kCpu, {card::kNormalPsion300}).grave(kCpu, {card::kNormalWyrm1350}).hand(kHuman, {card::kLifeGainBurn500});
  EXPECT_TRUE(cpu_owns_card(duel, kCpu, card::kNormalPsion300));
  EXPECT_TRUE(cpu_owns_card(duel, kCpu, card::kNormalWyrm1350));
  EXPECT_FALSE(cpu_owns_card(duel, kCpu, card::kLifeGainBurn500));
  EXPECT_EQ(cpu_lp_gain_state(duel, kCpu), 1);
  EXPECT_EQ(cpu_lp_gain_state(duel, kHuman), 0);

  board.life(kCpu, 500);
  EXPECT_TRUE(cpu_can_afford_toll(duel, kCpu));
  // The life points stay at 500; the toll card alone turns the answer, and it does so from the
  // human's side of the field.
  board.spell(kHuman, 5, card::kHandToll);
  EXPECT_FALSE(cpu_can_afford_toll(duel, kCpu));

  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(card::kRemoveFiveGraveCards)));
  // Three cards fill zones 5 to 7, which leaves two free. The refusal that follows is thus due to
  // the duplicate, as a different card is still accepted.
  board.spell(kCpu, 5, card::kRemoveFiveGraveCards);
  board.spell(kCpu, 6, card::kSpellFromFoeGrave);
  board.spell(kCpu, 7, card::kReviveFromEitherGrave);
  EXPECT_FALSE(cpu_spell_zone_ok(duel, kCpu, index_of(card::kRemoveFiveGraveCards)));  // already there
  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(card::kDestroyAllFoeMonsters)));
  // A fourth card leaves one ordinary zone, which the CPU keeps open. The field card is still
  // accepted because it does not use that zone.
  board.spell(kCpu, 8, card::kDestroyAllMonsters);
  EXPECT_FALSE(cpu_spell_zone_ok(duel, kCpu, index_of(card::kDestroyAllFoeMonsters)));   // one zone left
  EXPECT_TRUE(cpu_spell_zone_ok(duel, kCpu, index_of(card::kFieldFiendUpWyrmDown)));    // the field zone
}

}  // namespace
}  // namespace effects::testing
