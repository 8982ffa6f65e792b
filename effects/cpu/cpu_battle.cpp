/*
 * Judges single attacks, plays whole battle phases on the live duel records and uses the totals to
 * choose a summon. cpu_evaluate_attack scores one pairing, cpu_best_attack_for picks among the
 * targets cpu_attack_is_safe lets through, and cpu_plan_next_attack puts the first worthwhile
 * attacker's plan into duel.rec.cpu. run_attacks reads that record back, removes the destroyed
 * monsters and asks again. It writes to the real board, so it runs only while a BoardGuard is
 * alive. The destroyed counts and the mask of attackers outlive the guard in duel.rec.cpu, where
 * the summon choice reads them.
 */
#include "effects/cpu/cpu_battle.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>

#include "effects/cpu/cpu_judge.h"
#include "engine/actions/battle.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/link_rules.h"
#include "engine/state/zone_links.h"
#include "engine/state/zone_memo.h"

namespace effects {

using namespace engine;
namespace plan_bits = engine::attack_plan;

namespace {

// The most attacks run_attacks plays; it stops sooner when the planner finds no worthwhile attack.
constexpr int kSimulatedAttacks = 5;

// The amounts of the battle rules the estimate plays.
using namespace engine::battle_rule;
// The monsters whose attack costs their controller: they attack last.
constexpr std::array<CardNumber, 3> kAttacksAtACost = {card::kCostlyAttacker, card::kTributeToAttack,
                                                card::kTributeAttackerPyreBoost};

bool occupied(const Duel& duel, int player, int zone) { return !zone_is_empty(duel, player, zone); }

// Puts the board back as it was when the guard was made: the simulation
// writes positions and the monster zones (a card placed takes the next
// placement serial), the attack and ready masks and the plan into the live
// records, and nothing else; those are kept and put back (a debug build
// checks the whole state). Only the counts of the simulation stay. A card
// put into a zone is counted with `cards_came_in`.
class BoardGuard {
 public:
  // Build the guard before the first write to the board: what it saves here is what the destructor
  // puts back.
  explicit BoardGuard(Duel& duel)
      : duel_(duel), quiet_(duel), census_(duel), placement_(duel.rec.state.placement_counter),
        plan_(duel.rec.cpu.attack_plan), value_(duel.rec.cpu.attack_value) {
    for (int p = 0; p < 2; ++p) {
      const PlayerBlock& pb = duel.rec.player(p);
      Side& side = sides_[static_cast<std::size_t>(p)];
      side.battle_word = pb.battle_word;
      side.attacked_mask = pb.attacked_mask;
      std::copy_n(pb.zones.begin(), kMonsterZoneCount, side.monsters.begin());
    }
#ifndef NDEBUG
    // The state is copied as raw bytes, so the check in the destructor covers every field, even
    // one the guard does not know about.
    whole_ = std::make_unique<std::byte[]>(sizeof(DuelState));
    std::memcpy(whole_.get(), &duel.rec.state, sizeof(DuelState));
#endif
  }
  // The body runs before the members are destroyed, so the records are back in place while census_
  // and quiet_ still exist. sim_counts and sim_attacked_mask are deliberately not restored:
  // callers read them after the guard has gone.
  ~BoardGuard() {
    DuelState& state = duel_.rec.state;
    state.placement_counter = placement_;
    for (int p = 0; p < 2; ++p) {
      PlayerBlock& pb = duel_.rec.player(p);
      const Side& side = sides_[static_cast<std::size_t>(p)];
      pb.battle_word = side.battle_word;
      pb.attacked_mask = side.attacked_mask;
      std::copy_n(side.monsters.begin(), kMonsterZoneCount, pb.zones.begin());
    }
    duel_.rec.cpu.attack_plan = plan_;
    duel_.rec.cpu.attack_value = value_;
    // With NDEBUG defined the assert drops its whole argument, so whole_, which only debug builds
    // have, is not needed there.
    assert(std::memcmp(whole_.get(), &state, sizeof(DuelState)) == 0 && "the simulation wrote past its guard");
  }
  // A copy would write the saved records back a second time when it went out of scope.
  BoardGuard(const BoardGuard&) = delete;
  BoardGuard& operator=(const BoardGuard&) = delete;
  void cards_came_in() { census_.recount(); }

