// The ritual summon: the resolution shared by the sixteen ritual spells and
// the tribute pick the duel screen's ritual dialog calls once per frame.
#pragma once

#include "effects/resolve/resolve_ops.h"
#include "effects/rules/rule_table.h"

namespace effects {

// The ritual's steps after the start: the CPU's tributes, the human's picks
// through the ritual dialog, the monster found in the hand, and its summon.
namespace ritual_step {
inline constexpr u16 kCpuTributes = kResolveStep2;
inline constexpr u16 kHumanTributes = kResolveStep3;
inline constexpr u16 kFindMonster = kResolveStep4;
inline constexpr u16 kSummon = kResolveStep5;
}  // namespace ritual_step

// Slot 1 of the ritual spells.
u16 eff_ritual_resolve(Duel& duel, ChainLink& link, ChainLink* below);
// One frame of the human's tribute pick for the ritual being resolved: a
// confirmed card under the pointer that may be tributed next is tributed.
// 1 when the tributes reach the ritual's level, when nothing left may pay
// the rest, or without a ritual being resolved.
int eff_ritual_pick_tribute(Duel& duel);
// The level the tributes still have to reach (for the dialog).
int eff_ritual_remaining_level(const Duel& duel);

}  // namespace effects
