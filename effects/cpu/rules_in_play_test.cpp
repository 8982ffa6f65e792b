// Card rules that only show in play: both sides played by the CPU on the
// real card rules, one turn run frame by frame as the duel screen runs it,
// from the turn player's main phase or standby phase to its end phase.
#include <gtest/gtest.h>

#include <algorithm>

#include "effects/cpu/cpu_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_flow.h"
#include "engine/actions/board_reads.h"
#include "engine/flow/event_codes.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_rules.h"

namespace effects::testing {
namespace {

class RulesInPlay : public CpuTest {
 protected:
  RulesInPlay() { fresh_duel(); }

  // Both sides at 8000 life points with a few cards in their decks.
  void fresh_duel() {
    duel.rec = DuelRecords{};
    shell.log.clear();
    duel.rec.setup.version = 1100;
    duel.rec.duel_mode |= duel_mode::cpu_bit(0) | duel_mode::cpu_bit(1);
    for (int p = 0; p < 2; ++p) board.life(p, 8000).deck(p, {kFiller, kFiller, kFiller});
  }

  // Runs the player's turn from a turn step to a later one (its end phase
  // unless told).
  void run_turn_of(int player, int step, int until = TURN_STEP_END) {
    DuelState& s = duel.rec.state;
    s.turn_word = static_cast<u16>((s.turn_word & ~turn_word::kTurnPlayer) | player);
    s.phase_word = static_cast<u16>(step);
    s.turn_count = 3;
    s.flow_word = DUEL_STATE_RUNNING << 8;
    for (int frame = 0; frame < 20000; ++frame) {
      if ((s.phase_word & 0xFF) >= until || duel_frame(duel)) return;
    }
    ADD_FAILURE() << "the turn did not reach step " << until;
  }
  std::vector<CardNumber> pile(int player, int location) const {
    std::vector<CardNumber> out;
    for (int i = 0; i < loc_count(duel, player, location); ++i) out.push_back(number_at(player, location, i));
    return out;
  }
  bool posted(u16 code, u16 param1) const {
    return std::ranges::any_of(shell.log,
                               [&](const DuelEvent& e) { return event_code(e) == code && e.param1 == param1; });
  }
  bool posted(u16 code, CardNumber param1) const { return posted(code, card_number_value(param1)); }
  int life(int player) const { return duel.rec.player(player).life_points; }

  static constexpr CardNumber kFiller = card::kNormalSorcerer650;      // a vanilla monster, level 2
  static constexpr CardNumber kLevel4 = card::kNormalWyrm1350;      // vanilla, 1350 / 1300
  static constexpr CardNumber kLevel5 = card::kNormalPhantom1650;    // vanilla, 1650 / 1850
  static constexpr CardNumber kLevel7 = card::kNormalPsion2500;      // vanilla, 2500 / 2300
  static constexpr CardNumber kStrongest = card::kNormalPsion3250;  // vanilla, 3250 / 2350
};

// The defender discards the card from his hand during the damage
// calculation of the opponent's attack and takes no battle damage.
TEST_F(RulesInPlay, ACardDiscardedFromTheHandStopsTheBattleDamage) {
  for (const CardNumber stopper : {card::kHandDamageStopper, card::kHandDamageStopperReprint}) {
    SCOPED_TRACE(stopper);
    fresh_duel();
    board.monster(1, 0, kLevel7);
    board.monster(0, 2, kLevel4);
    board.hand(0, {stopper});
    run_turn_of(1, TURN_STEP_MAIN);
    EXPECT_EQ(life(0), 8000);
    EXPECT_EQ(pile(0, LOC_GRAVEYARD), (std::vector<CardNumber>{stopper, kLevel4}));
    EXPECT_TRUE(posted(EVT_ACTIVATE, stopper));
  }
}

// A monster destroyed in battle is named by its trigger: the trap that
// brings it back finds it in the graveyard.
TEST_F(RulesInPlay, AMonsterDestroyedInBattleIsBroughtBackByTheTrapThatAnswersIt) {
  constexpr CardNumber kBringsBack = card::kReviveBattleDestroyed;
  board.monster(1, 0, kLevel7);
  board.monster(0, 3, kLevel5);
  board.spell(0, 6, kBringsBack, Face::Down).state |= zone_state::kReady;
  run_turn_of(1, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kBringsBack));
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kBringsBack});
  EXPECT_EQ(std::ranges::count(std::vector<CardNumber>{number_at(0, 0, 0), number_at(0, 0, 1), number_at(0, 0, 2),
                                                number_at(0, 0, 3), number_at(0, 0, 4)},
                               kLevel5),
            1);
}

