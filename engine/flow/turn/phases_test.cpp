#include "engine/flow/turn/phases.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/board_posts.h"
#include "engine/cards/card_names.h"
#include "engine/flow/turn/turn_test_fixture.h"

namespace engine::testing {
namespace {

// Vanilla monsters of the real tables.
constexpr CardNumber kGolem = card::kNormalSorcerer650;
constexpr CardNumber kSentinel = card::kNormalPyre1350;

void fill_vanilla_deck(const Duel& duel, DeckSlot& slot) {
  slot.main_count = 40;
  for (int i = 0; i < 40; ++i)
    slot.main[static_cast<std::size_t>(i)] = duel.cards().number_to_index(i % 2 ? kGolem : kSentinel);
}

// The human picks the battle phase in main phase 1, main phase 2 in the
// battle and the end in main phase 2.
int pick_battle_then_end(Duel& duel) {
  const int phase = (duel.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift;
  switch (phase) {
    case PHASE_MAIN1: return PHASE_BATTLE;
    case PHASE_BATTLE: return PHASE_MAIN2;
    case PHASE_MAIN2: return PHASE_END;
    default: return -1;
  }
}

class VanillaDuel : public TurnTest {
 protected:
  VanillaDuel() {
    fill_vanilla_deck(duel, duel.rec.decks[0]);
    fill_vanilla_deck(duel, duel.rec.decks[1]);
    screen.phase_pick = pick_battle_then_end;
    screen.discards.assign(200, 0);  // the human discards his first hand card
  }
  // The codes posted from the n-th EVT_TURN_START on, up to its turn change.
  std::vector<u16> turn_codes(int n) const {
    std::vector<u16> out;
    int starts = 0;
    for (u16 c : codes()) {
      if (c == EVT_TURN_START) ++starts;
      if (starts == n + 1) out.push_back(c);
      if (starts == n + 1 && c == EVT_TURN_CHANGE) break;
    }
    return out;
  }
};

TEST_F(VanillaDuel, TheCpuSummonsAndAttacksUntilTheHumansLifePointsRunOut) {
  duel_start(duel, 0, 0, 77);  // the local human goes first, the CPU is player 1
  ASSERT_TRUE(run([] { return false; }, 100000) || duel_get_result(duel) != DUEL_RESULT_NONE);

  // The human only passes through his phases; the CPU summons a monster each
  // turn and attacks directly with all of them: 1350, then 2700, then 4050.
  EXPECT_EQ(duel_get_result(duel), DUEL_RESULT_LOSS);
  EXPECT_EQ(duel.rec.player(0).life_points, 0);
  EXPECT_EQ(duel.rec.player(1).life_points, 8000);
  EXPECT_FALSE(duel.rec.player(0).loss_flags & loss_flag::kDeckedOut);
  EXPECT_EQ(duel.rec.state.turn_count, 5);
  EXPECT_EQ(zone_count_monsters(duel, 1), 3);

  const std::vector<u16> human_turn = {EVT_TURN_START,   EVT_PHASE_DRAW,    EVT_DRAW,        EVT_PHASE_STANDBY,
                                       EVT_PHASE_MAIN1,  EVT_ATTACKS_RESET, EVT_PHASE_BATTLE, EVT_ATTACK_AIM_RESET,
                                       EVT_PLAYER_FLAG,  EVT_PHASE_MAIN2,   EVT_PHASE_END,   EVT_TURN_END,
                                       EVT_TURN_CHANGE};
  EXPECT_EQ(turn_codes(0), human_turn);
  // The CPU's first turn: the summon, then one direct attack that costs the
  // human life points.
  const std::vector<u16> cpu_turn = turn_codes(1);
  std::vector<u16> cpu_story;
  for (u16 c : cpu_turn)
    if (c == EVT_MONSTER_FROM_HAND_W || c == EVT_SUMMONED || c == EVT_PHASE_BATTLE || c == EVT_DIRECT_ATTACK ||
        c == EVT_LP_LOSS || c == EVT_PHASE_END)
      cpu_story.push_back(c);
  EXPECT_EQ(cpu_story, (std::vector<u16>{EVT_MONSTER_FROM_HAND_W, EVT_SUMMONED, EVT_PHASE_BATTLE, EVT_DIRECT_ATTACK,
                                         EVT_LP_LOSS, EVT_PHASE_END}));

  // Every turn ends with at most six cards in the turn player's hand.
  ASSERT_EQ(screen.turn_changes.size(), 5u);
  for (const auto& [player, hand] : screen.turn_changes) EXPECT_LE(hand, kHandLimit) << "player " << player;
  const PlayerBlock& human = duel.rec.player(0);
  EXPECT_GT(human.graveyard_count, 0);
  EXPECT_EQ(human.graveyard_count + human.hand_count + human.deck_count, 40);
  // The human was asked for his discards through the card-list dialog.
  EXPECT_TRUE(std::any_of(screen.dialogs.begin(), screen.dialogs.end(),
                          [](const auto& d) { return d.kind == DLG_CARD_LIST; }));
}

TEST_F(VanillaDuel, TwoCpuSidesSummonAndBattleWithoutAQuestion) {
  screen.setup_mode = SETUP_TWO_CPU;
  duel_start(duel, 0, 1, 5);
  run([] { return false; }, 100000);
  EXPECT_NE(duel_get_result(duel), DUEL_RESULT_NONE);
  const std::vector<u16> all = codes();
  // Both sides summon from the first turn on, so no monster ever stands alone
  // against an empty field or a weaker one: the duel goes on until a deck
  // runs out.
  EXPECT_TRUE((duel.rec.player(0).loss_flags | duel.rec.player(1).loss_flags) & loss_flag::kDeckedOut);
  for (u16 code : {EVT_SUMMONED, EVT_ATTACKS_RESET})
    EXPECT_NE(std::find(all.begin(), all.end(), code), all.end()) << code;
  EXPECT_TRUE(screen.dialogs.empty());
}

// ---- single steps ------------------------------------------------------------------

class PhaseStepTest : public TurnTest {
 protected:
  // Runs the turn player's steps until the phase word reaches a turn step.
  bool run_to_step(int step) {
    return run([&] { return (duel.rec.state.phase_word & 0xFF) >= step && (duel.rec.state.phase_word >> 8) == 0; });
  }
  // The human's main phase waits for his commands.
  bool in_main_phase() const {
    return (duel.rec.state.phase_word & 0xFF) == TURN_STEP_MAIN && (duel.rec.state.phase_word >> 8) == 1 &&
           !screen.pending_answer && !duel.rec.message.dialog_pending && duel.rec.events.count == 0 &&
           !play_step_running(duel);
  }
  void frame_with(u32 commands) {
    screen.press(commands);
    screen.frame(duel);
    duel_frame(duel);
  }
};

TEST_F(PhaseStepTest, ASkippedTurnPostsItsStartAndNothingOfItsPhases) {
  board.deck(0, {kGolem, kGolem}).hand(0, {kGolem});
  duel_set_player_flag(duel, 0, turn_status::kTurnSkipped, true);
  pump();
  shell.log.clear();
  turn_of(0, TURN_STEP_START);
  ASSERT_TRUE(run_to_step(TURN_STEP_CHANGE));
  EXPECT_EQ(codes(), (std::vector<u16>{EVT_TURN_START}));
  EXPECT_EQ(duel.rec.player(0).hand_count, 1);
}

TEST_F(PhaseStepTest, SkipNextDrawSkipsOnlyTheDrawAndIsCleared) {
  board.deck(0, {kGolem, kGolem});
  duel_set_player_flag(duel, 0, turn_status::kSkipNextDraw, true);
  pump();
  shell.log.clear();
  turn_of(0, TURN_STEP_DRAW);
  ASSERT_TRUE(run_to_step(TURN_STEP_STANDBY));
  EXPECT_TRUE(posted(EVT_PHASE_DRAW).empty());
  EXPECT_EQ(duel.rec.player(0).hand_count, 0);
  EXPECT_FALSE(player_status(duel, 0, turn_status::kSkipNextDraw));
}

TEST_F(PhaseStepTest, TheHandLimitAsksTheHumanToDiscardTheCardsOverSix) {
  board.hand(0, {kGolem, kGolem, kSentinel, kGolem, kGolem, kGolem, kSentinel, kGolem});
  turn_of(0, TURN_STEP_END);
  screen.discards = {2, 0};
  ASSERT_TRUE(run_to_step(TURN_STEP_CHANGE));
  EXPECT_EQ(duel.rec.player(0).hand_count, 6);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSentinel);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 1), kGolem);
  ASSERT_FALSE(screen.dialogs.empty());
  EXPECT_EQ(screen.dialogs.back().kind, DLG_CARD_LIST);
  // The prompt says why: the hand limit.
  EXPECT_EQ(screen.dialogs.back().message,
            "Your hand may hold no more than six cards at the end of your turn. Choose the cards to discard.");
}

