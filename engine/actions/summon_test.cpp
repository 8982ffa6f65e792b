/*
 * Runs the summon machines over small real boards and checks the resulting zones, posted events,
 * triggers and queued effects. A summon goes through up to two machines: summon_action collects
 * tributes and starts a summon record, then summon_run plays that record until it returns 0. Tests
 * start the record directly where the action does not matter, and go through start_action and
 * run_action where tributes, answers or giving up do. The board must be built first, and CPU
 * answers set in the rules before the machine reaches them. The LAN tests at the end split one
 * summon between two duels joined by a loopback link.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/actions/summon_battle_fixture.h"
#include "engine/cards/card_db.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/net.h"

namespace engine::testing {
namespace {

using namespace vanilla;

constexpr CardNumber kSetWard = card::kFaceUpSets;                // while in force, a set monster is summoned face up
constexpr CardNumber kFlipBreaker = card::kLowFlipBane;           // a flip-summoned monster of level 2 or less is destroyed
constexpr CardNumber kLoneBoar = card::kLoneHandNoTribute;        // summoned without tributes as the only card in hand
constexpr CardNumber kResponseTrap = card::kTributeNegateSummon;  // a set card asked after a summon
constexpr CardNumber kLoneSummon = card::kGraveSummonOffer;       // level 5, summoned by its own condition without a tribute

// Helpers for both machines. A full summon from the hand is start_action, run_action, then
// run_summon; the action ends with 1 once a summon is started, and the monster reaches its zone
// only in the second run.
class SummonTest : public SummonBattleTest {
 protected:
  // The summon action of the player's hand card, as the action menu starts it.
  void start_action(int player, int hand_index, int kind) {
    DuelState& s = duel.rec.state;
    // The card's index goes into the upper 16 bits and the lower half is left 0. The hand position
    // is passed separately in action_choice, so both must describe the same card.
    s.phase_work = static_cast<u32>(card_word_index(duel.rec.player(player).hand[hand_index])) << 16;
    s.action_choice = {0, 0, static_cast<u16>((player & 1) << 8), static_cast<u16>(hand_index)};
    // Bit 1 marks the action as running and the kind starts at bit 3: kind 0 gives 2, and kind 10,
    // the summon by own condition, gives 2 | 80 = 82.
    s.action_mask = static_cast<u16>(2 | kind << 3);
  }
  // Tests the bit that start_action sets. The machine clears it both when the summon is started
  // and when the action is given up, so the result is needed to tell the two apart.
  bool action_running() const { return duel.rec.state.action_mask & 2; }
  // Runs the action to its end; its result.
  int run_action(bool face_up, bool own, bool uses_right) {
    int result = 0;
    // Two ends are accepted: result 1, or a cleared running bit with any other result. A run that
    // reaches the tick limit also leaves its last result here, which is why the test of giving up
    // checks action_running() too.
    run_until([&] {
      result = summon_action(duel, face_up, own, uses_right);
      return result == 1 || !action_running();
    });
    return result;
  }

  ZoneRecord& zone(int player, int z) { return zone_record(duel, player, z); }
  // Builds the word a trigger should carry from the zone as it stands at the call. Position and
  // face are part of the word, so it has to be called after the summon has finished.
  CardPlaceWord place(int player, int z) {
    const ZoneRecord& r = zone(player, z);
    return make_card_place_word(card_word_handle(r.card), player, z, record_defence(r), record_face_up(r));
  }
  bool pending() const { return duel.rec.summon.state & summon_state::kPending; }
};

TEST_F(SummonTest, ANormalSummonPlacesTheMonsterPresentsItAndPostsItsTrigger) {
  board.hand(0, {kLevel4});
  // The arguments name player 0, hand index 0 and zone 2; the final true asks for a face-up
  // summon. The set test below makes the same call with false.
  summon_start_normal(duel, 0, 0, 2, 0, true);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 2), kLevel4);
  EXPECT_TRUE(record_face_up(zone(0, 2)));
  EXPECT_FALSE(record_defence(zone(0, 2)));
  EXPECT_EQ(duel.rec.player(0).hand_count, 0);
  // Only these four codes are compared, so other events may lie between them. Each occurrence is
  // kept, so a repeated event fails the comparison as much as a wrong order does.
  const std::vector<u16> order = {EVT_REACTION_CARD, EVT_MONSTER_FROM_HAND_W, EVT_SUMMON, EVT_SUMMONED};
  std::vector<u16> seen;
  for (const DuelEvent& e : shell.log)
    if (std::ranges::find(order, event_code(e)) != order.end()) seen.push_back(event_code(e));
  EXPECT_EQ(seen, order);
  // This 2 is not the zone, although the zone is 2 as well: the flip summon in zone 1 also posts
  // 2, while the special summon further down posts 0x24.
  EXPECT_EQ(posted(EVT_SUMMONED)[0].param2, 2);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_NORMAL_SUMMONED, place(0, 2)}}));
  EXPECT_TRUE(player_status(duel, 0, turn_status::kSummonedThisTurn));
  EXPECT_EQ(rules.calls, (std::vector<WatcherCall>{{"toll", 0, 0}}));
}

TEST_F(SummonTest, ASetGoesFaceDownWithoutPresentationAndPostsTheFaceDownTrigger) {
  board.hand(0, {kLevel4});
  summon_start_normal(duel, 0, 0, 0, 0, false);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kLevel4);
  EXPECT_FALSE(record_face_up(zone(0, 0)));
  EXPECT_TRUE(record_defence(zone(0, 0)));
  // A set leaves the hand through the same event as a summon; only the three events that present
  // the monster are absent.
  EXPECT_EQ(posted(EVT_MONSTER_FROM_HAND_W).size(), 1u);
  EXPECT_FALSE(posted_any(EVT_REACTION_CARD));
  EXPECT_FALSE(posted_any(EVT_SUMMON));
  EXPECT_FALSE(posted_any(EVT_SUMMONED));
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_FACE_DOWN, place(0, 0)}}));
}

TEST_F(SummonTest, ASetWhileTheWardIsInForceIsAFaceUpDefenceSummon) {
  // The ward lies on the opponent's side and still changes player 0's set.
  board.spell(1, 5, kSetWard);
  board.hand(0, {kLevel4});
  summon_start_normal(duel, 0, 0, 0, 0, false);
  ASSERT_TRUE(run_summon());

  // The ward changes the face but not the position, and the trigger follows the face: a normal
  // summon is reported instead of a face-down placement.
  EXPECT_TRUE(record_face_up(zone(0, 0)));
  EXPECT_TRUE(record_defence(zone(0, 0)));
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_NORMAL_SUMMONED, place(0, 0)}}));
}

TEST_F(SummonTest, TheNormalCheckCountsTributesAndZonesByLevel) {
  struct Case {
    const char* name;
    CardNumber card;
    int own_monsters;
    int opponent_monsters;
    int result;
    std::vector<int> hints;
  };
  // With five own monsters level 4 fails and level 5 passes, because the tribute frees the zone
  // the new monster needs. The third case has two monsters on the opponent's side only, which
  // shows that they do not count as tributes.
  const std::vector<Case> cases = {
      {"level 4, zone free", kLevel4, 0, 0, 0x11, {}},
      {"level 4, zones full", kLevel4, 5, 0, 0, {HINT_NO_ZONE}},
      {"level 5, nothing to tribute", kLevel5, 0, 2, 0, {HINT_NO_TRIBUTE}},
      {"level 5, one tribute", kLevel5, 1, 0, 0x11, {}},
      {"level 5, zones full of own monsters", kLevel5, 5, 0, 0x11, {}},
      {"level 7, one tribute", kLevel7, 1, 0, 0, {HINT_NO_TRIBUTE}},
      {"level 7, two tributes", kLevel7, 2, 0, 0x11, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty board, or monsters of the case before would count as tributes. The
    // reset comes before the mode is written, and the hint list is emptied separately because it
    // is kept outside the duel record.
    duel.reset();
    duel.rec.duel_mode = 0;
    hints.hints.clear();
    BoardBuilder b(duel);
    for (int z = 0; z < c.own_monsters; ++z) b.monster(0, z, kLevel4b);
    for (int z = 0; z < c.opponent_monsters; ++z) b.monster(1, z, kLevel4b);
    b.hand(0, {c.card, kLevel2});
    EXPECT_EQ(summon_check_normal(duel, 0, duel.rec.player(0).hand[0]), c.result);
    EXPECT_EQ(hints.hints, c.hints);
  }
}

TEST_F(SummonTest, TheLoneBoarAloneInTheHandIsSummonedWithoutTributes) {
  board.hand(0, {kLoneBoar});
  duel.rec.duel_mode = 0;
  // The card passes although the board has no tribute, and the hint about missing tributes is
  // raised all the same, so a hint does not by itself mean refusal. The result is exactly kSummon,
  // not the 0x11 of the ordinary cases.
  EXPECT_EQ(summon_check_normal(duel, 0, card_word_index(duel.rec.player(0).hand[0])), summon_check::kSummon);
  EXPECT_EQ(hints.hints, std::vector<int>{HINT_NO_TRIBUTE});

  // The check above ran without CPU players. run_action answers neither dialogs nor the pointer,
  // so player 0 is handed back to the CPU before the action starts.
  duel.rec.duel_mode = duel_mode::cpu_bit(0);
  start_action(0, 0, 0);
  EXPECT_EQ(run_action(true, false, true), 1);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kLoneBoar);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 0);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kNormalSummonUsed));
}

TEST_F(SummonTest, ALevelFiveMonsterWithEveryZoneTakenTakesItsTributesZone) {
  for (int z = 0; z < 5; ++z) board.monster(0, z, kLevel4b);
  board.hand(0, {kLevel5});
  // Names the tribute explicitly; without a pick the rules would return zone 0, the first own
  // monster. Zone 3 shows that the new monster follows the chosen tribute and not the lowest zone.
  rules.monster_picks = {make_zone_ref(0, 3)};
  start_action(0, 0, 0);
  EXPECT_EQ(run_action(true, false, true), 1);
  EXPECT_FALSE(action_running());
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 3), kLevel5);
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kLevel4b);
  const auto marks = posted(EVT_TRIBUTE_MARK);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].param1, 0);  // the tribute's player
  EXPECT_EQ(marks[0].param2, 3);  // and its zone
  EXPECT_TRUE(evt_is_valid(duel, marks[0]));  // a replay takes it as posted
  // The value follows the number of tributes: 1 here and 2 in the level 7 test below.
  EXPECT_EQ(posted(EVT_REACTION_CARD)[0].param3, 1);
  EXPECT_TRUE(player_status(duel, 0, turn_status::kNormalSummonUsed));
}

// No picks are set, so the rules return the first own monster not excluded: zone 1, then zone 3
// once zone 1 is excluded.
TEST_F(SummonTest, ALevelSevenMonsterTakesTwoTributes) {
  board.monster(0, 1, kLevel4);
  board.monster(0, 3, kLevel4b);
  board.hand(0, {kLevel2, kLevel7});
  start_action(0, 1, 0);
  EXPECT_EQ(run_action(true, false, true), 1);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(duel.rec.player(0).graveyard_count, 2);
  EXPECT_EQ(zone_count_monsters(duel, 0), 1);
  // Zone 0 was free from the start, yet the monster takes zone 1, which a tribute left. A summon
  // without tributes takes the free zone 0 instead, as the own-condition test shows.
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kLevel7);
  EXPECT_EQ(posted(EVT_REACTION_CARD)[0].param3, 2);
}

TEST_F(SummonTest, TheCpuWithTooFewTributesGivesTheActionUp) {
  board.monster(0, 1, kLevel4);
  board.hand(0, {kLevel7});
  start_action(0, 0, 0);
  // One monster cannot pay for level 7. The action ends with 0, starts no summon record and leaves
  // the card in the hand.
  EXPECT_EQ(run_action(true, false, true), 0);
  EXPECT_FALSE(action_running());
  EXPECT_FALSE(pending());
  EXPECT_EQ(duel.rec.player(0).hand_count, 1);
}

struct TributeCase {
  CardNumber monster;
  u32 question;  // the game text asked with yes/no
  u32 prompt;    // the game text shown after a yes, before the pointing
  int tributes;
};

class TributeQuestionTest : public SummonTest, public ::testing::WithParamInterface<TributeCase> {};

// Steps the action by hand as a human player would, since the driver cannot answer dialogs. The
// calls must come in this order: two to reach the question, one that reads the yes and shows the
// prompt, one that reads the OK, then the pointing.
TEST_P(TributeQuestionTest, AYesIsFollowedByThePromptToChooseThenThePointerTakesTheTributes) {
  const TributeCase c = GetParam();
  duel.rec.duel_mode = 0;
  board.monster(0, 1, kLevel4);
  board.monster(0, 3, kLevel4b);
  board.monster(1, 0, kLevel4b);
  board.hand(0, {c.monster});
  start_action(0, 0, 0);

  EXPECT_EQ(summon_action(duel, true, false, true), 0);  // to the question
  EXPECT_EQ(summon_action(duel, true, false, true), 0);
  EXPECT_EQ(asked_dialog(), DLG_YES_NO);
  EXPECT_EQ(duel.rec.message.text, duel_build_message_text(duel, TextId{c.question}));
  // Clearing the pending flag and writing ui_answer stands for the player closing the dialog. Both
  // are needed before the next call, which reads the answer.
  duel.rec.message.dialog_pending = false;
  duel.rec.ui_answer = 1;
  EXPECT_EQ(summon_action(duel, true, false, true), 0);
  EXPECT_EQ(asked_dialog(), DLG_OK);
  EXPECT_EQ(duel.rec.message.text, duel_build_message_text(duel, TextId{c.prompt}));
  duel.rec.message.dialog_pending = false;
  duel.rec.ui_answer = 1;  // the prompt's OK
  EXPECT_EQ(summon_action(duel, true, false, true), 0);  // waits for the pointer
  // The opponent's monster may not be tributed.
  point_at(1, LOC_MONSTER_ZONE, 0);
  duel.rec.screen_commands = 1;
  // The click on the opponent's monster is ignored and not treated as giving up: nothing is
  // started, and the same wait goes on to accept the own monsters below.
  EXPECT_EQ(summon_action(duel, true, false, true), 0);
  EXPECT_FALSE(pending());
  int result = 0;
  // Each tribute takes a fresh click and two calls. The first call must return 0; the second
  // call's result counts only after the last tribute, so for level 7 zone 1 is followed by zone 3
  // and only then is 1 expected.
  for (int k = 0; k < c.tributes; ++k) {
    point_at(0, LOC_MONSTER_ZONE, k == 0 ? 1 : 3);
    duel.rec.screen_commands = 1;
    EXPECT_EQ(summon_action(duel, true, false, true), 0);
    result = summon_action(duel, true, false, true);
  }
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), c.monster);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, c.tributes);
}

INSTANTIATE_TEST_SUITE_P(Levels, TributeQuestionTest,
                         ::testing::Values(TributeCase{kLevel5, 1, 4, 1}, TributeCase{kLevel7, 2, 3, 2}),
                         [](const ::testing::TestParamInfo<TributeCase>& info) {
                           // Test names must be unique within the suite; the tribute count is
                           // enough because the two cases differ in it.
                           return info.param.tributes == 1 ? std::string("OneTribute") : std::string("TwoTributes");
                         });

TEST_F(SummonTest, ANoToTheTributeQuestionGivesTheSummonUpWithoutAPrompt) {
  duel.rec.duel_mode = 0;
  board.monster(0, 1, kLevel4);
  board.hand(0, {kLevel5});
  start_action(0, 0, 0);
  EXPECT_EQ(summon_action(duel, true, false, true), 0);
  EXPECT_EQ(summon_action(duel, true, false, true), 0);
  ASSERT_EQ(asked_dialog(), DLG_YES_NO);
  duel.rec.message.dialog_pending = false;
  duel.rec.ui_answer = 0;
  // The return value is not checked here; the refusal is read from the state instead: no further
  // dialog, the running bit cleared and the card still in the hand.
  summon_action(duel, true, false, true);
  EXPECT_EQ(asked_dialog(), -1);
  EXPECT_FALSE(action_running());
  EXPECT_EQ(duel.rec.player(0).hand_count, 1);
}

TEST_F(SummonTest, AFlipSummonTurnsTheMonsterFaceUpInAttackPosition) {
  board.monster(0, 1, kLevel4, Pos::Defence, Face::Down);
  summon_start_flip(duel, 0, 1);
  ASSERT_TRUE(run_summon());

  EXPECT_TRUE(record_face_up(zone(0, 1)));
  EXPECT_FALSE(record_defence(zone(0, 1)));
  const auto turned = posted(EVT_POSITION_CHANGE);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(turned[0].param2, 1);
  EXPECT_EQ(posted(EVT_SUMMON)[0].param3, 1);
  EXPECT_EQ(posted(EVT_SUMMONED)[0].param2, 2);
  EXPECT_TRUE(zone(0, 1).zone_flags & zone_flag::kPositionLockedThisTurn);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_FLIP_SUMMONED, place(0, 1)}}));
}

TEST_F(SummonTest, AFlipSummonedLevelTwoMonsterFallsWhileTheBreakerIsInForce) {
  board.spell(1, 5, kFlipBreaker);
  board.monster(0, 1, kLevel2, Pos::Defence, Face::Down);
  summon_start_flip(duel, 0, 1);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(posted(EVT_EFFECT_SHOW)[0].param1, card_number_value(kFlipBreaker));
  // The monster is destroyed before the summon is completed, so it lies in the graveyard, no
  // EVT_SUMMONED follows and no effect is queued.
  EXPECT_TRUE(zone_is_empty(duel, 0, 1));
  EXPECT_EQ(number_at(0, LOC_GRAVEYARD, 0), kLevel2);
  EXPECT_FALSE(posted_any(EVT_SUMMONED));
  EXPECT_TRUE(queued_effects().empty());
}

TEST_F(SummonTest, ASpecialSummonFromTheGraveyardMovesTheCardByItsHandle) {
  board.monster(0, 0, kLevel4b);
  board.grave(0, {kLevel2, kLevel4});
  // The word is copied before the summon because the card leaves the graveyard, so its old slot
  // cannot be read for the handle check afterwards.
  const CardWord card = duel.rec.player(0).graveyard[1];
  // The return value is the zone chosen: zone 0 is occupied, so the card gets zone 1. The position
  // is fixed by the caller here, so the CPU is not asked for one.
  EXPECT_EQ(summon_start_special_pos(duel, 0, card, true, true, 0, LOC_GRAVEYARD, 1), 1);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kLevel4);
  EXPECT_TRUE(record_defence(zone(0, 1)));
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 1);
  const auto moved = posted(EVT_SPECIAL_SUMMON_BY_SERIAL);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].param1, 1 << 8);
  EXPECT_EQ(moved[0].param2, card_word_handle(card));
  EXPECT_EQ(posted(EVT_SUMMONED)[0].param2, 4 + 0x20);
  EXPECT_EQ(triggers(), (std::vector<Trigger>{{TRIG_SPECIAL_SUMMONED, place(0, 1)}}));
}

TEST_F(SummonTest, ASpecialSummonWithoutAFreeZoneStartsNothing) {
  for (int z = 0; z < 5; ++z) board.monster(0, z, kLevel4b);
  board.grave(0, {kLevel4});
  // A negative result means no zone was found. No record is left pending, so a later summon_run
  // reports its end at once.
  EXPECT_LT(summon_start_special(duel, 0, duel.rec.player(0).graveyard[0], true, 0, LOC_GRAVEYARD, 0), 0);
  EXPECT_FALSE(pending());
  EXPECT_EQ(summon_run(duel), 0);
}

TEST_F(SummonTest, TheCpuChoosesThePositionOfAnEffectSummon) {
  board.grave(0, {kLevel4});
  rules.position_answer = 1;
  // The 0 is zone 0, not a failure; failure is negative. This call leaves the position open, and
  // the CPU's answer 1 turns into face-down defence.
  EXPECT_EQ(summon_start_special(duel, 0, duel.rec.player(0).graveyard[0], false, 0, LOC_GRAVEYARD, 0), 0);
  ASSERT_TRUE(run_summon());
  EXPECT_TRUE(record_defence(zone(0, 0)));
  EXPECT_FALSE(record_face_up(zone(0, 0)));
}

TEST_F(SummonTest, TheSetCardOfTheResponseWindowIsAskedAndTurnedOver) {
  // The card is marked ready by hand because the builder places it directly. Together with the
  // passing activation test and the yes below, this lets the window turn it over.
  board.spell(1, 6, kResponseTrap, Face::Down).state |= zone_state::kReady;
  board.hand(0, {kLevel4});
  rules.activation_ok = 1;
  yes_no_answer = 1;
  summon_start_normal(duel, 0, 0, 0, 0, true);
  ASSERT_TRUE(run_summon());

  EXPECT_EQ(yes_no_asked, 1);
  const auto turned = posted(EVT_POSITION_SET);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_EQ(event_player(turned[0]), 1);
  EXPECT_EQ(turned[0].param1, 6);
  ASSERT_EQ(queued_effects().size(), 1u);
  // The queued word names the answering card, its location 6 and its player 1, while the data word
  // names the summoned monster in player 0's zone 0. Mixing the two up would point the effect at
  // the wrong card.
  EXPECT_EQ(queued_effects()[0].word,
            make_trigger_word(index_of(kResponseTrap), 6, TRIGGER_FROM_ZONE, TRIG_SUMMON_RESPONSE, 1));
  EXPECT_EQ(queued_effects()[0].data, place(0, 0));
  // The trap's effect is only queued at this point, so the summon still runs to its normal end.
  EXPECT_TRUE(posted_any(EVT_SUMMONED));
}

// The window asks the set card's activation test about the summon it would
// answer: the summon's code and the summoned monster's place, which the card
// rules read (card 1031 answers nothing else).
TEST_F(SummonTest, TheSetCardOfTheResponseWindowIsTestedAsAnAnswerToTheSummon) {
  board.spell(1, 6, kResponseTrap, Face::Down).state |= zone_state::kReady;
  board.hand(0, {kLevel4});
  summon_start_normal(duel, 0, 0, 0, 0, true);
  ASSERT_TRUE(run_summon());
  // activation_ok stays 0, so the test refuses the card. Exactly one entry shows that the window
  // does not ask the same card again after a refusal.
  ASSERT_EQ(rules.activations_asked.size(), 1u);
  const ChainLink& asked = rules.activations_asked[0];
  EXPECT_EQ(card_number_of(duel, asked.card), kResponseTrap);
  EXPECT_EQ(link_location(asked), 6);
  EXPECT_EQ(link_location_player(asked), 1);
  EXPECT_EQ(link_trigger_type(asked), TRIG_SUMMON_RESPONSE);
  EXPECT_EQ(asked.data, place(0, 0));
}

// Card 1520 summoned by its own condition takes no tribute, whatever its
// level, and then offers the opponent a summon of his own when he has a
// monster to bring back and room for it; a normal summon of it takes its
// tribute and offers nothing.
class LoneSummonTest : public SummonTest {
 protected:
  // The monster in zone 1 could pay the level 5 tribute. It is there so that its survival proves
  // that the own condition takes none.
  LoneSummonTest() {
    board.monster(0, 1, kLevel4);
    board.hand(0, {kLoneSummon});
  }
  void summon_by_its_own_condition() {
    EXPECT_EQ(summon_check_special(duel, 0, index_of(kLoneSummon)), summon_check::kOwnCondition);
    // Kind 10 selects the summon by own condition. run_action then passes own as true and
    // uses_right as false, the reverse of the normal summons in these tests.
    start_action(0, 0, 10);
    EXPECT_EQ(run_action(true, true, false), 1);
    ASSERT_TRUE(run_summon());
    EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 0), kLoneSummon);
    EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kLevel4);  // not tributed
    EXPECT_EQ(duel.rec.player(0).graveyard_count, 0);
  }
};

TEST_F(LoneSummonTest, ByItsOwnConditionItTakesNoTributeAndOffersTheOpponentASummon) {
  rules.candidate_count = 1;
  summon_by_its_own_condition();
  const ChainState& c = duel.rec.chain;
  // The offer appears as one pending chain link that names the summoned card and its place, player
  // 0's zone 0, although the opponent is the one who may summon.
  ASSERT_EQ(c.pending_count, 1);
  EXPECT_EQ(c.pending[0].card, index_of(kLoneSummon));
  EXPECT_EQ(link_location(c.pending[0]), 0);
  EXPECT_EQ(link_location_player(c.pending[0]), 0);
}

TEST_F(LoneSummonTest, WithNothingForTheOpponentToBringBackItOffersNothing) {
  // candidate_count keeps its default 0, so the search for a monster to bring back finds nothing
  // and no link is added.
  summon_by_its_own_condition();
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
}

TEST_F(LoneSummonTest, ANormalSummonOfItTakesItsTributeAndOffersNothing) {
  // A candidate is available here too, so the missing offer below comes from the kind of summon
  // and not from an empty search.
  rules.candidate_count = 1;
  rules.monster_picks = {make_zone_ref(0, 1)};
  start_action(0, 0, 0);
  EXPECT_EQ(run_action(true, false, true), 1);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(number_at(0, LOC_MONSTER_ZONE, 1), kLoneSummon);
  EXPECT_EQ(duel.rec.player(0).graveyard_count, 1);
  EXPECT_EQ(duel.rec.chain.pending_count, 0);
}

// The monsters a normal summon and a flip summon both wake: either summon
// queues their effect, and their texts say both.
class WokenBySummonTest : public SummonTest, public ::testing::WithParamInterface<CardNumber> {};

TEST_P(WokenBySummonTest, ANormalAndAFlipSummonQueueItsEffectAndItsTextSaysBoth) {
  const CardNumber number = GetParam();
  board.hand(0, {number});
  summon_start_normal(duel, 0, 0, 0, 0, true);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(queued_effects().size(), 1u);
  // Placed in zone 1 because the first copy still holds zone 0. The queue is not emptied in
  // between, so the flip summon must raise the count from 1 to 2.
  board.monster(0, 1, number, Pos::Defence, Face::Down);
  summon_start_flip(duel, 0, 1);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(queued_effects().size(), 2u);
  // The texts must be loaded before the description is read, and the phrase searched for below
  // exists only in the English ones.
  ASSERT_TRUE(card_db_load_language(1));  // English
  const std::string text = card_get_desc(index_of(number));
  EXPECT_NE(text.find("normal or flip summoned"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cards, WokenBySummonTest,
                         ::testing::Values(card::kSummonDestroysKnight, card::kHalfThenDouble,
                                           card::kSummonSearchRitualMonster, card::kSummonSearchRitualSpell,
                                           card::kSummonFetchesRam, card::kSummonShackle));

TEST_F(SummonTest, TheResponseWindowIsSkippedWhileTheChainHoldsTwoLinks) {
  board.spell(1, 6, kResponseTrap, Face::Down).state |= zone_state::kReady;
  board.hand(0, {kLevel4});
  rules.activation_ok = 1;
  // The board matches the response test above, where the card is asked once; the two chain links
  // are what closes the window. The summon itself still completes.
  duel.rec.chain.link_count = 2;
  summon_start_normal(duel, 0, 0, 0, 0, true);
  ASSERT_TRUE(run_summon());
  EXPECT_EQ(yes_no_asked, 0);
  EXPECT_TRUE(posted_any(EVT_SUMMONED));
}

// Two machines of a LAN duel: the summon of the peer's player is handed over
// whole, played there, and acknowledged.
class LanSummonTest : public SummonTest {
 protected:
  // Each duel gets one end of the loopback pair. Mode 0 makes player 0 local on this machine and
  // kLocalPlayer makes player 1 local on the peer, so a summon by player 1 belongs to the peer.
  // The turn word is overwritten whole, which also drops the battle phase set by the base fixture.
  LanSummonTest() {
    auto [a, b] = LoopbackLan::make_pair();
    lan_here = std::move(a);
    lan_there = std::move(b);
    duel.io.lan = lan_here.get();
    peer.io = DuelServices{&real_cards(), &peer_screen, &peer_shell, &peer_rules, lan_there.get(), nullptr,
                           &summon_battle_steps()};
    for (Duel* d : {&duel, &peer}) {
      d->rec.state.turn_word = turn_word::kLanDuel;
      d->rec.duel_mode = 0;
    }
    peer.rec.duel_mode = duel_mode::kLocalPlayer;
  }
  // The same board on both machines.
  void both(const std::function<void(BoardBuilder&)>& build) {
    // One build function fills both boards, so the hand position and zone in a record handed over
    // mean the same on either machine.
    build(board);
    BoardBuilder there(peer);
    build(there);
  }
  // The events this machine posted have been played on both machines (the
  // event exchange is left out here): what waited behind them goes.
  void play_out_events() {
    // The queue must be emptied before the flush: outgoing messages wait behind events still to be
    // played, and would otherwise stay in the outbox.
    duel.rec.events = EventQueue{};
    net_flush_outbox(duel);
  }

  Duel peer;
  BoardScreen peer_screen;
  MemoryShell peer_shell;
  SummonBattleRules peer_rules;
  // The fixture owns both ends; the duels hold only raw pointers to them.
  std::unique_ptr<LoopbackLan> lan_here;
  std::unique_ptr<LoopbackLan> lan_there;
};

TEST_F(LanSummonTest, ThePeersSummonIsPlayedThereAndAcknowledged) {
  both([](BoardBuilder& b) { b.hand(1, {kLevel4}); });
  summon_start_normal(duel, 1, 0, 2, 0, true);
  EXPECT_EQ(lan_there->queued(), 0u);  // behind the summon's first event
  play_out_events();
  // The summon stays unfinished on this side after the handover: summon_run keeps returning 1
  // until the acknowledgement has been received, not merely queued.
  EXPECT_EQ(summon_run(duel), 1);  // waits for the peer
  EXPECT_EQ(lan_there->queued(), 1u);

  ASSERT_EQ(net_receive(peer), 1);
  const SummonRecord& there = peer.rec.summon;
  EXPECT_EQ(there.target, duel.rec.summon.target);
  EXPECT_EQ(there.card_index, duel.rec.summon.card_index);
  EXPECT_EQ(there.state & (summon_state::kPending | summon_state::kHandedOver | summon_state::kKindMask),
            summon_state::kPending | summon_state::kHandedOver | SUMMON_NORMAL << summon_state::kKindShift);
  // The peer plays it (its events travel back through the event exchange,
  // left out here) and acknowledges it at its end.
  int ticks = 0;
  while (summon_run(peer) && ++ticks < 100) peer.rec.events = EventQueue{};
  // The loop also stops after 100 ticks, so this separates a finished summon from one that never
  // ends.
  EXPECT_LT(ticks, 100);
  EXPECT_EQ(lan_here->queued(), 1u);

  // The acknowledgement is already in the link but not yet read, so this side still waits. Only
  // after net_receive does the next run return 0 and clear the pending state.
  EXPECT_EQ(summon_run(duel), 1);
  ASSERT_EQ(net_receive(duel), 1);
  EXPECT_EQ(summon_run(duel), 0);
  EXPECT_FALSE(pending());
}

TEST_F(LanSummonTest, ASummonRecordThatDoesNotFitTheBoardDropsTheLink) {
  both([](BoardBuilder& b) {
    b.hand(1, {kLevel4});
    b.monster(1, 2, kLevel4b);
  });
  summon_start_normal(duel, 1, 0, 2, 0, true);  // onto an occupied zone
  play_out_events();
  // The record is sent as it was started, and the receiver checks it against its own board. Zone 2
  // is occupied there, so net_receive returns 0 and no summon becomes pending on the peer.
  EXPECT_EQ(net_receive(peer), 0);
  EXPECT_FALSE(peer.rec.summon.state & summon_state::kPending);
}

}  // namespace
}  // namespace engine::testing
