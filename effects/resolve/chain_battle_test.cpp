/*
 * Runs the resolve machines of single cards on a small staged board and checks what they leave
 * behind. A test places cards, builds a ChainLink for the card and, where it answers another card,
 * one for the link below, then runs the machine and reads zones, link marks, life points and
 * posted events. Chains are resolved by hand from the top down, so a mark set on a lower link has
 * to survive in that link until its own turn. The tests share the fixture's duel, board and event
 * log, which is why loops over cases rebuild the board for each row.
 */
#include <gtest/gtest.h>

#include "effects/resolve/resolve_fixture.h"
#include "engine/cards/card_names.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/flags.h"

namespace effects::testing {
namespace {

constexpr CardNumber kSentinel = card::kNormalPyre1350;  // pyre, 1350/800
constexpr CardNumber kCrusher = card::kNormalSorcerer1550;  // 1550/1350
constexpr CardNumber kRam = card::kNormalWyrm1350;  // 1350/1300
constexpr CardNumber kSpell = card::kDestroyAllFoeMonsters;  // destroys the opponent's monsters
constexpr CardNumber kMirror = card::kDestroyAllMonsters;  // destroys every monster
constexpr CardNumber kSetTrap = card::kDestroyBothLoseAtk;  // a normal trap
constexpr CardNumber kLasting = card::kKnightsToDefence;  // a continuous spell
constexpr CardNumber kChime = card::kUnstoppableBounce;  // never negated

class ChainBattle : public ResolveTest {
 protected:
  // Plays the events and answers the requests (the CPU's at once) until both
  // have run out.
  void settle() {
    // The cap turns a request that keeps coming back into a test failure instead of an endless
    // loop. Events go first in each round, so returning means they were played and no request was
    // left waiting.
    for (int tick = 0; tick < 200; ++tick) {
      play_events();
      if (!req_pending(duel)) return;
      req_process(duel);
    }
    ADD_FAILURE() << "a request was never answered";
  }
  // Steps the machine itself and settles after each call, so an answer is ready before the next
  // step reads it. Returns the number of calls made, or 0 when the limit ran out first; callers
  // therefore test for more than 0.
  int resolve_settled(CardNumber number, ChainLink& link, ChainLink* below = nullptr, int limit = 40) {
    const auto machine = record(number).resolve;
    duel.rec.chain.effect_step = kEffectStepStart;
    for (int tick = 0; tick < limit; ++tick) {
      const u16 next = machine(duel, link, below) & 0xFF;
      // Only the low byte holds the step. The high byte is read back after the call, so whatever
      // the machine stored there is kept.
      duel.rec.chain.effect_step = static_cast<u16>((duel.rec.chain.effect_step & 0xFF00) | next);
      // Also done after the last step, so that its events have played before the test looks at the
      // board.
      settle();
      if (next == 0) return tick + 1;
    }
    return 0;
  }
  // The attack of the cpu's monster in zone `from` on the human's zone `to`
  // (5: directly), declared and not yet in the damage step.
  void declare_attack(ChainLink& link, int from, int to) {
    link_set_trigger_type(link, 18);
    // One byte each, from the lowest: attacking player, attacking zone, attacked player, attacked
    // zone. The CPU (1) attacking from zone 2 into the human's (0) zone 1 gives 0x01000201.
    link.data = static_cast<u32>(kCpu | from << 8 | kHuman << 16 | to << 24);
    duel.rec.state.duel_flags = (duel.rec.state.duel_flags & ~duel_flag::kDamageStep) | duel_flag::kAttackDeclared;
  }
  bool in_grave(int player, CardNumber number) const {
    for (CardNumber n : pile(player, LOC_GRAVEYARD))
      if (n == number) return true;
    return false;
  }
};

// ---- counters -------------------------------------------------------------------------------

TEST_F(ChainBattle, CountersNegateTheLinkBelowAsTheirRuleSays) {
  struct Case {
    const char* what;
    CardNumber counter;
    CardNumber below_card;
    int below_player;
    u16 below_info;          // the marks the below link gets
    // Also decides whether an EVT_NEGATE is expected: a link that is merely marked as negated
    // posts none.
    bool below_destroyed;    // the below card goes to the graveyard
    bool opponents_monsters; // the opponent's monsters are destroyed
    bool counter_destroyed;
  };
  // In the labels 335 is kMirror and 336 is kSpell.
  const Case cases[] = {
      {"1029 negates any card and destroys it", card::kDiscardNegateSpell, kSpell, kCpu, 0xe, true, false, false},
      {"1019 against the other player's 335", card::kCounterAllMonsterWipe, kMirror, kCpu, chain_info::kNegated, false,
       true, false},
      {"1019 against its own controller's 335 does nothing", card::kCounterAllMonsterWipe, kMirror, kHuman, 0, false,
       false, false},
      {"1022 destroys itself along with the opponent's monsters", card::kCounterFoeMonsterWipe, kSpell, kCpu,
       chain_info::kNegated, false, true, true},
      {"1022 answers 336 only", card::kCounterFoeMonsterWipe, kMirror, kCpu, 0, false, false, false},
  };
  for (const Case& c : cases) {
    fresh_board();
    board.monster(kCpu, 0, kCrusher);
    board.monster(kHuman, 0, kRam);
    board.spell(kHuman, 5, c.counter);
    // Zone 6 keeps the card below apart from the counter in zone 5 even when the human controls
    // both, as in the third row.
    board.spell(c.below_player, 6, c.below_card);
    ChainLink link = link_of(c.counter, kHuman, 5);
    ChainLink below = link_of(c.below_card, c.below_player, 6);
    // Only the counter's machine runs. The card below never resolves here, so any monster that
    // disappears was destroyed by the counter.
    EXPECT_GT(resolve(c.counter, link, {}, 40, &below), 0) << c.what;
    // Other bits of info are masked out and not checked.
    EXPECT_EQ(below.info & 0xe, c.below_info) << c.what;
    EXPECT_EQ(zone_is_empty(duel, c.below_player, 6), c.below_destroyed) << c.what;
    EXPECT_EQ(posted(EVT_NEGATE).size(), c.below_destroyed ? 1u : 0u) << c.what;
    EXPECT_EQ(zone_is_empty(duel, kCpu, 0), c.opponents_monsters) << c.what;
    EXPECT_FALSE(zone_is_empty(duel, kHuman, 0)) << c.what << ": P's monsters stay";
    EXPECT_EQ(zone_is_empty(duel, kHuman, 5), c.counter_destroyed) << c.what;
    // Event counts are per row, so this row's events must not carry over into the next.
    shell.log.clear();
  }
}

// The human plays 336, the CPU counters it with 1029, the human counters
// that with 1030. The chain resolves from the top: 1029 is negated and does
// nothing, and 336 resolves.
TEST_F(ChainBattle, ANegatedCounterDoesNothingAndTheChainGoesOn) {
  board.monster(kCpu, 0, kCrusher);
  board.monster(kCpu, 1, kSentinel);
  board.spell(kHuman, 5, kSpell);
  board.spell(kCpu, 6, card::kDiscardNegateSpell);
  board.spell(kHuman, 7, card::kPay1000NegateTrap);
  ChainLink spell = link_of(kSpell, kHuman, 5);
  ChainLink counter = link_of(card::kDiscardNegateSpell, kCpu, 6);
  ChainLink counter_counter = link_of(card::kPay1000NegateTrap, kHuman, 7);

  // Each call gets the link directly beneath as its last argument; the mark put on `counter` here
  // is what the next call has to respect.
  resolve(card::kPay1000NegateTrap, counter_counter, {}, 40, &counter);
  EXPECT_TRUE(counter.info & chain_info::kNegated);
  EXPECT_TRUE(in_grave(kCpu, card::kDiscardNegateSpell)) << "the countered trap is destroyed";

  resolve(card::kDiscardNegateSpell, counter, {}, 40, &spell);
  EXPECT_EQ(spell.info & chain_info::kNegated, 0) << "a negated counter negates nothing";

  resolve(kSpell, spell);
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 0));
  EXPECT_TRUE(zone_is_empty(duel, kCpu, 1));
}

