/*
 * Checks one step of a computer-run side against what the menus would offer, returning an empty
 * string for a move that passes and a one-line description for one that does not. The caller takes
 * a snapshot with watch_moves before the step and hands it to cpu_move_fault afterwards, which
 * judges only what is new since then. cpu_response_fault needs no snapshot, as it reads the chosen
 * action as it stands. Menu questions are put to a copied duel, while the faults are worded from
 * the live one.
 */
#include "sim/cpu_moves.h"

#include <cstdio>

#include "effects/chain/response_window.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/action_words.h"
#include "engine/actions/pointer_actions.h"
#include "engine/state/board_basics.h"
#include "engine/state/flags.h"
#include "engine/state/summon_record.h"

namespace duel_sim {

using namespace engine;

namespace {

// Indexed by action code, so the order must follow the ACT_ values; the tests match parts of these
// words.
const char* const kActionNames[] = {"summon",          "flip summon", "attack",      "activation", "set",
                                    "to defence",      "to attack",   "next step",   "surrender",  "nothing",
                                    "own summon",      "own set",     "pile view"};

std::string describe(const Duel& duel, const char* what, const ChosenAction& chosen, int code) {
  // The 13 names cover codes 0 to 12; a code of 13 or a negative one prints "?" instead of reading
  // outside the table.
  const char* name = code >= 0 && code < static_cast<int>(std::size(kActionNames)) ? kActionNames[code] : "?";
  char text[160];
  // Card index 0 means no card, so it prints as card 0 without a number lookup.
  std::snprintf(text, sizeof text, "%s: %s of card %u (player %d, location %d, index %d)", what, name,
                chosen.card_index == 0 ? 0u : static_cast<unsigned>(card_number_value(card_number_of(duel, chosen.card_index))), chosen.player,
                chosen.location, chosen.index);
  return text;
}

// The duel to ask: a copy, whose hints go nowhere.
Duel asking_copy(const Duel& duel) {
  Duel copy = duel;
  copy.io.hints = nullptr;
  return copy;
}

// The copy with `player` at the pointer, as the response menus ask the
// local player.
Duel asking_copy_at_pointer(const Duel& duel, int player) {
  Duel copy = asking_copy(duel);
  // Only the local-player bits are replaced; the other bits of the duel mode stay as they were.
  copy.rec.duel_mode = (copy.rec.duel_mode & ~duel_mode::kLocalPlayer) | static_cast<u32>(player & 1);
  return copy;
}

int summon_kind(u16 state) { return (state & summon_state::kKindMask) >> summon_state::kKindShift; }

}  // namespace

MoveWatch watch_moves(const Duel& duel) { return {duel.rec.state.action_mask, duel.rec.summon.state}; }

std::string cpu_move_fault(const Duel& duel, int player, const MoveWatch& before) {
  const SummonRecord& summon = duel.rec.summon;
  // A summon already pending before the step is not counted again while it runs on.
  const bool started = (summon.state & summon_state::kPending) && !(before.summon_state & summon_state::kPending);
  if (started && static_cast<int>(summon.target & summon_target::kPlayer) == (player & 1)) {
    const int kind = summon_kind(summon.state);
    // Other kinds of summon are not faults here and fall through to the check of the recorded
    // action.
    if (kind == SUMMON_NORMAL || kind == SUMMON_NORMAL_ASK_POSITION || kind == SUMMON_FLIP ||
        kind == SUMMON_OWN_CONDITION) {
      char text[120];
      std::snprintf(text, sizeof text, "a summon started past the action menu: kind %d of card %u", kind,
                    static_cast<unsigned>(card_number_value(
                        card_number_of(duel, static_cast<u16>(summon.card_index & card_word_bits::kIndexMask)))));
      return text;
    }
  }
  const u16 mask = duel.rec.state.action_mask;
  // The execute bit must be new: an action recorded before this step and still waiting is not
  // judged a second time.
  const bool recorded = (mask & action_bits::kChosen) && (mask & action_bits::kExecute) &&
                        !(before.action_mask & action_bits::kExecute);
  if (!recorded) return {};
  const ChosenAction chosen = chosen_action(duel);
  const int code = action_code(duel);
  Duel copy = asking_copy(duel);
  const u16 offered = act_actions_for(copy, player, {chosen.player, chosen.location, chosen.index}, chosen.card_index);
  // The menu answers with one bit per action, so an offer of a summon does not excuse a recorded
  // set of the same card.
  if (offered & action_bit(code)) return {};
  return describe(duel, "a move the action menu does not offer", chosen, code);
}

std::string cpu_response_fault(const Duel& duel, int player, const ChainLink* below) {
  const ChosenAction chosen = chosen_action(duel);
  Duel copy = asking_copy_at_pointer(duel, player);
  u16 offered = 0;
  if (below != nullptr) {
    // The call gets a local link, so the caller's const link stays unchanged whatever the call
    // writes.
    ChainLink top = *below;
    offered = chain_response_candidate(copy, top, chosen.player, chosen.location, chosen.index);
  } else {
    offered = effects::eff_response_actions_at(copy, chosen.player, chosen.location, chosen.index);
  }
  if (offered & action_bit(ACT_ACTIVATE)) return {};
  return describe(duel, below ? "an answer to a link the response menu does not offer"
                              : "an answer to the triggers the response menu does not offer",
                  chosen, ACT_ACTIVATE);
}

}  // namespace duel_sim
