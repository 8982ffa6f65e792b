#include "effects/cpu/cpu_card_table.h"

#include <algorithm>
#include <set>

#include "effects/cards/card_rule_table.h"
#include "effects/chain/negation.h"
#include "effects/cpu/cpu_fixture.h"
#include "effects/cpu/cpu_turn.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/activation_links.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_words.h"
#include "engine/cards/card_names.h"

namespace effects::testing {
namespace {

using J = Judgement;
using CardTable = CpuTest;

u16 count_of(std::span<const CpuCardEntry> run, CardNumber number) {
  return static_cast<u16>(
      std::count_if(run.begin(), run.end(), [&](const CpuCardEntry& e) { return e.number == number; }));
}

// What holds of every run, however long: it names cards, each once (card
// 1033 twice in the second run: first for traps only, then for anything),
// every card is in the card database and has rules of its own, except card
// 1168, a spell the card rules give nothing to do.
TEST_F(CardTable, EveryRunNamesCardsTheRulesKnowEachOnce) {
  constexpr CpuRun kRuns[] = {CpuRun::Respond,     CpuRun::AnswerLink, CpuRun::Activations, CpuRun::SpellsTraps,
                              CpuRun::Battle,      CpuRun::Flips,      CpuRun::Last};
  for (const CpuRun run : kRuns) {
    SCOPED_TRACE(static_cast<int>(run));
    const std::span<const CpuCardEntry> entries = cpu_card_run(run);
    EXPECT_FALSE(entries.empty());
    for (const CpuCardEntry& entry : entries) {
      EXPECT_EQ(count_of(entries, entry.number), entry.number == card::kTrapNegator && run == CpuRun::AnswerLink ? 2 : 1)
          << entry.number;
      EXPECT_NE(duel.cards().number_to_index(entry.number), 0) << entry.number;
      if (entry.number != card::kSpellWithoutEffect) {
        EXPECT_GE(card_rule_table().find_number(entry.number), 0) << entry.number;
      }
    }
  }
  const auto answers = cpu_card_run(CpuRun::AnswerLink);
  const auto first = std::find_if(answers.begin(), answers.end(),
                                  [](const CpuCardEntry& e) { return e.number == card::kTrapNegator; });
  ASSERT_NE(first, answers.end());
  EXPECT_EQ(first->judgement, J::TrapThenNegate);
  EXPECT_EQ(std::find_if(first + 1, answers.end(), [](const CpuCardEntry& e) { return e.number == card::kTrapNegator; })
                ->judgement,
            J::Negate);
}

// The candidate link of a card the CPU holds at a zone (or in its hand).
ChainLink candidate_at(Duel& duel, int player, int location) {
  const CardWord card =
      location == LOC_HAND ? duel.rec.player(player).hand[0] : zone_record(duel, player, location).card;
  return placed_link(card_word_index(card), player, location, card_word_handle(card));
}

struct BoardCase {
  const char* name;
  Judgement judgement;
  void (*build)(BoardBuilder&);
  bool use;
};

// Judgements read from the board, for a spell of the CPU in zone 5.
TEST_F(CardTable, JudgementsReadTheBoardAsTheirLabelsSay) {
  const BoardCase cases[] = {
      {"always", J::Always, [](BoardBuilder&) {}, true},
      {"the opponent has a monster", J::FoeHasMonster,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalPsion1550); }, true},
      {"the opponent has none", J::FoeHasMonster, [](BoardBuilder& b) { b.monster(kCpu, 0, card::kNormalPsion1550); },
       false},
      {"fewer monsters", J::FewerMonsters,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kNormalPsion1550), b.monster(kHuman, 1, card::kNormalSeraph1700),
             b.monster(kCpu, 0, card::kNormalBeast2800);
       },
       true},
      {"as many monsters", J::FewerMonsters,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kNormalPsion1550), b.monster(kCpu, 0, card::kNormalBeast2800);
       },
       false},
      {"a single copy", J::SingleCopy, [](BoardBuilder&) {}, true},
      {"another copy on the field", J::SingleCopy, [](BoardBuilder& b) { b.spell(kCpu, 6, card::kDrawTwo); }, false},
      {"two attributes face up", J::TwoAttributes,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kNormalPsion1550), b.monster(kHuman, 1, card::kNormalSeraph1700);
       },
       true},
      {"a set monster shows no attribute", J::TwoAttributes,
       [](BoardBuilder& b) {
         b.monster(kHuman, 0, card::kNormalPsion1550),
             b.monster(kHuman, 1, card::kNormalSeraph1700, Pos::Defence, Face::Down);
       },
       false},
      {"more than one card in the back row", J::FoeSpells,
       [](BoardBuilder& b) { b.spell(kHuman, 5, card::kDrawTwo), b.spell(kHuman, 6, card::kDrawTwo, Face::Down); },
       true},
      {"one card in the back row", J::FoeSpells, [](BoardBuilder& b) { b.spell(kHuman, 5, card::kDrawTwo); }, false},
      {"a face-up spell", J::FoeFaceUpSpell, [](BoardBuilder& b) { b.spell(kHuman, 5, card::kDrawTwo); }, true},
      {"only a set one", J::FoeFaceUpSpell, [](BoardBuilder& b) { b.spell(kHuman, 5, card::kDrawTwo, Face::Down); },
       false},
      {"an empty field zone", J::FieldEmpty, [](BoardBuilder&) {}, true},
      {"a field spell", J::FieldEmpty,
       [](BoardBuilder& b) { b.spell(kCpu, kFieldZone, card::kFieldPyreStoneSylvanAvian); }, false},
      {"life points close", J::LpClose, [](BoardBuilder& b) { b.life(kHuman, 8400); }, true},
      {"the opponent 500 ahead", J::LpClose, [](BoardBuilder& b) { b.life(kHuman, 8500); }, false},
      {"an opponent of 1800", J::Foe1800, [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalTidal1800); }, true},
      {"of 1700", J::Foe1800, [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalSeraph1700); }, false},
      {"a swing: his 1700 finishes 1700 life points", J::LpSwing,
       [](BoardBuilder& b) { b.monster(kHuman, 0, card::kNormalSeraph1700), b.life(kHuman, 1700); }, true},
      {"no swing on an empty field", J::LpSwing, [](BoardBuilder&) {}, false},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    b.spell(kCpu, 5, card::kDrawTwo);
    c.build(b);
    const auto before = snapshot();
    EXPECT_EQ(cpu_judge_entry(duel, {card::kDrawTwo, c.judgement}, candidate_at(duel, kCpu, 5), nullptr), c.use);
    expect_unchanged(before);
  }
}