 private:
  struct Side {
    u16 battle_word = 0, attacked_mask = 0;
    std::array<ZoneRecord, kMonsterZoneCount> monsters;
  };
  Duel& duel_;
  QuietHints quiet_;
  BoardCensusSandbox census_;
  const u16 placement_;
  std::array<Side, 2> sides_;
  const u16 plan_;
  const int value_;
#ifndef NDEBUG
  std::unique_ptr<std::byte[]> whole_;  // the state's bytes as they were
#endif
};

// Every monster of the player in defence that could attack this turn is
// taken as in attack position: face-up ones that may change position, and
// set ones without a flip effect while a flip summon is still possible.
void raise_positions(Duel& duel, int player) {
  // Asked once before the loop, so turning one set monster up does not change the answer for the
  // next.
  const bool may_flip = cpu_may_normal_summon(duel, player);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone)) continue;
    // The new position is written straight into the live zone record, so callers must hold a
    // BoardGuard.
    ZoneRecord& z = zone_record(duel, player, zone);
    if (!(z.state & zone_state::kDefence)) continue;
    const bool up = z.state & zone_state::kFaceUp;
    if ((up && zone_can_change_position(duel, player, zone)) ||
        (!up && may_flip && !card_has_flip_effect(duel, card_word_index(z.card), 0)))
      z.state = static_cast<u16>((z.state | zone_state::kFaceUp) & ~zone_state::kDefence);
  }
}

// The destroyed counts among the sim_counts fields: what a simulation sets.
constexpr u16 kSimulatedCounts = 0x3F;

// The planned attacks one after the other, each taking out what it
// destroys; the total net damage. Between two plans the zones stand still
// unless an attack took a monster out: the plans share what they work out
// until then.
int run_attacks(Duel& duel, int player) {
  CpuWork& work = duel.rec.cpu;
  PlayerBlock& pb = duel.rec.player(player);
  ZoneMemoScope memo(duel);
  // Clears just the two destroyed counts and leaves the other fields of the word as they were.
  // Each count is capped at 7 below, which fits three bits, and the two fill the six bits of the
  // mask.
  work.sim_counts &= static_cast<u16>(~kSimulatedCounts);
  // Starting from zero makes the mask hold exactly the zones that attacked in this simulation when
  // it is copied out at the end.
  pb.attacked_mask = 0;
  int total = 0;
  int own_lost = 0;
  int their_lost = 0;
  // A player who may not attack gets a total of 0, no kills and an empty attacked mask, not the
  // results of an earlier run.
  if (battle_can_attack(duel, player)) {
    // The planner returns only true or false; the plan itself is passed through work.attack_plan
    // and work.attack_value.
    for (int n = 0; n < kSimulatedAttacks && cpu_plan_next_attack(duel, player); ++n) {
      const u16 word = work.attack_plan;
      const int attacker = plan_bits::attacker(word);
      pb.attacked_mask |= static_cast<u16>(1u << attacker);
      if (word & plan_bits::kAttackerDestroyed) {
        zone_clear(duel, player, attacker);
        // What the memo holds was worked out with this monster still on the field, so it must be
        // told after each zone_clear and before the next plan.
        memo.board_changed();
        ++own_lost;
      }
      // A direct attack has no target zone, so the target bits of its word must not be used to
      // clear one.
      if ((word & plan_bits::kTargetDestroyed) && !(word & plan_bits::kDirect)) {
        zone_clear(duel, opponent_of(player), plan_bits::target(word));
        memo.board_changed();
        ++their_lost;
      }
      // The value can be negative: an attack that destroys its target safely is worth making even
      // if it costs the player life points, so the total can fall.
      total += work.attack_value;
    }
  }
  work.sim_counts |= static_cast<u16>(std::min(own_lost, 7) << sim_counts::kOwnDestroyedShift |
                                      std::min(their_lost, 7) << sim_counts::kOpponentDestroyedShift);
  // Copied out because the guard puts attacked_mask back when the simulation ends.
  work.sim_attacked_mask = pb.attacked_mask;
  return total;
}

// The tributes the player's summon of the hand card takes: a monster that
// takes none is one of "level 4 or lower" to the summon choice.
int tributes_of(const Duel& duel, int player, u16 card_index) {
  return summon_fewest_tributes(duel, player, card_index, true);
}

}  // namespace

