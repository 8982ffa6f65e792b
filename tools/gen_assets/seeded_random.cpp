/*
 * Each draw advances the state by a fixed odd constant and scrambles a copy of it, so one pair of
 * seed and salt fixes the whole sequence.
 */
#include "tools/gen_assets/seeded_random.h"

SeededRandom::SeededRandom(std::uint64_t seed, std::uint64_t salt)
    : state_(seed * 0x9E3779B97F4A7C15ull ^ salt * 0xD1B54A32D192ED03ull) {
  Next();
}

std::uint64_t SeededRandom::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double SeededRandom::Uniform(double lo, double hi) {
  // Only the top 53 bits are kept, as many as a double holds exactly.
  return lo + (hi - lo) * static_cast<double>(Next() >> 11) / static_cast<double>(1ull << 53);
}

std::uint64_t SeededRandom::Below(std::uint64_t count) { return count == 0 ? 0 : Next() % count; }

std::uint64_t HashText(std::string_view text) {
  std::uint64_t hash = 0xCBF29CE484222325ull;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
  return hash;
}