// The links being answered: the opponent's spell 336 (no card of the
// negate lists), the life-point spells 337 (a gain) and 342 (damage), the
// field spell 329.
TEST_F(CardTable, LinkRulesAnswerTheOpponentsLinksAsTheirKindSays) {
  struct LinkCase {
    const char* name;
    Judgement judgement;
    CardNumber answered;
    int answered_player;
    int life;
    bool use;
  };
  const LinkCase cases[] = {
      {"1033 first: a spell is no trap", J::TrapThenNegate, card::kDestroyAllFoeMonsters, kHuman, 8000, false},
      {"1033 again: any card", J::Negate, card::kDestroyAllFoeMonsters, kHuman, 8000, true},
      {"1154: a spell", J::SpellThenNegate, card::kDestroyAllFoeMonsters, kHuman, 8000, true},
      {"never a life-point gain", J::Negate, card::kGiveLife200, kHuman, 8000, false},
      {"damage only when it hurts", J::Negate, card::kBurn200, kHuman, 8000, false},
      {"damage at 1000 life points", J::Negate, card::kBurn200, kHuman, 1000, true},
      {"the own link", J::Negate, card::kDestroyAllFoeMonsters, kCpu, 8000, false},
      {"field continuous spell", J::SubtypeRule, card::kFieldPyreStoneSylvanAvian, kHuman, 8000, true},
      {"normal spell", J::SubtypeRule, card::kDestroyAllFoeMonsters, kHuman, 8000, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    BoardBuilder b = fresh_board();
    b.spell(kCpu, 5, card::kDrawTwo, Face::Down);
    b.life(kCpu, static_cast<u16>(c.life));
    ChainLink answered = placed_link(b.index_of(c.answered), c.answered_player, 6, 0);
    EXPECT_EQ(cpu_judge_entry(duel, {card::kTrapNegator, c.judgement}, candidate_at(duel, kCpu, 5), &answered), c.use);
  }
}

// The protect rule: a link aimed at the CPU's own card is answered by it,
// whoever's link it is; a link aimed elsewhere is not.
TEST_F(CardTable, TheProtectRuleAnswersALinkAimedAtTheCardItself) {
  board.spell(kCpu, 7, card::kDieBoostsOwnMonsters, Face::Down);
  board.spell(kCpu, 8, card::kDrawTwo, Face::Down);
  const ChainLink candidate = candidate_at(duel, kCpu, 7);
  for (const auto& [target_zone, mass, use] : {std::tuple{7, false, true}, std::tuple{8, false, false},
                                               std::tuple{8, true, true}}) {
    ChainLink answered = placed_link(board.index_of(mass ? card::kDestroyFoeSpellTraps : card::kFlipTrapHunterReptile), kHuman, 5, 0);
    answered.targets[0] = make_target_word(kCpu, target_zone, 0);
    link_set_target_count(answered, 1);
    EXPECT_EQ(cpu_judge_entry(duel, {card::kDieBoostsOwnMonsters, J::Protect}, candidate, &answered), use)
        << target_zone << mass;
  }
}

// Card 1091's recovery looks only at the entries of the fourth run before
// its own: 1010 comes before it, the field spell 329 after it.
TEST_F(CardTable, TheRecoveryJudgementOfCard1091LooksOnlyBeforeItsOwnEntry) {
  const auto run = cpu_card_run(CpuRun::SpellsTraps);
  const auto at = [&](CardNumber number) {
    return std::find_if(run.begin(), run.end(), [&](const CpuCardEntry& e) { return e.number == number; }) -
           run.begin();
  };
  ASSERT_LT(at(card::kDrawTwo), at(card::kSpellFromFoeGrave));
  ASSERT_GT(at(card::kFieldPyreStoneSylvanAvian), at(card::kSpellFromFoeGrave));
  board.hand(kCpu, {card::kSpellFromFoeGrave});
  board.grave(kHuman, {card::kFieldPyreStoneSylvanAvian});
  const ChainLink candidate = candidate_at(duel, kCpu, LOC_HAND);
  EXPECT_FALSE(cpu_judge_entry(duel, {card::kSpellFromFoeGrave, J::RecoverSpell}, candidate, nullptr));
  board.grave(kHuman, {card::kDrawTwo});
  EXPECT_TRUE(cpu_judge_entry(duel, {card::kSpellFromFoeGrave, J::RecoverSpell}, candidate, nullptr));
  EXPECT_EQ(duel.rec.cpu.remembered_card, board.index_of(card::kDrawTwo));
  // Not at 2000 life points or below.
  duel.rec.cpu.remembered_card = 0;
  board.life(kCpu, 2000);
  EXPECT_FALSE(cpu_judge_entry(duel, {card::kSpellFromFoeGrave, J::RecoverSpell}, candidate, nullptr));
}

// The CPU in its main phase 1 (turn 2): an "always" card of a main run is
// recorded for the engine at the first moment its tests pass, and the
// attempt guard keeps it from being chosen again this turn.
TEST_F(CardTable, AnAlwaysCardIsUsedOnceItsTestsPassAndNotTriedAgainThatTurn) {
  duel.rec.state.turn_word =
      static_cast<u16>((duel.rec.state.turn_word & ~turn_word::kPhaseMask) | 2 << turn_word::kPhaseShift);
  board.hand(kCpu, {card::kBurn800});
  const CpuCardEntry entry{card::kBurn800, J::Always};
  ASSERT_EQ(cpu_try_main_entry(duel, kCpu, entry), 1);
  const ChosenAction chosen = chosen_action(duel);
  EXPECT_EQ(chosen.card_index, board.index_of(card::kBurn800));
  EXPECT_EQ(chosen.location, LOC_HAND);
  EXPECT_EQ(action_code(duel), ACT_ACTIVATE);
  EXPECT_TRUE(duel.rec.state.action_mask & action_bits::kExecute);
  EXPECT_TRUE(cpu_tried(duel, chosen.handle));
  duel.rec.state.action_mask = 0;
  EXPECT_EQ(cpu_try_main_entry(duel, kCpu, entry), 0);
  // A new turn of the CPU clears the guard.
  duel.rec.cpu = CpuWork{};
  EXPECT_EQ(cpu_try_main_entry(duel, kCpu, entry), 1);
  // No spell zone free: the tests fail and nothing is recorded.
  BoardBuilder b = fresh_board();
  b.hand(kCpu, {card::kBurn800});
  for (int zone = 5; zone < 10; ++zone) b.spell(kCpu, zone, card::kDrawTwo, Face::Down);
  duel.rec.state.turn_word =
      static_cast<u16>((duel.rec.state.turn_word & ~turn_word::kPhaseMask) | 2 << turn_word::kPhaseShift);
  EXPECT_EQ(cpu_try_main_entry(duel, kCpu, entry), 0);
  EXPECT_EQ(duel.rec.state.action_mask, 0);
}

// A move the action menu would not offer the CPU's player is not recorded:
// the spell it judged worth playing, while the lock of card 1312 holds the
// player (no spell or trap is activated or set until his next turn).
TEST_F(CardTable, TheCpuRecordsOnlyAMoveTheMenuWouldOfferItsPlayer) {
  struct Row {
    const char* name;
    bool locked;
    int recorded;
  };
  const Row rows[] = {{"free", false, 1}, {"under the lock", true, 0}};
  const CpuCardEntry entry{card::kBurn800, J::Always};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    BoardBuilder b = fresh_board();
    turn_in_phase(kCpu, PHASE_MAIN1);
    b.hand(kCpu, {card::kBurn800});
    if (r.locked) b.card_link(kCpu, kPlayerRecordZone, card::kSpellTrapLock);
    EXPECT_EQ(cpu_try_main_entry(duel, kCpu, entry), r.recorded);
    EXPECT_EQ((duel.rec.state.action_mask & action_bits::kExecute) != 0, r.recorded == 1);
  }
}

