// The plainest reads of the board records: a zone's record and whether it is
// empty, the opponent of a player, a card's number and index, printed facts
// and type by index, and a card word without its marks.
#pragma once

#include "engine/state/duel.h"
#include "engine/state/flags.h"

namespace engine {

// Clears the summon mark (bit 14) and bits 19-23.
constexpr CardWord card_word_clear_marks(CardWord w) {
  return w & ~(card_word_bits::kSummonMark | 0x1Fu << 19);
}

inline ZoneRecord& zone_record(Duel& duel, int player, int zone) { return duel.rec.player(player).zones[zone]; }
inline const ZoneRecord& zone_record(const Duel& duel, int player, int zone) {
  return duel.rec.player(player).zones[zone];
}

inline bool zone_is_empty(const Duel& duel, int player, int zone) {
  return card_word_index(zone_record(duel, player, zone).card) == 0;
}

// Whether the player's status bit `bit` (a turn_status:: number) is set.
inline bool player_status(const Duel& duel, int player, int bit) {
  return flag_bit(duel.rec.player(player).status_flags(), bit) != 0;
}

// The other player of a duel of two.
constexpr int opponent_of(int player) { return (player & 1) ^ 1; }

// Card facts through the duel's card tables.
inline CardNumber card_number_of(const Duel& duel, u16 index) { return duel.facts().index_to_number(index); }
// The card index of a card number; 0 when no card has the number.
inline u16 card_index_of(const Duel& duel, CardNumber number) { return duel.facts().number_to_index(number); }
inline CardNumber card_word_number(const Duel& duel, CardWord card) { return card_number_of(duel, card_word_index(card)); }
inline const PrintedCard& card_printed(const Duel& duel, u16 index) { return duel.facts().printed(index); }
inline int card_type(const Duel& duel, u16 index) { return card_printed(duel, index).type; }
inline bool card_is_monster_type(int type) { return type >= 1 && type <= 20; }

}  // namespace engine
