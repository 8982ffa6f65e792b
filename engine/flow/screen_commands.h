// The screen command flags the input read rebuilds every frame from the
// pointer and the input actions (the duel's screen_commands word).
#pragma once

#include "engine/state/duel.h"

namespace engine {

namespace screen_command {
inline constexpr u32 kDecide = 1u << 0;
inline constexpr u32 kEscape = 1u << 1;
inline constexpr u32 kCancel = 1u << 8;
inline constexpr u32 kClick = 1u << 9;
inline constexpr u32 kCycle = 1u << 10;
inline constexpr u32 kConfirmMask = kDecide | kClick;
inline constexpr u32 kEndMask = kEscape | kCancel;
inline constexpr u32 kCancelMask = kEscape | kCancel | kCycle;
}  // namespace screen_command

inline bool duel_end_pressed(const Duel& duel) { return duel.rec.screen_commands & screen_command::kEndMask; }

}  // namespace engine