TEST_F(PhaseStepTest, TheCpuDiscardsDownToSixAtOnce) {
  make_cpu(1);
  board.hand(1, {kGolem, kGolem, kSentinel, kGolem, kGolem, kGolem, kSentinel, kGolem, kGolem});
  turn_of(1, TURN_STEP_END);
  ASSERT_TRUE(run_to_step(TURN_STEP_CHANGE));
  EXPECT_EQ(duel.rec.player(1).hand_count, 6);
  EXPECT_EQ(duel.rec.player(1).graveyard_count, 3);
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(PhaseStepTest, NoHandLimitWhileCard1427IsInForce) {
  board.hand(0, {kGolem, kGolem, kGolem, kGolem, kGolem, kGolem, kGolem, kGolem});
  board.spell(1, 5, card::kNoHandLimit);
  turn_of(0, TURN_STEP_END);
  ASSERT_TRUE(run_to_step(TURN_STEP_CHANGE));
  EXPECT_EQ(duel.rec.player(0).hand_count, 8);
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(PhaseStepTest, TheEndCommandAsksWhetherToEndTheTurn) {
  turn_of(0, TURN_STEP_MAIN);
  screen.answers = {0, 1};  // no, then yes
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(run([&] { return in_main_phase(); }));
    frame_with(screen_command::kEscape);
  }
  ASSERT_TRUE(run_to_step(TURN_STEP_END));
  ASSERT_EQ(screen.dialogs.size(), 2u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_YES_NO);
  EXPECT_EQ(screen.dialogs[0].message, "End your turn?");
  EXPECT_EQ(codes(), (std::vector<u16>{EVT_PHASE_MAIN1}));
}

int always_can_attack(Duel&, int) { return 1; }

TEST_F(PhaseStepTest, WithAnAttackTheEndCommandOffersTheBattlePhase) {
  FlowSteps steps = turn_steps();
  steps.battle_can_attack = always_can_attack;
  duel.io.steps = &steps;
  turn_of(0, TURN_STEP_MAIN);
  screen.answers = {0};  // the battle phase
  ASSERT_TRUE(run([&] { return in_main_phase(); }));
  frame_with(screen_command::kCancel);
  screen.phase_pick = [](Duel& d) {
    const int phase = (d.rec.state.turn_word & turn_word::kPhaseMask) >> turn_word::kPhaseShift;
    return phase == PHASE_MAIN2 ? PHASE_END : phase == PHASE_BATTLE ? PHASE_MAIN2 : -1;
  };
  ASSERT_TRUE(run_to_step(TURN_STEP_END)) << ::testing::PrintToString(codes());
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_CARD_CHOICE_VALUE);
  EXPECT_EQ(screen.dialogs[0].value, 2);
  EXPECT_EQ(screen.dialogs[0].message,
            "Go to the battle phase?<BR>Enter the battle phase<BR>End your turn<BR>Stay in the main phase");
  EXPECT_EQ(codes(), (std::vector<u16>{EVT_PHASE_MAIN1, EVT_ATTACKS_RESET, EVT_PHASE_BATTLE, EVT_ATTACK_AIM_RESET,
                                       EVT_PLAYER_FLAG, EVT_PHASE_MAIN2}));
}

}  // namespace
}  // namespace engine::testing