TEST_F(ChainBattle, Card1321IsBoughtOffWithASpellFromTheOpponentsHand) {
  for (bool has_spell : {true, false}) {
    if (has_spell) {
      // kLasting is the one spell in this hand, so there is no doubt about which card pays.
      fresh_board().hand(kCpu, {kRam, kLasting});
    } else {
      fresh_board().hand(kCpu, {kRam});
    }
    board.spell(kHuman, 5, card::kSpellNegateUnlessDiscard);
    board.spell(kCpu, 6, kSpell);
    ChainLink link = link_of(card::kSpellNegateUnlessDiscard, kHuman, 5);
    ChainLink below = link_of(kSpell, kCpu, 6);
    EXPECT_GT(resolve_settled(card::kSpellNegateUnlessDiscard, link, &below), 0);
    if (has_spell) {
      EXPECT_EQ(below.info & chain_info::kNegated, 0) << "the spell below resolves normally";
      EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{kRam});
      EXPECT_TRUE(in_grave(kCpu, kLasting));
    } else {
      EXPECT_TRUE(below.info & chain_info::kNegated);
      EXPECT_TRUE(zone_is_empty(duel, kCpu, 6));
      // The hand is unchanged because a monster cannot pay; in the other case the same hand
      // remains after the spell has left it.
      EXPECT_EQ(pile(kCpu, LOC_HAND), std::vector<CardNumber>{kRam});
    }
  }
}

