// The step words of the target machines and small helpers every machine
// file shares.
#pragma once

#include "effects/targets/target_ops.h"
#include "engine/state/chain_state.h"

namespace effects::steps {

using engine::u8;

// The prompt of an equip card's target.
inline constexpr u32 kEquipPrompt = 101;

inline int step(const Duel& duel) { return engine::chain_target_step(duel.rec.chain); }
// Moves to the step and answers 0 (call again next tick).
inline int go(Duel& duel, int next) {
  engine::chain_set_target_step(duel.rec.chain, static_cast<u8>(next));
  return 0;
}
// The spare counter in the high byte of the step word.
inline int counter(const Duel& duel) { return engine::chain_activation_work(duel.rec.chain); }
inline void set_counter(Duel& duel, int value) {
  engine::chain_set_activation_work(duel.rec.chain, static_cast<u8>(value));
}

// The card's own zone while it still owes its cost: a cost that tributes it
// is paid once the targets are chosen, so the card is no target of its own.
inline bool spent_by_owed_cost(const ChainLink& link, int player, int zone) {
  return (link.info & engine::chain_info::kCostOwed) && player == eff_link_player(link) &&
         zone == engine::link_location(link);
}

// A pointer pick of a zone that passes the card's filter and is not yet a
// target: 1 picked, -1 cancelled, 0 waiting.
inline int pick_by_filter(Duel& duel, ChainLink& link, u32 pointer) {
  return eff_pointer_step(duel, link, pointer, [&](int player, int zone) {
    return eff_filter_ok(duel, link, player, zone) != 0 && !eff_has_target(link, player, zone) &&
           !spent_by_owed_cost(link, player, zone);
  });
}

// Shows the CardWord of a list as picked: it comes to the top of its
// graveyard and is highlighted for `highlight_player` (the entry's owner
// when -1).
void show_list_pick(Duel& duel, engine::CardWord card, int highlight_player);

}  // namespace effects::steps
