#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/flow/turn/phases.h"
#include "engine/flow/turn/turn_test_fixture.h"
#include "engine/state/duel_random.h"

namespace engine::testing {
namespace {

constexpr CardNumber kGolem = card::kNormalSorcerer650;       // level 2
constexpr CardNumber kHighLevel = card::kFlipSorcererGrowth;  // level 8
constexpr CardNumber kSentinel = card::kNormalPyre1350;       // level 3

class PhaseCheckTest : public TurnTest {
 protected:
  PhaseCheckTest() { make_cpu(1); }
  bool run_to_step(int step) {
    return run([&] { return (duel.rec.state.phase_word & 0xFF) >= step && (duel.rec.state.phase_word >> 8) == 0; });
  }
  // Runs the standby phase of a player.
  void standby_of(int player) {
    turn_of(player, TURN_STEP_STANDBY);
    ASSERT_TRUE(run_to_step(TURN_STEP_MAIN));
  }
  void end_of(int player) {
    turn_of(player, TURN_STEP_END);
    ASSERT_TRUE(run_to_step(TURN_STEP_CHANGE));
  }
  int lp(int player) const { return duel.rec.player(player).life_points; }
  std::vector<std::pair<u16, int>> lp_changes() const {
    std::vector<std::pair<u16, int>> out;
    for (const DuelEvent& e : shell.log)
      if (event_code(e) == EVT_LP_GAIN || event_code(e) == EVT_LP_LOSS)
        out.emplace_back(event_code(e), event_code(e) == EVT_LP_GAIN ? e.param1 : -static_cast<int>(e.param1));
    return out;
  }
};

// ---- upkeep ---------------------------------------------------------------------------

TEST_F(PhaseCheckTest, AHumanWhoCannotPayIsNotAsked) {
  board.life(0, 2000).spell(0, 6, card::kHalvesAttackerAtk);
  standby_of(0);
  EXPECT_TRUE(screen.dialogs.empty());
  EXPECT_EQ(lp(0), 2000);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), card::kHalvesAttackerAtk);
}

TEST_F(PhaseCheckTest, AHumanIsAskedForTheCostAndPays) {
  board.life(0, 2001).spell(0, 6, card::kHalvesAttackerAtk);
  screen.answers = {1};
  standby_of(0);
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].kind, DLG_YES_NO);
  EXPECT_EQ(screen.dialogs[0].message, "Pay the cost of " +
                                           std::string(duel.cards().card_name(index_of(card::kHalvesAttackerAtk))) +
                                           " (2000 life points)?");
  EXPECT_EQ(lp(0), 1);
  EXPECT_EQ(number_at(0, LOC_SPELL_ZONE, 1), card::kHalvesAttackerAtk);
}

TEST_F(PhaseCheckTest, AHumanWhoRefusesLosesTheCard) {
  board.spell(0, 5, card::kCoinZeroesAttacker);
  screen.answers = {0};
  standby_of(0);
  EXPECT_EQ(lp(0), 8000);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), card::kCoinZeroesAttacker);
}

TEST_F(PhaseCheckTest, ATributeUpkeepWithoutAMonsterDestroysTheCardAndTheCpuRefusesIt) {
  board.spell(0, 5, card::kTypeCannotAttack);
  board.spell(1, 5, card::kTributeUpkeepSpell);
  board.monster(1, 0, kGolem);
  standby_of(0);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), card::kTypeCannotAttack);
  standby_of(1);
  EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), card::kTributeUpkeepSpell);
  EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 0), kGolem);
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(PhaseCheckTest, AHumanKeepsATributeUpkeepCardByTributingAMonster) {
  board.spell(0, 5, card::kTypeCannotAttack);
  board.monster(0, 2, kSentinel);
  screen.answers = {1};
  screen.point_at(duel, 0, LOC_MONSTER_ZONE, 2);
  screen.commands_each_frame = screen_command::kClick;
  standby_of(0);
  EXPECT_EQ(screen.dialogs.at(0).message,
            "Keep " + std::string(duel.cards().card_name(index_of(card::kTypeCannotAttack))) + " on the field?");
  EXPECT_EQ(number_at(0, LOC_SPELL_ZONE, 0), card::kTypeCannotAttack);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kSentinel);
}

