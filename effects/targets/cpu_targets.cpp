// The CPU's target rules: a choice by current stats, a random pick, and each
// named rule.
#include <array>
#include <numeric>

#include "effects/rules/activation.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/target_ops.h"
#include "effects/targets/targets.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "engine/flow/rules_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"

namespace effects {

using namespace engine;

namespace {

// Runs the card's own target filter, so the CPU picks under the same test as the human's pointer
// pick.
bool passes(Duel& duel, const ChainLink& link, int player, int zone) {
  return eff_filter_ok(duel, link, player, zone) != 0;
}

// Records the zone and answers 1.
int take(Duel& duel, ChainLink& link, int player, int zone) {
  eff_pick_target(duel, link, player, zone);
  return 1;
}

// Answers 1 even when the random pick finds no zone: the link then simply has no target. Passing
// its 0 on would read as "still waiting", and the machine would be called again on the next tick.
int random_or_nothing(Duel& duel, ChainLink& link, int first_player) {
  cpu_pick_random_target(duel, link, first_player);
  return 1;
}

// Answers 0 and leaves the link unchanged when no monster passes the filter, so a caller can chain
// choices with || and take the first that works.
int take_by_stats(Duel& duel, ChainLink& link, int player, int atk_sign, int def_sign) {
  const int zone = cpu_pick_zone_by_stats(duel, link, player, atk_sign, def_sign);
  return zone < 0 ? 0 : take(duel, link, player, zone);
}

// The battle pair of the link's trigger data: byte 0 the attacker's player,
// byte 1 its zone, byte 2 the attacked player, byte 3 its zone.
struct BattlePair {
  int attacker_player, attacker_zone, defender_player, defender_zone;
};
BattlePair battle_pair(const ChainLink& link) {
  // With link.data 0x02010300, byte 0 is 0, byte 1 is 3, byte 2 is 1 and byte 3 is 2: player 0's
  // zone 3 attacks player 1's zone 2. Players are cut to one bit, but a zone byte can be up to
  // 255, so it needs a range check before it indexes the board.
  const auto byte = [&](int i) { return static_cast<int>((link.data >> (8 * i)) & 0xFF); };
  return {byte(0) & 1, byte(1), byte(2) & 1, byte(3)};
}

// Takes raw zone numbers from the battle pair. The range test comes first because the later calls
// read the zone's record. The position must equal `defence` exactly.
bool monster_in(const Duel& duel, int player, int zone, bool defence) {
  if (zone < 0 || zone >= kMonsterZoneCount || zone_is_empty(duel, player, zone)) return false;
  return record_defence(zone_record(duel, player, zone)) == defence;
}

int highest_atk_foe(Duel& duel, ChainLink& link, int player) {
  const int opponent = opponent_of(player);
  // This card takes the opponent's monster in the current battle, whichever side attacked. If that
  // monster fails the filter, the choice goes straight to the random pick and does not look for
  // the highest ATK.
  if (eff_link_number(duel, link) == card::kTargetShackle) {
    const BattlePair pair = battle_pair(link);
    const int zone = pair.attacker_player == player ? pair.defender_zone : pair.attacker_zone;
    if (zone < kMonsterZoneCount && passes(duel, link, opponent, zone)) return take(duel, link, opponent, zone);
  } else if (take_by_stats(duel, link, opponent, +1, 0)) {
    return 1;
  }
  return random_or_nothing(duel, link, opponent);
}

int equip_holder(Duel& duel, ChainLink& link, int player) {
  const int opponent = opponent_of(player);
  const CardNumber number = eff_link_number(duel, link);
  int side = player;
  // The comparison is strict: at equal life points the equip stays on the player's own side.
  if (number == card::kEquipAtkByLifeGap && duel.rec.player(opponent).life_points < duel.rec.player(player).life_points)
    side = opponent;
  // These cards go to the opponent's monsters first.
  if (number_in(number, {card::kNonUndeadLoses300PerTurn, card::kNonUndeadCannotAttack, card::kDeathStealsViaTether,
                         card::kControlTether, card::kEquipLockDrain500, card::kEquipDoomsMonster}))
    side = opponent;
  // The preferred side is asked first; the other side is tried only when the first offers no zone.
  for (const int p : {side, opponent_of(side)}) {
    const int zone = duel.io.rules->cpu_pick_equip_target(duel, link, p, -1, true);
    if (zone >= 0) return take(duel, link, p, zone);
  }
  return random_or_nothing(duel, link, opponent);
}

// Looks through the opponent's spell and trap zones, field zone included, for three kinds of card
// in order of preference. Only when none of them passes the filter does it fall back to a random
// pick.
int foe_spell_trap(Duel& duel, ChainLink& link, int player) {
  const int opponent = opponent_of(player);
  // Answers the lowest zone whose card meets both the given test and the card's filter, or -1.
  const auto scan = [&](auto wanted) {
    for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = zone_record(duel, opponent, zone);
      if (card_word_index(z.card) != 0 && wanted(z) && passes(duel, link, opponent, zone)) return zone;
    }
    return -1;
  };
  // A card with effects pending counts here only if its subtype lies from kSubtypeField to
  // kSubtypeContinuous; the range test depends on the order of those constants.
  const auto on_chain = [&](const ZoneRecord& z) {
    const int subtype = card_printed(duel, card_word_index(z.card)).subtype;
    return subtype >= kSubtypeField && subtype <= kSubtypeContinuous && (z.zone_flags & zone_flag::kEffectsPending);
  };
  const auto face_up_idle = [&](const ZoneRecord& z) { return record_face_up(z) && !(z.zone_flags & zone_flag::kEffectsPending); };
  // Passes over a set card that is ready and has spell speed 2 or more, since it could be
  // activated in response. A ready card of speed 1 is accepted, and so is a speed 2 card that is
  // not ready yet.
  const auto set_card = [&](const ZoneRecord& z) {
    if (record_face_up(z)) return false;
    const bool may_activate = z.state & zone_state::kReady;
    return !(may_activate && eff_spell_speed(duel, card_word_index(z.card)) >= 2);
  };
  // The order in the braces is the order of preference. All three scans run before the loop looks
  // at the first result.
  for (int zone : {scan(on_chain), scan(face_up_idle), scan(set_card)})
    if (zone >= 0) return take(duel, link, opponent, zone);
  return random_or_nothing(duel, link, opponent);
}

int monster_in_battle(Duel& duel, ChainLink& link, int player) {
  const BattlePair pair = battle_pair(link);
  const CardNumber number = eff_link_number(duel, link);
  // This card wants the opponent's monster in the battle, and only in defence position. The other
  // cards want the player's own battling monster, so their random fallback starts on the player's
  // side instead.
  if (number == card::kLose500DefThisTurn) {
    const int p = pair.attacker_player == player ? pair.defender_player : pair.attacker_player;
    const int zone = pair.attacker_player == player ? pair.defender_zone : pair.attacker_zone;
    if (monster_in(duel, p, zone, true) && passes(duel, link, p, zone)) return take(duel, link, p, zone);
    return random_or_nothing(duel, link, opponent_of(player));
  }
  const int zone = pair.attacker_player == player ? pair.attacker_zone : pair.defender_zone;
  // The two DEF cards need the player's monster in defence position; every other card handled here
  // needs it in attack position.
  const bool defence = number == card::kQuickDef500 || number == card::kQuickDef700;
  if (monster_in(duel, player, zone, defence) && passes(duel, link, player, zone)) return take(duel, link, player, zone);
  return random_or_nothing(duel, link, player);
}

// Takes the first opposing monster that the player's best attacker cannot beat by ATK but could
// beat by DEF. It is the first in zone order, not the strongest.
int foe_above_own_best(Duel& duel, ChainLink& link, int player) {
  const int opponent = opponent_of(player);
  int best = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (monster_in(duel, player, zone, false)) best = std::max(best, zone_get_atk(duel, player, zone));
  // Reached with no monster in attack position, or only ones with 0 ATK. The value then comes from
  // the CPU rules, and a negative answer counts as 0.
  if (best == 0) best = std::max(0, duel.io.rules->cpu_max_monster_value(duel, player, player, -1, true, false));
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone_is_empty(duel, opponent, zone) || !passes(duel, link, opponent, zone)) continue;
    // With best at 1800, a 2000/1500 monster is taken, while 2000/1800 fails on DEF and 1700/1000
    // fails on ATK.
    if (zone_get_atk(duel, opponent, zone) >= best && zone_get_def(duel, opponent, zone) < best)
      return take(duel, link, opponent, zone);
  }
  return random_or_nothing(duel, link, opponent);
}