// The continuous trap 1045 (run 1, always), set and ready, in the window of
// the draw phase's trigger: the CPU answers with it, unless a link of its
// own with the card is already in the chain, or the traps are negated by
// card 751 in force; nor does it answer its own spell's link.
TEST_F(CardTable, AResponseSkipsACardAlreadyInTheChainANegatedKindAndItsOwnSpellLinks) {
  ZoneRecord& set = board.spell(kCpu, 5, card::kDiscardOnDamage, Face::Down);
  set.state |= zone_state::kReady;
  set.zone_flags &= ~zone_flag::kPositionLockedThisTurn;
  duel.rec.triggers.types[0] = TRIG_DRAW_PHASE;
  trigger_list_set_count(duel.rec.triggers, 1);
  const CpuCardEntry entry{card::kDiscardOnDamage, J::Always};
  ASSERT_EQ(cpu_try_response_entry(duel, kCpu, entry, nullptr), 1);
  EXPECT_EQ(chosen_action(duel).location, LOC_SPELL_ZONE);
  EXPECT_EQ(chosen_action(duel).index, 0);
  EXPECT_EQ(action_code(duel), ACT_ACTIVATE);
  EXPECT_FALSE(duel.rec.state.action_mask & action_bits::kExecute) << "the chain takes a response itself";

  ChainState& chain = duel.rec.chain;
  chain.links[0] = placed_link(board.index_of(card::kDiscardOnDamage), kCpu, 6, 0);
  chain.link_count = 1;
  EXPECT_EQ(cpu_try_response_entry(duel, kCpu, entry, nullptr), 0);
  chain.link_count = 0;

  board.monster(kHuman, 0, card::kMonsterSealsTraps);
  eff_refresh_negations(duel);
  EXPECT_EQ(cpu_try_response_entry(duel, kCpu, entry, nullptr), 0);

  ChainLink own = placed_link(board.index_of(card::kDestroyAllFoeMonsters), kCpu, 6, 0);
  EXPECT_EQ(cpu_respond_to_link(duel, kCpu, own), 0);
}

