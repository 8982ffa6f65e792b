#include "effects/decide/decision_source.h"

#include <algorithm>

namespace effects {

// splitmix64: a small generator whose sequence is fixed by its definition.
std::uint64_t RandomLegalSource::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int RandomLegalSource::pick(Question, int, int count) {
  if (count <= 1) return 0;
  // The high 32 bits scaled to the range: uniform within 2^-32.
  return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(count)) >> 32);
}

int ScriptedSource::pick(Question question, int player, int count) {
  asked.push_back({question, player, count});
  if (answers.empty() || count <= 0) return 0;
  const int answer = answers.front();
  answers.pop_front();
  return std::clamp(answer, 0, count - 1);
}

}  // namespace effects
