/*
 * Draws numbers from two unrelated generators: a Mersenne Twister that renews its 624 words once
 * they are used up, and a small congruential one per thread.
 */
#include "platform/app/random.h"

Mt19937 g_Random;

void Mt19937::Seed(std::uint32_t seed) {
  std::uint32_t x = seed;
  for (std::uint32_t& word : state_) {
    const std::uint32_t next = 69069u * x + 1u;
    // Two steps fill one word, each giving its upper half. Seed 0: next is 1, the word is 0, and x
    // becomes 69070.
    word = (x & 0xFFFF0000u) | (next >> 16);
    x = 69069u * next + 1u;
  }
  index_ = kWords;
}

std::uint32_t Mt19937::Next() {
  if (index_ >= kWords) {
    if (index_ == kNeverSeeded) Seed(kDefaultSeed);
    Regenerate();
    index_ = 0;
  }
  std::uint32_t y = state_[index_++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

void Mt19937::Regenerate() {
  constexpr int kOffset = 397;
  for (int i = 0; i < kWords; ++i) {
    const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % kWords] & 0x7FFFFFFFu);
    // Works in place: from i = 227 on, the offset wraps to words already renewed, as the
    // recurrence needs.
    state_[i] = state_[(i + kOffset) % kWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
}

namespace {
thread_local std::uint32_t t_shellRandState = 0;
}  // namespace

void ShellSrand(std::uint32_t seed) { t_shellRandState = seed; }

int ShellRand() {
  t_shellRandState = t_shellRandState * 214013u + 2531011u;
  return static_cast<int>((t_shellRandState >> 16) & 0x7FFF);
}