// Runs a series of refusals, then compares the attacker with the opponent's strongest. `careful`
// switches on only the two checks for monsters whose attack has a price; all the later checks
// apply in both modes.
bool cpu_attack_is_safe(Duel& duel, int player, int zone, int target, bool careful) {
  const QuietHints quiet(duel);
  const int opponent = opponent_of(player);
  const CardNumber number = zone_card_number(duel, player, zone);
  const int atk = zone_get_atk(duel, player, zone);
  const int their_lp = duel.rec.player(opponent).life_points;
  // The coin tosser is held back while its player has more than 4000 life points, unless it can
  // attack directly for at least all the opponent has left. At exactly 4000 it is free to attack.
  if (number == card::kCoinTossAttacker && careful && duel.rec.player(player).life_points > 4000 &&
      !(zone_can_attack_directly(duel, player, zone) && atk >= their_lp))
    return false;
  // These two attack only if the player has another monster with strictly lower ATK; one of equal
  // ATK does not count.
  if ((number == card::kTributeToAttack || number == card::kTributeAttackerPyreBoost) && careful) {
    bool weaker = false;
    for (int z = 0; z < kMonsterZoneCount && !weaker; ++z)
      weaker = z != zone && occupied(duel, player, z) && zone_get_atk(duel, player, z) < atk;
    if (!weaker) return false;
  }
  if (target == kDirectTarget) {
    // A finishing blow needs no further check. A monster that cannot change position is let
    // through before both the 300 ATK minimum and the strike-back test.
    if (atk >= their_lp || !zone_can_change_position(duel, player, zone)) return true;
    if (atk < 300) return false;
  } else {
    // This attacker wants a face-up target that is strong enough: at least 2000 DEF in defence or
    // 1900 ATK in attack. A target with 1850 ATK is refused, while one with 1900 goes on to the
    // checks below.
    if (number == card::kDefendsAfterAttack) {
      if (!zone_face_up(duel, opponent, target)) return false;
      const bool defence = zone_record(duel, opponent, target).state & zone_state::kDefence;
      if (defence ? zone_get_def(duel, opponent, target) < 2000 : zone_get_atk(duel, opponent, target) < 1900)
        return false;
    }
    // A face-up deflector is attacked only when every monster of the opponent is a face-up
    // deflector. A set monster counts as another monster, whatever card it is.
    if (zone_face_up(duel, opponent, target) && zone_card_number(duel, opponent, target) == card::kAttackDeflector) {
      for (int z = 0; z < kMonsterZoneCount; ++z)
        if (occupied(duel, opponent, z) &&
            !(zone_face_up(duel, opponent, z) && zone_card_number(duel, opponent, z) == card::kAttackDeflector))
          return false;
    }
    if (!zone_can_change_position(duel, player, zone)) return true;
  }
  // Allows a margin of 1000: an attacker with 1500 ATK may go ahead when the opponent's figure is
  // 2499, but not when it is 2500.
  return cpu_max_attacker_atk(duel, opponent, target == kDirectTarget ? kNoZone : target) < atk + 1000;
}

