/*
 * Turns changes to the duel into events that take effect when the queue is played. Link and life
 * point functions post without touching the board, so the removal functions, which first look for
 * a matching link, judge it as it stands at the call. Flag functions write their bit and then post
 * it. Effect damage and life point gains also post a turn trigger, and gains are reported to the
 * rules port as well.
 */
#include "engine/actions/board_posts.h"

#include <algorithm>

#include "engine/actions/triggers.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {


// Event parameters hold 16 bits: without the limit 70000 would wrap to 4464. Negative amounts
// would wrap too, so callers drop them first.
u16 clamp_amount(int amount) { return static_cast<u16>(std::min(amount, 0xFFFF)); }

// Values of spells: a spell's card index, or the spell marker ranges.
bool value_stands_for_spell(const Duel& duel, u16 value) {
  // Below the threshold the value is read as a card index, and 0 names no card. Above it only the
  // range counts: 0x4001 stands for a spell, 0x6000 does not.
  if (value < link_info::kMarkerThreshold) return value != 0 && card_type(duel, value) == kTypeSpell;
  return (value >= 0x4000 && value < 0x6000) || (value >= 0x8000 && value < 0xA000);
}

// The kind is tested as well as the value, because other links store a card index there that could
// equal the key.
bool has_position_link_to(const ZoneRecord& z, ZoneRef key) {
  for (int i = 0; i < z.link_count; ++i)
    if (is_position_link(link_kind(z.link_info[i])) && z.link_value[i] == key) return true;
  return false;
}

}  // namespace

void zone_add_link(Duel& duel, int player, u16 value, ZoneRef ref, u16 info) {
  evt_post_for(duel, EVT_LINK_ADD, player, value, ref, info);
}

int zone_add_link_unless_immune(Duel& duel, int player, u16 value, ZoneRef ref, u16 info) {
  if (value_stands_for_spell(duel, value) && zone_monster_is_protected(duel, zone_ref_player(ref), zone_ref_zone(ref)))
    return 0;
  zone_add_link(duel, player, value, ref, info);
  return 1;
}

void zone_add_player_link(Duel& duel, int player, u16 value, u16 info) {
  zone_add_link(duel, player, value, make_zone_ref(player, kPlayerRecordZone), info);
}

int zone_remove_link_to(Duel& duel, int holder_player, int holder_zone, ZoneRef key, bool all) {
  if (!has_position_link_to(zone_record(duel, holder_player, holder_zone), key)) return 0;
  // Bit 8 of the last word is set when only one link should go. Bit 1 is set only by
  // zone_remove_card_links, whose value is a card index instead of a position.
  evt_post_for(duel, EVT_LINK_REMOVE, holder_player, key, make_zone_ref(holder_player, holder_zone), all ? 0x0001 : 0x0101);
  return 1;
}

int zone_remove_card_links(Duel& duel, int player, int zone, CardNumber card_number, bool all) {
  if (!zone_has_card_link(duel, player, zone, card_number)) return 0;
  evt_post_for(duel, EVT_LINK_REMOVE, player, card_index_of(duel, card_number), make_zone_ref(player, zone),
               all ? 0x0003 : 0x0103);
  return 1;
}

int zone_remove_player_links(Duel& duel, int player, CardNumber card_number, bool all) {
  return zone_remove_card_links(duel, player, kPlayerRecordZone, card_number, all);
}

void zone_clear_link(Duel& duel, int player, int zone, int link_index) {
  // The zone fills the low byte and the entry number the high byte: entry 1 of zone 2 gives
  // 0x0102.
  evt_post_for(duel, EVT_LINK_SET, player, static_cast<u16>(zone | link_index << 8), 0, 0);
}

void zone_unlink_monster(Duel& duel, int player, int zone) {
  const ZoneRef key = make_zone_ref(player, zone);
  // Only monster zones are searched as holders, so links held by other zones or by the player
  // records stay.
  for (int holder = 0; holder < 2; ++holder)
    for (int hz = 0; hz < kMonsterZoneCount; ++hz)
      if (zone_record(duel, holder, hz).link_count != 0) zone_remove_link_to(duel, holder, hz, key, true);
}

void duel_lose_lp(Duel& duel, int player, int amount) {
  if (amount > 0) evt_post_for(duel, EVT_LP_LOSS, player, clamp_amount(amount), 0, 0);
}

void duel_lose_lp_shown(Duel& duel, int player, int amount) {
  if (amount > 0) evt_post_for(duel, EVT_LP_LOSS, player, clamp_amount(amount), 0, 1);
}

int duel_damage_lp(Duel& duel, int player, int amount) {
  if (amount <= 0) return 0;
  const u16 a = clamp_amount(amount);
  evt_post_for(duel, EVT_LP_LOSS, player, a, 0, 1);
  // The player goes in bit 16, above the clamped amount: 70000 to player 1 gives 0x1FFFF.
  post_turn_trigger(duel, TRIG_EFFECT_DAMAGE, static_cast<u32>(player & 1) << 16 | a);
  return 1;
}

void duel_gain_lp(Duel& duel, int player, int amount) {
  if (amount <= 0) return;
  const u16 a = clamp_amount(amount);
  evt_post_for(duel, EVT_LP_GAIN, player, a, 0, 1);
  post_turn_trigger(duel, TRIG_LP_GAIN, static_cast<u32>(player & 1) << 16 | a);
  duel.io.rules->count_lp_gains(duel, player & 1);
}

void evt_show_activation(Duel& duel, int player, u16 card_index, int zone) {
  evt_post_for(duel, EVT_ACTIVATE, player, card_number_of(duel, card_index), static_cast<u16>(zone), 0);
}

void evt_show_activation_at(Duel& duel, int player, int location, u16 card_index, int index) {
  // The index must fit in 8 bits, since it shares the word with the location.
  evt_post_for(duel, EVT_ACTIVATE, player, card_number_of(duel, card_index), static_cast<u16>(index << 8 | location), 0);
}

void evt_show_card_effect(Duel& duel, int player, u16 card_index) {
  evt_post_for(duel, EVT_CARD_REVEAL, player, card_number_of(duel, card_index), 1, 0);
}

void evt_show_card_info(Duel& duel, int player, u16 card_index) {
  evt_post_for(duel, EVT_SHOW_CARD_INFO, player, card_number_of(duel, card_index), 1, 0);
}

void duel_change_flag(Duel& duel, int bit, bool value) {
  duel_write_flag(duel, bit, value);
  evt_post_for(duel, EVT_DUEL_FLAG, 0, static_cast<u16>(bit), value, 0);
}

void player_change_flag(Duel& duel, int player, int bit, bool value) {
  player_write_status_flag(duel, player, bit, value);
  evt_post_for(duel, EVT_PLAYER_FLAG, player, static_cast<u16>(bit), value, 0);
}

void zone_change_flag(Duel& duel, int player, int zone, int bit, bool value) {
  zone_write_flag(duel, player, zone, bit, value);
  // The zone takes the first parameter, so the bit and value each sit one place later than in the
  // other flag events.
  evt_post_for(duel, EVT_ZONE_FLAG, player, static_cast<u16>(zone), static_cast<u16>(bit), value);
}

void duel_post_reseed(Duel& duel, int player) {
  // Drawing advances this duel's generator; the 32-bit roll is split with its low half first.
  const u32 r = static_cast<u32>(duel.rec.random.draw());
  evt_post_for(duel, EVT_RANDOM_SEED, player, static_cast<u16>(r & 0xFFFF), static_cast<u16>(r >> 16), 0);
}

}  // namespace engine