TEST_F(ChainBattle, Card689ShowsTheSetTrapPaysForItAndSparesIt) {
  board.monster(kCpu, 0, card::kFlipTrapHunterReptile);
  board.spell(kHuman, 5, card::kTrapShield);
  board.spell(kHuman, 6, kSetTrap, Face::Down);
  ChainLink link = link_of(card::kTrapShield, kHuman, 5);
  ChainLink below = targeting(card::kFlipTrapHunterReptile, kCpu, 0, {{kHuman, 6}}, SOURCE_ON_FIELD);
  EXPECT_GT(resolve(card::kTrapShield, link, {}, 40, &below), 0);
  EXPECT_FALSE(posted(EVT_CARD_FLIP).empty()) << "the trap is looked at";
  // destroy_traps reads this bit and turns a face-down trap back instead of destroying it. That
  // machine is not run here, so the mark itself is the result under test.
  EXPECT_TRUE(below.info & kSetTrapsSpared) << "the look-and-destroy spares set traps";
  EXPECT_TRUE(zone_is_empty(duel, kHuman, 5)) << "card 689 is destroyed";
  EXPECT_EQ(zone_number(kHuman, 6), kSetTrap);
  EXPECT_FALSE(face_up(kHuman, 6));
}

// ---- negation sweeps ------------------------------------------------------------------------

TEST_F(ChainBattle, SweepsShowTheMatchingCardsNegatedButNeverCard1539) {
  struct Case {
    CardNumber card;
    // Below 5 is a monster zone; this decides how the card is placed.
    int zone;                // where the sweeping card stands for P (player 0)
    std::vector<int> shown;  // the opponent's zones shown negated (player 1)
    u16 flag_event;
  };
  // The opponent: a face-up trap in 6, a continuous spell in 7, card 1539
  // in 8 and a set trap in 9.
  const Case cases[] = {
      {card::kMonsterSealsTraps, 0, {6}, EVT_RULE_FLAG_3},
      {card::kTrapNegator, 5, {6}, EVT_RULE_FLAG_3},
      {card::kSpellNegator, 5, {7}, EVT_RULE_FLAG_2},
  };
  for (const Case& c : cases) {
    fresh_board();
    // The same card as in the second row, so there both players have one face up and only the
    // CPU's may be shown.
    board.spell(kCpu, 6, card::kTrapNegator);
    board.spell(kCpu, 7, kLasting);
    board.spell(kCpu, 8, kChime);
    board.spell(kCpu, 9, kSetTrap, Face::Down);
    if (c.zone < 5) {
      board.monster(kHuman, c.zone, c.card);
    } else {
      board.spell(kHuman, c.zone, c.card);
    }
    ChainLink link = link_of(c.card, kHuman, c.zone);
    EXPECT_GT(resolve(c.card, link, {}, 60), 0) << c.card;
    std::vector<int> shown;
    for (const DuelEvent& e : posted(EVT_NEGATE)) {
      EXPECT_EQ(event_player(e), kCpu) << c.card << ": its own zone is left out";
      shown.push_back(e.param1);
    }
    // Comparing whole lists also catches a zone shown twice, or the set trap in 9 or card 1539 in
    // 8 being shown.
    EXPECT_EQ(shown, c.shown) << c.card;
    EXPECT_EQ(posted(c.flag_event).size(), 1u) << c.card;
    shell.log.clear();
  }
}

// ---- the battle -----------------------------------------------------------------------------

TEST_F(ChainBattle, Card1529TurnsADefenceTargetToAttackBeforeItAttacks) {
  board.monster(kCpu, 2, kCrusher);
  board.monster(kHuman, 1, kRam);
  board.monster(kHuman, 3, kSentinel, Pos::Defence, Face::Up);
  board.spell(kHuman, 5, card::kForcesOtherAttacker);
  ChainLink link = targeting(card::kForcesOtherAttacker, kHuman, 5, {{kHuman, 3}});
  // Comes after targeting() because it writes the attack into the finished link.
  declare_attack(link, 2, 1);
  EXPECT_GT(resolve(card::kForcesOtherAttacker, link), 0);
  EXPECT_FALSE(defence(kHuman, 3));
  const auto done = posted(EVT_ATTACK_DONE);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(event_player(done[0]), kCpu);
  EXPECT_EQ(done[0].param1, 2);
  const auto attacks = posted(EVT_ATTACK);
  ASSERT_EQ(attacks.size(), 1u);
  EXPECT_EQ(event_player(attacks[0]), kHuman);
  EXPECT_EQ(attacks[0].param1, 3) << "the target attacks";
  EXPECT_EQ(attacks[0].param2, 1) << "what the attacker aimed at";
  // The player is stored plus one, so the human (0) appears as 1.
  EXPECT_EQ(attacks[0].param3, kHuman + 1);
}

