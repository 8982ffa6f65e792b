#include "engine/state/board_queries.h"

#include "engine/state/flags.h"

namespace engine {

namespace {

bool holds_number(const Duel& duel, CardWord card, u16 card_number) {
  const u16 index = card_word_index(card);
  return index != 0 && duel.cards().index_to_number(index) == card_number;
}

}  // namespace

int hand_count_number(const Duel& duel, int player, u16 card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  int count = 0;
  for (int i = 0; i < pb.hand_count; ++i) count += holds_number(duel, pb.hand[i], card_number);
  return count;
}

bool zone_card_in_force(const Duel& duel, int player, int zone) {
  const ZoneRecord& z = duel.rec.player(player).zones[zone];
  if (card_word_index(z.card) == 0 || !(z.state & zone_state::kFaceUp)) return false;
  if (z.zone_flags & (zone_flag::kNegated | zone_flag::kNegatedField)) return false;
  if (zone < kMonsterZoneCount && (duel.rec.state.destroy_mask >> (zone + 16 * (player & 1))) & 1) return false;
  return true;
}

int zone_count_active_number(const Duel& duel, int player, u16 card_number) {
  const u16 index = duel.cards().number_to_index(card_number);
  const bool monster = index != 0 && duel.cards().is_monster(index);
  const int first = monster ? 0 : LOC_SPELL_ZONE;
  const int last = monster ? kMonsterZoneCount - 1 : kFieldZone;
  int count = 0;
  for (int zone = first; zone <= last; ++zone) {
    const ZoneRecord& z = duel.rec.player(player).zones[zone];
    count += holds_number(duel, z.card, card_number) && zone_card_in_force(duel, player, zone);
  }
  return count;
}

int zone_find_face_up_number(const Duel& duel, int player, u16 card_number) {
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
    const ZoneRecord& z = duel.rec.player(player).zones[zone];
    if (holds_number(duel, z.card, card_number) && (z.state & zone_state::kFaceUp)) return zone;
  }
  return -1;
}

}  // namespace engine