// A CPU keeps its tribute upkeep card with the monster its rules name; a
// place that is no monster it may tribute loses the card as a refusal does.
TEST_F(PhaseCheckTest, ACpuKeepsATributeUpkeepCardWithTheMonsterItsRulesName) {
  class TributingRules : public SimpleCpuRules {
   public:
    int answer = -1;
    int cpu_upkeep_tribute(Duel&, int, int) override { return answer; }
  };
  struct Case {
    const char* name;
    int answer;
    bool kept;
  };
  const Case cases[] = {
      {"its own monster", make_zone_ref(1, 1), true},
      {"the upkeep card itself", make_zone_ref(1, 5), false},
      {"an empty zone", make_zone_ref(1, 3), false},
      {"none", -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    duel.rec = DuelRecords{};
    make_cpu(1);
    TributingRules cpu;
    cpu.answer = c.answer;
    duel.io.rules = &cpu;
    BoardBuilder fresh(duel);
    fresh.spell(1, 5, card::kTributeUpkeepSpell);
    fresh.monster(1, 0, kGolem);
    fresh.monster(1, 1, kSentinel);
    standby_of(1);
    duel.io.rules = &rules;
    EXPECT_EQ(number_at(1, LOC_SPELL_ZONE, 0), c.kept ? card::kTributeUpkeepSpell : kNoCard);
    EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), c.kept ? kSentinel : card::kTributeUpkeepSpell);
    EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 0), kGolem);
    EXPECT_TRUE(screen.dialogs.empty());
  }
}

// ---- the standby checks ------------------------------------------------------------------

TEST_F(PhaseCheckTest, StandbyChecksRunInTableOrder) {
  board.monster(0, 0, card::kPassedControlDrains300);            // index 15: loses 300
  board.monster(0, 1, card::kDefencePosLife1000, Pos::Defence);  // index 4: gains 1000
  standby_of(0);
  EXPECT_EQ(lp_changes(), (std::vector<std::pair<u16, int>>{{EVT_LP_GAIN, 1000}, {EVT_LP_LOSS, -300}}));
  EXPECT_EQ(lp(0), 8700);
  EXPECT_EQ(codes().front(), EVT_PHASE_STANDBY);
}

// A check whose card lies nowhere it looks does not run. Between two CPU
// sides it takes no rule step of its own either: on a board without any of
// the watched cards the whole table passes in the step that begins it. With
// a human at the screen every step is a frame he plays in, so each check
// still ends its step as one that ran and found nothing: his duel keeps the
// frames, and so the inputs and the event log, it had before checks were
// passed over. A check that finds its card acts in a step of its own, and
// the next check waits until what it posted has been played.
TEST_F(PhaseCheckTest, ChecksWhoseCardsAreNowhereTakeRuleStepsOnlyWhileAHumanPlays) {
  const auto steps_in_checks = [&] {
    turn_of(0, TURN_STEP_STANDBY);
    int steps = 0;
    EXPECT_TRUE(run([&] {
      const u16 word = duel.rec.state.phase_word;
      if ((word & 0xFF) == TURN_STEP_STANDBY && (word >> 8) == 1 && duel.rec.events.count == 0) ++steps;
      return (word & 0xFF) >= TURN_STEP_MAIN && (word >> 8) == 0;
    }));
    return steps;
  };
  const auto checks = static_cast<int>(standby_check_table().size());
  EXPECT_EQ(steps_in_checks(), checks + 1) << "player 0 is a human: a step each, and the one that finds the table done";
  make_cpu(0);
  EXPECT_EQ(steps_in_checks(), 1) << "two CPU sides";
  board.monster(0, 0, card::kPassedControlDrains300);  // index 15: loses 300
  EXPECT_GT(steps_in_checks(), 1);
  EXPECT_EQ(lp(0), 7700);
}