// Works on local copies of both monsters' stats and changes nothing on the board. The rules below
// run in order, and later ones override the bits and amounts set by earlier ones.
AttackPlan cpu_evaluate_attack(Duel& duel, int player, int attacker, int target) {
  const int opponent = opponent_of(player);
  CardStats a = cpu_stats_as_owner(duel, player, attacker);
  CardStats t = cpu_stats_as_opponent(duel, opponent, target);
  const bool defence = zone_record(duel, opponent, target).state & zone_state::kDefence;
  const CardNumber a_number = zone_card_number(duel, player, attacker);
  // A target whose stats carry no card index gets kNoCard, so none of the target's own card rules
  // below apply to it.
  const CardNumber t_number = t.card_index > 0 ? card_number_of(duel, static_cast<u16>(t.card_index)) : kNoCard;
  if (a_number == card::kGaleHunter && t.attribute == monster_attribute::kGale) a.atk += kGaleHunterAtk;
  if (a_number == card::kSerpentBane && t.type == monster_type::kSerpent) {
    a.atk += kSerpentBaneBonus;
    a.def += kSerpentBaneBonus;
  }
  if (t_number == card::kHalvedDefVsRadiant && a.attribute == monster_attribute::kRadiant) t.def = duel_half_up(t.def);
  if (t_number == card::kSerpentBane && a.type == monster_type::kSerpent) {
    t.atk += kSerpentBaneBonus;
    t.def += kSerpentBaneBonus;
  }

  // m and l start as the two strengths compared and end as damage: m is what the opponent loses, l
  // what the player loses. This comes after the bonuses because the equip's share is taken from
  // the adjusted t.atk.
  int m =
      a.atk + zone_count_active_links_from_number(duel, player, attacker, card::kHalfFoeAtkEquip) * duel_half_up(t.atk);
  int l = defence ? t.def : t.atk;
  u16 word = static_cast<u16>(target << plan_bits::kTargetShift | attacker << plan_bits::kAttackerShift);
  // A tie deals no damage. Two attackers at 1500 destroy each other, two at 0 both survive, and a
  // tie against a defender destroys neither.
  if (m == l) {
    if (!defence && m > 0) word |= plan_bits::kAttackerDestroyed | plan_bits::kTargetDestroyed;
    m = l = 0;
  } else if (l < m) {
    // m becomes the margin: 2000 against 1500 leaves 500. Against a monster in attack position
    // that is the damage; against a defender it counts only with piercing.
    m -= l;
    word |= plan_bits::kTargetDestroyed;
    if (defence) {
      const auto piercing_from = [&](int side) {
        return zone_count_side_links_from_number(duel, player, attacker, card::kEquipGrantsPiercing, side) > 0 ||
               zone_count_side_links_from_number(duel, player, attacker, card::kSpriteOnlyEquip300, side) > 0;
      };
      // l must be set before the next line, which may zero the margin it is taken from. A piercing
      // equip on the opponent's side turns the margin against the player, and one on each side
      // cancels out to a value of 0.
      l = piercing_from(opponent) ? m : 0;
      m = a_number == card::kPiercer || piercing_from(player) ? m : 0;
    } else {
      l = 0;
    }
  } else {
    // The player takes the shortfall: 1200 into 1500 gives l = 300. The attacker is lost only if
    // the target was in attack position.
    l -= m;
    if (!defence) word |= plan_bits::kAttackerDestroyed;
    m = 0;
  }
  // The status shields the opponent from both the loss of the monster and the damage; the next
  // check does the same for the player.
  if (player_status(duel, opponent, turn_status::kSafeFromBattle)) {
    word &= static_cast<u16>(~plan_bits::kTargetDestroyed);
    m = 0;
  }
  if (player_status(duel, player, turn_status::kSafeFromBattle)) {
    word &= static_cast<u16>(~plan_bits::kAttackerDestroyed);
    l = 0;
  }
  // Only the damage is cancelled here; the destroyed bits stay as they are.
  if (duel_field_card_is(duel, card::kFieldFiendUpWyrmDown)) {
    if (zone_count_active_number(duel, opponent, card::kSanctumNoBattleDamage) > 0) m = 0;
    if (zone_count_active_number(duel, player, card::kSanctumNoBattleDamage) > 0) l = 0;
  }
  // Comes after the status checks, so the target counts as destroyed even if the attack lost or
  // kSafeFromBattle had just cleared the bit.
  if (a_number == card::kDestroysUmbralAfterCalc && t.attribute == monster_attribute::kUmbral)
    word |= plan_bits::kTargetDestroyed;
  // Replaces the result of the comparison: the attacker survives and takes no damage, and the
  // value is 500 against attack position or 0 against defence, whatever the two strengths.
  if (a_number == card::kOwnPhaseSurvivor) {
    word &= static_cast<u16>(~plan_bits::kAttackerDestroyed);
    m = defence ? 0 : 500;
    l = 0;
  }
  // Only the attacker's loss is lifted; the damage in l still counts against the attack.
  if (a_number == card::kStrongFoeSurvivor && t.atk >= kStrongFoeAtk) word &= static_cast<u16>(~plan_bits::kAttackerDestroyed);

  const int value = m - l;
  // A kill without losing the attacker is worth making even at a value of 0 or below. A 1500
  // against 1500 trade is not: its value is 0 and the attacker falls too.
  const bool destroys_safely = (word & plan_bits::kTargetDestroyed) && !(word & plan_bits::kAttackerDestroyed);
  if (value > 0 || destroys_safely) word |= plan_bits::kWorth;
  return AttackPlan{word, value};
}