// The last step sets traps and quick-play spells: never a trap the
// opponent owns (taken by an effect), card 310 whoever owns it.
TEST_F(CardTable, TheLastStepSetsOwnTrapsAndCard310WhoeverOwnsIt) {
  duel.rec.state.turn_word =
      static_cast<u16>((duel.rec.state.turn_word & ~turn_word::kPhaseMask) | 4 << turn_word::kPhaseShift);
  ASSERT_TRUE(hand_add(duel, kCpu, board.card(card::kDestroySummonedDef500, kHuman)));
  ASSERT_TRUE(hand_add(duel, kCpu, board.card(card::kEquipAtk500Burn, kHuman)));
  duel.rec.cpu.step = 7;
  duel.rec.cpu.substep = 1;
  EXPECT_EQ(phase_main_cpu(duel), 0);
  ASSERT_TRUE(duel.rec.state.action_mask & action_bits::kExecute);
  EXPECT_EQ(action_code(duel), ACT_SET);
  EXPECT_EQ(chosen_action(duel).index, 1);
  EXPECT_EQ(chosen_action(duel).card_index, board.index_of(card::kEquipAtk500Burn));
  // Tried once: the next pass finds nothing more to set.
  duel.rec.state.action_mask = 0;
  EXPECT_EQ(phase_main_cpu(duel), 0);
  EXPECT_EQ(duel.rec.state.action_mask, 0);
}

