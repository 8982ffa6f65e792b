// The link lists of the zone records (zone 11 is the player's own record):
// writers, clean-ups, the turn-end countdown, re-keying, and the searches.
// The rules that weigh links against the board are in link_rules.h.
#pragma once

#include "engine/state/duel.h"
#include "engine/state/flags.h"

namespace engine {

constexpr int link_kind(u16 info) { return info & link_info::kKindMask; }
constexpr int link_param(u16 info) { return info >> link_info::kParamShift; }
constexpr u16 make_link_info(int kind, int param = 0, int turns = 0) {
  return static_cast<u16>((kind & 0xF) | ((turns & 0xF) << link_info::kTurnsShift) | ((param & 0xFF) << link_info::kParamShift));
}
// Kinds 1, 2 and 4-8 have a zone ref as value.
constexpr bool is_position_link(int kind) { return kind == 1 || kind == 2 || (kind >= 4 && kind <= 8); }
// Kinds 3, 11, 12 and 13 have a card index or a marker as value.
constexpr bool is_card_link(int kind) { return kind == 3 || kind == 11 || kind == 12 || kind == 13; }
constexpr bool is_marker_value(u16 value) { return value >= link_info::kMarkerThreshold; }
// Kinds 1, 2 and 6-8 are the links the counts by card number look at.
constexpr bool holds_link_kind(int kind) { return kind == 1 || kind == 2 || (kind >= 6 && kind <= 8); }

// The links of a record for which `pred(value, info)` holds.
template <typename Pred>
int count_links(const ZoneRecord& z, Pred pred) {
  int count = 0;
  for (int i = 0; i < z.link_count; ++i) count += pred(z.link_value[i], z.link_info[i]) ? 1 : 0;
  return count;
}
// The record a position link's value names; null when it names no zone.
const ZoneRecord* zone_link_source(const Duel& duel, u16 value);
// The card number in that record; kNoCardNumber for no zone or an empty one.
CardNumber zone_link_source_number(const Duel& duel, u16 value);

// Writers. A full list (32 links) refuses the store: false.
bool zone_store_link(Duel& duel, ZoneRef ref, u16 value, u16 info);
void zone_set_link(Duel& duel, ZoneRef ref, int index, u16 value, u16 info);
void zone_remove_link_at(Duel& duel, int player, int zone, int index);
void zone_remove_position_link(Duel& duel, ZoneRef ref, u16 key, bool all);
void zone_remove_card_link(Duel& duel, ZoneRef ref, u16 key, bool all);
void zone_remove_links_to_position(Duel& duel, int player, int zone);
void duel_drop_seal_exemptions(Duel& duel, CardWord card);
void zone_reset_on_position_change(Duel& duel, int player, int zone);
void duel_count_down_links(Duel& duel);
void zone_retarget_links(Duel& duel, ZoneRef old_position, ZoneRef new_position);

// Searches and counts on one record.
int zone_find_link_to(const Duel& duel, int player, int zone, int key_player, int key_zone);
u16 zone_find_link_kind5(const Duel& duel, int player, int zone);
int zone_count_live_links(const Duel& duel, int player, int zone);
int zone_count_links_from_number(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_find_card_link(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_count_card_links(const Duel& duel, int player, int zone, CardNumber card_number);
bool zone_has_card_link(const Duel& duel, int player, int zone, CardNumber card_number);
int zone_find_card_link_marker(const Duel& duel, int player, int zone, u16 marker);
bool zone_has_card_link_marker(const Duel& duel, int player, int zone, u16 marker);

// Searches over the board.
u16 zone_find_monster_link_holder(const Duel& duel, int player, int zone);

// Player-level links (record 11).
bool player_has_card_link(const Duel& duel, int player, CardNumber card_number);
int player_find_card_link(const Duel& duel, int player, CardNumber card_number);
int player_find_reveal_link(const Duel& duel, int player, CardWord card);
int player_find_kind3_link(const Duel& duel, int player, CardHandle handle);

}  // namespace engine