bool cpu_best_attack_for(Duel& duel, int player, int attacker, bool careful, AttackPlan& plan) {
  const QuietHints quiet(duel);
  // The plan only looks: each monster's stats and attack are worked out once.
  const ZoneMemoScope memo(duel);
  const int opponent = opponent_of(player);
  // When either test holds, only the direct attack is weighed and no target is looked at. If it is
  // refused, `plan` is left as the caller passed it.
  if (zone_can_attack_directly(duel, player, attacker) || zone_monster_attack_rule(duel, player, attacker)) {
    if (!cpu_attack_is_safe(duel, player, attacker, kDirectTarget, careful)) return false;
    const int atk = zone_get_atk(duel, player, attacker);
    plan.word = static_cast<u16>(plan_bits::kDirect | attacker << plan_bits::kAttackerShift |
                                 (atk > 0 ? plan_bits::kWorth : 0));
    plan.value = atk;
    return atk > 0;
  }
  // With the worth bit cleared, the first worthwhile target is taken whatever its value, even a
  // negative one; later targets must then beat it.
  plan.word &= static_cast<u16>(~(plan_bits::kDirect | plan_bits::kWorth));
  plan.value = 0;
  int planned_def = 0;
  for (int target = 0; target < kMonsterZoneCount; ++target) {
    if (!occupied(duel, opponent, target) || !zone_can_attack_target(duel, player, attacker, opponent, target) ||
        !cpu_attack_is_safe(duel, player, attacker, target, careful))
      continue;
    const AttackPlan found = cpu_evaluate_attack(duel, player, attacker, target);
    if (!(found.word & plan_bits::kWorth)) continue;
    const int def = cpu_stats_as_opponent(duel, opponent, target).def;
    // On equal value a face-down target replaces the current choice, and so does one with higher
    // DEF. With two kills worth 0, a DEF of 1600 replaces one of 1200.
    const bool better = !(plan.word & plan_bits::kWorth) || found.value > plan.value ||
                        (found.value == plan.value && (!zone_face_up(duel, opponent, target) || def > planned_def));
    if (better) {
      plan = found;
      planned_def = def;
    }
  }
  return plan.word & plan_bits::kWorth;
}

// Takes the first attacker in order that has a worthwhile attack, not the best attack over all
// attackers. When it returns false the valid bit is clear and the value is 0.
bool cpu_plan_next_attack(Duel& duel, int player) {
  const QuietHints quiet(duel);
  const ZoneMemoScope memo(duel);
  CpuWork& work = duel.rec.cpu;
  work.attack_plan &= static_cast<u16>(
      ~(plan_bits::kDirect | plan_bits::kValid | plan_bits::kAttackerDestroyed | plan_bits::kTargetDestroyed));
  work.attack_value = 0;
  struct Attacker {
    int zone, weight, atk;
  };
  std::array<Attacker, kMonsterZoneCount> attackers{};
  int count = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (!occupied(duel, player, zone) || !zone_can_attack(duel, player, zone, true)) continue;
    const CardNumber number = zone_card_number(duel, player, zone);
    // The lowest weight attacks first: 1 for kWeakensPerKill, 3 for the monsters whose attack has
    // a cost, 2 for the rest.
    const int weight = number == card::kWeakensPerKill ? 1 : number_in(number, kAttacksAtACost) ? 3 : 2;
    attackers[static_cast<std::size_t>(count++)] = {zone, weight, zone_get_atk(duel, player, zone)};
  }
  // Within a weight the weakest attacks first, so of 1800 and 1200 the 1200 is tried first. The
  // sort is stable, so equal ATK keeps zone order, and only the `count` filled entries are sorted.
  std::stable_sort(attackers.begin(), attackers.begin() + count, [](const Attacker& x, const Attacker& y) {
    return x.weight != y.weight ? x.weight < y.weight : x.atk < y.atk;
  });
  for (int i = 0; i < count; ++i) {
    AttackPlan plan;
    if (!cpu_best_attack_for(duel, player, attackers[static_cast<std::size_t>(i)].zone, true, plan)) continue;
    work.attack_plan = static_cast<u16>(plan.word | plan_bits::kValid);
    work.attack_value = plan.value;
    return true;
  }
  return false;
}

// Here the attacker is already settled, so the search runs with `careful` off and may accept an
// attack that cpu_plan_next_attack would hold back.
bool cpu_choose_attack_target(Duel& duel, int player, int attacker) {
  CpuWork& work = duel.rec.cpu;
  AttackPlan plan;
  const bool worth = cpu_best_attack_for(duel, player, attacker, false, plan);
  work.attack_plan = static_cast<u16>(worth ? plan.word | plan_bits::kValid : plan.word & ~plan_bits::kValid);
  work.attack_value = plan.value;
  return worth;
}

