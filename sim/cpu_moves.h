// The CPU and the random-legal side play by the player's rules: every
// summon, set and activation such a side makes is one the action menu (or
// the response menu) would offer a player at the pointer at that moment, and
// goes through the same procedure. These checks look at what a step of the
// side recorded or started, on a copy of the duel (the offer's tests may
// write the records, a choice list say, and the live duel keeps its own):
// empty when the move is one the rules offer, else what the side did.
#pragma once

#include <string>

#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace duel_sim {

// What a step of the CPU's turn may change: the chosen action and the
// pending summon, as they stood before it.
struct MoveWatch {
  engine::u16 action_mask = 0;
  engine::u16 summon_state = 0;
};
MoveWatch watch_moves(const engine::Duel& duel);

// The move the player's turn step made since `before`: an action recorded
// for the engine to carry out must be one the action menu offers the player
// for that card at its place, and a summon from the hand or a flip summon is
// only ever started by that action's procedure, never by the step itself.
std::string cpu_move_fault(const engine::Duel& duel, int player, const MoveWatch& before);

// The card the player chose to answer the link `below` with (or the
// collected triggers, without a link): one the response menu offers him.
std::string cpu_response_fault(const engine::Duel& duel, int player, const engine::ChainLink* below);

}  // namespace duel_sim
