// The summon that is being played: who summons what where, with which
// tributes, and how far its procedure has come. It travels whole to the LAN
// peer, so its layout is a wire format.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/card_word.h"

namespace engine {

struct SummonRecord {
  u32 target;      // summon_target bits
  u32 card_index;  // low 12 bits the summoned card's index; the upper bits are kept
  u32 card;        // the CardWord of own-condition and effect summons
  u16 position;    // the value handed to EVT_SUMMONED
  u16 state;       // summon_state bits
  std::array<u16, 2> work;
};
static_assert(sizeof(SummonRecord) == 20);
static_assert(offsetof(SummonRecord, position) == 12);
static_assert(offsetof(SummonRecord, work) == 16);

namespace summon_target {
inline constexpr u32 kPlayer = 1u << 0;
inline constexpr int kZoneShift = 1;    // bits 1-5
inline constexpr int kSourceShift = 6;  // bits 6-13
inline constexpr u32 kFaceUp = 1u << 14;
inline constexpr u32 kDefence = 1u << 15;
inline constexpr int kTributeZoneShift = 16;    // 3 bits per tribute, bits 16-24
inline constexpr int kTributeChosenShift = 25;  // bits 25-27
inline constexpr int kTributePlayerShift = 28;  // bits 28-30
inline constexpr u32 kTributeBits = 0x7FFF0000u;
inline constexpr u32 kTributeChosenBits = 0x7u << kTributeChosenShift;
}  // namespace summon_target

// The tributes k = 0..2 of a summon.
constexpr bool summon_tribute_chosen(const SummonRecord& s, int k) {
  return (s.target >> (summon_target::kTributeChosenShift + k)) & 1;
}
constexpr int summon_tribute_zone(const SummonRecord& s, int k) {
  return (s.target >> (summon_target::kTributeZoneShift + 3 * k)) & 7;
}
constexpr int summon_tribute_player(const SummonRecord& s, int k) {
  return (s.target >> (summon_target::kTributePlayerShift + k)) & 1;
}
constexpr void summon_set_tribute(SummonRecord& s, int k, int player, int zone) {
  using namespace summon_target;
  s.target &= ~(7u << (kTributeZoneShift + 3 * k) | 1u << (kTributePlayerShift + k));
  s.target |= static_cast<u32>(zone & 7) << (kTributeZoneShift + 3 * k) | 1u << (kTributeChosenShift + k) |
              static_cast<u32>(player & 1) << (kTributePlayerShift + k);
}
// The tribute word: byte k for tribute k, bits 0-2 zone, bit 4 player, bit 7
// chosen.
constexpr u32 summon_tribute_word(const SummonRecord& s) {
  u32 word = 0;
  for (int k = 0; k < 3; ++k)
    word |= static_cast<u32>(summon_tribute_zone(s, k) | summon_tribute_player(s, k) << 4 |
                             (summon_tribute_chosen(s, k) ? 0x80 : 0))
            << (8 * k);
  return word;
}

namespace summon_state {
inline constexpr u16 kPending = 1u << 0;
inline constexpr u16 kHandedOver = 1u << 1;
inline constexpr int kKindShift = 2;  // bits 2-4
inline constexpr u16 kKindMask = 0x7u << kKindShift;
inline constexpr int kSubStepShift = 5;  // bits 5-11
inline constexpr u16 kSubStepMask = 0x7Fu << kSubStepShift;
}  // namespace summon_state

// The summon kinds and the position values of EVT_SUMMONED.
enum SummonKind : int {
  SUMMON_NORMAL = 1,
  SUMMON_NORMAL_ASK_POSITION = 2,
  SUMMON_FLIP = 3,
  SUMMON_SPECIAL = 4,
  SUMMON_SPECIAL_ASK_POSITION = 5,
  SUMMON_OWN_CONDITION = 6,
};

}  // namespace engine
