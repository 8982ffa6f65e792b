// The processor level that chooses between the plain and the MMX variants of
// the 32-bit image family.
#pragma once

#include <cstdint>

enum CpuLevel : std::int32_t {
  CPU_LEVEL_UNKNOWN = 0,  // not yet probed
  CPU_LEVEL_NO_CPUID = 1,
  CPU_LEVEL_NO_MMX = 2,
  CPU_LEVEL_MMX = 3,
  CPU_LEVEL_MMX_CMOV = 4,
};

// Probed once, then served from the cache.
std::int32_t GetCpuLevel();

// Tests force a level (for instance CPU_LEVEL_NO_MMX, so that both variants
// run); CPU_LEVEL_UNKNOWN goes back to probing.
void ForceCpuLevelForTest(std::int32_t level);

// Whether the processor has the SSSE3 byte shuffle, which the conversions
// between 8-bit-channel layouts use when it is there. Probed once.
bool CpuHasByteShuffle();
// Tests turn it off (true) to run the plain SSE2 forms, and back (false).
void DisableByteShuffleForTest(bool disabled);

// Whether the processor has AVX2, whose 256-bit registers the additive and
// subtractive copies use for rows of 16-bit colour words when it is there.
// Probed once.
bool CpuHasAvx2();
// Tests turn it off (true) to run the SSE2 forms, and back (false).
void DisableAvx2ForTest(bool disabled);

// Whether the processor has the 512-bit registers with byte-masked stores,
// through which the copies of the 4-bit-alpha formats write bytes 0-2 of
// every pixel and leave byte 3 unread and unwritten. Probed once.
bool CpuHasAvx512Bw();
// Tests turn it off (true) to run the narrower forms, and back (false).
void DisableAvx512BwForTest(bool disabled);
