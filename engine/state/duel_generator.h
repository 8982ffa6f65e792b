// The engine's own random generator. Everything random in a duel draws from
// it, so that the event log is a function of the decks, the seed, the duel
// version and the players' decisions. The records hold it; duel_random.h
// draws from it through them.
#pragma once

#include "engine/state/card_word.h"

namespace engine {

struct DuelRandom {
  u32 x = 0;

  void seed(u32 s) { x = s; }
  // One draw: 0..32767.
  int draw() {
    x = x * 214013u + 2531011u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  }
};

// Duels recorded with this version or less follow the older methods.
inline constexpr u16 kOldDuelVersion = 1000;

}  // namespace engine
