#include "effects/cpu/cpu_turn.h"

#include <algorithm>
#include <array>
#include <optional>

#include "effects/candidates/candidates.h"
#include "effects/cpu/cpu_battle.h"
#include "effects/cpu/cpu_card_table.h"
#include "effects/cpu/cpu_judge.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/positions.h"
#include "engine/actions/summon.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/zone_memo.h"

namespace effects {

using namespace engine;

namespace {

using MainStep = int (*)(Duel&, int player);
// The steps of the CPU's main phase (kMainSteps below).
constexpr std::size_t kMainStepCount = 8;

int sub(const Duel& duel) { return duel.rec.cpu.substep & 0xFF; }
void set_sub(Duel& duel, int s) { duel.rec.cpu.substep = static_cast<u16>(s & 0xFF); }
int iterator(const Duel& duel) { return duel.rec.cpu.step >> 8; }
void set_iterator(Duel& duel, int i) {
  u16& step = duel.rec.cpu.step;
  step = static_cast<u16>((step & 0xFF) | (i & 0xFF) << 8);
}

// Whether the player may still make the turn's normal summon or set.
bool may_summon_or_set(const Duel& duel, int player) {
  if (player_status(duel, player, turn_status::kNormalSummonUsed)) return false;
  return duel_normal_summon_allowed(duel, player) || duel_set_allowed(duel, player);
}

u16 hand_index_card(const Duel& duel, int player, int hand_index) {
  return card_word_index(duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)]);
}

int step_main1_banner(Duel& duel, int player) {
  evt_post(duel, event_code_word(EVT_PHASE_MAIN1, player));
  return 1;
}

// Records an act on a hand card (marked as tried), carried out by the
// engine at once; false when the action menu would not offer it.
bool record_hand_action(Duel& duel, int player, int hand_index, int code) {
  const CardWord card = duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)];
  cpu_mark_tried(duel, card_word_handle(card));
  return cpu_record_action(duel, {card_word_index(card), player, LOC_HAND, hand_index, card_word_handle(card)}, code,
                           true);
}

// Records the flip summon of the player's set monster (marked as tried);
// false when the action menu would not offer it.
bool record_flip_summon(Duel& duel, int player, int zone) {
  const CardWord card = zone_record(duel, player, zone).card;
  cpu_mark_tried(duel, card_word_handle(card));
  return cpu_record_action(duel, {card_word_index(card), player, LOC_MONSTER_ZONE, zone, card_word_handle(card)},
                           ACT_FLIP_SUMMON, true);
}

// Records the special summon of a hand card by its own condition (`flags`
// from summon_check_special): face up unless only a set is allowed or the
// CPU's position judgement sets it.
bool record_own_summon(Duel& duel, int player, int hand_index, int flags) {
  constexpr int kFaceUpAllowed = 0x400, kSetAllowed = 0x800;  // the halves of summon_check::kOwnCondition
  const u16 index = hand_index_card(duel, player, hand_index);
  bool defence = !(flags & kFaceUpAllowed);
  if (!defence && (flags & kSetAllowed)) defence = cpu_choose_summon_position(duel, player, index, false, 0) != 0;
  return record_hand_action(duel, player, hand_index, defence ? ACT_OWN_SET : ACT_OWN_SUMMON);
}

// The first hand card that `which` names, not tried this turn, whose special
// summon its own condition allows (and `also` accepts): recorded; 1 then.
template <class Which, class Also>
int special_summon_from_hand(Duel& duel, int player, Which which, Also also) {
  const PlayerBlock& block = duel.rec.player(player);
  const QuietHints quiet(duel);
  for (int i = 0; i < block.hand_count; ++i) {
    const CardWord card = block.hand[static_cast<std::size_t>(i)];
    const u16 index = card_word_index(card);
    if (!which(index) || cpu_tried(duel, card_word_handle(card)) || !also(index))
      continue;
    const int flags = summon_check_special(duel, player, index);
    if (!(flags & summon_check::kOwnCondition)) continue;
    if (record_own_summon(duel, player, i, flags)) return 1;
  }
  return 0;
}

