// Posting events, the event pump with its LAN hand-shake, the follower that
// plays the peer's events, and the dispatch by code under the handler
// contract:
//
// A handler is called once per tick while play_step's running bit (14) is
// set. It reads EventQueue.current, keeps its step in bits 0-6 (0 on the
// first call), may count in bits 7-13, and clears bit 14 when its work and
// animation are done (waiting while the screen reports a running effect).
#pragma once

#include <array>

#include "engine/state/duel.h"
#include "engine/state/duel_event.h"

namespace engine {

using EventHandler = void (*)(Duel&);

// The handler of each code 0-256; a null entry finishes at once.
struct EventHandlerTable {
  std::array<EventHandler, kLastEventCode + 1> handler{};
};

// The engine's own playback handler of a code; null when it has none.
EventHandler engine_event_handler(u16 code);
// Every code with its player: the engine's handlers, and for the screen's
// codes the handlers of screen_events.h, which present them through the
// ScreenPort.
const EventHandlerTable& default_event_handlers();

// The one way the rules change the board: queues the event and logs it for
// the replay. Does nothing in replay playback.
void evt_post(Duel& duel, u16 code_word, u16 param1 = 0, u16 param2 = 0, u16 param3 = 0);
// evt_post of a code on behalf of a player (the player goes into the code word).
inline void evt_post_for(Duel& duel, u16 code, int player, u16 param1 = 0, u16 param2 = 0, u16 param3 = 0) {
  evt_post(duel, event_code_word(code, player), param1, param2, param3);
}
// The same with a card number in the first parameter.
inline void evt_post(Duel& duel, u16 code_word, CardNumber card, u16 param2 = 0, u16 param3 = 0) {
  evt_post(duel, code_word, card_number_value(card), param2, param3);
}
inline void evt_post_for(Duel& duel, u16 code, int player, CardNumber card, u16 param2 = 0, u16 param3 = 0) {
  evt_post(duel, event_code_word(code, player), card_number_value(card), param2, param3);
}
// Queues only (no conversion, no logging, also in replay playback).
void evt_post_quiet(Duel& duel, u16 code_word, u16 param1, u16 param2, u16 param3);
// Moves replay records into the event queue without logging them: one, or
// all up to the end of the log.
void duel_feed_replay(Duel& duel, bool all);

// Plays the current event one step.
void evt_dispatch(Duel& duel);
// One step of the pump; nonzero while it is busy.
int evt_pump(Duel& duel);
// One step of the follower of a LAN duel.
int evt_follow(Duel& duel);

// Whether an event from outside (a replay log or the LAN peer) may be played
// on the current board: player bit, zones, indexes within the counts, card
// numbers that map to a card, parameters that index tables.
bool evt_is_valid(const Duel& duel, const DuelEvent& event);

// Ends the duel with a fault the screen reports.
void duel_raise_fault(Duel& duel, EngineFault kind, const DuelEvent& event);

inline void play_step_finish(Duel& duel) { duel.rec.events.play_step &= ~play_step::kRunning; }
inline bool play_step_running(const Duel& duel) { return duel.rec.events.play_step & play_step::kRunning; }

}  // namespace engine