// Between two CPU sides the steps of the turn's own procedures that change
// nothing but their own step words follow each other in one rule step: on a
// board without the cards they look for, the end phase's fixed rules, its
// checks and the hand limit pass in the frames that post and play the
// phase's events. With a human side each of them keeps its frame. The
// events are the same either way; a step that posts still ends its rule step.
TEST_F(PhaseCheckTest, QuietEndPhaseStepsShareARuleStepOnlyBetweenTwoCpuSides) {
  const auto end_frames = [&](std::vector<u16>& events) {
    shell.log.clear();
    turn_of(0, TURN_STEP_END);
    int frames = 0;
    // Until the turn change has posted its first event.
    EXPECT_TRUE(run([&] {
      const u16 word = duel.rec.state.phase_word;
      const bool posted = (word & 0xFF) > TURN_STEP_CHANGE || ((word & 0xFF) == TURN_STEP_CHANGE && (word >> 8) > 0);
      return posted || (++frames, false);
    }));
    events = codes();
    return frames;
  };
  std::vector<u16> human_events, cpu_events;
  const int human = end_frames(human_events);
  make_cpu(0);
  const int cpu = end_frames(cpu_events);
  EXPECT_EQ(cpu_events, human_events);
  EXPECT_GE(human - cpu, 8) << "human " << human << ", two CPU sides " << cpu;
  board.spell(0, 5, card::kCountingEquipMonster);  // posts a counter in its step: the steps after it wait for its event
  std::vector<u16> counted;
  EXPECT_GT(end_frames(counted), cpu);
  EXPECT_EQ(std::count(counted.begin(), counted.end(), EVT_COUNTER_ADD), 1);
}

TEST_F(PhaseCheckTest, StandbyMonstersGainByTheirPosition) {
  board.monster(0, 0, card::kAttackPosLife1000);                // index 3: gains 1000 in attack position
  board.monster(0, 1, card::kAttackPosLife1000, Pos::Defence);  // not in defence position
  board.monster(0, 2, card::kStandbyLife800, Pos::Defence);     // index 5: gains 800 in either
  standby_of(0);
  EXPECT_EQ(lp_changes(), (std::vector<std::pair<u16, int>>{{EVT_LP_GAIN, 1000}, {EVT_LP_GAIN, 800}}));
  EXPECT_EQ(lp(0), 9800);
}

TEST_F(PhaseCheckTest, ALoneCard1113TurnsToDefenceAndIsMarked) {
  board.monster(0, 3, card::kLoneMonsterDefends);
  standby_of(0);
  const ZoneRecord& z = zone_record(duel, 0, 3);
  EXPECT_TRUE(z.state & zone_state::kDefence);
  EXPECT_TRUE(z.zone_flags & zone_flag::kPositionLockedThisTurn);
  EXPECT_EQ(posted(EVT_ACTIVATE).size(), 1u);
}

TEST_F(PhaseCheckTest, Card1113WithCompanyKeepsItsPositionAndShowsNothing) {
  board.monster(0, 3, card::kLoneMonsterDefends);
  board.monster(0, 0, kGolem);
  standby_of(0);
  EXPECT_FALSE(zone_record(duel, 0, 3).state & zone_state::kDefence);
  EXPECT_FALSE(zone_record(duel, 0, 3).zone_flags & zone_flag::kPositionLockedThisTurn);
  EXPECT_TRUE(posted(EVT_ACTIVATE).empty());  // it does nothing, so it is not shown acting
}

TEST_F(PhaseCheckTest, SkippedStandbyRulesStillCountTheCounters) {
  board.monster(0, 1, card::kDefencePosLife1000, Pos::Defence);
  board.spell(0, 5, card::kNonUndeadLoses300PerTurn);
  duel_set_player_flag(duel, 0, turn_status::kSkipStandbyRules, true);
  pump();
  shell.log.clear();
  standby_of(0);
  EXPECT_EQ(codes(), (std::vector<u16>{EVT_COUNTER_ADD, EVT_PLAYER_FLAG}));
  EXPECT_FALSE(player_status(duel, 0, turn_status::kSkipStandbyRules));
}

