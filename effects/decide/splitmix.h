// splitmix64: a small generator whose sequence is fixed by its definition,
// for the decision sources and the players that tests script.
#pragma once

#include <cstdint>

namespace effects {

struct SplitMix64 {
  std::uint64_t state = 0;

  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. count - 1 (0 for a count below 2): the high 32 bits scaled to the
  // range, uniform within 2^-32.
  int below(int count) {
    if (count <= 1) return 0;
    return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(count)) >> 32);
  }
};

}  // namespace effects