// The monsters the CPU special summons from the hand by their own condition
// in main phase 1.
constexpr std::array<CardNumber, 10> kSummonedByOwnRule = {
    card::kHandSummonWithPartner, card::kTrioTributeAndReturn, card::kCrowdedSummon, card::kBanishesBeasts,
    card::kBanishesRadiant,       card::kBanishesAqua,         card::kBanishesTerra, card::kBanishesBlaze,
    card::kBanishesGale,          card::kGraveSummonOffer,
};

// Whether the summon of the hand card is worth what it gives the opponent:
// the monster whose summon offers him a monster of his graveyard, when the
// strongest he could bring back is weaker than the card itself (or there is
// none).
bool worth_its_offer(const Duel& duel, int player, u16 index) {
  if (card_number_of(duel, index) != card::kGraveSummonOffer) return true;
  const PlayerBlock& opponent = duel.rec.player(opponent_of(player));
  int strongest = -1;
  for (int i = 0; i < opponent.graveyard_count; ++i) {
    const u16 card = card_word_index(opponent.graveyard[static_cast<std::size_t>(i)]);
    if (duel.facts().is_monster(card)) strongest = std::max(strongest, card_printed(duel, card).atk);
  }
  return strongest < card_printed(duel, index).atk;
}

int step_activations(Duel& duel, int player) {
  switch (sub(duel)) {
    case 0:
      if (cpu_use_run(duel, player, CpuRun::Activations)) return 0;
      set_sub(duel, 1);
      return 0;
    case 1: {
      set_sub(duel, 2);
      const int at = hand_find_number(duel, player, card::kDiscardFetchesCopies);
      if (at < 0) return 0;
      const CardWord card = duel.rec.player(player).hand[static_cast<std::size_t>(at)];
      if (cpu_tried(duel, card_word_handle(card)) || !duel_can_pay_summon_cost(duel, player, card_word_index(card)) ||
          eff_count_candidates(duel, player, card::kDiscardFetchesCopies, 0) == 0)
        return 0;
      if (record_hand_action(duel, player, at, ACT_ACTIVATE)) set_sub(duel, 0);
      return 0;
    }
    default:
      if (special_summon_from_hand(
              duel, player, [&](u16 index) { return number_in(card_number_of(duel, index), kSummonedByOwnRule); },
              [&](u16 index) { return worth_its_offer(duel, player, index); }))
        return 0;
      return 1;
  }
}

// The flips and position changes of a main step: the per-card ones, then
// the monsters the CPU turns to attack or defence, one act per call and at
// most one per zone (an act the engine refuses is not tried again), and
// before the battle the per-card ones once more.
int positions_step(Duel& duel, int player, bool judged) {
  switch (sub(duel)) {
    case 0:
      if (cpu_flip_and_position(duel, player)) return 0;
      set_iterator(duel, 0);
      set_sub(duel, 1);
      return 0;
    case 1: {
      // Until a monster acts the board stands still: one simulated battle
      // phase answers for every zone, and the judgements of the zones share
      // the monsters' stats (the act itself is made without them).
      BattlePhaseTrial trial;
      std::optional<ZoneMemoScope> memo;
      if (judged) memo.emplace(duel);
      for (int zone = iterator(duel); zone < kMonsterZoneCount; ++zone) {
        set_iterator(duel, zone + 1);
        if (cpu_position_for_battle(duel, player, zone, judged, trial)) return 0;
      }
      set_sub(duel, judged ? 3 : 2);
      return 0;
    }
    case 2:
      if (cpu_flip_and_position(duel, player)) return 0;
      set_sub(duel, 3);
      return 0;
    default:
      return 1;
  }
}

// Starts the summon of the chosen hand monster; false when the decision is
// to be made again (a tribute was flipped instead).
bool summon_or_decide_again(Duel& duel, int player, int hand_index, int position) {
  return cpu_summon_hand_monster(duel, player, hand_index, position) != HandSummon::FlippedInstead;
}

