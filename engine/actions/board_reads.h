// Small reads of the board shared by the board operations.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"

namespace engine {

inline constexpr u16 kCardBanishingGraveyard = 1107;  // graveyard-bound cards go out of play

// The four token numbers never enter a pile, never count as sent to the
// graveyard and leave no trigger behind.
constexpr bool card_number_is_token(u16 number) { return number >= 1920 && number <= 1923; }

inline bool number_in(u16 number, std::initializer_list<u16> numbers) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

inline u16 zone_card_index(const Duel& duel, int player, int zone) {
  return card_word_index(zone_record(duel, player, zone).card);
}
inline u16 zone_card_number(const Duel& duel, int player, int zone) {
  const u16 index = zone_card_index(duel, player, zone);
  return index == 0 ? 0 : card_number_of(duel, index);
}
inline bool record_face_up(const ZoneRecord& z) { return z.state & zone_state::kFaceUp; }
inline bool record_defence(const ZoneRecord& z) { return z.state & zone_state::kDefence; }
inline bool zone_face_up(const Duel& duel, int player, int zone) {
  return record_face_up(zone_record(duel, player, zone));
}
inline bool card_is_spell(const Duel& duel, u16 card_index) {
  return card_index != 0 && card_type(duel, card_index) == kTypeSpell;
}
// A spell source cannot touch a protected monster.
inline bool spell_against_protected(const Duel& duel, u16 source_card, int player, int zone) {
  return card_is_spell(duel, source_card) && zone_monster_is_protected(duel, player, zone);
}
inline bool graveyard_banishes(const Duel& duel) { return duel_count_active_number(duel, kCardBanishingGraveyard) > 0; }
inline bool zone_leaving(const Duel& duel, int player, int zone) {
  return duel.rec.state.destroy_mask & (1u << ((player & 1) * 16 + zone));
}

}  // namespace engine

namespace engine {

// The count a list of the player will have once the card moves already posted
// into it are played: a move posted after them lands behind them.
int list_count_after_queue(const Duel& duel, int player, int location);

}  // namespace engine
