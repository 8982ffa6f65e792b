/*
 * Reports processor features from CPUID on x86 and gives fixed answers elsewhere. The level lives
 * in one variable that serves as both cache and test override. Each other feature is probed into a
 * function-local static and joined with its own disable flag on every call, so turning it off and
 * on again does not probe anew.
 */
#include "blit/core/cpu_level.h"

namespace {

std::int32_t g_CpuLevel = CPU_LEVEL_UNKNOWN;
bool g_ByteShuffleDisabled = false;
bool g_Avx2Disabled = false;
bool g_Avx512BwDisabled = false;

std::int32_t ProbeCpuLevel() {
#if defined(__x86_64__) || defined(__i386__)
  // Every processor this builds for has the CPUID instruction.
  __builtin_cpu_init();
  // MMX is tested first because the CMOV level implies it: CMOV without MMX still counts as
  // CPU_LEVEL_NO_MMX.
  if (!__builtin_cpu_supports("mmx")) return CPU_LEVEL_NO_MMX;
  return __builtin_cpu_supports("cmov") ? CPU_LEVEL_MMX_CMOV : CPU_LEVEL_MMX;
#else
  return CPU_LEVEL_NO_CPUID;
#endif
}

}  // namespace

std::int32_t GetCpuLevel() {
  // CPU_LEVEL_UNKNOWN marks an empty cache; the probe never returns it, so one probe is enough
  // until a test resets it.
  if (g_CpuLevel == CPU_LEVEL_UNKNOWN) g_CpuLevel = ProbeCpuLevel();
  return g_CpuLevel;
}

void ForceCpuLevelForTest(std::int32_t level) { g_CpuLevel = level; }

bool CpuHasByteShuffle() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  // The flag can only take the feature away, not claim one the processor lacks.
  return present && !g_ByteShuffleDisabled;
#else
  return false;
#endif
}

void DisableByteShuffleForTest(bool disabled) { g_ByteShuffleDisabled = disabled; }

bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return present && !g_Avx2Disabled;
#else
  return false;
#endif
}

void DisableAvx2ForTest(bool disabled) { g_Avx2Disabled = disabled; }

bool CpuHasAvx512Bw() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool present = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0;
  }();
  return present && !g_Avx512BwDisabled;
#else
  return false;
#endif
}

void DisableAvx512BwForTest(bool disabled) { g_Avx512BwDisabled = disabled; }