int step_summons(Duel& duel, int player) {
  const int opponent = opponent_of(player);
  switch (sub(duel)) {
    case 0: {
      if (duel.rec.state.turn_count == 0) return 1;
      if (!may_summon_or_set(duel, player) || !cpu_can_afford_toll(duel, player) ||
          zone_count_active_number(duel, opponent, card::kFlipFoeAndBanAttacks) > 0) {
        set_sub(duel, 1);
        return 0;
      }
      // The board stands still while the summon is decided: each simulated
      // battle phase is worked out once.
      SummonTrials trials;
      int chosen;
      if (cpu_pick_special_tribute(duel, player, kNoZone, true) < 0) {
        if (trials.board_total(duel, player) == 0) {
          chosen = cpu_choose_summon(duel, player, -1, trials);
        } else {
          chosen = cpu_choose_summon(duel, player, 0, trials);
          if (chosen < 0) chosen = cpu_choose_summon(duel, player, -1, trials);
        }
      } else {
        chosen = cpu_choose_summon(duel, player, 1, trials);
        if (chosen < 0) chosen = cpu_choose_summon(duel, player, -1, trials);
      }
      if (chosen >= 0 && !summon_or_decide_again(duel, player, chosen, 0)) return 0;
      set_sub(duel, 1);
      return 0;
    }
    case 1:
      if (cpu_simulate_battle_phase(duel, player) != 0) return 1;
      set_iterator(duel, 0);
      set_sub(duel, 2);
      return 0;
    case 2:
      set_sub(duel, cpu_flip_and_position(duel, player) ? 0 : 3);
      return 0;
    case 3:
      set_sub(duel, cpu_use_spells_traps(duel, player) ? 0 : 4);
      return 0;
    default: {
      if (!cpu_can_afford_toll(duel, player) || !may_summon_or_set(duel, player)) return 1;
      const int i = cpu_choose_hand_monster(duel, player);
      if (i < 0 || cpu_choose_summon_position(duel, player, hand_index_card(duel, player, i), false, 0) != 0) return 1;
      switch (cpu_summon_hand_monster(duel, player, i, 0)) {
        case HandSummon::Started: set_sub(duel, 1); return 0;
        case HandSummon::FlippedInstead: return 0;
        case HandSummon::Dropped: return 1;
      }
      return 1;
    }
  }
}

int step_battle_positions(Duel& duel, int player) { return positions_step(duel, player, false); }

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
      if (cpu_battle_preparation(duel, player)) return 0;
      phase_battle_begin(duel);
      set_sub(duel, 1);
      return 0;
    }
    case 1:
      if (!phase_battle_run(duel)) return 0;
      if (duel.rec.state.phase_work & phase_work::kEndAfterBattle) {
        // The main phase ends with the battle: the next step is past the last.
        duel.rec.cpu.step = static_cast<u16>(kMainStepCount - 1);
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
      if (!summon_or_decide_again(duel, player, i, position)) return 0;
    }
  }
  set_sub(duel, 1);
  return 0;
}

int step_main2_positions(Duel& duel, int player) { return positions_step(duel, player, true); }

// Cards set from the hand at the end of the turn: traps, quick-play spells
// (any spell while the spell lock keeps set spells from being played at once),
// and the burning equip whoever owns it.
bool worth_setting(Duel& duel, int player, CardWord card) {
  const u16 index = card_word_index(card);
  const CardNumber number = card_number_of(duel, index);
  if (!duel_can_pay_summon_cost(duel, player, index) || !cpu_spell_zone_ok(duel, player, index) ||
      card_play_blocked(duel, index))
    return false;
  if (number == card::kEquipAtk500Burn) return true;
  if (number == card::kGainDirectDamage || card_word_owner(card) != (player & 1)) return false;
  const PrintedCard& p = card_printed(duel, index);
  return p.type == kTypeTrap || (p.type == kTypeSpell && (p.subtype == kSubtypeQuickPlay ||
                                                          number_in_force(duel, card::kSpellSetDelayNoDiscard)));
}

int step_last(Duel& duel, int player) {
  switch (sub(duel)) {
    case 0:
      if (cpu_use_run(duel, player, CpuRun::Last)) return 0;
      set_sub(duel, 1);
      return 0;
    case 1: {
      const PlayerBlock& block = duel.rec.player(player);
      const QuietHints quiet(duel);
      for (int i = iterator(duel); i < block.hand_count; ++i) {
        const CardWord card = block.hand[static_cast<std::size_t>(i)];
        if (cpu_tried(duel, card_word_handle(card)) || !worth_setting(duel, player, card)) continue;
        set_iterator(duel, i);
        if (!record_hand_action(duel, player, i, ACT_SET)) continue;
        return 0;
      }
      set_sub(duel, 2);
      return 0;
    }
    default:
      if (special_summon_from_hand(
              duel, player, [&](u16 index) { return card_is_world_bound(duel, index); },
              [&](u16 index) { return cpu_has_tributes_for(duel, player, index, true); }))
        return 0;
      return 1;
  }
}