namespace {

// The total is worked out before the guard goes out of scope, so it describes the simulated board
// while the caller gets the real one back.
int simulate_battle_phase(Duel& duel, int player) {
  const BoardGuard guard(duel);
  raise_positions(duel, player);
  return run_attacks(duel, player);
}

// The cheap comparisons come first and guard the two large ones. Padding bytes are compared too,
// but a difference there only costs a fresh simulation.
bool same_board(const SimulatedBattleMemo& memo, const Duel& duel, int player) {
  return memo.known && memo.player == player && memo.facts == &duel.facts() &&
         memo.facts_edits == duel.facts().edits() && memo.version == duel.rec.setup.version &&
         std::memcmp(&memo.state, &duel.rec.state, sizeof(DuelState)) == 0 &&
         std::memcmp(&memo.battle, &duel.rec.battle, sizeof(BattleRecord)) == 0;
}

}  // namespace

int cpu_simulate_battle_phase(Duel& duel, int player) {
  // Within a memo scope the simulation is played as asked; elsewhere an equal
  // board gives what the last simulation of it found.
  if (duel.zone_memo) return simulate_battle_phase(duel, player);
  SimulatedBattleMemo& memo = duel.simulated_battle;
  CpuWork& work = duel.rec.cpu;
  if (same_board(memo, duel, player)) {
#ifndef NDEBUG
    // The replay overwrites the counts and the mask in the CPU record, so the record is put back
    // before the remembered results go in; debug and release builds end up the same.
    const CpuWork before = work;
    const int total = simulate_battle_phase(duel, player);
    assert(total == memo.total && (work.sim_counts & kSimulatedCounts) == memo.counts &&
           work.sim_attacked_mask == memo.attacked);
    work = before;
#endif
    // Replaces only the two destroyed counts, just as a real run would, and keeps the other fields
    // of the word.
    work.sim_counts = static_cast<u16>((work.sim_counts & ~kSimulatedCounts) | memo.counts);
    work.sim_attacked_mask = memo.attacked;
    return memo.total;
  }
  // The entry stays unknown until its last field is written, so a half-filled one can never match.
  memo.known = false;
  memo.player = player;
  memo.facts = &duel.facts();
  memo.facts_edits = duel.facts().edits();
  memo.version = duel.rec.setup.version;
  std::memcpy(&memo.state, &duel.rec.state, sizeof(DuelState));
  std::memcpy(&memo.battle, &duel.rec.battle, sizeof(BattleRecord));
  memo.total = simulate_battle_phase(duel, player);
  memo.counts = static_cast<u16>(work.sim_counts & kSimulatedCounts);
  memo.attacked = work.sim_attacked_mask;
  memo.known = true;
  return memo.total;
}

int SummonTrials::board_total(Duel& duel, int player) {
  if (!board_known_) {
    board_total_ = cpu_simulate_battle_phase(duel, player);
    // The kills must be read straight after the simulation, because the next trial overwrites
    // sim_counts. board_kills() therefore means something only once board_total() has been called.
    board_kills_ = sim_counts::field(duel.rec.cpu.sim_counts, sim_counts::kOpponentDestroyedShift);
    board_known_ = true;
  }
  return board_total_;
}

