// The Mersenne Twister with the seeding of its 1998 reference code (a
// linear-congruential fill, default seed 4357). Its sequences differ from
// std::mt19937's, whose seeding is another.
#pragma once

#include <cstdint>

class Mt19937 {
 public:
  static constexpr std::uint32_t kDefaultSeed = 4357;

  void Seed(std::uint32_t seed);
  std::uint32_t Next();

 private:
  static constexpr int kWords = 624;
  static constexpr int kNeverSeeded = kWords + 1;

  void Regenerate();

  std::uint32_t state_[kWords] = {};
  int index_ = kNeverSeeded;
};

// The process-wide generator of the screens, seeded at start-up.
extern Mt19937 g_Random;

// The run-time generator of the shell's presentation: a 32-bit linear
// congruential state per thread; each draw sets state = state * 214013 +
// 2531011 and answers bits 16-30 (0..32767). The screen transitions, the
// duel screen's event handlers and their jitter share one sequence of it. It
// is neither the C library's rand (whose sequence differs from one library to
// the next) nor the duel's own generator, so nothing drawn here can change a
// duel or its replay.
void ShellSrand(std::uint32_t seed);
int ShellRand();
