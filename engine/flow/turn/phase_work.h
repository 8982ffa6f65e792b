// DuelState.phase_work, low half: the running check of a phase rule and its
// counter, and the bit that ends the turn after the battle.
#pragma once

#include "engine/state/duel.h"

namespace engine::phase_work {

inline constexpr u32 kCheckIndexMask = 0x00FF;
inline constexpr int kCounterShift = 8;
inline constexpr u32 kCounterMask = 0x7Fu << kCounterShift;
inline constexpr u32 kEndAfterBattle = 1u << 15;

}  // namespace engine::phase_work
