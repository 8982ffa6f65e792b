// The engine's entry: the start of a duel, one tick per frame, the three
// top-level duel states.
#pragma once

#include "engine/flow/card_requests.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel.h"

namespace engine {

enum DuelTopState : u8 {
  DUEL_STATE_START = 0,
  DUEL_STATE_RUNNING = 1,
  DUEL_STATE_END = 2,
  DUEL_STATE_OVER = 3,
};

// Called by the duel screen once before the first frame of a duel.
void duel_start(Duel& duel, int local_player, int first_player, u32 seed);
// Clears the duel's records, deals and shuffles both decks, sets the life
// points; returns 1.
int duel_init(Duel& duel);
// One engine step per duel-screen frame; 1 when the duel is over.
int duel_frame(Duel& duel);
int duel_tick(Duel& duel);
// The part of a tick that the board and the records drive: the card-move
// request, the event pump, then the duel state's step; no message of the
// LAN peer is read and no screen command is run. 1 when the duel is over.
int duel_tick_rules(Duel& duel);
// 0 undecided, DUEL_RESULT_WIN, _LOSS or _DRAW from the local player's side.
int duel_get_result(const Duel& duel);
// How a decided duel ended, in the order the win check tests it (a
// surrender first: it empties the surrendering side's life points).
enum class DuelEnding : u8 {
  Undecided,
  Surrender,   // the local player gave up
  DeckOut,     // a side had to draw from an empty deck
  SpecialWin,  // the five pieces or the five letters
  LifePoints,  // a side's life points ran out (both: a draw)
  Stalemate,   // the duel stopped moving and was called a draw
};
DuelEnding duel_get_ending(const Duel& duel);
// The fault that ended the duel, EngineFault::None for an ordinary end.
const EngineFaultRecord& duel_get_fault(const Duel& duel);
// What a fault is, in words for a report.
const char* engine_fault_name(EngineFault kind);

// In a LAN duel: this machine has decided the duel and waits for the peer's
// word that it ends too (its last events played there, its own end told).
bool duel_end_awaits_peer(const Duel& duel);
// The player goes on without that word: once this machine's last events have
// been played on both boards the duel ends with the result it decided (the
// link closes with the next tick); before, the link breaks.
void duel_end_without_peer(Duel& duel);

int duel_state_start(Duel& duel);
int duel_state_running(Duel& duel);
int duel_state_end(Duel& duel);

int phase_run_human(Duel& duel);


}  // namespace engine
