// The engine's own pending-work steps that the duel flow gives their turn
// each tick. Each answers nonzero while it has work. An empty entry has none,
// so the flow runs before the subsystems behind them exist; the engine's
// assembly fills the table as they arrive.
#pragma once

#include <span>

#include "engine/state/duel.h"

namespace engine {

using DuelStep = int (*)(Duel&);

struct FlowSteps {
  DuelStep read_input = nullptr;           // pointer and commands into ScreenLink
  DuelStep screen_commands = nullptr;      // the screen-command step
  DuelStep run_dialog = nullptr;
  DuelStep req_process = nullptr;
  DuelStep summon_run = nullptr;
  DuelStep run_action_menu = nullptr;
  DuelStep chain_run = nullptr;
  DuelStep chain_collect_triggers = nullptr;
  DuelStep phase_run_remote = nullptr;
  // The human turn player's procedures, run one after the other.
  std::span<const DuelStep> human_phase_table{};
  // The human's pointer and action menu, run each tick of his main phases.
  DuelStep pointer_menu = nullptr;
  // The battle machine: one step per call, 1 when the battle is over; an
  // empty entry stands in with a battle phase that ends at once.
  DuelStep battle_run_step = nullptr;
  // Whether the player may enter the battle phase with an attack; an empty
  // entry: never.
  int (*battle_can_attack)(Duel&, int player) = nullptr;
  // The battle a request asks for (one step per call, 1 when done); an empty
  // entry ends the request at once.
  DuelStep request_battle = nullptr;
  // Starts a special summon of `card` for the player into the first free
  // monster zone (source location -1: `source_index` is the zone); negative
  // when no monster zone is free.
  int (*summon_start_special)(Duel&, int player, CardWord* card, bool face_up, int position_bits,
                              int source_location, int source_index) = nullptr;
  // LAN messages the flow does not know itself: answers 1 when it handled
  // the message in the receive buffer, 0 when the code is unknown.
  DuelStep net_message = nullptr;
  // The battle's damage calculation without display (the stats of both
  // sides, then the damage), replayed by the engine's battle events.
  DuelStep battle_calc_stats = nullptr;
  DuelStep battle_resolve_damage = nullptr;
  // Rewrites the player's attack-ready mask as if no monster had attacked.
  int (*battle_refresh_ready_mask)(Duel&, int player) = nullptr;
  // Marks the chain link below the top negated (and sent to the graveyard
  // when asked); nothing while the chain holds one link or none.
  void (*chain_negate_below_top)(Duel&, bool to_grave) = nullptr;
  // A local human's answer to a chain link (the yes/no question and the
  // action menu over the cards that may respond): 0 while he decides, 1 when
  // he chose a card (recorded in DuelState's chosen-action words as the CPU
  // records its choice), -1 when he does not respond. Empty: no response.
  int (*chain_ask_response)(Duel&, int player, const ChainLink& below) = nullptr;
  // One step of playing the chosen hand spell or trap as a response to the
  // chain's top link (the chosen action's step runs on until it was added).
  // Empty: the card is not played.
  DuelStep play_hand_response = nullptr;
  // Queues a triggered effect (packed trigger word, card handle, data) on
  // the pending list when the card's rules allow it; 1 when added.
  int (*chain_add_triggered)(Duel&, u32 packed_word, CardHandle handle, u32 data) = nullptr;
};

// Runs a step, treating an empty entry as one with no work.
inline int run_step(DuelStep step, Duel& duel) { return step ? step(duel) : 0; }

}  // namespace engine
