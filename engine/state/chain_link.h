// One link of a chain; it travels raw inside LAN messages, so its byte layout
// is a wire format: card u16, source u16, info u16, five u16 targets, u32 data.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/card_word.h"

namespace engine {

struct ChainLink {
  u16 card;    // the card index (bits 0-11; the owner is not stored)
  u16 source;  // chain_source bits
  u16 info;    // chain_info bits
  std::array<u16, 5> targets;
  u32 data;    // the data of the answered trigger
};
static_assert(sizeof(ChainLink) == 20);
static_assert(offsetof(ChainLink, targets) == 6);
static_assert(offsetof(ChainLink, data) == 16);

// ChainLink.source: bit 0 the player of the location, bits 1-5 the location
// (0-10 a zone, 11-15 a list, 31 none), bits 6-11 the answered trigger type,
// bits 12-13 the source kind, bit 14 the acting player is the other player,
// bit 15 the cost has been paid.
namespace chain_source {
inline constexpr u16 kPlayer = 1u << 0;
inline constexpr int kLocationShift = 1;
inline constexpr u16 kLocationMask = 0x1Fu << kLocationShift;
inline constexpr int kTriggerShift = 6;
inline constexpr u16 kTriggerMask = 0x3Fu << kTriggerShift;
inline constexpr int kKindShift = 12;
inline constexpr u16 kKindMask = 0x3u << kKindShift;
inline constexpr u16 kOtherActs = 1u << 14;
inline constexpr u16 kCostPaid = 1u << 15;
inline constexpr int kNoLocation = 31;
}  // namespace chain_source

// Source kinds.
enum ChainSourceKind : int {
  SOURCE_CARD = 0,        // the card itself is activated, from the hand or set
  SOURCE_ON_FIELD = 1,    // an effect of a card on the field
  SOURCE_OFF_FIELD = 2,   // an effect of a card off the field
};

// ChainLink.info: bit 0 targets chosen, bit 1 destroyed instead of resolving,
// bit 2 negated, bit 3 to the graveyard after resolving, bit 4 the cost is
// still owed (a human's cost paid once his targets are chosen, so that a
// cancel leaves nothing paid), bits 5-12 the card's handle, bits 13-15 the
// number of target entries.
namespace chain_info {
inline constexpr u16 kTargetsChosen = 1u << 0;
inline constexpr u16 kDestroyInstead = 1u << 1;
inline constexpr u16 kNegated = 1u << 2;
inline constexpr u16 kToGrave = 1u << 3;
inline constexpr u16 kCostOwed = 1u << 4;
inline constexpr int kHandleShift = 5;
inline constexpr u16 kHandleMask = 0xFFu << kHandleShift;
inline constexpr int kTargetCountShift = 13;
inline constexpr u16 kTargetCountMask = 0x7u << kTargetCountShift;
// The bits a link received from the peer starts without.
inline constexpr u16 kBuildBits = 0x1F;
}  // namespace chain_info

inline constexpr int kChainTargetCapacity = 5;

// The source word.
constexpr int link_location_player(const ChainLink& l) { return l.source & chain_source::kPlayer; }
constexpr int link_location(const ChainLink& l) {
  return (l.source & chain_source::kLocationMask) >> chain_source::kLocationShift;
}
constexpr int link_trigger_type(const ChainLink& l) {
  return (l.source & chain_source::kTriggerMask) >> chain_source::kTriggerShift;
}
constexpr int link_source_kind(const ChainLink& l) {
  return (l.source & chain_source::kKindMask) >> chain_source::kKindShift;
}
constexpr bool link_other_acts(const ChainLink& l) { return l.source & chain_source::kOtherActs; }
constexpr bool link_cost_paid(const ChainLink& l) { return l.source & chain_source::kCostPaid; }
// The player who activates the link: the location's player, or the other one.
constexpr int link_acting_player(const ChainLink& l) { return (l.source ^ (l.source >> 14)) & 1; }
// Whether a location can be a link's place: a location code 0-15, or none.
constexpr bool is_link_place(int location) { return location <= 15 || location == chain_source::kNoLocation; }
// Whether the link comes from a zone 0-10.
constexpr bool link_from_zone(const ChainLink& l) { return link_location(l) <= kFieldZone; }

constexpr void link_set_location(ChainLink& l, int player, int location) {
  l.source = static_cast<u16>((l.source & ~(chain_source::kPlayer | chain_source::kLocationMask)) | (player & 1) |
                              ((location & 0x1F) << chain_source::kLocationShift));
}
constexpr void link_set_trigger_type(ChainLink& l, int type) {
  l.source = static_cast<u16>((l.source & ~chain_source::kTriggerMask) |
                              ((type & 0x3F) << chain_source::kTriggerShift));
}
constexpr void link_set_source_kind(ChainLink& l, int kind) {
  l.source = static_cast<u16>((l.source & ~chain_source::kKindMask) | ((kind & 3) << chain_source::kKindShift));
}
constexpr void link_set_bit(u16& word, u16 bit, bool on) { word = static_cast<u16>(on ? word | bit : word & ~bit); }

// The info word.
constexpr CardHandle link_handle(const ChainLink& l) {
  return static_cast<CardHandle>((l.info & chain_info::kHandleMask) >> chain_info::kHandleShift);
}
constexpr void link_set_handle(ChainLink& l, CardHandle h) {
  l.info = static_cast<u16>((l.info & ~chain_info::kHandleMask) | (h << chain_info::kHandleShift));
}
constexpr int link_target_count(const ChainLink& l) {
  return (l.info & chain_info::kTargetCountMask) >> chain_info::kTargetCountShift;
}
constexpr void link_set_target_count(ChainLink& l, int count) {
  l.info = static_cast<u16>((l.info & ~chain_info::kTargetCountMask) |
                            ((count & 7) << chain_info::kTargetCountShift));
}

// A target entry: bits 0-3 the player, bits 4-7 the zone, bits 8-15 the
// handle of the card that stood there when it was chosen.
using TargetWord = u16;
constexpr TargetWord make_target_word(int player, int zone, CardHandle handle) {
  return static_cast<TargetWord>((player & 0xF) | ((zone & 0xF) << 4) | (handle << 8));
}
constexpr int target_word_player(TargetWord t) { return t & 0xF; }
constexpr int target_word_zone(TargetWord t) { return (t >> 4) & 0xF; }
constexpr CardHandle target_word_handle(TargetWord t) { return static_cast<CardHandle>(t >> 8); }

// The work words of a link: the five target words, which machines that
// choose no targets use freely. They are numbered 1-5 here (the link's u16
// words 3-7, bytes 6-15).
constexpr u16& link_work(ChainLink& l, int word) { return l.targets[static_cast<std::size_t>(word - 1)]; }
constexpr u16 link_work(const ChainLink& l, int word) { return l.targets[static_cast<std::size_t>(word - 1)]; }
// A u32 over two work words, the low half in the first (a CardWord kept by a
// machine, for example).
constexpr u32 link_work_pair(const ChainLink& l, int word) {
  return link_work(l, word) | static_cast<u32>(link_work(l, word + 1)) << 16;
}
constexpr void link_set_work_pair(ChainLink& l, int word, u32 value) {
  link_work(l, word) = static_cast<u16>(value & 0xFFFF);
  link_work(l, word + 1) = static_cast<u16>(value >> 16);
}

}  // namespace engine
