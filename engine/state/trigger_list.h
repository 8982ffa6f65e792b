// The chain's list of triggers posted since the last chain, with the word of
// the response window that a posted trigger asks for. Trigger batches nest so
// that one action collects all of its triggers into one list.
#pragma once

#include <array>

#include "engine/state/card_word.h"

namespace engine {

inline constexpr int kTriggerListCapacity = 16;
// Trigger types are 1-31.
inline constexpr int kLastTriggerType = 31;
constexpr bool trigger_type_fits(int type) { return type >= 1 && type <= kLastTriggerType; }

struct TriggerList {
  u16 header;  // bits 0-7 batch depth, bits 8-14 entry count, bit 15 collection closed
  std::array<u8, kTriggerListCapacity> types;
  std::array<u32, kTriggerListCapacity> data;
  // Bits 0-4 the chain's response step, bits 5-10 the response window's
  // step, bit 11 the side asked, bit 12 the side that posted (asked first),
  // bit 13 a window is pending, bit 14 a response link has been added.
  u16 response_word;
};

namespace trigger_list_bits {
inline constexpr u16 kDepthMask = 0x00FF;
inline constexpr int kCountShift = 8;
inline constexpr u16 kCountMask = 0x7F00;
inline constexpr u16 kClosed = 0x8000;
}  // namespace trigger_list_bits

namespace response_bits {
inline constexpr u16 kStepMask = 0x001F;
inline constexpr int kWindowStepShift = 5;
inline constexpr u16 kWindowStepMask = 0x3Fu << kWindowStepShift;
inline constexpr int kAskedShift = 11;
inline constexpr int kFirstShift = 12;
inline constexpr u16 kSideMask = 0x3u << kAskedShift;
inline constexpr u16 kWindowPending = 1u << 13;
inline constexpr u16 kResponseAdded = 1u << 14;
}  // namespace response_bits

constexpr int trigger_list_count(const TriggerList& t) {
  return (t.header & trigger_list_bits::kCountMask) >> trigger_list_bits::kCountShift;
}
constexpr int trigger_list_depth(const TriggerList& t) { return t.header & trigger_list_bits::kDepthMask; }
// Sets the entry count; the depth and the closed bit stay.
constexpr void trigger_list_set_count(TriggerList& t, int count) {
  t.header = static_cast<u16>((t.header & ~trigger_list_bits::kCountMask) |
                              (count << trigger_list_bits::kCountShift & trigger_list_bits::kCountMask));
}

}  // namespace engine
