/*
 * Checks that the probed level is in range, that a forced level replaces it, and that
 * CPU_LEVEL_UNKNOWN brings it back.
 */
#include "blit/core/cpu_level.h"

#include <gtest/gtest.h>

namespace {

TEST(CpuLevel, ProbesOnceAndCanBeForced) {
  ForceCpuLevelForTest(CPU_LEVEL_UNKNOWN);
  const std::int32_t probed = GetCpuLevel();
  EXPECT_GE(probed, CPU_LEVEL_NO_CPUID);
  EXPECT_LE(probed, CPU_LEVEL_MMX_CMOV);
#if defined(__x86_64__)
  // Every x86-64 processor has both MMX and CMOV.
  EXPECT_EQ(probed, CPU_LEVEL_MMX_CMOV);
#endif
  ForceCpuLevelForTest(CPU_LEVEL_NO_MMX);
  EXPECT_EQ(GetCpuLevel(), CPU_LEVEL_NO_MMX);
  ForceCpuLevelForTest(CPU_LEVEL_UNKNOWN);
  EXPECT_EQ(GetCpuLevel(), probed);
}

}  // namespace
