// The operations through which everything reaches a card's rule slots: the
// record lookup, the target filter for one position and its counts, the
// activation condition, and one tick of the cost, target and resolve
// machines, each with the defaults for a missing record or an empty slot.
// Also the link-target helpers the slot machines share and the guard of
// kFaceDownRepelsEffects.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

// The rule table of the duel's card rules; an empty table when the duel
// runs on rules that keep no table.
const RuleTable& duel_rule_table(const Duel& duel);
const CardRuleRecord* eff_card_record(const Duel& duel, u16 card_index);

// The record index 0-442 of the card index's number, or -1.
int eff_find_card_record(const Duel& duel, u16 card_index);
// Slot 2 for (player, zone): 0 for a null link, 1 without record or slot.
int eff_target_ok(Duel& duel, const ChainLink* link, int player, int zone);
// Positions over both players (0, then 1) and zones 0-10 slot 2 accepts; 0
// without record or slot.
int eff_count_targets(Duel& duel, const ChainLink& link);
int eff_count_targets_on(Duel& duel, const ChainLink& link, int player);
// 1 when the card may be activated: no record 0; slot 3 answering 0 → 0,
// 2 or more → 1, 1 → slot 2 must accept some position (no slot 2: 1).
int eff_check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode);
int eff_run_cost_step(Duel& duel, ChainLink& link, ChainLink* below);
int eff_run_target_step(Duel& duel, ChainLink& link, ChainLink* below);
u16 eff_run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below);

// Target entry i of the link as a zone ref (zone << 8 | player).
ZoneRef eff_link_target(const ChainLink& link, int i);
// 1 when i is below the link's target count and the zone still holds the
// card chosen (same handle); stores the zone ref when asked.
int eff_link_target_valid(const Duel& duel, const ChainLink& link, int i, ZoneRef* out);
// Run before a resolution affects a monster zone: a face-down, unsealed card
// kFaceDownRepelsEffects there turns face up and stops the effect (0). 1: go on.
int eff_guard_card_1201(Duel& duel, ChainLink& link, int player, int zone);

}  // namespace effects
