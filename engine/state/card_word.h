// The small packed values of the duel board: card words, card handles, zone
// refs, location codes and location words.
#pragma once

#include "engine/cards/int_types.h"

namespace engine {

// A card on the board: bits 0-11 card index, bit 12 owner, 13-23 state bits,
// 24-30 the serial of the card instance.
using CardWord = u32;

namespace card_word_bits {
inline constexpr u32 kIndexMask = 0x0FFF;
inline constexpr u32 kOwner = 1u << 12;
inline constexpr u32 kSummonMark = 1u << 14;
inline constexpr u32 kLeftRemoved = 1u << 19;  // how the card left: bit 19
inline constexpr u32 kLeftToGrave = 1u << 20;  // how the card left: bit 20
// Per-turn marks, bits 21-23, cleared in every list at each turn end.
inline constexpr u32 kDestroyedInBattleThisTurn = 1u << 21;
inline constexpr u32 kExtraCauseMark = 1u << 22;  // the card left by the extra cause
inline constexpr u32 kDestroyedThisTurn = 1u << 23;
inline constexpr u32 kTurnMarks = kDestroyedInBattleThisTurn | kExtraCauseMark | kDestroyedThisTurn;
inline constexpr int kSerialShift = 24;
inline constexpr u32 kSerialMask = 0x7Fu << kSerialShift;
}  // namespace card_word_bits

constexpr u16 card_word_index(CardWord w) { return static_cast<u16>(w & card_word_bits::kIndexMask); }
constexpr int card_word_owner(CardWord w) { return (w >> 12) & 1; }
constexpr int card_word_serial(CardWord w) { return (w >> card_word_bits::kSerialShift) & 0x7F; }
constexpr CardWord make_card_word(u16 index, int owner, int serial = 0) {
  return (index & card_word_bits::kIndexMask) | (static_cast<u32>(owner & 1) << 12) |
         (static_cast<u32>(serial & 0x7F) << card_word_bits::kSerialShift);
}

// One card instance across all places: (serial << 1) | owner.
using CardHandle = u8;
constexpr CardHandle card_word_handle(CardWord w) {
  return static_cast<CardHandle>(((card_word_serial(w) << 1) | card_word_owner(w)) & 0xFF);
}

// A board position: low byte the player, high byte the zone (0-10, 11 the
// player's own record).
using ZoneRef = u16;
constexpr ZoneRef make_zone_ref(int player, int zone) {
  return static_cast<ZoneRef>(((zone & 0xFF) << 8) | (player & 1));
}
constexpr int zone_ref_player(ZoneRef r) { return r & 0xFF; }
constexpr int zone_ref_zone(ZoneRef r) { return r >> 8; }

// Location codes.
enum : u16 {
  LOC_MONSTER_ZONE = 0,  // 0-4
  LOC_SPELL_ZONE = 5,    // 5-9
  LOC_FIELD_ZONE = 10,
  LOC_HAND = 11,
  LOC_EXTRA_DECK = 12,
  LOC_DECK = 13,
  LOC_GRAVEYARD = 14,
  LOC_REMOVED = 15,
};

inline constexpr int kMonsterZoneCount = 5;
inline constexpr int kFieldZone = 10;
inline constexpr int kPlayerRecordZone = 11;  // the player's own zone record
inline constexpr int kZoneRecordCount = 12;

// (location, index) addresses a zone when location + index <= 10.
constexpr bool location_is_zone(int location, int index) { return location + index <= kFieldZone; }

// Packed location of card moves: bit 0 player, bits 1-5 location code, bits
// 6-13 index, bit 14 defence position, bit 15 face up.
using LocationWord = u16;
constexpr LocationWord make_location_word(int player, int location, int index, bool defence = false,
                                          bool face_up = false) {
  return static_cast<LocationWord>((player & 1) | ((location & 0x1F) << 1) | ((index & 0xFF) << 6) |
                                   (defence ? 1u << 14 : 0u) | (face_up ? 1u << 15 : 0u));
}
constexpr int location_word_player(LocationWord w) { return w & 1; }
constexpr int location_word_location(LocationWord w) { return (w >> 1) & 0x1F; }
constexpr int location_word_index(LocationWord w) { return (w >> 6) & 0xFF; }
constexpr bool location_word_defence(LocationWord w) { return (w >> 14) & 1; }
constexpr bool location_word_face_up(LocationWord w) { return (w >> 15) & 1; }

}  // namespace engine
