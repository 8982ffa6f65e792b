#include "effects/cpu/cpu_answers.h"

#include "effects/cpu/cpu_fixture.h"
#include "effects/cpu/cpu_judge.h"
#include "engine/cards/card_names.h"
#include "engine/state/card_stats.h"
#include "engine/state/summon_record.h"

namespace effects::testing {
namespace {

using Answers = CpuTest;

constexpr CardNumber kGolem = card::kNormalSorcerer650;    // vanilla, 650 ATK
constexpr CardNumber kStrong = card::kNormalPsion2500;     // vanilla, 2500 ATK
constexpr CardNumber kDeclaring = card::kTypeForAll;       // declares a type

// The type declared for the card: the one its own cards strike hardest at,
// the serpents before the pyres; none without either.
TEST_F(Answers, TheCpuDeclaresTheTypeOfTheCardsItOwns) {
  const u16 declaring = index_of(kDeclaring);
  EXPECT_EQ(cpu_declare_type(duel, kCpu, declaring), -1);
  board.grave(kCpu, {card::kPyreAttackBan});
  EXPECT_EQ(cpu_declare_type(duel, kCpu, declaring), monster_type::kPyre - 1);
  board.deck(kCpu, {card::kSerpentBane});
  EXPECT_EQ(cpu_declare_type(duel, kCpu, declaring), monster_type::kSerpent - 1);
  EXPECT_EQ(cpu_declare_type(duel, kCpu, index_of(kGolem)), -1) << "a card that declares no type";
}

// The card that keeps a type from attacking: the type of the opponent's
// strongest monster, none while he has none.
TEST_F(Answers, TheCpuBansTheTypeOfTheOpponentsStrongestMonster) {
  const u16 banning = index_of(card::kTypeCannotAttack);
  EXPECT_EQ(cpu_declare_type(duel, kCpu, banning), -1);
  board.monster(kHuman, 0, kGolem);
  board.monster(kHuman, 1, kStrong);
  const auto before = snapshot();
  EXPECT_EQ(cpu_declare_type(duel, kCpu, banning), zone_get_type(duel, kHuman, 1) - 1);
  expect_unchanged(before);
}

TEST_F(Answers, TheCpuAgreesForItsThreeCardsAndNotForOthers) {
  for (const auto& [number, yes] : {std::pair<CardNumber, bool>{card::kHandDamageStopper, true},
                                    {card::kSpellNegateUnlessDiscard, true},
                                    {card::kGraveSummonOffer, true},
                                    {card::kShuffleFoeHandCard, false},
                                    {card::kBounceAllResetFaceDown, false}}) {
    EXPECT_EQ(cpu_answer_yes_no(duel, kCpu, number), yes) << number;
  }
}

// The summon's response window asks about the set cards that negate the
// summon: the CPU turns them over against a monster of the opponent's with
// 1800 ATK or more, never against its own or a weaker one.
TEST_F(Answers, TheCpuNegatesTheOpponentsStrongSummonWithTheSetCardsOfTheWindow) {
  struct Case {
    const char* name;
    int summoner;
    CardNumber summoned;
    bool yes;
  };
  for (const Case& c : {Case{"the opponent's strong monster", kHuman, kStrong, true}, Case{"its own", kCpu, kStrong, false},
                        Case{"a weak one", kHuman, kGolem, false}}) {
    for (const CardNumber number : {card::kTributeNegateSummon, card::kHalfLifeNegateAny}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", card " << number);
      BoardBuilder b = fresh_board();
      b.monster(c.summoner, 2, c.summoned);
      duel.rec.summon.target = static_cast<u32>(c.summoner) | 2u << summon_target::kZoneShift;
      EXPECT_EQ(cpu_answer_yes_no(duel, kCpu, number), c.yes);
    }
  }
}

// The CPU never gives a monster for its tribute upkeep, calls heads and
// takes the direct attack its monster's rule allows.
TEST_F(Answers, TheCpuKeepsItsMonstersCallsHeadsAndAttacksDirectly) {
  board.spell(kCpu, 5, card::kTributeUpkeepSpell);
  board.monster(kCpu, 0, kGolem);
  board.monster(kCpu, 1, card::kCoinTossAttacker);
  board.monster(kCpu, 2, card::kDirectAttackerAvian900);
  board.monster(kHuman, 0, kStrong);
  const auto before = snapshot();
  EXPECT_EQ(cpu_upkeep_tribute(duel, kCpu, 5), kNoZone);
  EXPECT_EQ(cpu_call_coin(duel, kCpu, 1), 0);
  EXPECT_TRUE(cpu_attacks_directly(duel, kCpu, 2));
  expect_unchanged(before);
}

}  // namespace
}  // namespace effects::testing