constexpr std::array<MainStep, kMainStepCount> kMainSteps = {
    step_main1_banner, step_activations,  step_summons,         step_battle_positions,
    step_battle,       step_main2_summon, step_main2_positions, step_last,
};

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

namespace {

// The tribute is one of the player's own face-down monsters worth flipping:
// it is flip summoned instead.
bool flip_instead(Duel& duel, int player, int ref) {
  const ZoneRef r = static_cast<ZoneRef>(ref);
  if ((zone_ref_player(r) & 1) != (player & 1) || !cpu_should_flip(duel, zone_ref_zone(r))) return false;
  return record_flip_summon(duel, player, zone_ref_zone(r));
}

}  // namespace

HandSummon cpu_summon_hand_monster(Duel& duel, int player, int hand_index, int position) {
  const CardWord word = duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)];
  const u16 card = card_word_index(word);
  // Not a monster the CPU summons, or one whose action was tried this turn
  // and came to nothing.
  if (card_printed(duel, card).level == 0 || cpu_tried(duel, card_word_handle(word))) return HandSummon::Dropped;
  const bool face_up = position == 0 && duel_normal_summon_allowed(duel, player);
  // The tributes the summon action will take (its card's own count, by its
  // rules), each one a player could take there; without a tribute the
  // monster needs a free zone.
  int tributes[2];
  const int needed = std::min(summon_fewest_tributes(duel, player, card, face_up), 2);
  if (!cpu_pick_tributes_for(duel, player, card, needed, false, tributes)) return HandSummon::Dropped;
  for (int k = 0; k < needed; ++k) {
    const ZoneRef r = static_cast<ZoneRef>(tributes[k]);
    if (!summon_tribute_allowed(duel, player, zone_ref_player(r) & 1, zone_ref_zone(r), false))
      return HandSummon::Dropped;
  }
  for (int k = 0; k < needed; ++k)
    if (flip_instead(duel, player, tributes[k])) return HandSummon::FlippedInstead;
  if (needed == 0 && zone_first_free_monster_zone(duel, player) < 0) return HandSummon::Dropped;
  // The summon or set itself is the action menu's, with the tributes the
  // CPU takes in its procedure.
  if (!record_hand_action(duel, player, hand_index, face_up ? ACT_SUMMON : ACT_SET)) return HandSummon::Dropped;
  return HandSummon::Started;
}

int cpu_use_spells_traps(Duel& duel, int player) { return cpu_use_run(duel, player, CpuRun::SpellsTraps); }

int cpu_battle_preparation(Duel& duel, int player) { return cpu_use_run(duel, player, CpuRun::Battle); }

namespace {

bool foe_has_ready_set_card_or_face_up_spell(const Duel& duel, int opponent) {
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) {
    const ZoneRecord& z = zone_record(duel, opponent, zone);
    if (z.card == 0) continue;
    if (z.state & zone_state::kFaceUp ? card_type(duel, card_word_index(z.card)) == kTypeSpell
                                      : (z.state & zone_state::kReady) != 0)
      return true;
  }
  return false;
}

int back_row_cards(const Duel& duel, int player) {
  int n = 0;
  for (int zone = LOC_SPELL_ZONE; zone <= kFieldZone; ++zone) n += !zone_is_empty(duel, player, zone);
  return n;
}

// Whether the flip summon of the set monster is worth making now, by its
// number; `hand_limit` is the hand size the hand-resetting flip waits for,
// and `others` the answer for any other monster.
int flip_by_number(Duel& duel, int player, CardNumber number, int hand_limit, int others) {
  const int opponent = opponent_of(player);
  switch (number) {
    case card::kFlipTrapHunterReptile: case card::kFlipTrapHunterBrute:
      return foe_has_ready_set_card_or_face_up_spell(duel, opponent);
    case card::kFlipDestroysMonster: case card::kFlipBouncesMonster: case card::kFlipBouncesUpToTwo:
    case card::kFlipSwapsControl:
      return zone_count_monsters(duel, opponent) > 0;
    case card::kFlipDestroysTwoSet: return back_row_cards(duel, opponent) >= 2;
    case card::kFlipHandResetFive: return duel.rec.player(player).hand_count < hand_limit;
    case card::kFlipWipeSummonTopFive: case card::kFlipShuffleAllResummon: return cpu_board_balance(duel, player) < 0;
    default: return others;
  }
}

}  // namespace