namespace {

// The battle phase with the hand monster summoned (its tributes taken):
// whether the choice weighs it, its total, kills and whether a monster of
// the player's is left.
SummonTrials::Trial summon_trial(Duel& duel, int player, int hand_index, const int (&tributes)[2]) {
  const int opponent = opponent_of(player);
  // The card word is copied and placed on the field while the hand stays as it is; BoardGuard does
  // not save the hand.
  const CardWord card = duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)];
  const u16 index = card_word_index(card);
  SummonTrials::Trial trial;
  trial.tried = true;
  int zone = -1;
  {
    BoardGuard guard(duel);
    raise_positions(duel, player);
    for (int ref : tributes)
      if (ref >= 0)
        zone_clear(duel, zone_ref_player(static_cast<ZoneRef>(ref)) & 1, zone_ref_zone(static_cast<ZoneRef>(ref)));
    // Looked up after the tributes are cleared, so a full board can still take the monster in a
    // zone they leave.
    zone = zone_first_free_monster_zone(duel, player);
    if (zone >= 0) {
      zone_place_monster(duel, player, zone, card, false, true);
      // The card came in after the guard took its census, so the recount must come between placing
      // it and the attacks.
      guard.cards_came_in();
      trial.total = run_attacks(duel, player);
      // The monsters left are counted while the simulated board still stands; when the block
      // closes, the guard restores the real one. The two destroyed counts are kept beside them.
      u16& counts = duel.rec.cpu.sim_counts;
      counts = static_cast<u16>((counts & kSimulatedCounts) |
                                std::min(zone_count_monsters(duel, player), 7) << sim_counts::kOwnMonstersShift |
                                std::min(zone_count_monsters(duel, opponent), 7) << sim_counts::kOpponentMonstersShift);
    }
  }
  const CpuWork& work = duel.rec.cpu;
  // The test of `zone` comes first because a zone of -1 must not be used as a shift. With no free
  // zone nothing was simulated, and `counts` stays false so the choice ignores the trial's other
  // figures.
  trial.counts = zone >= 0 && card_printed(duel, index).atk >= 900 && (work.sim_attacked_mask & (1u << zone));
  trial.kills = sim_counts::field(work.sim_counts, sim_counts::kOpponentDestroyedShift);
  trial.keeps_one = sim_counts::field(work.sim_counts, sim_counts::kOwnMonstersShift) > 0;
  return trial;
}

}  // namespace

int cpu_choose_summon(Duel& duel, int player, int mode) {
  SummonTrials trials;
  return cpu_choose_summon(duel, player, mode, trials);
}

int cpu_choose_summon(Duel& duel, int player, int mode, SummonTrials& trials) {
  // board_total must run before board_kills, which only returns what it stored. Together they are
  // the result of summoning nothing, which a summon has to beat.
  int base = trials.board_total(duel, player);
  int base_kills = trials.board_kills();
  int best = -1;
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.hand_count; ++i) {
    SummonTrials::Trial& trial = trials.trial(i);
    if (!trial.tried) {
      const CardWord card = pb.hand[static_cast<std::size_t>(i)];
      const u16 index = card_word_index(card);
      trial.tried = true;  // a monster left out is left out in every mode
      if (!duel.cards().is_monster(index) || !(summon_check_normal(duel, player, index) & summon_check::kSummon) ||
          cpu_hold_back_card(duel, player, kHoldFromPlay, card_number_of(duel, index)) ||
          cpu_prefers_face_down(duel, index))
        continue;
      const int needed = tributes_of(duel, player, index);
      if ((needed > 0 && mode == 0) || (needed == 0 && mode == 1)) {
        trial.tried = false;  // another mode weighs it
        continue;
      }
      int tributes[2];
      // Without the needed tributes the trial stays tried with `counts` false, so no later mode
      // looks at it again.
      if (!cpu_pick_tributes_for(duel, player, index, needed, false, tributes)) continue;
      trial = summon_trial(duel, player, i, tributes);
    } else {
      // A remembered trial may come from a call with another mode, so the mode filter has to be
      // applied again here.
      const int needed = tributes_of(duel, player, card_word_index(pb.hand[static_cast<std::size_t>(i)]));
      if ((needed > 0 && mode == 0) || (needed == 0 && mode == 1)) continue;
    }
    if (!trial.counts) continue;
    // A higher total wins; an equal one wins only with more kills and a monster left. Against 800
    // with one kill, 800 with two kills is taken if the player keeps a monster. Full ties stay
    // with the earlier card.
    if (trial.total > base || (trial.total == base && trial.kills > base_kills && trial.keeps_one)) {
      best = i;
      base = trial.total;
      base_kills = trial.kills;
    }
  }
  return best;
}