// A tribute that is one of the CPU's own set flip monsters is flip summoned
// instead (through the action menu, in its main phase 1), and the summon is
// decided again.
TEST_F(CardTable, ASetFlipMonsterAsTributeIsFlippedInstead) {
  turn_in_phase(kCpu, PHASE_MAIN1);
  board.monster(kCpu, 0, card::kFlipDestroysMonster, Pos::Defence, Face::Down);
  board.monster(kHuman, 0, card::kNormalPsion1550);
  board.hand(kCpu, {card::kNormalTidal2050});  // level 5, 2050: one tribute weaker than itself
  ASSERT_EQ(cpu_should_flip(duel, 0), 1);
  EXPECT_EQ(cpu_summon_hand_monster(duel, kCpu, 0, 0), HandSummon::FlippedInstead);
  EXPECT_EQ(action_code(duel), ACT_FLIP_SUMMON);
  EXPECT_EQ(chosen_action(duel).location, LOC_MONSTER_ZONE);
  EXPECT_EQ(chosen_action(duel).index, 0);
  EXPECT_FALSE(player_status(duel, kCpu, turn_status::kNormalSummonUsed));
  // Without an opponent's monster card 500 is not worth flipping: tributed.
  zone_clear(duel, kHuman, 0);
  duel.rec.cpu = CpuWork{};
  EXPECT_EQ(cpu_should_flip(duel, 0), 0);
}

}  // namespace
}  // namespace effects::testing
