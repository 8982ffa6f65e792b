// The turn: six turn steps run one after the other by the turn player's
// driver (turn start, draw, standby, main, end, turn change). Each step is
// called once per tick while the rules may run, keeps its sub-step in the
// high byte of the phase word, posts the events of its phase and answers 1
// when it is done. The standby and end steps also run the per-card phase
// rules: tables of small check procedures, one per card rule.
#pragma once

#include <span>

#include "engine/flow/turn/phase_watches.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/turn/phase_work.h"
#include "engine/state/duel.h"

namespace engine {

enum TurnStep : u8 {
  TURN_STEP_START = 0,
  TURN_STEP_DRAW = 1,
  TURN_STEP_STANDBY = 2,
  TURN_STEP_MAIN = 3,
  TURN_STEP_END = 4,
  TURN_STEP_CHANGE = 5,
};

// The turn steps.
int phase_turn_start(Duel& duel);
int phase_draw(Duel& duel);
int phase_standby(Duel& duel);
int phase_main_human(Duel& duel);
int phase_end(Duel& duel);
int phase_turn_change(Duel& duel);

// The human's seven turn procedures (the seventh empty).
std::span<const DuelStep> human_phase_table();
// The CPU's: the same with its own main step.
struct CpuPhaseTable {
  DuelStep entries[7];
};
constexpr CpuPhaseTable make_cpu_phase_table(DuelStep main_step) {
  return CpuPhaseTable{{phase_turn_start, phase_draw, phase_standby, main_step, phase_end, phase_turn_change, nullptr}};
}
// The CPU's driver over its table: clears nothing itself, runs the procedure
// of the phase word's low byte and raises it when done; 1 at the empty entry.
int phase_run_table(Duel& duel, std::span<const DuelStep> table);

// The battle phase of a main step: whether the player may enter it with an
// attack; its start (clears the battle step and the end-after-battle bit);
// its machine, one step per call, 1 when the battle is over (a battle phase
// that ends at once while the battle machine is not there).
bool phase_can_enter_battle(Duel& duel, int player);
void phase_battle_begin(Duel& duel);
int phase_battle_run(Duel& duel);

// The life points an upkeep card asks each standby phase; 0 for any other.
int phase_upkeep_cost(CardNumber card_number);
// Whether the card is kept by a tribute in each standby phase of its controller.
bool phase_upkeep_by_tribute(CardNumber card_number);

// A check of the standby or end phase: the card it watches, the place it
// looks for it, and its procedure, which answers 1 when it has nothing
// (more) to do, 0 when it acted and wants to be called again.
struct PhaseCheck {
  CardNumber card_number;
  int (*run)(Duel& duel, int player, CardNumber card_number);
  phase_watch::Place place = phase_watch::Place::Piles;
};
std::span<const PhaseCheck> standby_check_table();
std::span<const PhaseCheck> end_check_table();

// The end-phase cards whose effect is offered from a pile.
struct EndPhaseTriggerCard {
  CardNumber card_number;
  u16 location;
  u16 ask;
};
std::span<const EndPhaseTriggerCard> end_phase_trigger_cards();

// Fills the turn's steps into a flow table: the dialog and request steps and
// the human's phase table.
void fill_turn_steps(FlowSteps& steps);
// Fills every step that stands: the chain's and the turn's, and the LAN
// messages of the requests and of the chain.
void fill_duel_steps(FlowSteps& steps);
// The engine's one assembly of every step that stands, filled once: what
// every duel is wired to (the duel screen's and duel_sim's alike).
const FlowSteps& duel_flow_steps();

}  // namespace engine