// Tries three choices in turn: a flip monster the board calls for, then the strongest monster that
// improves the player's side, then the first one that needs no tribute.
int cpu_choose_hand_monster(Duel& duel, int player) {
  // The choice only looks: each monster's stats are worked out once.
  const ZoneMemoScope memo(duel);
  const int opponent = opponent_of(player);
  const PlayerBlock& pb = duel.rec.player(player);
  const PlayerBlock& theirs = duel.rec.player(opponent);
  const bool free_zone = zone_first_free_monster_zone(duel, player) >= 0;
  const bool special = cpu_pick_special_tribute(duel, player, kNoZone, true) >= 0;
  // Accepts the -1 of a failed hand search. Any nonzero result of the check will do, whereas
  // cpu_choose_summon insists on the kSummon bit.
  const auto playable = [&](int i) {
    return i >= 0 && summon_check_normal(duel, player, card_word_index(pb.hand[static_cast<std::size_t>(i)])) != 0;
  };
  if (!special && free_zone) {
    // Monsters whose flip effect the board calls for now.
    struct Wanted {
      std::initializer_list<CardNumber> numbers;
      bool when;
    };
    const bool opponent_monster = zone_count_monsters(duel, opponent) > 0;
    const int ready_sets = zone_count_ready_set_cards(duel, opponent, kNoCard);
    // The order is the priority: the first row whose condition holds and whose card is playable
    // decides. For the draw row, a hand of 4 against 7 qualifies, but 4 against 6 does not.
    const Wanted wanted[] = {
        {{card::kFlipDestroysMonster, card::kFlipBouncesMonster}, opponent_monster},
        {{card::kFlipSpellFromGrave}, grave_count_type(duel, player, kTypeSpell) > 0},
        {{card::kFlipTrapFromGrave}, grave_count_type(duel, player, kTypeTrap) > 0},
        {{card::kFlipDrawOne, card::kFlipHandResetFive}, pb.hand_count < 3 || pb.hand_count + 2 < theirs.hand_count},
        {{card::kSecondBattlePhase}, zone_count_active_number(duel, opponent, card::kFlipFoeAndBanAttacks) > 0},
        {{card::kFlipBreaksKnightOath}, zone_count_active_number(duel, opponent, card::kKnightsToDefence) > 0},
        {{card::kFlipBurnPerFoeSpellTrap}, zone_count_spell_trap_cards(duel, opponent, 0, false, true) > 1},
        {{card::kFlipDestroysTwoSet}, ready_sets > 1},
        {{card::kFlipTrapHunterBrute}, ready_sets >= 1},
        {{card::kFlipShuffleAllResummon, card::kFlipWipeSummonTopFive}, cpu_board_balance(duel, player) < 0},
    };
    for (const Wanted& w : wanted) {
      if (!w.when) continue;
      for (CardNumber number : w.numbers)
        if (const int i = hand_find_number(duel, player, number); playable(i)) return i;
    }
  }
  const int seen_atk = cpu_side_max_stats(duel, opponent, false).atk;
  int best_value = cpu_max_monster_value(duel, player, player, kNoZone, true, false);
  int found = -1;
  for (int i = 0; i < pb.hand_count; ++i) {
    const u16 index = card_word_index(pb.hand[static_cast<std::size_t>(i)]);
    if (!duel.cards().is_monster(index) || !playable(i) ||
        cpu_hold_back_card(duel, player, kHoldFromPlay, card_number_of(duel, index)))
      continue;
    const PrintedCard printed = card_printed(duel, index);
    const int value = std::max(printed.atk, printed.def);
    const bool tributes = tributes_of(duel, player, index) > 0;
    // A monster must beat the best value so far and at least match seen_atk: with 1500 and 1800, a
    // 1700 fails and a 1900 passes. When a special tribute is available, a monster needing
    // tributes passes whatever its value.
    const bool stronger = (best_value < value && value >= seen_atk) || (special && tributes);
    // A monster that takes tributes needs no free zone beforehand, since its tributes make room.
    if (stronger && (tributes || free_zone) && cpu_has_tributes_for(duel, player, index, false)) {
      best_value = value;
      found = i;
    }
  }
  if (found >= 0) return found;
  if (!free_zone) return -1;
  // In danger the looser or stricter choice of what to keep is made by mode alone: the same
  // hold-back test is asked with kHoldFromDiscard in place of kHoldFromPlay.
  const int hold_mode = cpu_in_danger(duel, player) ? kHoldFromDiscard : kHoldFromPlay;
  for (int i = 0; i < pb.hand_count; ++i) {
    const u16 index = card_word_index(pb.hand[static_cast<std::size_t>(i)]);
    if (duel.cards().is_monster(index) && tributes_of(duel, player, index) == 0 && playable(i) &&
        !cpu_hold_back_card(duel, player, hold_mode, card_number_of(duel, index)))
      return i;
  }
  return -1;
}

}  // namespace effects
