/*
 * Checks how events travel from posting to playback in a headless duel. evt_post puts an event
 * into the queue and the shell's log, evt_pump takes the oldest one, holds it against the board
 * and calls its handler, and the fixture's recording handlers fill played_events. In replay
 * playback the records come from the shell's replay list instead. Faults are part of the contract
 * under test: each is raised once, and the pump must not be called again for the event that caused
 * it.
 */
#include "engine/flow/event_queue.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_test_fixture.h"
#include "engine/state/flags.h"

namespace engine {
namespace {

using testing::played_events;

class EventQueueTest : public testing::DuelFixture {
 protected:
  EventQueueTest() {
    duel().rec.setup.version = 1100;
    // Runs after the setup is filled in. The tests count from an empty queue and an empty log, so
    // nothing may be left over from here.
    duel_init(duel());
  }
  u16 card_index() const { return index_of(testing::vanilla_card(2)); }
};

TEST_F(EventQueueTest, PostTurnsCardIndexesIntoNumbersForTheCodesThatCarryCards) {
  struct Case {
    u16 code, expected_p1, expected_p2;
  };
  // The same word goes into both parameters, so the logged event shows which of them was
  // converted. The last case converts neither.
  const u16 card = static_cast<u16>(card_index() | 0x1000);  // owner bit kept
  const u16 number = static_cast<u16>(card_number_value(testing::vanilla_card(2)) | 0x1000);
  for (const Case c : {Case{EVT_DECK_TO_HAND, number, card}, Case{EVT_GRAVE_PUT, number, card},
                       Case{EVT_ZONE_SET_CARD, card, number}, Case{EVT_CARD_PUT, card, number},
                       Case{EVT_EFFECT_SHOW, card, card}}) {
    // Only the log is emptied between cases. The queue keeps growing, which is why the newest
    // event is looked up at count - 1.
    headless.shell.log.clear();
    evt_post(duel(), c.code, card, card, 7);
    ASSERT_EQ(headless.shell.log.size(), 1u);
    const DuelEvent& e = headless.shell.log[0];
    EXPECT_EQ(e.param1, c.expected_p1) << "code " << c.code;
    EXPECT_EQ(e.param2, c.expected_p2) << "code " << c.code;
    EXPECT_EQ(e.param3, 7);
    EXPECT_EQ(duel().rec.events.events[duel().rec.events.count - 1], e);
  }
}

TEST_F(EventQueueTest, EachShuffleCarriesAFreshDrawOfTheEngineGenerator) {
  duel().rec.random.seed(3);
  // The two 999s must not survive: posting replaces the first parameter with the draw and sets the
  // second to 0, while the third is kept.
  evt_post(duel(), event_code_word(EVT_DECK_SHUFFLE, 1), 999, 999, 5);
  evt_post(duel(), event_code_word(EVT_DECK_SHUFFLE, 1), 999, 999, 5);
  DuelRandom expected;
  // A second generator with the same seed draws in step with the duel's own, one draw for each
  // shuffle, so the expected values need no fixed numbers.
  expected.seed(3);
  const auto& log = headless.shell.log;
  EXPECT_EQ(log[0], (DuelEvent{event_code_word(EVT_DECK_SHUFFLE, 1), static_cast<u16>(expected.draw()), 0, 5}));
  EXPECT_EQ(log[1].param1, static_cast<u16>(expected.draw()));
  EXPECT_NE(log[0].param1, log[1].param1);
}

TEST_F(EventQueueTest, ReplayPlaybackPostsNothing) {
  duel().rec.duel_mode |= duel_mode::kReplay;
  evt_post(duel(), EVT_DUEL_START);
  EXPECT_EQ(duel().rec.events.count, 0);
  EXPECT_TRUE(headless.shell.log.empty());
  evt_post_quiet(duel(), EVT_DUEL_START, 0, 0, 0);  // the replay feed still queues
  EXPECT_EQ(duel().rec.events.count, 1);
  EXPECT_TRUE(headless.shell.log.empty());
}

TEST_F(EventQueueTest, AFullQueueEndsTheDuelWithAFaultAndTheLogKeepsEveryEvent) {
  // Runs up to and including the capacity, so 257 events are posted with the parameters 0 to 256.
  // The last finds the queue full and becomes the event of the fault, but posting still goes on to
  // log it.
  for (int i = 0; i <= kEventQueueCapacity; ++i) evt_post(duel(), EVT_EFFECT_SHOW, static_cast<u16>(i));
  EXPECT_EQ(duel().rec.events.count, kEventQueueCapacity);
  EXPECT_EQ(headless.shell.log.size(), 257u);
  EXPECT_EQ(duel_get_fault(duel()).kind, EngineFault::QueueFull);
  EXPECT_EQ(duel_get_fault(duel()).event.param1, 256);
  EXPECT_EQ(duel_tick(duel()), 1);
  EXPECT_TRUE(played_events().empty());
}

TEST_F(EventQueueTest, ThePumpPlaysInPostingOrderAndRetiresAQuickEventInTheSameCall) {
  for (u16 i = 1; i <= 3; ++i) evt_post(duel(), EVT_EFFECT_SHOW, static_cast<u16>(testing::kFirstVanilla + i));
  EXPECT_EQ(evt_pump(duel()), 1);  // more events wait
  EXPECT_EQ(duel().rec.events.count, 2);
  // The high byte holds the pump's step. Back at 0 means that the next call takes a new event.
  EXPECT_EQ(duel().rec.state.event_pump >> 8, 0);  // taken, played and retired
  EXPECT_EQ(evt_pump(duel()), 1);
  // The third call plays the last event and, with nothing left behind it, already reports idle.
  EXPECT_EQ(evt_pump(duel()), 0);
  ASSERT_EQ(played_events().size(), 3u);
  for (u16 i = 0; i < 3; ++i) EXPECT_EQ(played_events()[i].param1, testing::kFirstVanilla + i + 1);
  EXPECT_EQ(evt_pump(duel()), 0);  // idle
}

TEST_F(EventQueueTest, CodesWithoutAHandlerFinishAtOnce) {
  duel().io.handlers = nullptr;  // the engine's own table: these codes have none
  // 0, 300 and 0x0FFF lie outside the table's range, while 9 and 16 are inside it with a null
  // entry. Both ways lead to play_step_finish in evt_dispatch.
  for (u16 code : {0, 9, 16, 300, 0x0FFF}) {
    evt_post_quiet(duel(), code, 1, 2, 3);
    EXPECT_EQ(evt_pump(duel()), 0) << "code " << code;
    EXPECT_FALSE(play_step_running(duel()));
  }
}

// A handler that animates: step 0 starts, step 1 counts three frames in the
// counter bits and then finishes.
void slow_handler(Duel& duel) {
  u32& w = duel.rec.events.play_step;
  if ((w & play_step::kStepMask) == 0) {
    // The step is in the lowest bits of the word, so adding 1 moves from step 0 to step 1 and
    // leaves the counter alone.
    w += 1;
    return;
  }
  const u32 counter = (w & play_step::kCounterMask) >> play_step::kCounterShift;
  if (counter < 3) {
    w += 1u << play_step::kCounterShift;
    return;
  }
  testing::record_and_finish(duel);
}

TEST_F(EventQueueTest, AHandlerRunsOneStepPerTickAndTheNextEventWaitsForIt) {
  EventHandlerTable table = testing::recording_handlers();
  table.handler[EVT_SUMMON] = slow_handler;
  duel().io.handlers = &table;
  // Step and counter bits are all set, as if left by an earlier event. If the pump did not clear
  // them, slow_handler would see a full counter and finish on its first call.
  duel().rec.events.play_step = 0x3FFF | (1u << 20);  // stale steps; bits above 14 are kept
  evt_post(duel(), EVT_SUMMON, testing::kFirstVanilla, 2, 1);
  evt_post(duel(), EVT_EFFECT_SHOW, testing::kFirstVanilla);
  int busy_ticks = 0;
  while (played_events().empty()) {
    ASSERT_EQ(evt_pump(duel()), 1);
    ++busy_ticks;
  }
  EXPECT_EQ(busy_ticks, 5);  // start, three counted frames, finish
  // The fifth call still reported busy because this second event was waiting, not because the
  // handler was.
  EXPECT_EQ(duel().rec.events.count, 1);
  EXPECT_TRUE(duel().rec.events.play_step & (1u << 20));
  EXPECT_EQ(evt_pump(duel()), 0);
  EXPECT_EQ(played_events().size(), 2u);
}

TEST_F(EventQueueTest, ReplayPlaybackFeedsOneRecordEachTimeTheQueueEmpties) {
  duel().rec.duel_mode |= duel_mode::kReplay;
  const u16 card = testing::kFirstVanilla;
  headless.shell.replay = {{EVT_EFFECT_SHOW, card, 0, 0}, {EVT_EFFECT_SHOW, card, 1, 0}};
  // The pump asks for a record only after it has retired an event. On an empty queue it reports
  // idle, so the first record must be fed from outside.
  duel_feed_replay(duel(), false);
  EXPECT_EQ(duel().rec.events.count, 1);
  EXPECT_EQ(evt_pump(duel()), 1);  // played the first, fed the second
  EXPECT_EQ(duel().rec.events.count, 1);
  // Finding the end of the log still counts as a busy call; only the one after it is idle.
  EXPECT_EQ(evt_pump(duel()), 1);  // played the second, found the log at its end
  EXPECT_TRUE(duel().rec.duel_mode & duel_mode::kReplayExhausted);
  EXPECT_EQ(evt_pump(duel()), 0);
  EXPECT_EQ(played_events().size(), 2u);
}

TEST_F(EventQueueTest, EventsFromOutsideAreCheckedAgainstTheBoard) {
  PlayerBlock& p1 = duel().rec.player(1);
  p1.hand[0] = make_card_word(card_index(), 1);
  // Only player 1 has a card in hand, so the same parameters can be valid for one player and
  // invalid for the other.
  p1.hand_count = 1;
  const u16 known = testing::kFirstVanilla;
  struct Case {
    DuelEvent event;
    bool valid;
  };
  // The rows are only checked and not played, so each one meets the same board. Many come in pairs
  // around a limit: flag 31 is accepted and 32 refused, and in the link events the high byte 0x1F
  // is link 31 and 0x20 is link 32.
  const Case cases[] = {
      {{EVT_EFFECT_SHOW, known, 0, 0}, true},
      {{EVT_EFFECT_SHOW, 4000, 0, 0}, false},                       // names no card
      {{EVT_GRAVE_PUT, static_cast<u16>(known | 0x1000), 0, 0}, true},
      {{EVT_GRAVE_PUT, 0x1005, 0, 0}, false},
      {{event_code_word(EVT_HAND_TO_GRAVE, 1), 0, 1, 0}, true},
      {{event_code_word(EVT_HAND_TO_GRAVE, 1), 1, 1, 0}, false},    // past the hand
      {{event_code_word(EVT_HAND_TO_GRAVE, 0), 0, 1, 0}, false},    // player 0's hand is empty
      {{EVT_CARD_FLIP, 10, 1, 0}, true},
      {{EVT_CARD_FLIP, 11, 1, 0}, false},
      {{EVT_CARD_DESTROY, 0x03FF, 1, 0}, true},                     // a battle copy
      {{event_code_word(EVT_CARD_DESTROY, 1), 0x0B00, 1, 2}, true}, // player 1's hand card 0
      {{event_code_word(EVT_CARD_DESTROY, 1), 0x0B01, 1, 2}, false},
      {{event_code_word(EVT_CARD_DESTROY, 1), 0x0E00, 1, 2}, false},  // not from the graveyard
      {{EVT_ZONE_MOVE, 0x0401, 0x0B00, 0}, true},
      {{EVT_ZONE_MOVE, 0x0402, 0x0100, 0}, false},                  // player 2
      {{EVT_DUEL_FLAG, 31, 1, 0}, true},
      {{EVT_DUEL_FLAG, 32, 1, 0}, false},
      {{EVT_LINK_SET, 0x1F0B, 0, 0}, true},
      {{EVT_LINK_SET, 0x2000, 0, 0}, false},                        // link index 32
      {{EVT_FIELD_CHANGE, 15, 0, 0}, false},
      {{EVT_DICE_ROLL, 0, 3, 0}, false},
      {{EVT_MOVE_BY_SERIAL, 0x0520, 0x0017, 0}, false},             // location 16
      // Chain links stand in a zone, a pile or no place (31).
      {{EVT_CHAIN_ADD, LOC_GRAVEYARD, 1, 0}, true},
      {{EVT_CHAIN_RESOLVE, 31, 16, 0}, true},
      {{EVT_CHAIN_ADD, 16, 1, 0}, false},
      {{EVT_CHAIN_ADD, 30, 1, 0}, false},
      {{EVT_CHAIN_ADD, 3, 17, 0}, false},
      {{EVT_NEGATE, 31, 1, 0}, true},
      {{EVT_NEGATE, LOC_HAND, 2, 0}, false},
      {{EVT_ACTIVATE, known, 0x051F, 0}, true},
      {{EVT_ACTIVATE, known, 0x0510, 0}, false},
      {{300, 0xFFFF, 0xFFFF, 0xFFFF}, true},                         // reaches no handler
  };
  for (const Case& c : cases) EXPECT_EQ(evt_is_valid(duel(), c.event), c.valid) << "code " << event_code(c.event);
}

TEST_F(EventQueueTest, AnInvalidReplayEventEndsPlaybackWithAFaultBeforeAnyHandlerSeesIt) {
  duel().rec.duel_mode |= duel_mode::kReplay;
  const DuelEvent bad{EVT_HAND_TO_GRAVE, 40, 1, 0};
  headless.shell.replay = {{EVT_EFFECT_SHOW, testing::kFirstVanilla, 0, 0}, bad, {EVT_DUEL_START, 0, 0, 0}};
  duel_feed_replay(duel(), false);
  // The fault has to be checked after each call. The pump reports busy for a refused event and has
  // already moved on to its dispatch step, so another call would hand the event to its handler.
  while (evt_pump(duel()) && duel_get_fault(duel()).kind == EngineFault::None) {
  }
  EXPECT_EQ(duel_get_fault(duel()).kind, EngineFault::InvalidEvent);
  EXPECT_EQ(duel_get_fault(duel()).event, bad);
  EXPECT_EQ(played_events().size(), 1u);
  EXPECT_EQ(duel_tick(duel()), 1);
  // The tick that reports the fault also takes the duel out of replay mode.
  EXPECT_FALSE(duel().rec.is_replay());
}

// Rules that go round in a circle keep posting while the board stays the
// same: the duel ends with a fault instead of spinning.
TEST_F(EventQueueTest, RulesThatPostWithoutChangingTheBoardEndTheDuel) {
  const auto post_and_play = [&](u32 posts) {
    for (u32 i = 0; i < posts && duel_get_fault(duel()).kind == EngineFault::None; ++i) {
      evt_post(duel(), EVT_EFFECT_SHOW, testing::kFirstVanilla, 0, 0);
      // Empties the queue after each post, so the stall is reached before the queue could ever
      // fill up.
      while (evt_pump(duel())) {
      }
    }
  };
  post_and_play(kMostPostsWithoutChange);
  // Life points are part of the board signature. The next post sees a new signature and sets the
  // count to 0 without counting itself, so a limit of N leaves the count at N - 1 after N posts.
  duel().rec.player(1).life_points -= 100;  // the board moves on: the count starts again
  post_and_play(kMostPostsWithoutChange);
  EXPECT_EQ(duel_get_fault(duel()).kind, EngineFault::None);
  // The first of these posts brings the count to the limit, which is still allowed; the second
  // goes past it and raises the fault.
  post_and_play(2);
  EXPECT_EQ(duel_get_fault(duel()).kind, EngineFault::Stalled);
  EXPECT_EQ(duel_get_fault(duel()).event, (DuelEvent{EVT_EFFECT_SHOW, testing::kFirstVanilla, 0, 0}));
  EXPECT_EQ(duel_tick(duel()), 1);
}

TEST_F(EventQueueTest, AnEventTheRulesPostOutsideItsDescriptionEndsTheDuelWithAFault) {
  evt_post(duel(), EVT_EFFECT_SHOW, testing::kFirstVanilla, 0, 0);
  // Posting does not check parameters, so this event is queued and logged like the others. The
  // pump refuses it when its turn comes, and the event behind it is never played.
  evt_post(duel(), EVT_DICE_ROLL, 7, 0, 0);
  evt_post(duel(), EVT_DUEL_START);
  while (evt_pump(duel()) && duel_get_fault(duel()).kind == EngineFault::None) {
  }
  // Outside replay playback the bad event came from the rules themselves, so it gets a different
  // fault from the one for a bad replay record.
  EXPECT_EQ(duel_get_fault(duel()).kind, EngineFault::PostedInvalidEvent);
  EXPECT_EQ(duel_get_fault(duel()).event, (DuelEvent{EVT_DICE_ROLL, 7, 0, 0}));
  EXPECT_EQ(played_events().size(), 1u);
  EXPECT_STREQ(engine_fault_name(duel_get_fault(duel()).kind), "an event posted outside its description");
}

}  // namespace
}  // namespace engine