TEST_F(ChainBattle, Card1243StartsTheBattleEvenWhenNegatedAfterItsRedirect) {
  board.monster(kCpu, 2, kCrusher);
  board.monster(kHuman, 1, card::kFlipTurnsAttackOnAlly);
  board.monster(kHuman, 3, kSentinel);
  ChainLink link = targeting(card::kFlipTurnsAttackOnAlly, kHuman, 1, {{kHuman, 3}}, SOURCE_ON_FIELD);
  declare_attack(link, 2, 1);
  // The steps are driven by hand so that the link can be negated between the redirect and the
  // start of the battle.
  duel.rec.chain.effect_step = kEffectStepStart;
  EXPECT_EQ(record(card::kFlipTurnsAttackOnAlly).resolve(duel, link, nullptr) & 0xFF, kResolveStep2);
  EXPECT_EQ(events_of(EVT_ATTACK), 1);
  link.info |= chain_info::kNegated;
  duel.rec.chain.effect_step = kResolveStep2;
  record(card::kFlipTurnsAttackOnAlly).resolve(duel, link, nullptr);
  // Nothing is settled before this check, since answering the request would remove it.
  EXPECT_TRUE(req_pending(duel));
  EXPECT_EQ(req_kind(duel), REQ_BATTLE);
}

TEST_F(ChainBattle, BattleTrapsActOnTheAttacker) {
  struct Case {
    CardNumber card;
    int human_life;
    int cpu_life;
    bool attackers_side_destroyed;
  };
  // The attacker has 1550 ATK, so the human ends at 9550 in the first row and the CPU at 6450 in
  // the second.
  const Case cases[] = {
      {card::kGainAttackerAtk, 8000 + 1550, 8000, false},
      {card::kAttackBackfireDamage, 8000, 8000 - 1550, false},
      {card::kDestroyFoeAttackPosition, 8000, 8000, true},
  };
  for (const Case& c : cases) {
    fresh_board();
    board.monster(kCpu, 2, kCrusher);
    board.monster(kCpu, 3, kRam);
    board.monster(kCpu, 4, kSentinel, Pos::Defence, Face::Up);
    board.monster(kHuman, 1, kRam);
    board.spell(kHuman, 5, c.card);
    ChainLink link = link_of(c.card, kHuman, 5);
    declare_attack(link, 2, 1);
    EXPECT_GT(resolve(c.card, link), 0) << c.card;
    EXPECT_EQ(life(kHuman), c.human_life) << c.card;
    EXPECT_EQ(life(kCpu), c.cpu_life) << c.card;
    EXPECT_EQ(zone_is_empty(duel, kCpu, 2), c.attackers_side_destroyed) << c.card;
    // Zone 3 did not attack, but it stands in attack position and shares the attacker's fate in
    // the last row.
    EXPECT_EQ(zone_is_empty(duel, kCpu, 3), c.attackers_side_destroyed) << c.card;
    EXPECT_FALSE(zone_is_empty(duel, kCpu, 4)) << c.card << ": a defender is spared";
  }
}

TEST_F(ChainBattle, Card1099HoldsTheAttackerOnce) {
  board.monster(kCpu, 2, kCrusher);
  board.spell(kHuman, 5, card::kHalvesAttackerAtk);
  ChainLink link = link_of(card::kHalvesAttackerAtk, kHuman, 5);
  // Zone 5 as the target means a direct attack, so the human needs no monster.
  declare_attack(link, 2, 5);
  resolve(card::kHalvesAttackerAtk, link);
  // The second run on the same link must find the hold already in place and not add another.
  resolve(card::kHalvesAttackerAtk, link);
  EXPECT_EQ(zone_record(duel, kCpu, 2).link_count, 1);
  // The result is an index, so 0 counts as found.
  EXPECT_GE(zone_find_link_to(duel, kCpu, 2, kHuman, 5), 0);
}

}  // namespace
}  // namespace effects::testing
