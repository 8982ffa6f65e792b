// The screen command flags the input read rebuilds every frame from the
// pointer and the input actions (the duel's screen_commands word).
#pragma once

#include "engine/state/duel.h"

namespace engine {

namespace screen_command {
inline constexpr u32 kDecide = 1u << 0;
inline constexpr u32 kEscape = 1u << 1;
inline constexpr u32 kRight = 1u << 4;
inline constexpr u32 kLeft = 1u << 5;
inline constexpr u32 kUp = 1u << 6;
inline constexpr u32 kDown = 1u << 7;
inline constexpr u32 kCancel = 1u << 8;  // the pointer's second button, or the cancel action
inline constexpr u32 kClick = 1u << 9;   // the pointer's first button
inline constexpr u32 kCycle = 1u << 10;
// The twelve function keys: bits 16-27.
inline constexpr int kFunctionShift = 16;
inline constexpr u32 kFunctionMask = 0xFFFu << kFunctionShift;
inline constexpr u32 kConfirmMask = kDecide | kClick;
inline constexpr u32 kEndMask = kEscape | kCancel;
inline constexpr u32 kCancelMask = kEscape | kCancel | kCycle;
}  // namespace screen_command

inline bool duel_end_pressed(const Duel& duel) { return duel.rec.screen_commands & screen_command::kEndMask; }

}  // namespace engine
