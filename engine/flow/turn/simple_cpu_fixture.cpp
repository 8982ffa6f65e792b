/*
 * Plays one side of a duel by fixed rules and answers each choice at once, with no look-ahead. The
 * turn runs through a phase table whose main step is a small state machine: announce the phase,
 * try one normal summon, then enter and run the battle. Progress is kept in the duel's sub step,
 * so the step can return and be resumed. The choice methods keep no state of their own; they read
 * the duel record and return an index, a packed word or a "none" value.
 */
#include "engine/flow/turn/simple_cpu_fixture.h"

#include "engine/actions/board_posts.h"
#include "engine/actions/summon.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"

namespace engine {

using namespace turn;

namespace {

enum MainStep : int { kShowMain = 0, kSummon = 1, kBattleOffer = 2, kBattle = 3 };

// The hand monster with the highest ATK that may be summoned without a
// tribute; -1 when none.
int strongest_summonable(Duel& duel, int player) {
  const PlayerBlock& pb = duel.rec.player(player);
  int best = -1;
  // Starts below zero so that a monster with 0 ATK still counts. The strict comparison keeps the
  // earlier card on a tie: ATK 1200, 1800, 1800 gives index 1.
  int best_atk = -1;
  for (int i = 0; i < pb.hand_count; ++i) {
    const u16 index = card_word_index(pb.hand[static_cast<std::size_t>(i)]);
    const PrintedCard printed = card_printed(duel, index);
    if (printed.level > 4 || !(summon_check_normal(duel, player, index) & summon_check::kSummon)) continue;
    if (printed.atk > best_atk) {
      best = i;
      best_atk = printed.atk;
    }
  }
  return best;
}

int cpu_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk, bool by_def) {
  int best = -1;
  int best_value = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone == excluded || zone_is_empty(duel, owner, zone)) continue;
    // Face-down monsters are skipped only when viewer and owner are on different sides; a player's
    // own set monsters still count.
    if ((viewer & 1) != (owner & 1) && !zone_face_up(duel, owner, zone)) continue;
    const CardStats stats = zone_stats(duel, owner, zone);
    // With both flags set, the better stat counts: 1000 ATK and 2000 DEF gives 2000. With neither,
    // each zone scores 0 and the first eligible one wins.
    const int value = std::max(by_atk ? stats.atk : 0, by_def ? stats.def : 0);
    if (value > best_value) {
      best = zone;
      best_value = value;
    }
  }
  return best;
}

}  // namespace

// Returns 0 while there is more to do and 1 when the phase is over.
int phase_main_cpu_simple(Duel& duel) {
  const int player = duel.rec.turn_player();
  if (turn_skipped(duel, player)) return 1;
  switch (sub_step(duel)) {
    case kShowMain:
      evt_post(duel, event_code_word(EVT_PHASE_MAIN1, player));
      set_sub_step(duel, kSummon);
      return 0;
    case kSummon:
      if (!player_status(duel, player, turn_status::kNormalSummonUsed)) {
        const int hand_index = strongest_summonable(duel, player);
        if (hand_index >= 0) {
          summon_start_normal(duel, player, hand_index, zone_first_free_monster_zone(duel, player), 0, true);
          duel_set_player_flag(duel, player, turn_status::kNormalSummonUsed, true);
        }
      }
      // Moves on even when nothing was summoned, so the summon is tried once per main phase.
      set_sub_step(duel, kBattleOffer);
      return 0;
    case kBattleOffer:
      if (!phase_can_enter_battle(duel, player)) return 1;
      phase_battle_begin(duel);
      set_sub_step(duel, kBattle);
      return 0;
    default:
      // The sub step stays at the battle, so the battle's own result decides when this phase ends.
      return phase_battle_run(duel);
  }
}

int SimpleCpuRules::cpu_choose_attacker(Duel& duel, int player) {
  const u16 ready = duel.rec.player(player).battle_word;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (ready & (1u << zone)) return 1 | zone << 4;
  return 0;
}

// Returns 0 for no attack, 2 for a direct attack, or an odd word with the target zone from bit 7
// up; target 3 gives 385.
int SimpleCpuRules::cpu_choose_attack_target(Duel& duel, int player, int zone) {
  const int opponent = opponent_of(player);
  if (zone_count_monsters(duel, opponent) == 0) return 2;
  const int atk = zone_get_atk(duel, player, zone);
  for (int target = 0; target < kMonsterZoneCount; ++target) {
    if (zone_is_empty(duel, opponent, target) || !zone_can_attack_target(duel, player, zone, opponent, target)) continue;
    const ZoneRecord& z = zone_record(duel, opponent, target);
    const bool defence = z.state & zone_state::kDefence;
    const int value = defence ? zone_get_def(duel, opponent, target) : zone_get_atk(duel, opponent, target);
    // Takes the first target that is strictly weaker, not the best one; 1800 ATK passes over a
    // value of 1800 but accepts 1700.
    if (atk > value) return 1 | target << 7;
  }
  return zone_can_attack_directly(duel, player, zone) ? 2 : 0;
}

int SimpleCpuRules::phase_run_cpu(Duel& duel) {
  static constexpr CpuPhaseTable table = make_cpu_phase_table(phase_main_cpu_simple);
  return phase_run_table(duel, table.entries);
}

int SimpleCpuRules::cpu_choose_candidate(Duel& duel, int, u16, int) {
  ChoiceList& list = duel.rec.choice_list;
  // The cursor and the return value must agree: both are 0 for the first candidate, or 0xFFFF and
  // -1 for an empty list.
  list.cursor = list.count > 0 ? 0 : 0xFFFF;
  return list.count > 0 ? 0 : -1;
}

int SimpleCpuRules::cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) {
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.hand_count; ++i) {
    const int type = card_type(duel, card_word_index(pb.hand[static_cast<std::size_t>(i)]));
    if (monsters_only && !card_is_monster_type(type)) continue;
    if (no_spells && type == kTypeSpell) continue;
    if (spells_only && type != kTypeSpell) continue;
    return i;
  }
  return -1;
}

int SimpleCpuRules::cpu_pick_monster(Duel& duel, int player, int excluded, bool) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    // Here the exclusion is a zone reference that includes the player, unlike the plain zone index
    // in cpu_strongest_monster.
    if (make_zone_ref(player, zone) == excluded || zone_is_empty(duel, player, zone)) continue;
    if (zone_can_tribute(duel, player, player, zone)) return make_zone_ref(player, zone);
  }
  return -1;
}

int SimpleCpuRules::cpu_pick_strongest_monster(Duel& duel, int viewer, int owner, int excluded, bool by_atk,
                                               bool by_def) {
  return cpu_strongest_monster(duel, viewer, owner, excluded, by_atk, by_def);
}

}  // namespace engine
