/*
 * Checks the duel flow on a headless duel, by stepping frames or by writing the records directly
 * and asking one check. The frame tests compare the shell's log with the events the handlers
 * played, and feed such logs to a second duel as a replay. The win and progress tests set up a
 * board after duel_start and read the result bits from the local player's side. Since duel_start
 * clears the duel's records, one fixture duel can serve several cases in a loop.
 */
#include "engine/flow/duel_flow.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_test_fixture.h"
#include "engine/flow/event_playback.h"
#include "engine/flow/life_points.h"
#include "engine/flow/win_check.h"
#include "engine/state/board_lists.h"
#include "engine/state/flags.h"

namespace engine {
namespace {

using testing::DuelFixture;

// The flow's own helper is local to its source file, so the tests read the state from the high
// byte themselves.
u8 top_state(const Duel& duel) { return static_cast<u8>(duel.rec.state.flow_word >> 8); }

// Builds an event in the form the log holds, with unused parameters at zero, so whole logs can be
// compared by value.
DuelEvent ev(u16 code, int player, u16 p1 = 0, u16 p2 = 0, u16 p3 = 0) {
  return DuelEvent{event_code_word(code, player), p1, p2, p3};
}

class DuelFlowTest : public DuelFixture {};

TEST_F(DuelFlowTest, SteppedFrameByFrameThroughStartRunningAndEnd) {
  duel_start(duel(), 0, 1, 1234);
  EXPECT_EQ(duel().rec.player(0).life_points, 8000);
  // duel_start deals no opening hand: all 40 cards are still in the deck, because the draws are
  // events that the start state posts.
  EXPECT_EQ(duel().rec.player(1).deck_count, 40);

  EXPECT_EQ(duel_frame(duel()), 0);  // the start state posts the opening
  EXPECT_EQ(duel().rec.events.count, 4);
  EXPECT_EQ(top_state(duel()), DUEL_STATE_START);
  // The last of these four frames plays the fourth event and finds the queue empty, so the start
  // handler runs in the same frame and finishes. That is why the state is already RUNNING after
  // five frames in all.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(duel_frame(duel()), 0);  // one event per frame
  EXPECT_EQ(top_state(duel()), DUEL_STATE_RUNNING);
  EXPECT_EQ(duel().rec.turn_player(), 1);

  for (int i = 0; i < 5; ++i) EXPECT_EQ(duel_frame(duel()), 0);  // nothing decides the duel
  EXPECT_EQ(top_state(duel()), DUEL_STATE_RUNNING);

  duel().rec.player(1).life_points = 0;
  // The deciding frame still returns 0: the running handler reports the decision, which moves the
  // state to END, and the end has yet to be posted and played.
  EXPECT_EQ(duel_frame(duel()), 0);
  EXPECT_EQ(top_state(duel()), DUEL_STATE_END);
  EXPECT_EQ(duel_get_result(duel()), DUEL_RESULT_WIN);
  // The first frame runs step 0, which posts EVT_DUEL_END. The second plays it and runs step 1,
  // which moves the state to OVER. The third finds no handler and returns 1.
  EXPECT_EQ(run_to_end(), 3);  // post the end, play it, report the end
  EXPECT_EQ(top_state(duel()), DUEL_STATE_OVER);
  EXPECT_EQ(duel_frame(duel()), 1);  // and every later frame

  const std::vector<DuelEvent> expected{ev(EVT_DUEL_START, 0), ev(EVT_DUEL_OPENING, 0), ev(EVT_DRAW, 1, 0, 5),
                                        ev(EVT_DRAW, 0, 0, 5), ev(EVT_DUEL_END, 0, 0)};
  // The log and the played events must agree in content and order. The first draw belongs to
  // player 1, who starts, and the end event carries 0 for a win.
  EXPECT_EQ(headless.shell.log, expected);
  EXPECT_EQ(testing::played_events(), expected);
  EXPECT_EQ(headless.screen.round_results, std::vector<int>{DUEL_RESULT_WIN});
}

TEST_F(DuelFlowTest, StartSetsTheDuelModeFromTheSetup) {
  struct Case {
    int local, first, mode;
    u16 version;
    bool shift;
    u32 expected;
  };
  // Bit 0 is the local player and bit 3 the first player; 0x002 and 0x004 mark players 0 and 1 as
  // CPU, and 0x080 marks a replay. In the third case 0x001 and 0x008 come from the arguments and
  // the old version forces 0x004, which gives 0x00D.
  const Case cases[] = {
      {0, 0, SETUP_SINGLE, 1100, false, 0x004},       // the opponent of the local player is the CPU
      {1, 0, SETUP_MATCH, 1100, false, 0x003},
      {1, 1, SETUP_SINGLE, 900, false, 0x00D},        // old duels: the CPU is always player 1
      {0, 1, SETUP_LAN, 1100, false, 0x008},          // no CPU side
      {0, 0, SETUP_REPLAY_FILE, 1100, false, 0x084},  // replay playback
      {0, 0, SETUP_REPLAY_FILE, 1100, true, 0x085},   // watched from the other side
      {0, 0, SETUP_TUTORIAL, 1100, true, 0x084},      // the swap is for replay files only
      {0, 0, SETUP_TWO_CPU, 1100, false, 0x006},
  };
  for (const Case& c : cases) {
    headless.screen.setup_mode = c.mode;
    headless.screen.version = c.version;
    headless.shell.shift_held = c.shift;
    // Filled beforehand so that the zero expected below shows duel_start clearing it, not a value
    // that was never set.
    duel().rec.screen_commands = 0xFFFF;
    duel_start(duel(), c.local, c.first, 1);
    EXPECT_EQ(duel().rec.duel_mode, c.expected) << "mode " << c.mode << " local " << c.local;
    EXPECT_EQ(duel().rec.screen_commands, 0u);
    EXPECT_EQ(duel().rec.is_lan(), c.mode == SETUP_LAN);
  }
}

TEST_F(DuelFlowTest, TwoDuelsWithOneSeedDealAlikeAndResetLeavesNothingBehind) {
  duel_start(duel(), 0, 0, 99);
  // A copy taken before the frame and the reset, to be compared with the deck of another duel
  // below.
  const auto first_deck = duel().rec.player(0).deck;
  duel_frame(duel());
  // The frame before has posted the opening, so the reset has queued events as well as decks to
  // remove.
  duel().reset();
  EXPECT_EQ(duel().rec.events.count, 0);
  EXPECT_EQ(duel().rec.decks[0].main_count, 0);

  // A second duel shares only the card data with the first, so equal decks must come from the
  // equal seed, starting player and deck lists.
  HeadlessDuel other(cards);
  testing::fill_test_decks(other.duel);
  duel_start(other.duel, 0, 0, 99);
  EXPECT_EQ(other.duel.rec.player(0).deck, first_deck);
}

struct WinCase {
  // GoogleTest finds this by argument lookup and prints the case's name in a failure instead of
  // the raw bytes of the struct.
  friend void PrintTo(const WinCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  bool local_decked, opponent_decked;
  bool local_pieces, opponent_pieces;
  bool local_letters, opponent_letters;
  u16 local_lp, opponent_lp;
  int expected;  // 0: undecided
  DuelEnding ending;
};

// Its helpers write cards straight into the records, with no events, so a board can be built right
// after duel_start while the hands are still empty.
class WinCheckTest : public DuelFixture, public ::testing::WithParamInterface<WinCase> {
 public:
  void give_pieces(int player) {
    PlayerBlock& pb = duel().rec.player(player);
    // Appends at hand_count, so cards already in the hand stay. The card word carries the owner,
    // which must match the player whose hand it joins.
    for (const CardNumber n : kPieceCards) pb.hand[pb.hand_count++] = make_card_word(index_of(n), player);
  }
  void give_letters(int player) {
    PlayerBlock& pb = duel().rec.player(player);
    const CardNumber numbers[] = {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter, card::kThirdLetter,
                           card::kLastLetter};
    // Fills zones 5 to 9: the card that makes the letters count goes into zone 5 and the four
    // letters into 6 to 9. They must be face up to be counted.
    for (int i = 0; i < 5; ++i) {
      pb.zones[5 + i].card = make_card_word(index_of(numbers[i]), player);
      pb.zones[5 + i].state = zone_state::kFaceUp;
    }
  }
};

TEST_P(WinCheckTest, DecidesInItsOrder) {
  // Each case sets all its conditions at once and asks a single time, so where several hold, the
  // result shows which one is tested first.
  const WinCase& c = GetParam();
  duel_start(duel(), 1, 0, 5);  // the local player is 1, to see the result from his side
  PlayerBlock& local = duel().rec.player(1);
  PlayerBlock& opponent = duel().rec.player(0);
  if (c.local_decked) local.loss_flags |= loss_flag::kDeckedOut;
  if (c.opponent_decked) opponent.loss_flags |= loss_flag::kDeckedOut;
  if (c.local_pieces) give_pieces(1);
  if (c.opponent_pieces) give_pieces(0);
  if (c.local_letters) give_letters(1);
  if (c.opponent_letters) give_letters(0);
  local.life_points = c.local_lp;
  opponent.life_points = c.opponent_lp;

  // The check's return value, the result bits and kDecided must agree: all three are set for a
  // decided duel and none for an undecided one.
  EXPECT_EQ(duel_check_win(duel()), c.expected != 0 ? 1 : 0);
  EXPECT_EQ(duel_get_result(duel()), c.expected);
  EXPECT_EQ((duel().rec.state.field_state & field_state::kDecided) != 0, c.expected != 0);
  EXPECT_EQ(duel_get_ending(duel()), c.ending);
}

// A surrender is the ending whatever else stands; a duel decided with every
// side still standing was called a draw.
TEST_F(DuelFlowTest, TheEndingOfASurrenderAndOfADrawnStalemate) {
  duel_start(duel(), 0, 0, 5);
  duel().rec.state.turn_word |= static_cast<u16>(DUEL_RESULT_LOSS << turn_word::kResultShift);
  duel().rec.duel_mode |= duel_mode::kSurrendered;
  duel().rec.player(0).loss_flags |= loss_flag::kSurrendered;
  EXPECT_EQ(duel_get_ending(duel()), DuelEnding::Surrender);
  // Both marks of the surrender are taken away before the second half: duel_get_ending reads the
  // bit in duel_mode, while the loss flag belongs to the player's record.
  duel().rec.duel_mode &= ~duel_mode::kSurrendered;
  duel().rec.player(0).loss_flags = 0;
  duel().rec.player(0).life_points = 100;
  // The loss from the first half is masked out before the draw is written. With no flag set and
  // life points on both sides, no other ending fits.
  duel().rec.state.turn_word = static_cast<u16>((duel().rec.state.turn_word & ~turn_word::kResultMask) |
                                                (DUEL_RESULT_DRAW << turn_word::kResultShift));
  EXPECT_EQ(duel_get_ending(duel()), DuelEnding::Stalemate);
}

// Several cases hold two conditions against each other. In DeckOutBeforePieces the opponent is
// decked out but holds the pieces, and the local player still wins; in PiecesBeforeLetters the
// opponent's pieces beat the local letters. The lambda turns the names into test names, so they
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Order, WinCheckTest,
                         ::testing::Values(WinCase{"Undecided", false, false, false, false, false, false, 8000, 8000, 0,
                                                   DuelEnding::Undecided},
                                           WinCase{"OpponentDeckedOut", false, true, false, false, false, false, 8000,
                                                   8000, DUEL_RESULT_WIN, DuelEnding::DeckOut},
                                           WinCase{"LocalDeckedOut", true, false, false, false, false, false, 8000,
                                                   8000, DUEL_RESULT_LOSS, DuelEnding::DeckOut},
                                           WinCase{"BothDeckedOut", true, true, false, false, false, false, 8000, 8000,
                                                   DUEL_RESULT_DRAW, DuelEnding::DeckOut},
                                           WinCase{"DeckOutBeforePieces", false, true, false, true, false, false, 8000,
                                                   8000, DUEL_RESULT_WIN, DuelEnding::DeckOut},
                                           WinCase{"PiecesAtZeroLifePoints", false, false, true, false, false, false, 0,
                                                   8000, DUEL_RESULT_WIN, DuelEnding::SpecialWin},
                                           WinCase{"BothHoldPieces", false, false, true, true, false, false, 8000, 8000,
                                                   DUEL_RESULT_DRAW, DuelEnding::SpecialWin},
                                           WinCase{"PiecesBeforeLetters", false, false, false, true, true, false, 8000,
                                                   8000, DUEL_RESULT_LOSS, DuelEnding::SpecialWin},
                                           WinCase{"LettersBeforeLifePoints", false, false, true, false, false, false,
                                                   8000, 0, DUEL_RESULT_WIN, DuelEnding::SpecialWin},
                                           WinCase{"OpponentLetters", false, false, false, false, false, true, 8000,
                                                   8000, DUEL_RESULT_LOSS, DuelEnding::SpecialWin},
                                           WinCase{"BothAtZero", false, false, false, false, false, false, 0, 0,
                                                   DUEL_RESULT_DRAW, DuelEnding::LifePoints},
                                           WinCase{"OpponentAtZero", false, false, false, false, false, false, 100, 0,
                                                   DUEL_RESULT_WIN, DuelEnding::LifePoints},
                                           WinCase{"LocalAtZero", false, false, false, false, false, false, 0, 100,
                                                   DUEL_RESULT_LOSS, DuelEnding::LifePoints}),
                         [](const auto& info) { return std::string(info.param.name); });

// A surrender decides the duel before anything the board holds: the side
// that gave up loses with its life points as they stood, even at a board
// on which it would have won.
TEST_F(WinCheckTest, ASurrenderDecidesBeforeTheBoard) {
  const struct {
    const char* name;
    int surrendering;  // 1 the local player
    // A plain function pointer, so the lambdas capture nothing and get the duel and the test's
    // helpers as arguments.
    void (*board)(Duel& duel, WinCheckTest& test);
    int expected;
  } cases[] = {
      {"local, standing", 1, [](Duel&, WinCheckTest&) {}, DUEL_RESULT_LOSS},
      {"opponent, standing", 0, [](Duel&, WinCheckTest&) {}, DUEL_RESULT_WIN},
      {"local, the opponent at zero", 1, [](Duel& d, WinCheckTest&) { d.rec.player(0).life_points = 0; },
       DUEL_RESULT_LOSS},
      {"local, the opponent decked out", 1,
       [](Duel& d, WinCheckTest&) { d.rec.player(0).loss_flags |= loss_flag::kDeckedOut; }, DUEL_RESULT_LOSS},
      {"local, holding the pieces", 1, [](Duel&, WinCheckTest& t) { t.give_pieces(1); }, DUEL_RESULT_LOSS},
  };
  for (const auto& c : cases) {
    duel_start(duel(), 1, 0, 5);
    c.board(duel(), *this);
    // Written after the board is set up, so the surrendering side surely stands above zero. The
    // same 5600 is expected afterwards, which shows that the check does not touch the life points.
    duel().rec.player(c.surrendering).life_points = 5600;
    duel().rec.player(c.surrendering).loss_flags |= loss_flag::kSurrendered;
    EXPECT_EQ(duel_check_win(duel()), 1) << c.name;
    EXPECT_EQ(duel_get_result(duel()), c.expected) << c.name;
    EXPECT_EQ(duel().rec.player(c.surrendering).life_points, 5600) << c.name;
  }
}

// The check passes over a board on which it let the duel go on before; a
// change of what it reads is still seen.
TEST_F(WinCheckTest, AChangeAfterAnUndecidedCheckIsSeen) {
  struct Change {
    const char* name;
    void (*apply)(Duel& duel, WinCheckTest& test);
    int expected;
  };
  const Change changes[] = {
      {"opponent at zero", [](Duel& d, WinCheckTest&) { d.rec.player(0).life_points = 0; }, DUEL_RESULT_WIN},
      {"local decked out", [](Duel& d, WinCheckTest&) { d.rec.player(1).loss_flags |= loss_flag::kDeckedOut; },
       DUEL_RESULT_LOSS},
      {"pieces drawn", [](Duel&, WinCheckTest& t) { t.give_pieces(1); }, DUEL_RESULT_WIN},
      {"opponent surrenders", [](Duel& d, WinCheckTest&) { d.rec.player(0).loss_flags |= loss_flag::kSurrendered; },
       DUEL_RESULT_WIN},
  };
  for (const Change& c : changes) {
    duel_start(duel(), 1, 0, 5);
    // Asked twice so that the second call meets a board that has already been let through. The
    // changes below are then written straight into the records, without any call that announces
    // them, and the next check must still see them.
    for (int ask = 0; ask < 2; ++ask) EXPECT_EQ(duel_check_win(duel()), 0) << c.name;
    c.apply(duel(), *this);
    EXPECT_EQ(duel_check_win(duel()), 1) << c.name;
    EXPECT_EQ(duel_get_result(duel()), c.expected) << c.name;
  }
}

TEST_F(DuelFlowTest, LettersCountOnlyWhileTheirCardIsInForce) {
  duel_start(duel(), 0, 0, 5);
  PlayerBlock& pb = duel().rec.player(0);
  const CardNumber numbers[] = {card::kFourLettersWin, card::kFirstLetter, card::kSecondLetter, card::kThirdLetter,
                         card::kLastLetter};
  for (int i = 0; i < 5; ++i) {
    // The same layout as give_letters, built here for player 0 because this test uses the plain
    // fixture.
    pb.zones[5 + i].card = make_card_word(index_of(numbers[i]), 0);
    pb.zones[5 + i].state = zone_state::kFaceUp;
  }
  EXPECT_EQ(duel_has_letter_win(duel(), 0), 1);
  // Zone 5 holds the card that makes the letters count. With its effects pending the letters win
  // nothing, though all five cards are still face up.
  pb.zones[5].zone_flags |= zone_flag::kEffectsPending;
  EXPECT_EQ(duel_has_letter_win(duel(), 0), 0);
  // Put back first, so that the face-down letter in zone 9 is the only thing wrong in the last
  // check.
  pb.zones[5].zone_flags = 0;
  pb.zones[9].state = 0;  // a letter face down
  EXPECT_EQ(duel_has_letter_win(duel(), 0), 0);
}

TEST_F(DuelFlowTest, TheEndPostsTheSpecialWinForItsWinnerAndTheResultFromTheLocalSide) {
  duel_start(duel(), 0, 0, 5);
  // One frame posts the opening and four play it, which brings the duel to RUNNING before the
  // pieces are added to the drawn hand.
  for (int i = 0; i < 5; ++i) duel_frame(duel());
  PlayerBlock& opponent = duel().rec.player(1);
  for (const CardNumber n : kPieceCards) opponent.hand[opponent.hand_count++] = make_card_word(index_of(n), 1);
  run_to_end();
  const std::vector<DuelEvent> tail(headless.shell.log.end() - 2, headless.shell.log.end());
  // The special win names its winner, player 1, while the end event names the local player, 0, and
  // carries 1 for his loss. The special win must come first because both are posted in the same
  // step, in that order.
  EXPECT_EQ(tail, (std::vector<DuelEvent>{ev(EVT_ORMATH_WIN, 1), ev(EVT_DUEL_END, 0, 1)}));
  EXPECT_EQ(duel_get_result(duel()), DUEL_RESULT_LOSS);
}

TEST_F(DuelFlowTest, AReplayOfTheLogPlaysTheSameLogAndPostsNothing) {
  duel_start(duel(), 0, 0, 77);
  // Five frames reach the running state, and three more let it run before the life points are set
  // to zero.
  for (int i = 0; i < 8; ++i) duel_frame(duel());
  duel().rec.player(0).life_points = 0;
  run_to_end();
  const std::vector<DuelEvent> log = headless.shell.log;
  ASSERT_EQ(testing::played_events(), log);

  HeadlessDuel replay(cards);
  // Both duels record into the same list of played events, so the expected log is copied and the
  // list cleared before the replay starts.
  replay.duel.io.handlers = &testing::recording_handlers();
  replay.screen.setup_mode = SETUP_REPLAY_FILE;
  replay.shell.replay = log;
  testing::fill_test_decks(replay.duel);
  testing::played_events().clear();
  // The seed and the starting player must be those of the recorded duel, since the log's draws are
  // played on the decks shuffled here.
  duel_start(replay.duel, 0, 0, 77);
  int frames = 0;
  // The limit of 100 frames turns a replay that never ends into a failed expectation instead of a
  // hanging test.
  while (!duel_frame(replay.duel) && ++frames < 100) {
  }
  EXPECT_EQ(testing::played_events(), log);
  EXPECT_TRUE(replay.shell.log.empty());
  EXPECT_TRUE(replay.duel.rec.duel_mode & duel_mode::kReplayExhausted);
  // The final tick, the one that returns 1, clears the replay bit; kReplayExhausted stays set and
  // tells that the log was used up.
  EXPECT_FALSE(replay.duel.rec.is_replay());  // playback ends with the duel
  EXPECT_EQ(duel_get_fault(replay.duel).kind, EngineFault::None);
}

// A replay runs no win check: the end of the log carries the decision, taken
// again on the board the log has built.
TEST_F(DuelFlowTest, AReplayReachesTheSpecialWinsFlagsAndResultWhenItPlaysTheEnd) {
  HeadlessDuel replay(cards);
  replay.screen.setup_mode = SETUP_REPLAY_FILE;
  replay.shell.replay = {ev(EVT_ORMATH_WIN, 1), ev(EVT_DUEL_END, 0, 1)};
  testing::fill_test_decks(replay.duel);
  duel_start(replay.duel, 0, 0, 5);
  PlayerBlock& opponent = replay.duel.rec.player(1);
  // The pieces are dealt by hand before the first frame, because this short log has no draws. No
  // loss flag is set here, so the flags expected below must come from playing the log.
  for (const CardNumber n : kPieceCards) opponent.hand[opponent.hand_count++] = make_card_word(index_of(n), 1);
  int frames = 0;
  while (!duel_frame(replay.duel) && ++frames < 100) {
  }
  EXPECT_EQ(duel_get_fault(replay.duel).kind, EngineFault::None);
  EXPECT_TRUE(opponent.loss_flags & loss_flag::kFivePieces);
  EXPECT_FALSE(replay.duel.rec.player(0).loss_flags & loss_flag::kFivePieces);
  EXPECT_EQ(duel_get_result(replay.duel), DUEL_RESULT_LOSS);
}

// A duel between two CPU sides that goes round without either side losing
// life points or thinning its deck ends in a draw after so many turns; a
// duel with a human side is never ended so. The watch is asked on every
// rule step, several times a turn: a change in the middle of a turn counts
// when the watch is next asked, and one undone before it is asked again
// never happened for it.
TEST_F(DuelFlowTest, TwoCpuSidesWithoutProgressForTheirTurnsDrawAndAHumanSideNever) {
  struct Case {
    const char* name;
    int mode;
    void (*between)(Duel& duel);  // done between two looks of the turn before the last one watched
    int last_turn_watched;        // the check at this turn ends the duel; -1: none ends it
  };
  // The expected turns follow from k. A change at turn k - 1 restarts the count there, so the draw
  // comes at (k - 1) + k = 2k - 1; where the watch sees no progress it comes at k.
  const int k = kTurnsWithoutProgress;
  const Case cases[] = {
      {"nothing happens", SETUP_TWO_CPU, [](Duel&) {}, k},
      {"a player loses life points", SETUP_TWO_CPU, [](Duel& d) { duel_apply_lp_change(d, 1, -100); }, 2 * k - 1},
      {"a player's life points are written lower", SETUP_TWO_CPU,
       [](Duel& d) {
         // Life points written directly are announced first, unlike the cases that go through
         // duel_apply_lp_change.
         d.figures_edited();
         d.rec.player(0).life_points = 7000;
       },
       2 * k - 1},
      {"a player draws", SETUP_TWO_CPU, [](Duel& d) { deck_draw_to_hand(d, 0); }, 2 * k - 1},
      {"a player gains life points", SETUP_TWO_CPU, [](Duel& d) { duel_apply_lp_change(d, 0, 500); }, k},
      {"a card goes back to the top of the deck", SETUP_TWO_CPU,
       [](Duel& d) {
         // The draw and the return happen between two looks, so the deck is as large as before
         // when the watch is next asked, and the count runs on to k.
         deck_draw_to_hand(d, 1);
         PlayerBlock& pb = d.rec.player(1);
         const CardWord card = pb.hand[pb.hand_count - 1];
         hand_remove_card(d, 1, card);
         deck_insert_top(d, 1, card);
       },
       k},
      {"a human side", SETUP_SINGLE, [](Duel&) {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless.screen.setup_mode = c.mode;
    duel_start(duel(), 0, 0, 5);
    DuelRecords& rec = duel().rec;
    // Running to 3k takes the human side well past both k and 2k - 1, the turns at which the other
    // cases end.
    for (int turn = 0; turn <= 3 * k; ++turn) {
      rec.state.turn_count = static_cast<u16>(turn);
      int decided = duel_check_progress(duel());
      if (turn == k - 1) {
        c.between(duel());
        decided = duel_check_progress(duel());
      }
      // Asked again in the same turn, and the answers are joined: a repeated look must neither end
      // the duel early nor lose a decision already made.
      decided |= duel_check_progress(duel());
      EXPECT_EQ(decided, turn == c.last_turn_watched ? 1 : 0) << "turn " << turn;
      if (decided) break;
    }
    EXPECT_EQ(duel_get_result(duel()), c.last_turn_watched >= 0 ? DUEL_RESULT_DRAW : DUEL_RESULT_NONE);
  }
}

// The running duel ends there and posts a draw, which its replay takes from
// the end event: the board decides nothing.
TEST_F(DuelFlowTest, ADuelWithoutProgressEndsAsADrawAndItsReplayToo) {
  headless.screen.setup_mode = SETUP_TWO_CPU;
  duel_start(duel(), 0, 0, 31);
  // The fifth frame ends the start state, so the sixth is the first in which the running handler
  // and its checks run. The turn count is moved only after that.
  for (int i = 0; i < 6; ++i) duel_frame(duel());
  duel().rec.state.turn_count = kTurnsWithoutProgress;
  run_to_end();
  EXPECT_EQ(duel_get_result(duel()), DUEL_RESULT_DRAW);
  const std::vector<DuelEvent> log = headless.shell.log;
  ASSERT_FALSE(log.empty());
  // A draw is sent as 2, one less than DUEL_RESULT_DRAW, and the replay below has to get its
  // result from this value.
  EXPECT_EQ(log.back(), ev(EVT_DUEL_END, 0, 2));

  HeadlessDuel replay(cards);
  replay.screen.setup_mode = SETUP_REPLAY_FILE;
  replay.shell.replay = log;
  testing::fill_test_decks(replay.duel);
  duel_start(replay.duel, 0, 0, 31);
  int frames = 0;
  while (!duel_frame(replay.duel) && ++frames < 100) {
  }
  EXPECT_EQ(duel_get_fault(replay.duel).kind, EngineFault::None);
  EXPECT_EQ(duel_get_result(replay.duel), DUEL_RESULT_DRAW);
}

int g_phase_calls[3];
// Finishes on its second call and phase_b on its first, so the driver is seen both staying on a
// procedure and moving past one. The counters are global and have to be zeroed before use.
int phase_a(Duel&) { return ++g_phase_calls[0] >= 2; }
int phase_b(Duel&) { return ++g_phase_calls[1] >= 1; }

TEST_F(DuelFlowTest, TheHumanDriverRunsItsProceduresInTurnWithAFreshStep) {
  const DuelStep table[] = {phase_a, phase_b};
  FlowSteps steps;
  steps.human_phase_table = table;
  duel().io.steps = &steps;
  g_phase_calls[0] = g_phase_calls[1] = 0;
  duel().rec.state.phase_word = 0x0500;  // a step left from before
  EXPECT_EQ(phase_run_human(duel()), 0);
  // An unfinished procedure leaves the word alone: the index is still 0 and the step 5 belongs to
  // that procedure.
  EXPECT_EQ(duel().rec.state.phase_word, 0x0500);
  EXPECT_EQ(phase_run_human(duel()), 0);
  // phase_a has finished, so the index rises to 1 and the old step is dropped; phase_b would
  // otherwise start at step 5.
  EXPECT_EQ(duel().rec.state.phase_word, 0x0001);
  EXPECT_EQ(phase_run_human(duel()), 0);
  EXPECT_EQ(duel().rec.state.phase_word, 0x0002);
  // Index 2 equals the table's size, so nothing is called and the word keeps its value.
  EXPECT_EQ(phase_run_human(duel()), 1);  // past the table
}

TEST(DuelHalves, RoundUpAndDown) {
  // Half of 1001 is 500.5, so the two functions differ by one; for even values such as 1000 they
  // agree.
  EXPECT_EQ(duel_half_up(1001), 501);
  EXPECT_EQ(duel_half_down(1001), 500);
  EXPECT_EQ(duel_half_up(1000), 500);
  EXPECT_EQ(duel_half_down(0), 0);
}

}  // namespace
}  // namespace engine
