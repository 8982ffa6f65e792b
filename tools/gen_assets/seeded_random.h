// The generator's deterministic numbers: a small SplitMix64 seeded from a
// number of the thing being made (a card number, a recipe's seed) and a salt
// per use, so that a change to one use leaves the others as they were. Never
// the duel's generator.
#pragma once

#include <cstdint>
#include <string_view>

class SeededRandom {
 public:
  SeededRandom(std::uint64_t seed, std::uint64_t salt);
  std::uint64_t Next();
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi);
  // Uniform in [0, count); 0 when count is 0.
  std::uint64_t Below(std::uint64_t count);

 private:
  std::uint64_t state_;
};

// The 64-bit FNV-1a hash of a text: a stable seed, or a name, made from it.
std::uint64_t HashText(std::string_view text);