TEST_F(PhaseCheckTest, TheDieOfCard1536CountsHighLevelsAsSix) {
  // Find a seed whose roll is 6: the level-8 monster goes, the level-3 stays.
  for (u32 seed = 1; seed < 0xFFFF0000u; seed += 0x00F10000u) {
    DuelRandom probe;
    probe.seed(seed);
    DuelRecords rec;
    rec.random = probe;
    rec.setup.version = 1100;
    if (duel_rand_below(rec, 6) + 1 != 6) continue;
    duel.rec.random.seed(seed);
    board.spell(0, 5, card::kDieLevelPurge);
    board.monster(1, 0, kHighLevel);
    board.monster(0, 0, kSentinel);
    standby_of(0);
    const auto dice = posted(EVT_DICE_ROLL);
    ASSERT_EQ(dice.size(), 1u);
    EXPECT_EQ(dice[0].param1, 6);
    EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), kHighLevel);
    EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kSentinel);
    return;
  }
  FAIL() << "no seed rolls a 6";
}

TEST_F(PhaseCheckTest, OpponentsCardsTakeAndGiveLifePoints) {
  board.spell(1, 5, card::kLowLifeDrain500);       // the turn player loses 500
  board.spell(1, 6, card::kEquipTakesFoeControl);  // the turn player gains 1000
  board.spell(1, 7, card::kBlocksOpponent);        // gains 1000 while he holds a spell
  standby_of(0);
  EXPECT_EQ(lp(0), 8500);
  board.hand(0, {card::kMilledReturnsToDeck});
  shell.log.clear();
  standby_of(0);
  EXPECT_EQ(lp(0), 10000);
}

// The ban of the echo spell stops its player's own summons, not the token
// it brings him in each of his standby phases; another ban stops that too.
TEST_F(PhaseCheckTest, TheSummonBanSpellBringsItsTokenInItsPlayersStandbyPhase) {
  board.spell(0, 5, card::kOwnSummonBan);
  standby_of(1);
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  standby_of(0);
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), card::kSerpentToken);
  board.monster(1, 0, card::kNoSpecialSummons);
  standby_of(0);
  EXPECT_TRUE(zone_is_empty(duel, 0, 1));
}

// Rules under which every effect of a face-up card may be activated, and
// every set card that is ready, each through its own test as the card rules
// answer them; the queued effects are recorded.
class ActivatingRules : public SimpleCpuRules {
 public:
  int can_activate_faceup(Duel& duel, ChainLink& link, ChainLink*) override {
    return zone_face_up(duel, link_location_player(link), link_location(link)) ? 1 : 0;
  }
  int can_activate_card(Duel& duel, ChainLink& link, ChainLink*) override {
    const int player = link_location_player(link);
    const int zone = link_location(link);
    if (zone < 5 || zone > 10 || zone_face_up(duel, player, zone)) return 0;
    return (zone_record(duel, player, zone).state & zone_state::kReady) ? 1 : 0;
  }
  // The cards whose triggered effects may be added.
  std::vector<u16> triggers;
  int can_chain_trigger(Duel&, u32 word, int, int) override {
    return std::find(triggers.begin(), triggers.end(), word & 0xFFF) != triggers.end();
  }
};

class QueueingCheckTest : public PhaseCheckTest {
 protected:
  // The chain stays idle, so that the queued effects wait on its list.
  QueueingCheckTest() {
    duel.io.rules = &activating;
    steps = turn_steps();
    steps.chain_run = nullptr;
    steps.chain_collect_triggers = nullptr;
    duel.io.steps = &steps;
  }
  // The effects queued on the chain's pending list: card index and place.
  std::vector<std::pair<u16, int>> queued() const {
    std::vector<std::pair<u16, int>> out;
    const ChainState& chain = duel.rec.chain;
    for (int i = 0; i < chain.pending_count; ++i) {
      const ChainLink& link = chain.pending[static_cast<std::size_t>(i)];
      out.emplace_back(link.card, (link.source >> 1) & 0x1F);
    }
    return out;
  }
  ActivatingRules activating;
  FlowSteps steps;
};

TEST_F(QueueingCheckTest, Card731QueuesItsEffectWithoutAQuestion) {
  board.monster(0, 3, card::kSelfWipeBurnsHalfAtk);
  standby_of(0);
  EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card::kSelfWipeBurnsHalfAtk), 3}}));
  EXPECT_TRUE(screen.dialogs.empty());
}