// A fusion monster destroyed in battle brings one of its materials back
// from its graveyard.
TEST_F(RulesInPlay, AFusionMonsterDestroyedInBattleBringsBackItsMaterial) {
  constexpr CardNumber kFusion = card::kDestroyRevivesMaterial;
  constexpr CardNumber kMaterial = card::kNoEffectSearchTarget;
  board.monster(1, 0, kStrongest);
  board.monster(0, 1, kFusion);
  board.grave(0, {kMaterial});
  run_turn_of(1, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kFusion));
  EXPECT_EQ(pile(0, LOC_GRAVEYARD), std::vector<CardNumber>{kFusion});
  bool back = false;
  for (int zone = 0; zone < 5; ++zone) back = back || number_at(0, LOC_MONSTER_ZONE, zone) == kMaterial;
  EXPECT_TRUE(back);
}

// Set cards watched in the standby phase: the spell that turns every
// monster over is offered and used by its player; the trap that looks at
// the opponent's hand is activated in the opponent's standby phase.
TEST_F(RulesInPlay, ASetSpellIsUsedInTheStandbyPhase) {
  constexpr CardNumber kTurnsOver = card::kStandbyFlipAllPositions;
  board.monster(0, 0, kLevel4);
  board.monster(1, 1, kLevel5, Pos::Defence, Face::Down);
  board.spell(0, 7, kTurnsOver, Face::Down);
  run_turn_of(0, TURN_STEP_STANDBY);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kTurnsOver));
  EXPECT_TRUE(zone_record(duel, 1, 1).state & zone_state::kFaceUp);
}

// The CPU turns the opponent's attack on a monster it would lose onto its
// monster that comes back after its fall, which its redirecting monster
// beside it allows in the opponent's battle phase.
TEST_F(RulesInPlay, TheCpuTurnsTheAttackOntoItsReturningMonster) {
  constexpr CardNumber kRedirect = card::kRedirectsToWeaver;
  constexpr CardNumber kDecoy = card::kPayToReviveNextTurn;
  board.monster(0, 0, kRedirect, Pos::Defence);
  board.monster(0, 1, kLevel4);
  board.monster(0, 2, kDecoy, Pos::Defence);
  board.monster(1, 0, kLevel7);
  run_turn_of(1, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kRedirect));
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kLevel4);
  EXPECT_NE(number_at(0, LOC_MONSTER_ZONE, 2), kDecoy);
}

// The continuous trap set by the CPU that binds the opponent's monster in
// its next main phase: 700 ATK less, and it may not attack.
TEST_F(RulesInPlay, TheCpuBindsTheOpponentsMonsterWithItsSetLock) {
  constexpr CardNumber kBinder = card::kLockAndWeaken700;
  board.spell(0, 6, kBinder, Face::Down).state |= zone_state::kReady;
  board.monster(1, 0, kLevel7);
  run_turn_of(0, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kBinder));
  EXPECT_EQ(number_at(0, LOC_SPELL_ZONE, 1), kBinder);
  EXPECT_TRUE(zone_face_up(duel, 0, 6));
  EXPECT_EQ(zone_get_atk(duel, 1, 0), 2500 - 700);
  EXPECT_FALSE(zone_attack_allowed(duel, 1, 0, true));
}

// The summon's response window offers the CPU its set summon negator against the
// opponent's tribute summon of a strong monster: it tributes a monster of
// its own, and the summoned monster is destroyed.
TEST_F(RulesInPlay, TheCpuNegatesTheOpponentsStrongSummonWithItsSetTrap) {
  constexpr CardNumber kNegator = card::kTributeNegateSummon;
  board.spell(0, 6, kNegator, Face::Down).state |= zone_state::kReady;
  board.monster(0, 0, kLevel4);
  board.monster(1, 0, kFiller);
  board.monster(1, 1, kFiller);
  board.hand(1, {kLevel7});
  run_turn_of(1, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_ACTIVATE, kNegator));
  const std::vector<CardNumber> graveyard = pile(1, LOC_GRAVEYARD);
  EXPECT_NE(std::ranges::find(graveyard, kLevel7), graveyard.end());
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kNoCard);  // its tribute
}

