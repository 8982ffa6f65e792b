#include "effects/cpu/cpu_turn.h"

#include <array>

#include "effects/cpu/cpu_battle.h"
#include "effects/cpu/cpu_judge.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/state/card_rules.h"

namespace effects {

using namespace engine;
using engine::turn::other;

namespace {

using MainStep = int (*)(Duel&, int player);

int sub(const Duel& duel) { return duel.rec.cpu.substep & 0xFF; }
void set_sub(Duel& duel, int s) { duel.rec.cpu.substep = static_cast<u16>(s & 0xFF); }
int iterator(const Duel& duel) { return duel.rec.cpu.step >> 8; }
void set_iterator(Duel& duel, int i) {
  u16& step = duel.rec.cpu.step;
  step = static_cast<u16>((step & 0xFF) | (i & 0xFF) << 8);
}

// Whether the player may still make the turn's normal summon or set.
bool may_summon_or_set(const Duel& duel, int player) {
  if (duel.rec.player(player).status_flags() & (1u << turn_status::kNormalSummonUsed)) return false;
  return duel_normal_summon_allowed(duel, player) || duel_set_allowed(duel, player);
}

u16 hand_index_card(const Duel& duel, int player, int hand_index) {
  return card_word_index(duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)]);
}

int step_main1_banner(Duel& duel, int player) {
  evt_post(duel, event_code_word(EVT_PHASE_MAIN1, player));
  return 1;
}

// The activations of the per-card table: none yet.
int step_nothing(Duel&, int) { return 1; }

// The monsters the CPU turns to attack or defence, one act per call and at
// most one per zone: an act the engine refuses is not tried again.
int positions_pass(Duel& duel, int player, bool judged) {
  for (int zone = iterator(duel); zone < kMonsterZoneCount; ++zone) {
    set_iterator(duel, zone + 1);
    if (cpu_position_for_battle(duel, player, zone, judged)) return 0;
  }
  return 1;
}

int step_summons(Duel& duel, int player) {
  const int opponent = other(player);
  switch (sub(duel)) {
    case 0: {
      if (duel.rec.state.turn_count == 0) return 1;
      if (!may_summon_or_set(duel, player) || !cpu_can_afford_toll(duel, player) ||
          zone_count_active_number(duel, opponent, 347) > 0) {
        set_sub(duel, 1);
        return 0;
      }
      int chosen;
      if (cpu_pick_special_tribute(duel, player, kNoZone, true) < 0) {
        if (cpu_simulate_battle_phase(duel, player) == 0) {
          chosen = cpu_choose_summon(duel, player, -1);
        } else {
          chosen = cpu_choose_summon(duel, player, 0);
          if (chosen < 0) chosen = cpu_choose_summon(duel, player, -1);
        }
      } else {
        chosen = cpu_choose_summon(duel, player, 1);
        if (chosen < 0) chosen = cpu_choose_summon(duel, player, -1);
      }
      if (chosen >= 0) cpu_summon_hand_monster(duel, player, chosen, 0);
      set_sub(duel, 1);
      return 0;
    }
    case 1:
      if (cpu_simulate_battle_phase(duel, player) != 0) return 1;
      set_iterator(duel, 0);
      set_sub(duel, 4);
      return 0;
    default: {
      if (!cpu_can_afford_toll(duel, player) || !may_summon_or_set(duel, player)) return 1;
      const int i = cpu_choose_hand_monster(duel, player);
      if (i < 0 || cpu_choose_summon_position(duel, player, hand_index_card(duel, player, i), false, 0) != 0) return 1;
      if (!cpu_summon_hand_monster(duel, player, i, 0)) return 1;
      set_sub(duel, 1);
      return 0;
    }
  }
}

int step_battle_positions(Duel& duel, int player) { return positions_pass(duel, player, false); }

int step_battle(Duel& duel, int player) {
  switch (sub(duel)) {
    case 0: {
      bool attacks;
      {
        // Asked as the battle phase will start: no monster has attacked yet.
        const CpuWork saved = duel.rec.cpu;
        const u16 attacked = duel.rec.player(player).attacked_mask;
        duel.rec.player(player).attacked_mask = 0;
        attacks = phase_can_enter_battle(duel, player) && cpu_plan_next_attack(duel, player);
        duel.rec.player(player).attacked_mask = attacked;
        duel.rec.cpu = saved;
      }
      if (!attacks) return 1;
      phase_battle_begin(duel);
      set_sub(duel, 1);
      return 0;
    }
    case 1:
      if (!phase_battle_run(duel)) return 0;
      if (duel.rec.state.phase_work & phase_work::kEndAfterBattle) {
        duel.rec.cpu.step = 7;  // the main phase ends with the battle
        return 1;
      }
      set_sub(duel, 2);
      return 0;
    default:
      evt_post(duel, event_code_word(EVT_PHASE_MAIN2, player));
      return 1;
  }
}