int cpu_flip_and_position(Duel& duel, int player) {
  if (cpu_use_run(duel, player, CpuRun::Flips)) return 1;
  const QuietHints quiet(duel);
  const int opponent = opponent_of(player);
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    if (z.card == 0 || cpu_tried(duel, card_word_handle(z.card)) || !zone_can_change_position(duel, player, zone))
      continue;
    const CardNumber number = card_word_number(duel, z.card);
    bool act = false;
    bool flip = false;
    if (!(z.state & zone_state::kFaceUp)) {
      if (!cpu_may_normal_summon(duel, player)) continue;
      flip = true;
      switch (number) {
        case card::kFlipMillsFoeFive: case card::kFlipShuffleIntoFoeDeck: act = true; break;
        case card::kFlipStealsUndead: case card::kFlipDestroysLevelFour:
          for (int o = 0; o < kMonsterZoneCount && !act; ++o)
            act = !zone_is_empty(duel, opponent, o) && zone_face_up(duel, opponent, o) &&
                  (number == card::kFlipStealsUndead
                       ? zone_stats(duel, opponent, o).type == monster_type::kUndead
                       : card_printed(duel, zone_card_index(duel, opponent, o)).level == 4);
          break;
        case card::kFlipDestroysTwoSet: case card::kFlipBouncesTwo: act = back_row_cards(duel, opponent) > 1; break;
        case card::kFlipHandResetFive: act = duel.rec.player(player).hand_count < 5; break;
        default: act = flip_by_number(duel, player, number, 5, 0) != 0; break;
      }
    } else if (zone_count_monsters(duel, opponent) > 0) {
      const bool defence = z.state & zone_state::kDefence;
      act = (number == card::kRiseBouncesFoeMonster && defence) || (number == card::kLoweredDestroysFoe && !defence);
    }
    if (!act) continue;
    if (flip) {
      if (record_flip_summon(duel, player, zone)) return 1;
      continue;
    }
    cpu_mark_tried(duel, card_word_handle(z.card));
    if (zone_change_position(duel, player, zone, false, true, true)) return 1;
  }
  return 0;
}

int cpu_should_flip(Duel& duel, int zone) {
  const int player = duel.rec.turn_player();
  if (zone < 0 || zone >= kMonsterZoneCount || zone_is_empty(duel, player, zone)) return 0;
  const QuietHints quiet(duel);
  const ZoneRecord& z = zone_record(duel, player, zone);
  if (!zone_can_change_position(duel, player, zone) || !cpu_may_normal_summon(duel, player) ||
      (z.state & zone_state::kFaceUp) || !card_has_flip_effect(duel, card_word_index(z.card), 0))
    return 0;
  return flip_by_number(duel, player, card_word_number(duel, z.card), 6, 1);
}

int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged) {
  BattlePhaseTrial trial;
  return cpu_position_for_battle(duel, player, zone, judged, trial);
}

int cpu_position_for_battle(Duel& duel, int player, int zone, bool judged, BattlePhaseTrial& trial) {
  if (zone_is_empty(duel, player, zone)) return 0;
  int wanted;
  if (judged) {
    wanted = cpu_choose_position_change(duel, player, zone);
  } else {
    if (!trial.played) {
      cpu_simulate_battle_phase(duel, player);
      trial = {true, duel.rec.cpu.sim_attacked_mask};
    }
    wanted = (trial.attacked & (1u << zone)) ? 0 : -1;
  }
  if (wanted < 0) return 0;
  const ZoneMemoPause pause(duel);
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
    if (card_is_world_bound(duel, zone_card_index(duel, player, zone)) &&
        !(duel_special_summon_allowed(duel, player) && duel_world_card_active(duel, player)))
      return 0;
    return record_flip_summon(duel, player, zone) ? 1 : 0;
  }
  return defence ? zone_change_position(duel, player, zone, false, true, true) : 0;
}

}  // namespace effects
