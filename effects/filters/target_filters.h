// Slot 2 of the card rule table: whether the card at one board position is a
// valid target or object of a card's effect. The engine asks one position at
// a time (or counts them) through the slot operations; the same filters
// guide the pointer and the CPU's choice during target selection. Filters
// read the board and change nothing; a position that holds no card, or lies
// past the field zone, never qualifies.
//
// Also the equip-target rule, shared by the stat calculation, the equip
// operations and the equip cards' filter.
#pragma once

#include <span>

#include "effects/rules/rule_table.h"
#include "engine/state/card_lookup.h"

namespace effects {

// The filter of every card that fills slot 2, for the card rule table.
std::span<const SlotCallback<TargetFilterFn>> filter_slots();

// 1 when the equip card of the link (its card, the zone it stands in or its
// hand, its handle) may be on the monster at the position: a face-up monster
// that meets the equip card's own need (a type, an attribute, a card, a
// side). The type change the equip card itself makes is left out.
int eff_equip_target_ok(const Duel& duel, const ChainLink& equip, ZoneRef position);
// Whether an equip card asks for the monster as printed (its type, attribute
// or number): a monster a deck holding the equip card needs. False for a
// card that is no equip card and for the needs that depend on the side.
bool eff_equip_needs_printed(const engine::CardLookup& cards, CardNumber equip_number, u16 monster_index);
// Whether the card in the equip zone may be equipped to the monster in the
// target zone: the equip-target rule, or for a card held by a partner link
// (kHoldsAttachedFoe and kAbsorbsFoeMonster placed as equips) the partner rule.
int zone_can_equip_to(const Duel& duel, int equip_player, int equip_zone, int target_player, int target_zone);
// Whether the zone holds a card that stays on the field attached to a
// monster: a monster card, a face-up equip spell or trap, or kAttachTrapStopOrBoost, kHalfFoeAtkEquip or
// kControlTether face up in zones 5-9 once its activation has left the chain.
int eff_zone_holds_lasting_card(const Duel& duel, int player, int zone);
// The tribute filter of kHostTribute2Counters, kHostTribute4Counters and kHostTribute6Counters, also
// asked by the summon: card kMonsterEquipHost the link's player may tribute, equipped with a
// kCountingEquipMonster whose counter has climbed high enough, with a zone left for the summoned
// monster.
int eff_filter_linked_tribute(const Duel& duel, const ChainLink& link, ZoneRef position);

}  // namespace effects