TEST_F(QueueingCheckTest, AHumanIsAskedBeforeCard579QueuesItsEffect) {
  board.monster(0, 1, card::kStandbyPeekFaceDown);
  board.monster(0, 2, card::kStandbyPeekFaceDown);
  screen.answers = {0, 1};  // the first copy no, the second yes
  standby_of(0);
  ASSERT_EQ(screen.dialogs.size(), 2u);
  EXPECT_EQ(screen.dialogs[0].message,
            "Use the effect of " + std::string(duel.cards().card_name(index_of(card::kStandbyPeekFaceDown))) + "?");
  EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card::kStandbyPeekFaceDown), 2}}));
}

TEST_F(QueueingCheckTest, TheCpuIsNotAskedAboutCard579) {
  board.monster(1, 1, card::kStandbyPeekFaceDown);
  standby_of(1);
  EXPECT_TRUE(queued().empty());
  EXPECT_TRUE(screen.dialogs.empty());
}

// Set cards offered in the standby phase are asked through the test of a set
// card: turned face up, their effect is queued.
class SetCardCheckTest : public QueueingCheckTest {
 protected:
  void expect_offered(CardNumber card, int zone, int standby_player) {
    board.hand(1, {kGolem});
    board.spell(0, zone, card, Face::Down).state |= zone_state::kReady;
    screen.answers = {1};
    standby_of(standby_player);
    ASSERT_EQ(screen.dialogs.size(), 1u);
    EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card), zone}}));
    EXPECT_EQ(posted(EVT_POSITION_SET).size(), 1u);
  }
};

TEST_F(SetCardCheckTest, ASetSpellIsOfferedInTheStandbyPhaseOfItsPlayer) {
  expect_offered(card::kStandbyFlipAllPositions, 6, 0);
}
TEST_F(SetCardCheckTest, ASetTrapIsOfferedToItsPlayerInTheOpponentsStandbyPhase) {
  expect_offered(card::kLookRandomFoeHandCard, 7, 1);
}

TEST_F(QueueingCheckTest, ATrapSetThisTurnIsNotOffered) {
  board.hand(1, {kGolem});
  board.spell(0, 7, card::kLookRandomFoeHandCard, Face::Down);
  standby_of(1);
  EXPECT_TRUE(screen.dialogs.empty());
  EXPECT_TRUE(queued().empty());
}

// ---- the end phase --------------------------------------------------------------------------

TEST_F(PhaseCheckTest, TheOpponentsCounterCardsCountAndBreak) {
  ZoneRecord& z = board.spell(1, 5, card::kFlipFoeAndBanAttacks);
  z.state = static_cast<u16>(z.state | 2 << zone_state::kCounterShift);
  board.spell(1, 6, card::kTimedAttackBan);
  end_of(0);
  EXPECT_EQ(posted(EVT_COUNTER_ADD).size(), 2u);
  EXPECT_EQ(number_at(1, LOC_GRAVEYARD, 0), card::kFlipFoeAndBanAttacks);
  EXPECT_EQ(number_at(1, LOC_SPELL_ZONE, 1), card::kTimedAttackBan);
}

TEST_F(PhaseCheckTest, ACountdownAtOneDestroysTheMonster) {
  ZoneRecord& z = board.monster(0, 0, kGolem);
  z.state = static_cast<u16>(z.state | 1 << zone_state::kCountdownShift);
  ZoneRecord& w = board.monster(0, 1, kSentinel);
  w.state = static_cast<u16>(w.state | 3 << zone_state::kCountdownShift);
  end_of(0);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kGolem);
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kSentinel);
  EXPECT_EQ(posted(EVT_COUNTDOWN_SET).size(), 2u);
}