int step_main2_summon(Duel& duel, int player) {
  if (sub(duel) > 0) return 1;
  if (cpu_can_afford_toll(duel, player) && may_summon_or_set(duel, player)) {
    const int i = cpu_choose_hand_monster(duel, player);
    if (i >= 0) {
      const int position = cpu_choose_summon_position(duel, player, hand_index_card(duel, player, i), false, 0);
      cpu_summon_hand_monster(duel, player, i, position);
    }
  }
  set_sub(duel, 1);
  return 0;
}

int step_main2_positions(Duel& duel, int player) { return positions_pass(duel, player, true); }

constexpr std::array<MainStep, 8> kMainSteps = {
    step_main1_banner, step_nothing,      step_summons,         step_battle_positions,
    step_battle,       step_main2_summon, step_main2_positions, step_nothing,
};

// The tribute word's byte for a zone ref: zone, player, chosen.
u32 tribute_byte(int ref) {
  const ZoneRef r = static_cast<ZoneRef>(ref);
  return static_cast<u32>(zone_ref_zone(r) & 7) | static_cast<u32>(zone_ref_player(r) & 1) << 4 | 0x80u;
}

}  // namespace

int phase_main_cpu(Duel& duel) {
  const int player = duel.rec.turn_player();
  if (turn::turn_skipped(duel, player)) return 1;
  CpuWork& work = duel.rec.cpu;
  const std::size_t index = work.step & 0xFF;
  if (index >= kMainSteps.size()) return 1;
  if (kMainSteps[index](duel, player)) {
    work.step = static_cast<u16>((work.step & 0xFF) + 1);
    work.substep &= 0xFF00;
  }
  return 0;
}

int cpu_phase_run(Duel& duel) {
  if (duel.rec.state.phase_word == 0) duel.rec.cpu = CpuWork{};
  static constexpr CpuPhaseTable table = make_cpu_phase_table(phase_main_cpu);
  return phase_run_table(duel, table.entries);
}

int cpu_summon_hand_monster(Duel& duel, int player, int hand_index, int position) {
  const u16 card = hand_index_card(duel, player, hand_index);
  const int level = card_printed(duel, card).level;
  const auto own_open = [&](int ref) {
    const ZoneRef r = static_cast<ZoneRef>(ref);
    return (zone_ref_player(r) & 1) == (player & 1) && zone_monster_slot_open(duel, player, zone_ref_zone(r));
  };
  const int free_zone = zone_first_free_monster_zone(duel, player);
  int zone = -1;
  u32 word = 0;
  if (level >= 7) {
    const int t1 = cpu_pick_tribute_for(duel, player, kNoZone, card, false);
    const int t2 = t1 < 0 ? -1 : cpu_pick_tribute_for(duel, player, t1, card, false);
    if (t2 < 0) return 0;
    if (own_open(t1)) zone = zone_ref_zone(static_cast<ZoneRef>(t1));
    else if ((zone_ref_player(static_cast<ZoneRef>(t2)) & 1) != (player & 1)) zone = free_zone;
    else if (own_open(t2)) zone = zone_ref_zone(static_cast<ZoneRef>(t2));
    else zone = free_zone;
    word = tribute_byte(t1) | tribute_byte(t2) << 8;
  } else if (level >= 5) {
    const int t1 = cpu_pick_tribute_for(duel, player, kNoZone, card, false);
    if (t1 < 0) return 0;
    zone = own_open(t1) ? zone_ref_zone(static_cast<ZoneRef>(t1)) : free_zone;
    word = tribute_byte(t1);
  } else if (level >= 1) {
    zone = free_zone;
  }
  if (zone < 0) return 0;
  const bool face_up = position == 0 && duel_normal_summon_allowed(duel, player);
  summon_start_normal(duel, player, hand_index, zone, word, face_up);
  duel_set_player_flag(duel, player, turn_status::kNormalSummonUsed, true);
  return 1;
}

int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged) {
  if (zone_is_empty(duel, player, zone)) return 0;
  int wanted;
  if (judged) {
    wanted = cpu_choose_position_change(duel, player, zone);
  } else {
    cpu_simulate_battle_phase(duel, player);
    wanted = (duel.rec.cpu.sim_attacked_mask & (1u << zone)) ? 0 : -1;
  }
  if (wanted < 0) return 0;
  const QuietHints quiet(duel);
  if (!zone_can_change_position(duel, player, zone)) return 0;
  const ZoneRecord& z = zone_record(duel, player, zone);
  const bool defence = z.state & zone_state::kDefence;
  if (wanted == 1) {
    if (defence) return 0;
    return zone_change_position(duel, player, zone, false, true, true);
  }
  if (!(z.state & zone_state::kFaceUp)) {
    if (!cpu_may_normal_summon(duel, player)) return 0;
    const u16 number = zone_card_number(duel, player, zone);
    if (number_in(number, {726, 727, 728, 766}) &&
        !(duel_special_summon_allowed(duel, player) && duel_world_card_active(duel, player)))
      return 0;
    summon_start_flip(duel, player, zone);
    return 1;
  }
  return defence ? zone_change_position(duel, player, zone, false, true, true) : 0;
}

}  // namespace effects
