// The words the board operations share: zone masks, send flags, the data
// words of position, flip and leave triggers, the packed trigger word that
// names a queued effect, and the trigger codes.
#pragma once

#include "engine/state/card_word.h"
#include "engine/state/chain_link.h"

namespace engine {

// A set of board positions: bit player * 16 + zone for zones 0-10.
using ZoneMask = u32;
constexpr ZoneMask zone_mask_bit(int player, int zone) { return 1u << ((player & 1) * 16 + zone); }
constexpr bool zone_mask_has(ZoneMask mask, int player, int zone) { return mask & zone_mask_bit(player, zone); }

// How a field card is sent away.
using SendFlags = u32;
namespace send_flag {
inline constexpr SendFlags kOtherSide = 1u << 0;     // the card stands on the other side than the source's player
inline constexpr SendFlags kDestroyed = 1u << 1;
inline constexpr SendFlags kExtraCause = 1u << 3;
inline constexpr SendFlags kMarked = 1u << 5;        // passed on to the playback
inline constexpr SendFlags kTribute = 1u << 12;
inline constexpr SendFlags kOutOfPlay = 1u << 16;    // a graveyard-bound card goes out of play
inline constexpr SendFlags kOtherPlayer = 1u << 17;  // to the other player's lists, or the zone on the other side
}  // namespace send_flag

// Trigger codes of the chain's trigger checks.
enum TriggerCode : int {
  TRIG_DRAW_PHASE = 1,
  TRIG_END_PHASE = 3,
  TRIG_FACE_DOWN = 8,
  TRIG_POSITION_CHANGED = 10,
  TRIG_FLIPPED_UP = 11,
  TRIG_EFFECT_DAMAGE = 16,
  TRIG_LP_GAIN = 17,
  TRIG_BATTLE_DESTROYED = 21,
  TRIG_EQUIPPED = 26,
  TRIG_DRAWN = 27,
  TRIG_LEFT_FIELD = 28,
  TRIG_MILLED = 29,
  TRIG_DISCARDED = 30,
  TRIG_SENT_TO_GRAVE = 31,
};

// A card in place: bits 0-7 handle, 8 player, 9-12 zone, 13 defence, 14 face
// up (position bits after the change).
using CardPlaceWord = u16;
namespace card_place_bits {
inline constexpr u16 kDefence = 1u << 13;
inline constexpr u16 kFaceUp = 1u << 14;
}  // namespace card_place_bits
constexpr CardPlaceWord make_card_place_word(CardHandle handle, int player, int zone, bool defence, bool face_up) {
  return static_cast<CardPlaceWord>(handle | (player & 1) << 8 | (zone & 0xF) << 9 |
                                    (defence ? card_place_bits::kDefence : 0u) | (face_up ? card_place_bits::kFaceUp : 0u));
}
// Its player and zone (the word may stand in the low half of a trigger's data).
constexpr int card_place_player(u32 w) { return static_cast<int>((w >> 8) & 1); }
constexpr int card_place_zone(u32 w) { return static_cast<int>((w >> 9) & 0xF); }

// A card that left the field (the data of TRIG_LEFT_FIELD).
using LeaveWord = u32;
namespace leave_word {
inline constexpr int kPlayerShift = 8;
inline constexpr int kZoneShift = 9;
inline constexpr u32 kDefence = 1u << 13;
inline constexpr u32 kDestroyed = 1u << 14;
inline constexpr u32 kBattle = 1u << 15;
inline constexpr u32 kFaceUp = 1u << 16;
inline constexpr int kCauseSideShift = 17;
inline constexpr int kDestinationShift = 18;
inline constexpr u32 kExtraCause = 1u << 22;
}  // namespace leave_word
constexpr int leave_word_player(LeaveWord w) { return (w >> leave_word::kPlayerShift) & 1; }
constexpr int leave_word_zone(LeaveWord w) { return (w >> leave_word::kZoneShift) & 0xF; }
constexpr int leave_word_cause_side(LeaveWord w) { return (w >> leave_word::kCauseSideShift) & 1; }
constexpr int leave_word_destination(LeaveWord w) { return (w >> leave_word::kDestinationShift) & 0xF; }

// How a rule names an effect it queues: bits 0-15 card index, 16-20 location,
// 21-22 source kind, 24 the acting player differs, 25-30 trigger code, 31 player.
using PackedTriggerWord = u32;
inline constexpr int kTriggerPlaceGrave = LOC_GRAVEYARD;
inline constexpr int kTriggerNoPlace = chain_source::kNoLocation;
enum TriggerSourceKind : int { TRIGGER_FROM_ZONE = 1, TRIGGER_FROM_ELSEWHERE = 2 };
constexpr PackedTriggerWord make_trigger_word(u16 card_index, int location, int source_kind, int code, int player) {
  return (card_index & card_word_bits::kIndexMask) | static_cast<u32>(location & 0x1F) << 16 |
         static_cast<u32>(source_kind & 3) << 21 | static_cast<u32>(code & 0x3F) << 25 |
         static_cast<u32>(player & 1) << 31;
}

// The player an effect's link acts for.
constexpr int chain_link_player(const ChainLink& link) { return link_acting_player(link); }
// The link of an operation made on behalf of a side and a card (0: none).
constexpr ChainLink source_link(int side, u16 card_index) {
  ChainLink link{};
  link.card = card_index;
  link.source = static_cast<u16>(side & 1);
  return link;
}

}  // namespace engine
