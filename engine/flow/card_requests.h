// Card-move requests: after a handler has changed the records, it tells the
// duel screen's card sprites to follow through one request kept in
// ScreenLink. The tick runs one step of the pending request per call and
// neither plays events nor runs the rules while one is pending. At most one
// request is pending; a new one replaces it.
#pragma once

#include "engine/state/duel.h"

namespace engine {

enum CardRequestKind : int {
  CARD_REQUEST_TURN = 1,    // the sprite of a zone turns in place (kinds 1 and 2 alike)
  CARD_REQUEST_TURN_2 = 2,
  CARD_REQUEST_MOVE = 3,    // the sprite travels, with graveyard and pile bookkeeping
  CARD_REQUEST_MOVE_DIRECT = 4,  // the sprite stands at its new place at once
  CARD_REQUEST_APPEAR = 5,  // a new sprite is placed
  CARD_REQUEST_SWAP = 6,    // the sprites of two places exchange places
};

// The packed turn value of kinds 1 and 2.
constexpr u32 make_card_turn(int player, int zone, bool defence, bool face_up) {
  return static_cast<u32>((player & 1) | (zone & 0xFF) << 8 | (defence ? 1u : 0u) << 16 | (face_up ? 1u : 0u) << 24);
}

void duel_request_card_turn(Duel& duel, int kind, u32 turn_value);
// Returns the request word written (7).
int duel_request_card_move(Duel& duel, u16 card_index, LocationWord from, LocationWord to);
void duel_request_card_move_direct(Duel& duel, u16 card_index, LocationWord from, LocationWord to);
void duel_request_card_appear(Duel& duel, u16 card_index, LocationWord at);
void duel_request_card_swap(Duel& duel, LocationWord from, LocationWord to);

bool card_request_pending(const Duel& duel);
int card_request_kind(const Duel& duel);
int card_request_step(const Duel& duel);

// Runs one step of the pending request: 1 while one of kinds 1-6 is pending,
// else 0 (nothing is done).
int duel_run_move_request(Duel& duel);

}  // namespace engine