// Card 1322 destroys at the end of the turn the low-level monsters summoned
// that turn other than by a card's effect; one summoned by an effect, or in
// an earlier turn, stays.
TEST_F(PhaseCheckTest, Card1322DestroysOnlyTheLowLevelsSummonedThisTurnNotByAnEffect) {
  board.spell(1, 5, card::kEndPurgeLowLevel);
  board.monster(0, 0, kGolem).zone_flags |= zone_flag::kSummonedWithoutFlag;  // summoned this turn
  board.monster(0, 1, kGolem).zone_flags |= zone_flag::kSummonedWithFlag;     // summoned by an effect
  board.monster(0, 2, kGolem);                                                // summoned in an earlier turn
  end_of(0);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kGolem);
  EXPECT_TRUE(zone_is_empty(duel, 0, 0));
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kGolem);
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 2), kGolem);
}

TEST_F(PhaseCheckTest, Card22LeavesTheTurnPlayersFieldForTheGraveyardAtTheEnd) {
  board.monster(0, 3, card::kLeavesAtTurnEnd);
  board.monster(1, 1, card::kLeavesAtTurnEnd);  // the opponent's copy stays until his own turn ends
  end_of(0);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), card::kLeavesAtTurnEnd);
  EXPECT_TRUE(zone_is_empty(duel, 0, 3));
  EXPECT_EQ(number_at(1, LOC_MONSTER_ZONE, 1), card::kLeavesAtTurnEnd);
}

TEST_F(PhaseCheckTest, ASkippedTurnsEndPostsNothingOfItsOwn) {
  ZoneRecord& z = board.spell(1, 5, card::kFlipFoeAndBanAttacks);
  z.state = static_cast<u16>(z.state | 2 << zone_state::kCounterShift);
  duel_set_player_flag(duel, 0, turn_status::kTurnSkipped, true);
  pump();
  shell.log.clear();
  end_of(0);
  EXPECT_EQ(codes(), (std::vector<u16>{EVT_COUNTER_ADD}));  // counted, not broken
  EXPECT_EQ(number_at(1, LOC_SPELL_ZONE, 0), card::kFlipFoeAndBanAttacks);
}

TEST_F(QueueingCheckTest, EndChecksQueueCard552AndCard1421) {
  board.monster(0, 2, card::kPassedControlDrains300);
  board.card_link(0, kPlayerRecordZone, card::kDiscardReclaimsFallen);
  end_of(0);
  EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card::kPassedControlDrains300), 2},
                                                        {index_of(card::kDiscardReclaimsFallen), kTriggerNoPlace}}));
  EXPECT_FALSE(player_has_card_link(duel, 0, card::kDiscardReclaimsFallen));
}

TEST_F(QueueingCheckTest, EndPhaseTriggerCardsAskOnlyWhereTheirFlagSays) {
  board.deck(0, {card::kRecurringDeckSummon1500});
  board.grave(0, {card::kFallenToDeckTop});
  board.card_link(0, kPlayerRecordZone, card::kRecurringDeckSummon1500);
  activating.triggers = {index_of(card::kRecurringDeckSummon1500), index_of(card::kFallenToDeckTop)};
  screen.answers = {0};  // refuses card 1054
  end_of(0);
  ASSERT_EQ(screen.dialogs.size(), 1u);
  EXPECT_EQ(screen.dialogs[0].message,
            "Use the effect of " + std::string(duel.cards().card_name(index_of(card::kRecurringDeckSummon1500))) + "?");
  EXPECT_FALSE(player_has_card_link(duel, 0, card::kRecurringDeckSummon1500));
  EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card::kFallenToDeckTop), LOC_GRAVEYARD}}));
}

TEST_F(QueueingCheckTest, TheCpuAgreesToEveryEndPhaseTriggerCard) {
  board.deck(1, {card::kRecurringDeckSummon1500});
  board.grave(1, {card::kFallenToHand});
  activating.triggers = {index_of(card::kRecurringDeckSummon1500), index_of(card::kFallenToHand)};
  end_of(1);
  EXPECT_TRUE(screen.dialogs.empty());
  EXPECT_EQ(queued(), (std::vector<std::pair<u16, int>>{{index_of(card::kRecurringDeckSummon1500), LOC_DECK},
                                                        {index_of(card::kFallenToHand), LOC_GRAVEYARD}}));
}

}  // namespace
}  // namespace engine::testing
