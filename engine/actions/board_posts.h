// The small posting operations every rule uses: links, life points,
// presentations, flag bits and the reseed of the random generator. Each posts
// its events; the flag setters also write their bit at once, so that checks
// made before the events are played see the new value.
#pragma once

#include "engine/actions/board_words.h"
#include "engine/state/board_lists.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"

namespace engine {

// Links.
void zone_add_link(Duel& duel, int player, u16 value, ZoneRef ref, u16 info);
// 0 and nothing posted when the value stands for a spell and the target
// monster is protected; else zone_add_link and 1.
int zone_add_link_unless_immune(Duel& duel, int player, u16 value, ZoneRef ref, u16 info);
void zone_add_player_link(Duel& duel, int player, u16 value, u16 info);
// 1 when the holder has a position link keyed to `key` and its removal was posted.
int zone_remove_link_to(Duel& duel, int holder_player, int holder_zone, ZoneRef key, bool all);
int zone_remove_card_links(Duel& duel, int player, int zone, CardNumber card_number, bool all);
int zone_remove_player_links(Duel& duel, int player, CardNumber card_number, bool all);
void zone_clear_link(Duel& duel, int player, int zone, int link_index);
// Every link of the monsters of both players keyed to this position goes.
void zone_unlink_monster(Duel& duel, int player, int zone);

// Life points: amounts above 65535 are sent as 65535; 0 posts nothing.
void duel_lose_lp(Duel& duel, int player, int amount);
void duel_lose_lp_shown(Duel& duel, int player, int amount);
// Effect damage; 0 when nothing was dealt.
int duel_damage_lp(Duel& duel, int player, int amount);
void duel_gain_lp(Duel& duel, int player, int amount);

// Presentations.
void evt_show_activation(Duel& duel, int player, u16 card_index, int zone);
void evt_show_activation_at(Duel& duel, int player, int location, u16 card_index, int index);
void evt_show_card_effect(Duel& duel, int player, u16 card_index);
void evt_show_card_info(Duel& duel, int player, u16 card_index);

// Flag bits: written at once and posted when the bit changes. Each returns
// the bit's old value.
// The rules set most bits to the value they have (on every step), so the
// test is inline and only a change is a call.
void duel_change_flag(Duel& duel, int bit, bool value);
void player_change_flag(Duel& duel, int player, int bit, bool value);
void zone_change_flag(Duel& duel, int player, int zone, int bit, bool value);
inline int duel_set_flag(Duel& duel, int bit, bool value) {
  const int old = flag_bit(duel.rec.state.duel_flags, bit);
  if (old != static_cast<int>(value)) duel_change_flag(duel, bit, value);
  return old;
}
inline int duel_set_player_flag(Duel& duel, int player, int bit, bool value) {
  const int old = flag_bit(duel.rec.player(player).status_flags(), bit);
  if (old != static_cast<int>(value)) player_change_flag(duel, player, bit, value);
  return old;
}
inline int zone_set_flag(Duel& duel, int player, int zone, int bit, bool value) {
  const int old = flag_bit(zone_record(duel, player, zone).zone_flags, bit);
  if (old != static_cast<int>(value)) zone_change_flag(duel, player, zone, bit, value);
  return old;
}

// Posts a new seed for the duel's generator; the roll travels in the event.
void duel_post_reseed(Duel& duel, int player);

}  // namespace engine
