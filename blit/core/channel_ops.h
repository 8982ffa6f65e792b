// Per-channel arithmetic on packed pixel words, shared by the families that
// add, subtract or scale colours: saturating adds and subtracts that work on
// all channels of a word at once (no branch per channel, nothing passing from
// one channel into the next), and the weighting of a colour through the blend
// tables.
#pragma once

#include <cstdint>

#include "blit/core/blend_tables.h"

namespace blit {

// Lanes given by their top bits H (one bit per channel) and the bits below
// them L. Channels of one word: the top bit of each lane in H, the rest in L.
struct PackedLanes {
  std::uint32_t high;  // top bit of every lane
  std::uint32_t low;   // the other bits of every lane
};

// The word-wide saturating add of a and b per lane, before the full lanes are
// masked in: the lane sums modulo the lane size and the lanes that overflowed
// (their top bit set in the second value).
inline constexpr std::uint32_t LaneSum(std::uint32_t a, std::uint32_t b, PackedLanes l) {
  return ((a & l.low) + (b & l.low)) ^ ((a ^ b) & l.high);
}
inline constexpr std::uint32_t LaneCarry(std::uint32_t a, std::uint32_t b, std::uint32_t sum, PackedLanes l) {
  return ((a & b) | ((a | b) & ~sum)) & l.high;
}
// The lane differences modulo the lane size, and the lanes that borrowed.
inline constexpr std::uint32_t LaneDifference(std::uint32_t a, std::uint32_t b, PackedLanes l) {
  return ((a | l.high) - (b & l.low)) ^ ((a ^ ~b) & l.high);
}
inline constexpr std::uint32_t LaneBorrow(std::uint32_t a, std::uint32_t b, std::uint32_t diff, PackedLanes l) {
  return ((~a & b) | (~(a ^ b) & diff)) & l.high;
}

// --- 8-bit channels -----------------------------------------------------------
// Bytes 0 to 2 are colour channels; byte 3 is added or subtracted modulo 256
// (the fourth byte of a 32-bit pixel; ignored by 24-bit pixels).

inline constexpr PackedLanes kBytes4{0x80808080u, 0x7F7F7F7Fu};

// 0xFF over every byte whose top bit is set in `tops` (bytes 0 to 2).
inline constexpr std::uint32_t FillBytes(std::uint32_t tops) { return (tops - (tops >> 7)) | tops; }

inline constexpr std::uint32_t AddSatBytes(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sum = LaneSum(d, s, kBytes4);
  return sum | FillBytes(LaneCarry(d, s, sum, kBytes4) & 0x808080u);
}
inline constexpr std::uint32_t SubSatBytes(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t diff = LaneDifference(d, s, kBytes4);
  return diff & ~FillBytes(LaneBorrow(d, s, diff, kBytes4) & 0x808080u);
}

// --- 16-bit colour words ------------------------------------------------------
// RGB565: red 11-15, green 5-10, blue 0-4. RGB555: red 10-14, green 5-9,
// blue 0-4; bit 15 is no channel and comes out 0. The two-pixel forms take
// two words in one 32-bit value, each pixel by itself.

inline constexpr PackedLanes k565{0x8410u, 0x7BEFu};
inline constexpr PackedLanes k555{0x4210u, 0x3DEFu};
inline constexpr PackedLanes k565x2{0x84108410u, 0x7BEF7BEFu};
inline constexpr PackedLanes k555x2{0x42104210u, 0x3DEF3DEFu};

// Every channel of the 565 word(s) whose top bit is set in `tops`.
inline constexpr std::uint32_t Fill565(std::uint32_t tops) {
  const std::uint32_t bottoms = ((tops & 0x80108010u) >> 4) | ((tops & 0x04000400u) >> 5);
  return (tops - bottoms) | tops;
}
inline constexpr std::uint32_t Fill555(std::uint32_t tops) { return (tops - (tops >> 4)) | tops; }

template <PackedLanes L, std::uint32_t (*Fill)(std::uint32_t)>
inline constexpr std::uint32_t AddSatLanes(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t sum = LaneSum(d, s, L);
  return sum | Fill(LaneCarry(d, s, sum, L));
}
template <PackedLanes L, std::uint32_t (*Fill)(std::uint32_t)>
inline constexpr std::uint32_t SubSatLanes(std::uint32_t d, std::uint32_t s) {
  const std::uint32_t diff = LaneDifference(d, s, L);
  return diff & ~Fill(LaneBorrow(d, s, diff, L)) & (L.high | L.low);
}

inline constexpr auto AddSat565 = AddSatLanes<k565, Fill565>;
inline constexpr auto SubSat565 = SubSatLanes<k565, Fill565>;
inline constexpr auto AddSat565x2 = AddSatLanes<k565x2, Fill565>;
inline constexpr auto SubSat565x2 = SubSatLanes<k565x2, Fill565>;
inline constexpr auto AddSat555Channels = AddSatLanes<k555, Fill555>;
inline constexpr auto SubSat555Channels = SubSatLanes<k555, Fill555>;
inline constexpr auto AddSat555Channelsx2 = AddSatLanes<k555x2, Fill555>;
inline constexpr auto SubSat555Channelsx2 = SubSatLanes<k555x2, Fill555>;

// --- weighting through the blend tables ---------------------------------------

// Bytes 0 to 2 each through a row of g_MulTable; byte 3 becomes 0.
inline std::uint32_t ScaleBytes(const std::uint8_t* mulRow, std::uint32_t w) {
  return std::uint32_t{mulRow[w & 0xFF]} | std::uint32_t{mulRow[(w >> 8) & 0xFF]} << 8 |
         std::uint32_t{mulRow[(w >> 16) & 0xFF]} << 16;
}

// A 16-bit colour word (layout L, a Colour16Layout) weighted by a row of
// g_MulTable: each channel moved to the top of a byte, looked up, and moved
// back, the low bits dropped. Bits outside the channels come out 0.
template <class L>
inline std::uint32_t ScaleColour16(const std::uint8_t* mulRow, std::uint32_t c) {
  auto channel = [&](int shift, int bits) {
    const int widen = 8 - bits;
    return std::uint32_t{static_cast<std::uint8_t>(mulRow[((c >> shift) & ((1u << bits) - 1)) << widen] >> widen)}
           << shift;
  };
  return channel(L::kRedShift, L::kRedBits) | channel(L::kGreenShift, L::kGreenBits) | channel(0, L::kBlueBits);
}

}  // namespace blit
