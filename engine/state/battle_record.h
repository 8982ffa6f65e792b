// The record of the battle that runs: the two battling sides and the copies
// of the zone records of monsters that left their zones during the battle.
// The battle machine owns its meaning; the board queries find cards in the
// two copies.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/duel_state.h"

namespace engine {

struct BattleSide {
  u16 flags;   // bit 0 player, bits 1-3 zone, 4 destroyed, 5 defence, 6 damage taken across, 7 reflected, 8-15 handle
  u16 card;    // card index of the monster (0 for the defender of a direct attack)
  u32 atk;
  u32 def;
  u32 damage;
};
static_assert(sizeof(BattleSide) == 16);

namespace battle_flag {
inline constexpr u32 kAttackerPlayer = 1u << 0;
inline constexpr u32 kDefenderPlayer = 1u << 1;
inline constexpr u32 kDirectAttack = 1u << 2;
inline constexpr u32 kAttackerAtkZero = 1u << 5;
inline constexpr int kAttackerZoneShift = 8;  // bits 8-10
inline constexpr int kDefenderZoneShift = 11;  // bits 11-13
}  // namespace battle_flag

struct BattleRecord {
  u32 flags;
  std::array<BattleSide, 2> sides;
  ZoneRecord attacker_copy;
  ZoneRecord defender_copy;
  u16 target_counts;
  u16 attacker_handle;
  u16 defender_handle;
  u16 spare;

  int attacker_player() const { return flags & battle_flag::kAttackerPlayer; }
  int defender_player() const { return (flags >> 1) & 1; }
  int attacker_zone() const { return (flags >> battle_flag::kAttackerZoneShift) & 7; }
  int defender_zone() const { return (flags >> battle_flag::kDefenderZoneShift) & 7; }
};
static_assert(offsetof(BattleRecord, attacker_copy) == 36);
static_assert(sizeof(BattleRecord) == 332);

// The battle machine's step is the high byte of DuelState.turn_word, the
// step's sub-step the low byte of DuelState.flow_word.
inline void set_battle_step(DuelState& s, int step, int sub_step) {
  s.turn_word = static_cast<u16>((s.turn_word & 0x00FF) | (step & 0xFF) << 8);
  s.flow_word = static_cast<u16>((s.flow_word & 0xFF00) | (sub_step & 0xFF));
}

}  // namespace engine
