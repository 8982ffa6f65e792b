// The CPU player's working record: where its main phase stands, a card kept
// between a judgement and the choice that follows it, the attack it plans
// and what its last simulated battle phase found, and the cards it acted on
// this turn. Cleared whole when a CPU turn begins.
#pragma once

#include <array>

#include "engine/state/card_word.h"

namespace engine {

// The attack plan word.
namespace attack_plan {
inline constexpr u16 kDirect = 1u << 1;
inline constexpr u16 kValid = 1u << 2;
inline constexpr u16 kWorth = 1u << 3;
inline constexpr int kAttackerShift = 4;  // bits 4-6
inline constexpr int kTargetShift = 7;    // bits 7-9
inline constexpr u16 kAttackerDestroyed = 1u << 10;
inline constexpr u16 kTargetDestroyed = 1u << 11;

constexpr int attacker(u16 word) { return (word >> kAttackerShift) & 7; }
constexpr int target(u16 word) { return (word >> kTargetShift) & 7; }
}  // namespace attack_plan

// The counts of the last simulated battle phase.
namespace sim_counts {
inline constexpr int kOwnDestroyedShift = 0;       // bits 0-2
inline constexpr int kOpponentDestroyedShift = 3;  // bits 3-5
inline constexpr int kOwnMonstersShift = 6;        // bits 6-8
inline constexpr int kOpponentMonstersShift = 9;   // bits 9-11

constexpr int field(u16 word, int shift) { return (word >> shift) & 7; }
}  // namespace sim_counts

struct CpuWork {
  u16 step;             // low byte the main-phase step, high byte its iterator
  u16 substep;          // low byte the step's sub-step
  u16 remembered_card;  // a card index
  u16 attack_plan;      // attack_plan bits
  int attack_value;     // the plan's net damage (the ATK for a direct attack)
  u16 sim_counts;       // sim_counts fields
  u16 sim_attacked_mask;
  // The cards acted on this turn, one bit per card handle: an act the
  // engine refuses is not tried again on the same card.
  std::array<u8, 32> tried;
};

}  // namespace engine
