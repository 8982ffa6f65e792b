// The battle: the turn player's attacks in the battle phase as one step
// machine of fourteen steps over DuelRecords.battle, the damage calculation
// and the battle started by an effect.
//
// The battle step is the high byte of DuelState.turn_word, its sub-step the
// low byte of DuelState.flow_word. Every step runs in a tick in which no
// event is waiting, so it sees the board after the events of the step before.
#pragma once

#include <array>

#include "engine/actions/board_words.h"
#include "engine/state/battle_record.h"
#include "engine/state/duel.h"

namespace engine {

// Trigger codes of the battle.
enum BattleTriggerCode : int {
  TRIG_DAMAGE_CALC = 13,
  TRIG_BATTLE_DAMAGE = 14,
  TRIG_ATTACK_DECLARED = 18,
  TRIG_DAMAGE_STEP = 19,
  TRIG_AFTER_DAMAGE = 20,
  TRIG_BATTLE_PHASE_END = 22,
};

namespace battle_flag {
inline constexpr u32 kCostsDone = 1u << 3;
inline constexpr u32 kPenaltiesDone = 1u << 4;
inline constexpr u32 kByEffect = 1u << 6;
inline constexpr u32 kReaimed = 1u << 7;
inline constexpr int kFlippedShift = 16;  // bits 16-27: the defender this attack turned face up
}  // namespace battle_flag

namespace battle_side {
inline constexpr u16 kPlayer = 1u << 0;
inline constexpr int kZoneShift = 1;
inline constexpr u16 kDestroyed = 1u << 4;
inline constexpr u16 kDefence = 1u << 5;
inline constexpr u16 kTakenAcross = 1u << 6;
inline constexpr u16 kReflected = 1u << 7;
inline constexpr int kHandleShift = 8;
}  // namespace battle_side

constexpr int battle_side_zone(const BattleSide& s) { return (s.flags >> battle_side::kZoneShift) & 7; }
constexpr int battle_side_player(const BattleSide& s) { return s.flags & battle_side::kPlayer; }
constexpr CardHandle battle_side_handle(const BattleSide& s) {
  return static_cast<CardHandle>(s.flags >> battle_side::kHandleShift);
}

inline constexpr int kBattleStepCount = 14;

// The amounts the damage calculation's card rules use, read by the CPU's
// estimate of a battle too.
namespace battle_rule {
inline constexpr int kGaleHunterAtk = 1000;     // card::kGaleHunter attacking a gale monster
inline constexpr int kSerpentBaneBonus = 2000;  // card::kSerpentBane in battle with a serpent, ATK and DEF
inline constexpr int kStrongFoeAtk = 1900;      // card::kStrongFoeSurvivor survives a foe of this ATK or more
}  // namespace battle_rule
inline constexpr u32 kMaxBattleDamage = 65535;

int battle_step(const Duel& duel);
int battle_sub_step(const Duel& duel);
void battle_set_step(Duel& duel, int step, int sub_step);

// 0 on the duel's first turn and once the player may no longer attack this
// turn; otherwise whether any monster may attack, as if none had attacked.
int battle_can_attack(Duel& duel, int player);
// Rewrites the player's attack-ready mask; with `ignore_attacked` as if no
// monster had attacked yet.
void battle_refresh_ready_mask(Duel& duel, int player, bool ignore_attacked);
// 1 when the battle is over.
int battle_run_step(Duel& duel, int player);

using BattleStepProc = int (*)(Duel&, int player);
int battle_step_start(Duel& duel, int player);
int battle_step_choose_attacker(Duel& duel, int player);
int battle_step_declare(Duel& duel, int player);
int battle_step_attack_cost(Duel& duel, int player);
int battle_step_declared_effects(Duel& duel, int player);
int battle_step_attack_declared(Duel& duel, int player);
int battle_step_damage_start(Duel& duel, int player);
int battle_step_damage(Duel& duel, int player);
int battle_step_apply_damage(Duel& duel, int player);
int battle_step_after_damage(Duel& duel, int player);
int battle_step_destroy(Duel& duel, int player);
int battle_step_next_attack(Duel& duel, int player);
int battle_step_cleanup(Duel& duel, int player);
int battle_step_end_phase(Duel& duel, int player);
extern const std::array<BattleStepProc, kBattleStepCount + 1> kBattleStepTable;

// The battle started by an effect (request REQ_BATTLE): steps 6 to 8, with
// the request's step in bits 9-15 of the request state; 1 when done.
int battle_run_request(Duel& duel, int player, bool mark_attacked);

void battle_note_targets(Duel& duel);
// 1 when the attack can no longer stand as declared and the battle was sent
// back to choose an attacker or a target again.
int battle_recheck_attack(Duel& duel, int player);

// The damage calculation. Without `show` nothing is posted and no link is
// added: the playback of the battle events recomputes this way.
void battle_calc_stats(Duel& duel, bool show);
void battle_resolve_damage(Duel& duel, bool show);
// Deals one side's battle damage to `taker`.
void duel_battle_damage_lp(Duel& duel, int taker, int amount, const BattleSide& opposing, const BattleSide& damaged);

}  // namespace engine