// The offering monster is special summoned from the hand and offers the
// opponent a monster of his graveyard: the CPU makes the offer when what he
// could bring back is weaker than the card (1550 ATK), and keeps the card
// otherwise.
TEST_F(RulesInPlay, TheCpuSummonsTheOfferingMonsterWhenItsOfferGivesLessThanItGains) {
  constexpr CardNumber kOffer = card::kGraveSummonOffer;
  for (const auto& [in_grave, offered] : {std::pair<CardNumber, bool>{kFiller, true}, {kStrongest, false}}) {
    fresh_duel();
    board.hand(1, {kOffer});
    board.grave(0, {in_grave});
    run_turn_of(1, TURN_STEP_MAIN);
    EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 0), offered ? kOffer : kNoCard) << in_grave;
    EXPECT_EQ(posted(EVT_ACTIVATE, kOffer), offered) << in_grave << ": the offer made";
    const bool brought_back = std::ranges::any_of(shell.log, [](const DuelEvent& e) {
      return event_code(e) == EVT_SPECIAL_SUMMON_BY_SERIAL && event_player(e) == 0;
    });
    EXPECT_EQ(brought_back, offered) << in_grave << ": the opponent takes the offer";
    EXPECT_FALSE(player_status(duel, 1, turn_status::kNormalSummonUsed)) << "the normal summon stays free";
  }
}

// The standby phase asks the CPU whether it keeps its continuous cards at
// their cost in life points: the ambush only above 6000 life points, the
// snare that negates spells unless its monsters are ahead, any other card
// always. A card not paid for goes to the graveyard.
TEST_F(RulesInPlay, TheCpuPaysTheUpkeepOfItsCardsAsItsBoardCallsFor) {
  struct Case {
    CardNumber card;
    int life_points;
    bool ahead;  // a strong monster of the CPU's against none
    bool pays;
    int cost;
  };
  const Case cases[] = {
      {card::kHalvesAttackerAtk, 6000, false, false, 2000},
      {card::kHalvesAttackerAtk, 6001, false, true, 2000},
      {card::kSpellNegator, 8000, false, true, 700},
      {card::kSpellNegator, 8000, true, false, 700},
      {card::kCoinZeroesAttacker, 8000, true, true, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.card << " at " << c.life_points << (c.ahead ? ", ahead" : ""));
    fresh_duel();
    board.life(1, c.life_points).spell(1, LOC_SPELL_ZONE, c.card);
    if (c.ahead) board.monster(1, 0, kLevel7);
    run_turn_of(1, TURN_STEP_STANDBY, TURN_STEP_MAIN);
    EXPECT_EQ(life(1), c.pays ? c.life_points - c.cost : c.life_points);
    EXPECT_EQ(number_at(1, LOC_SPELL_ZONE, 0), c.pays ? c.card : kNoCard);
    EXPECT_EQ(pile(1, LOC_GRAVEYARD), c.pays ? std::vector<CardNumber>{} : std::vector<CardNumber>{c.card});
  }
}

// The CPU lets a card go whose upkeep is a tribute rather than give one of
// its monsters for it.
TEST_F(RulesInPlay, TheCpuGivesNoMonsterForATributeUpkeep) {
  board.spell(1, LOC_SPELL_ZONE, card::kTributeUpkeepSpell);
  board.monster(1, 0, kLevel4);
  run_turn_of(1, TURN_STEP_STANDBY, TURN_STEP_MAIN);
  EXPECT_EQ(pile(1, LOC_GRAVEYARD), std::vector<CardNumber>{card::kTributeUpkeepSpell});
  EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 0), kLevel4);
}

// The CPU's monster that may attack the player past his monsters does so,
// and its coin tosser's attack (which it risks at 4000 life points or less)
// is called heads.
TEST_F(RulesInPlay, TheCpuAttacksPastAMonsterDirectlyAndCallsHeads) {
  board.life(1, 4000).monster(1, 0, card::kDirectAttackerAvian900);
  board.monster(1, 1, card::kCoinTossAttacker);
  board.monster(0, 0, kFiller);
  run_turn_of(1, TURN_STEP_MAIN);
  EXPECT_TRUE(posted(EVT_DIRECT_ATTACK, 0));
  const auto toss = std::ranges::find_if(shell.log, [](const DuelEvent& e) { return event_code(e) == EVT_COIN_TOSS; });
  ASSERT_NE(toss, shell.log.end());
  EXPECT_EQ(toss->param1, 0) << "heads";
}

// The gift of 200 life points goes to the player named: a CPU names itself,
// in either seat.
TEST_F(RulesInPlay, TheCpuGivesTheGiftOfLifePointsToItself) {
  constexpr CardNumber kGift = card::kGiveLife200;
  for (int seat : {0, 1}) {
    fresh_duel();
    board.hand(seat, {kGift});
    run_turn_of(seat, TURN_STEP_MAIN);
    EXPECT_TRUE(posted(EVT_ACTIVATE, kGift)) << seat;
    EXPECT_EQ(life(seat), 8200) << seat;
    EXPECT_EQ(life(opponent_of(seat)), 8000) << seat;
  }
}

}  // namespace
}  // namespace effects::testing