int highest_printed_atk_foe(Duel& duel, ChainLink& link, int player) {
  const int opponent = opponent_of(player);
  int best_zone = -1;
  // Starts below 0 so that a monster with a printed ATK of 0 can still be chosen. On a tie the
  // lower zone stays.
  int best = -1;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone_is_empty(duel, opponent, zone) || !passes(duel, link, opponent, zone)) continue;
    // Reads the printed value, so changes to the monster's ATK on the board do not count.
    const int atk = card_printed(duel, zone_card_index(duel, opponent, zone)).atk;
    if (atk > best) {
      best = atk;
      best_zone = zone;
    }
  }
  return best_zone >= 0 ? take(duel, link, opponent, best_zone) : random_or_nothing(duel, link, opponent);
}

}  // namespace

// Compares monsters by their current stats and answers a zone, or -1 when none passes. Only the
// sign of atk_sign and def_sign matters: above 0 seeks the highest value, below 0 the lowest, and
// 0 leaves that stat out.
int cpu_pick_zone_by_stats(Duel& duel, const ChainLink& link, int player, int atk_sign, int def_sign, int excluded) {
  int choice = -1;
  int best = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone == excluded || zone_is_empty(duel, player, zone) || !passes(duel, link, player, zone)) continue;
    CardStats stats{};
    zone_compute_stats(duel, player, zone, stats);
    // When both stats count, a monster is worth the larger one: 1500/2000 is worth 2000.
    const int v = atk_sign != 0 && def_sign != 0 ? std::max(stats.atk, stats.def)
                  : atk_sign != 0                ? stats.atk
                  : def_sign != 0                ? stats.def
                                                 : 0;
    const bool better = (atk_sign > 0 && v > best) || (atk_sign < 0 && v < best) || (def_sign > 0 && v > best) ||
                        (def_sign < 0 && v < best);
    // The first monster that passes is taken whatever its value. Without this, a search for the
    // lowest would compare 1000 with the initial 0 and find nothing. Equal values do not replace
    // the choice, so the lower zone wins a tie.
    if (choice < 0 || better) {
      choice = zone;
      best = v;
    }
  }
  return choice;
}

// Answers 1 once a target is recorded and 0 when no zone on either side passes. Empty zones are
// not skipped here; the card's filter alone decides.
int cpu_pick_random_target(Duel& duel, ChainLink& link, int player) {
  std::array<int, kFieldZone + 1> zones{};
  std::iota(zones.begin(), zones.end(), 0);
  // Shuffles the zone numbers by swapping each place, from the last down, with a random one at or
  // below it. A call uses the same number of draws whatever it finds, and they come from the
  // duel's own random state, so changing the count would shift later random results.
  for (int n = kFieldZone; n >= 1; --n) std::swap(zones[static_cast<std::size_t>(n)], zones[static_cast<std::size_t>(duel_rand_below(duel.rec, n + 1))]);
  // Both sides are searched in the same shuffled order, the second only when nothing on the first
  // passes.
  for (const int p : {player & 1, opponent_of(player)})
    for (const int zone : zones)
      if (passes(duel, link, p, zone)) return take(duel, link, p, zone);
  return 0;
}

// Finishes in a single tick: each path answers 1, with or without a target, so the caller never
// has to wait for the CPU.
int cpu_select_target(Duel& duel, ChainLink& link, ChainLink*, CpuTarget rule) {
  // Old targets go first, so an early return leaves the link with none.
  eff_clear_targets(link);
  if (eff_count_targets(duel, link) == 0) return 1;
  const int player = eff_link_player(link);
  const int opponent = opponent_of(player);
  switch (rule) {
    case CpuTarget::kHighestAtkFoe:
      return highest_atk_foe(duel, link, player);
    case CpuTarget::kEquipHolder:
      return equip_holder(duel, link, player);
    case CpuTarget::kFoeSpellTrap:
      return foe_spell_trap(duel, link, player);
    case CpuTarget::kStrongestFoeElseWeakestOwn:
      // The opponent's monster with the largest ATK or DEF comes first; failing that, the player's
      // own monster whose larger stat is lowest.
      if (take_by_stats(duel, link, opponent, +1, +1) || take_by_stats(duel, link, player, -1, -1)) return 1;
      return random_or_nothing(duel, link, opponent);
    case CpuTarget::kHighestAtkFoeElseOwn:
      if (take_by_stats(duel, link, opponent, +1, 0) || take_by_stats(duel, link, player, +1, 0)) return 1;
      return random_or_nothing(duel, link, opponent);
    case CpuTarget::kMonsterInBattle:
      return monster_in_battle(duel, link, player);
    case CpuTarget::kFoeAboveOwnBest:
      return foe_above_own_best(duel, link, player);
    case CpuTarget::kRandomOwnFirst:
      return random_or_nothing(duel, link, player);
    case CpuTarget::kHighestPrintedAtkFoe:
      return highest_printed_atk_foe(duel, link, player);
    case CpuTarget::kFoeForTheAttack:
      if (take_by_stats(duel, link, opponent, -1, +1)) return 1;
      return random_or_nothing(duel, link, opponent);
    case CpuTarget::kRandomFoeFirst:
      break;
  }
  return random_or_nothing(duel, link, opponent);
}

}  // namespace effects
