#include "engine/flow/turn/phases.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/actions/action_menu.h"
#include "engine/actions/action_steps.h"
#include "engine/actions/chain.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/summon.h"
#include "engine/actions/triggers.h"
#include "engine/cards/card_names.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/flow/turn/requests.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/zone_links.h"

namespace engine {

using namespace turn;

namespace {

// The cards the fixed rules of the phases test.
// The standby phase:
// kept by a tribute in each standby phase of their controller
constexpr std::array<CardNumber, 2> kTributeUpkeep = {card::kTypeCannotAttack, card::kTributeUpkeepSpell};
// equips gaining a counter each standby phase
constexpr std::array<CardNumber, 2> kCountingEquips = {card::kNonUndeadLoses300PerTurn, card::kEquip700LosesPerTurn};
// The end step:
// counts the end phases of its controller's opponent; destroyed at the third
constexpr CardNumber kSpellOfThreeCounts = card::kFlipFoeAndBanAttacks;
// their links destroy a monster at the end of the turn
constexpr std::array<CardNumber, 2> kFallAtTurnEnd = {card::kFlipExtraDeckSummon, card::kSelfDoubler};

void post_phase(Duel& duel, u16 code) { evt_post(duel, event_code_word(code, duel.rec.turn_player())); }

// Whether a check that has not begun may find its card where it looks. The
// zones are answered by the census of the rule step; links and graveyards by
// whether one that the check walks names the card. False: the check would
// find nothing and change nothing.
bool check_may_find(const Duel& duel, const PhaseCheck& check) {
  using phase_watch::Place;
  const auto links_name_card = [&](int first_zone, int last_zone) {
    for (int player = 0; player < 2; ++player)
      for (int zone = first_zone; zone <= last_zone; ++zone) {
        const ZoneRecord& z = zone_record(duel, player, zone);
        for (int i = 0; i < z.link_count; ++i)
          if (duel.facts().index_to_number(z.link_value[static_cast<std::size_t>(i)]) == check.card_number) return true;
      }
    return false;
  };
  switch (check.place) {
    case Place::MonsterZones:
    case Place::SpellZones:
    case Place::Equips:
    case Place::Field: return duel_zones_may_hold(duel, check.card_number);
    case Place::PlayerLinks: return links_name_card(kPlayerRecordZone, kPlayerRecordZone);
    case Place::MonsterLinks: return links_name_card(0, kMonsterZoneCount - 1);
    case Place::Graveyard:
      for (int player = 0; player < 2; ++player) {
        const PlayerBlock& pb = duel.rec.player(player);
        for (int i = 0; i < pb.graveyard_count; ++i)
          if (duel.facts().index_to_number(card_word_index(pb.graveyard[static_cast<std::size_t>(i)])) == check.card_number)
            return true;
      }
      return false;
    case Place::Piles: return true;
  }
  return true;
}

// Whether every rule step is a frame a person plays in: with a human side
// his input is read each frame (a pointer moves, a click lands), so the
// steps a duel takes shape what he does in it.
bool steps_are_played_frames(const Duel& duel) { return !duel.rec.is_cpu(0) || !duel.rec.is_cpu(1); }

// Runs the checks of a table from the running one on; 1 once the last has
// finished. A check whose card is nowhere near the place it watches is
// passed over without running; the first that may find its card runs, and
// the next one waits for a later tick (after what it did has been played).
// While a human plays, a check passed over still ends the tick, as one that
// ran and found nothing does: his duel takes the frames it always took.
int run_checks(Duel& duel, std::span<const PhaseCheck> table, int player) {
  for (;;) {
    const auto index = static_cast<std::size_t>(check_index(duel));
    if (index >= table.size()) return 1;
    const PhaseCheck& check = table[index];
    const bool passed_over = check_counter(duel) == 0 && !check_may_find(duel, check);
    if (passed_over || check.run(duel, player, check.card_number)) {
      set_check_counter(duel, 0);
      set_check_index(duel, static_cast<int>(index) + 1);
    }
    if (!passed_over || steps_are_played_frames(duel)) return 0;
  }
}

// ---- upkeep ------------------------------------------------------------------

enum : int {
  kUpkeepStart = 100,
  kUpkeepWalk = 101,
  kUpkeepAskCost = 110,
  kUpkeepPayCost = 111,
  kUpkeepAskTribute = 120,
  kUpkeepTributeAnswer = 121,
  kUpkeepChooseTribute = 122,
  kStandbyCounters = 200,
  kStandbyDone = 201,
};

bool pays_with_life_points(CardNumber number) { return phase_upkeep_cost(number) > 0; }

// The upkeep card at the walk's zone.
int upkeep_zone(const Duel& duel) { return check_counter(duel); }
void walk_on(Duel& duel) {
  set_check_counter(duel, check_counter(duel) + 1);
  set_sub_step(duel, kUpkeepWalk);
}
void destroy_upkeep_card(Duel& duel, int player) {
  const int zone = upkeep_zone(duel);
  destroy_zone(duel, player, zone, zone_card_number(duel, player, zone));
  walk_on(duel);
}

void upkeep_walk(Duel& duel, int player) {
  for (int zone = check_counter(duel); zone <= 9; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    const CardNumber number = zone_card_number(duel, player, zone);
    if (card_word_index(z.card) == 0 || !record_face_up(z)) continue;
    set_check_counter(duel, zone);
    if (pays_with_life_points(number)) {
      if (phase_upkeep_cost(number) < duel.rec.player(player).life_points) {
        set_sub_step(duel, kUpkeepAskCost);
      } else {
        destroy_upkeep_card(duel, player);
      }
      return;
    }
    if (phase_upkeep_by_tribute(number)) {
      if (zone_count_tributes(duel, player, make_zone_ref(player, zone)) > 0) {
        set_sub_step(duel, kUpkeepAskTribute);
      } else {
        destroy_upkeep_card(duel, player);
      }
      return;
    }
  }
  set_sub_step(duel, kStandbyCounters);
}

// Whether the monster at the place may be given to keep the upkeep card: any
// monster the player may tribute but the card itself.
bool may_tribute_for_upkeep(Duel& duel, int player, int owner, int zone) {
  return !(owner == player && zone == upkeep_zone(duel)) && zone < kMonsterZoneCount &&
         zone_can_tribute(duel, player, owner, zone);
}

// A CPU keeps the upkeep card when its rules name a monster to tribute for
// it; true when it did.
bool cpu_tributes_for_upkeep(Duel& duel, int player) {
  const int ref = duel.io.rules->cpu_upkeep_tribute(duel, player, upkeep_zone(duel));
  if (ref < 0) return false;
  const int owner = zone_ref_player(static_cast<ZoneRef>(ref)) & 1;
  const int zone = zone_ref_zone(static_cast<ZoneRef>(ref));
  if (!may_tribute_for_upkeep(duel, player, owner, zone)) return false;
  zone_tribute_one(duel, owner, zone);
  walk_on(duel);
  return true;
}

void ask_upkeep_cost(Duel& duel, int player) {
  const int zone = upkeep_zone(duel);
  const CardNumber number = zone_card_number(duel, player, zone);
  const int cost = phase_upkeep_cost(number);
  if (duel.rec.is_cpu(player)) {
    duel.rec.ui_answer = duel.io.rules->cpu_pays_upkeep(duel, player, zone) ? 1 : 0;
  } else {
    std::string named;
    std::string text;
    duel_text_format_s(duel.cards(), named, TextId{232}, duel.cards().card_name(zone_card_index(duel, player, zone)));
    duel_text_format_d(duel.cards(), text, named, static_cast<u32>(cost));
    duel_ask(duel, text, DLG_YES_NO);
  }
  show_zone(duel, player, zone);
  set_sub_step(duel, kUpkeepPayCost);
}

void standby_counters(Duel& duel, int player) {
  RulesPort& rules = *duel.io.rules;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (zone_card_number(duel, player, zone) == card::kFlipSorcererGrowth && zone_face_up(duel, player, zone))
      rules.standby_counter(duel, player, zone);
  rules.step_turn_counters(duel, player);
  for (int zone = 5; zone <= 9; ++zone) {
    const CardNumber number = zone_card_number(duel, player, zone);
    if (std::ranges::find(kCountingEquips, number) != kCountingEquips.end() && zone_face_up(duel, player, zone))
      evt_post(duel, event_code_word(EVT_COUNTER_ADD, player), static_cast<u16>(zone), 1);
  }
  const int opponent = opponent_of(player);
  for (int zone = 5; zone <= 9; ++zone) {
    if (zone_card_number(duel, opponent, zone) != card::kEquipsAttackerThenDestroys ||
        !zone_face_up(duel, opponent, zone))
      continue;
    if (zone_holder_link_kind(duel, opponent, zone) == LINK_EQUIP)
      evt_post(duel, event_code_word(EVT_COUNTER_ADD, opponent), static_cast<u16>(zone), 1);
  }
  duel_set_player_flag(duel, player, turn_status::kSkipStandbyRules, false);
}

// ---- the end step's fixed rules -------------------------------------------------

enum : int {
  kEndStart = 0,
  kEndHalfThenDouble = 2,
  kEndViperCounters = 3,
  kEndCountedSpells = 4,
  kEndDoomingSling = 5,
  kEndCountdowns = 6,
  kEndSkipCheck = 7,
  kEndChecksStart = 10,
  kEndChecks = 11,
  kEndHandLimit = 100,
  kEndDone = 101,
};

void end_half_then_double(Duel& duel, int player) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (zone_card_number(duel, player, zone) != card::kHalfThenDouble || !zone_face_up(duel, player, zone)) continue;
    const ZoneRecord& z = zone_record(duel, player, zone);
    const u16 index = card_index_of(duel, card::kHalfThenDouble);
    for (int i = 0; i < z.link_count; ++i) {
      const u16 info = z.link_info[static_cast<std::size_t>(i)];
      if (!is_card_link(link_kind(info)) || z.link_value[static_cast<std::size_t>(i)] != index) continue;
      const int param = link_param(info);
      if ((param & 1) || (param >> 1) >= duel.rec.state.turn_count) continue;
      if (!zone_card_is_sealed(duel, player, zone)) show_zone(duel, player, zone);
      evt_post(duel, event_code_word(EVT_LINK_SET, player), static_cast<u16>(zone | i << 8), card_number_value(card::kHalfThenDouble),
               267);
    }
  }
}

void end_viper_counters(Duel& duel, int player) {
  if (duel.rec.state.duel_flags & (duel_flag::kEquipLinksFrozenThisTurn | duel_flag::kEquipLinksFrozen)) return;
  for (int zone = 5; zone <= 9; ++zone) {
    const ZoneRecord& z = zone_record(duel, player, zone);
    if (zone_card_number(duel, player, zone) == card::kCountingEquipMonster && record_face_up(z) &&
        !(z.zone_flags & zone_flag::kEffectsNegated))
      evt_post(duel, event_code_word(EVT_COUNTER_ADD, player), static_cast<u16>(zone), 1);
  }
}

int card_counter(const ZoneRecord& z) { return (z.state & zone_state::kCounterMask) >> zone_state::kCounterShift; }

void end_counted_spells(Duel& duel, int player, bool skipped) {
  const int opponent = opponent_of(player);
  for (int zone = 5; zone <= 9; ++zone) {
    const CardNumber number = zone_card_number(duel, opponent, zone);
    const ZoneRecord& z = zone_record(duel, opponent, zone);
    if ((number != kSpellOfThreeCounts && number != card::kTimedAttackBan) || !record_face_up(z)) continue;
    const int counter = card_counter(z);
    evt_post(duel, event_code_word(EVT_COUNTER_ADD, opponent), static_cast<u16>(zone), 1);
    if (!skipped && counter == (number == kSpellOfThreeCounts ? 2 : 1)) destroy_zone(duel, opponent, zone, number);
  }
}

void end_dooming_sling(Duel& duel, int player, bool skipped) {
  for (int side : {player, opponent_of(player)}) {
    for (int zone = 5; zone <= 9; ++zone) {
      const ZoneRecord& z = zone_record(duel, side, zone);
      if (zone_card_number(duel, side, zone) != card::kEquipDoomsMonster || !record_face_up(z)) continue;
      const int holder = zone_find_link_holder(duel, side, zone);
      if (holder < 0 || zone_ref_player(static_cast<ZoneRef>(holder)) != player) continue;
      const int counter = card_counter(z);
      evt_post(duel, event_code_word(EVT_COUNTER_ADD, side), static_cast<u16>(zone), 1);
      if (skipped || (z.zone_flags & zone_flag::kEffectsNegated) || counter != 1) continue;
      show_zone(duel, side, zone);
      if (destroy_zone(duel, player, zone_ref_zone(static_cast<ZoneRef>(holder)), card::kEquipDoomsMonster))
        zone_send_one_to_grave_as(duel, side, zone, 0, card_index_of(duel, card::kEquipDoomsMonster));
    }
  }
}

bool holds_marked_card_link(const ZoneRecord& z) {
  for (int i = 0; i < z.link_count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (is_card_link(link_kind(z.link_info[at])) && (z.link_value[at] >> 13) == 4) return true;
  }
  return false;
}

void end_countdowns(Duel& duel, int player, bool skipped) {
  for (int side : {player, opponent_of(player)}) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = zone_record(duel, side, zone);
      if (card_word_index(z.card) == 0) continue;
      bool marked = false;
      const int countdown = (z.state & zone_state::kCountdownMask) >> zone_state::kCountdownShift;
      if (side == player && countdown != 0) {
        evt_post(duel, event_code_word(EVT_COUNTDOWN_SET, side), static_cast<u16>(zone), static_cast<u16>(countdown - 1));
        marked = countdown == 1 && !skipped;
      }
      if (marked || zone_has_card_link(duel, side, zone, kFallAtTurnEnd[0]) ||
          zone_has_card_link(duel, side, zone, kFallAtTurnEnd[1]) ||
          (!zone_monster_is_protected(duel, side, zone) && holds_marked_card_link(z)))
        zone_destroy_one_as(duel, side, zone, 0, 0);
    }
  }
}

// ---- the main phase ----------------------------------------------------------------

enum : int {
  kMainStart = 0,
  kMainPhase1 = 1,
  kMainAskEnd = 10,
  kMainEndAnswer = 11,
  kMainBattleAnswer = 20,
  kMainBattle = 21,
  kMainPhase2 = 22,
};

void enter_battle(Duel& duel) {
  phase_battle_begin(duel);
  set_sub_step(duel, kMainBattle);
}

}  // namespace

void phase_battle_begin(Duel& duel) {
  duel.rec.state.phase_work &= ~phase_work::kEndAfterBattle;
  duel.rec.state.turn_word &= 0x00FF;  // the battle step
}

// The battle machine, or a battle phase that ends at once while there is none.
int phase_battle_run(Duel& duel) {
  if (const DuelStep battle = flow_steps(duel).battle_run_step) return battle(duel);
  post_phase(duel, EVT_PHASE_BATTLE);
  return 1;
}

bool phase_can_enter_battle(Duel& duel, int player) {
  const auto test = flow_steps(duel).battle_can_attack;
  return test && test(duel, player);
}

int phase_upkeep_cost(CardNumber card_number) {
  // The cards kept by life points in each standby phase of their controller.
  struct UpkeepCost {
    CardNumber card_number;
    int life_points;
  };
  static constexpr UpkeepCost kUpkeepCosts[] = {
      {card::kHalvesAttackerAtk, 2000}, {card::kStrongAttackBan, 100},   {card::kSpellNegator, 700},
      {card::kAtkUpDefDown1000, 1000},  {card::kCoinZeroesAttacker, 500},
  };
  for (const UpkeepCost& cost : kUpkeepCosts)
    if (cost.card_number == card_number) return cost.life_points;
  return 0;
}

bool phase_upkeep_by_tribute(CardNumber card_number) {
  return std::ranges::find(kTributeUpkeep, card_number) != kTributeUpkeep.end();
}

int phase_turn_start(Duel& duel) {
  const int player = duel.rec.turn_player();
  if (sub_step(duel) == 0) {
    post_phase(duel, EVT_TURN_START);
    set_sub_step(duel, 1);
    return 0;
  }
  if (player_has_card_link(duel, player, card::kCoinTossRefillHand))
    duel_set_player_flag(duel, player, turn_status::kTurnSkipped, true);
  return 1;
}

int phase_draw(Duel& duel) {
  const int player = duel.rec.turn_player();
  switch (sub_step(duel)) {
    case 0:
      if (player_status(duel, player, turn_status::kSkipNextDraw) || turn_skipped(duel, player)) {
        duel_set_player_flag(duel, player, turn_status::kSkipNextDraw, false);
        return 1;
      }
      post_phase(duel, EVT_PHASE_DRAW);
      set_sub_step(duel, 1);
      return 0;
    case 1: {
      const int link = player_find_card_link(duel, player, card::kSpellTrapLock);
      if (link >= 0) {
        const int param = link_param(zone_record(duel, player, kPlayerRecordZone).link_info[static_cast<std::size_t>(link)]);
        if ((param & 1) == player && (param >> 1) <= duel.rec.state.turn_count) {
          zone_remove_player_links(duel, 0, card::kSpellTrapLock, true);
          zone_remove_player_links(duel, 1, card::kSpellTrapLock, true);
          return 0;  // one more tick in this sub-step
        }
      }
      set_sub_step(duel, 2);
      return 0;
    }
    case 2:
      loc_draw(duel, player, 1);
      set_sub_step(duel, 3);
      return 0;
    case 3:
      chain_post_trigger(duel, player, TRIG_DRAW_PHASE, 0);
      set_sub_step(duel, 4);
      return 0;
    default:
      return 1;
  }
}

int phase_standby(Duel& duel) {
  const int player = duel.rec.turn_player();
  const int s = sub_step(duel);
  if (s > kStandbyCounters) return 1;
  switch (s) {
    case 0:
      if (player_status(duel, player, turn_status::kSkipStandbyRules) || turn_skipped(duel, player)) {
        set_sub_step(duel, kStandbyCounters);
        return 0;
      }
      post_phase(duel, EVT_PHASE_STANDBY);
      clear_check_state(duel);
      set_sub_step(duel, 1);
      return 0;
    case 1:
      if (run_checks(duel, standby_check_table(), player)) set_sub_step(duel, kUpkeepStart);
      return 0;
    case kUpkeepStart:
      clear_check_state(duel);
      set_sub_step(duel, kUpkeepWalk);
      return 0;
    case kUpkeepWalk:
      upkeep_walk(duel, player);
      return 0;
    case kUpkeepAskCost:
      ask_upkeep_cost(duel, player);
      return 0;
    case kUpkeepPayCost:
      if (duel.rec.ui_answer != 0) {
        duel_damage_lp(duel, player, phase_upkeep_cost(zone_card_number(duel, player, upkeep_zone(duel))));
        walk_on(duel);
      } else {
        destroy_upkeep_card(duel, player);
      }
      return 0;
    case kUpkeepAskTribute:
      if (duel.rec.is_cpu(player)) {
        if (cpu_tributes_for_upkeep(duel, player)) return 0;
        duel.rec.ui_answer = 0;
      } else {
        std::string text;
        duel_text_format_s(duel.cards(), text, TextId{233},
                           duel.cards().card_name(zone_card_index(duel, player, upkeep_zone(duel))));
        duel_ask(duel, text, DLG_YES_NO);
      }
      set_sub_step(duel, kUpkeepTributeAnswer);
      return 0;
    case kUpkeepTributeAnswer:
      if (duel.rec.ui_answer != 0) {
        set_sub_step(duel, kUpkeepChooseTribute);
      } else {
        destroy_upkeep_card(duel, player);
      }
      return 0;
    case kUpkeepChooseTribute: {
      if (duel_end_pressed(duel)) {
        set_sub_step(duel, kUpkeepAskTribute);
        return 0;
      }
      if (!req_pointer_on_target(duel, target_mask::kAllMonsters)) return 0;
      const ScreenLink& link = duel.rec.screen_link;
      const int owner = static_cast<int>(link.pointer_player & 1);
      const int zone = static_cast<int>(link.pointer_index);
      if (!may_tribute_for_upkeep(duel, player, owner, zone)) return 0;
      if (!req_take_confirm(duel)) return 0;
      zone_tribute_one(duel, owner, zone);
      walk_on(duel);
      return 0;
    }
    case kStandbyCounters:
      standby_counters(duel, player);
      set_sub_step(duel, kStandbyDone);
      return 0;
    default:
      return 0;
  }
}

int phase_main_human(Duel& duel) {
  const int player = duel.rec.turn_player();
  const int s = sub_step(duel);
  if (s == kMainStart) {
    if (turn_skipped(duel, player)) return 1;
    post_phase(duel, EVT_PHASE_MAIN1);
    duel.rec.state.action_mask &= ~0x3;
    set_sub_step(duel, kMainPhase1);
    return 0;
  }
  if ((s >= kMainPhase1 && s < kMainAskEnd) || s >= kMainPhase2) {
    if (const DuelStep menu = flow_steps(duel).pointer_menu) menu(duel);
    if (duel_end_pressed(duel)) {
      set_sub_step(duel, kMainAskEnd);
      return 0;
    }
    const int picked = duel.io.screen->pick_phase_by_pointer(duel);
    if (picked == PHASE_BATTLE) {
      duel.io.screen->play_sound_cue(1);
      enter_battle(duel);
    } else if (picked == PHASE_END) {
      duel.io.screen->play_sound_cue(1);
      return 1;
    }
    return 0;
  }
  switch (s) {
    case kMainAskEnd:
      if (phase_can_enter_battle(duel, player)) {
        duel_ask(duel, TextId{229}, DLG_CARD_CHOICE_VALUE, 2);
        set_sub_step(duel, kMainBattleAnswer);
      } else {
        duel_ask(duel, TextId{230}, DLG_YES_NO);
        set_sub_step(duel, kMainEndAnswer);
      }
      return 0;
    case kMainEndAnswer:
      if (duel.rec.ui_answer != 0) return 1;
      set_sub_step(duel, kMainPhase1);
      return 0;
    case kMainBattleAnswer:
      if (duel.rec.ui_answer == 0) {
        enter_battle(duel);
      } else if (duel.rec.ui_answer == 1) {
        return 1;
      } else {
        set_sub_step(duel, kMainPhase1);
      }
      return 0;
    case kMainBattle:
      if (!phase_battle_run(duel)) return 0;
      if (duel.rec.state.phase_work & phase_work::kEndAfterBattle) return 1;
      post_phase(duel, EVT_PHASE_MAIN2);
      set_sub_step(duel, kMainPhase2);
      return 0;
    default:
      set_sub_step(duel, kMainPhase1);
      return 0;
  }
}

int phase_end(Duel& duel) {
  const int player = duel.rec.turn_player();
  const bool skipped = turn_skipped(duel, player);
  switch (sub_step(duel)) {
    case kEndStart:
      if (!skipped) {
        post_phase(duel, EVT_PHASE_END);
        chain_post_trigger(duel, player, TRIG_END_PHASE, 0);
      }
      clear_check_state(duel);
      set_sub_step(duel, kEndHalfThenDouble);
      return 0;
    case kEndHalfThenDouble:
      end_half_then_double(duel, player);
      set_sub_step(duel, kEndViperCounters);
      return 0;
    case kEndViperCounters:
      end_viper_counters(duel, player);
      set_sub_step(duel, kEndCountedSpells);
      return 0;
    case kEndCountedSpells:
      end_counted_spells(duel, player, skipped);
      set_sub_step(duel, kEndDoomingSling);
      return 0;
    case kEndDoomingSling:
      end_dooming_sling(duel, player, skipped);
      set_sub_step(duel, kEndCountdowns);
      return 0;
    case kEndCountdowns:
      end_countdowns(duel, player, skipped);
      set_sub_step(duel, kEndSkipCheck);
      return 0;
    case kEndSkipCheck:
      if (skipped) return 1;
      set_sub_step(duel, kEndChecksStart);
      return 0;
    case kEndChecksStart:
      clear_check_state(duel);
      set_sub_step(duel, kEndChecks);
      return 0;
    case kEndChecks:
      if (run_checks(duel, end_check_table(), player)) set_sub_step(duel, kEndHandLimit);
      return 0;
    case kEndHandLimit: {
      const int hand = duel.rec.player(player).hand_count;
      if (duel_count_active_number(duel, card::kNoHandLimit) == 0 && hand > kHandLimit) {
        if (!req_pending(duel)) req_discard(duel, player, hand - kHandLimit, false, false);
        return 0;
      }
      set_sub_step(duel, kEndDone);
      return 0;
    }
    default:
      return sub_step(duel) > kEndHandLimit ? 1 : 0;
  }
}

int phase_turn_change(Duel& duel) {
  switch (sub_step(duel)) {
    case 0:
      post_phase(duel, EVT_TURN_END);
      set_sub_step(duel, 1);
      return 0;
    case 1:
      post_phase(duel, EVT_TURN_CHANGE);
      set_sub_step(duel, 2);
      return 0;
    default:
      return 0;  // the turn change's playback starts the next turn
  }
}

std::span<const DuelStep> human_phase_table() {
  static constexpr std::array<DuelStep, 7> table = {phase_turn_start, phase_draw, phase_standby, phase_main_human,
                                                     phase_end, phase_turn_change, nullptr};
  return table;
}

namespace {

// What a step of the turn's own procedures changes besides its own step
// words (the phase word, the check's index and counter) when it posts no
// event: a request, a dialog and its answer, a summon, the chain's pending
// effects and links, the trigger list, links added or removed, a player's
// status flags. Cards, places, counters and points change through events.
struct StepWitness {
  u16 events = 0, trigger_header = 0, response_word = 0, link_count = 0, pending_count = 0, build_step = 0,
      resolve_step = 0, request_state = 0, ui_answer = 0, action_mask = 0, summon_state = 0;
  bool dialog = false;
  EngineFault fault = EngineFault::None;
  u32 duel_flags = 0, destroy_mask = 0;
  std::array<u32, 2> status{};
  std::array<u8, 2 * kZoneRecordCount> zone_links{};
  bool operator==(const StepWitness&) const = default;
};

StepWitness witness_of(const Duel& duel) {
  const DuelRecords& rec = duel.rec;
  StepWitness w;
  w.events = rec.events.count;
  w.trigger_header = rec.triggers.header;
  w.response_word = rec.triggers.response_word;
  w.link_count = rec.chain.link_count;
  w.pending_count = rec.chain.pending_count;
  w.build_step = rec.chain.build_step;
  w.resolve_step = rec.chain.resolve_step;
  w.request_state = rec.state.request.state;
  w.ui_answer = rec.ui_answer;
  w.action_mask = rec.state.action_mask;
  w.summon_state = rec.summon.state;
  w.dialog = rec.message.dialog_pending;
  w.fault = rec.fault.kind;
  w.duel_flags = rec.state.duel_flags;
  w.destroy_mask = rec.state.destroy_mask;
  for (int player = 0; player < 2; ++player) {
    const PlayerBlock& pb = rec.player(player);
    w.status[static_cast<std::size_t>(player)] = pb.status_flags();
    for (int zone = 0; zone < kZoneRecordCount; ++zone)
      w.zone_links[static_cast<std::size_t>(player * kZoneRecordCount + zone)] =
          static_cast<u8>(pb.zones[static_cast<std::size_t>(zone)].link_count);
  }
  return w;
}

// The turn's own procedures, whose steps may follow each other in one rule
// step (the main phase's are the players' and not among them).
bool own_procedure(DuelStep step) {
  return step == phase_turn_start || step == phase_draw || step == phase_standby || step == phase_end ||
         step == phase_turn_change;
}

// A rule step runs at most this many of them.
constexpr int kStepsPerRuleStep = 32;

}  // namespace

// Between two CPU sides a step of the turn's own procedures that changed
// nothing but its step words is followed by the next in the same rule step:
// the rule step's earlier steps would find in the next one what they found
// in this one, and nothing else comes between (while a human plays, each
// step keeps its frame, as run_checks does).
int phase_run_table(Duel& duel, std::span<const DuelStep> table) {
  u16& word = duel.rec.state.phase_word;
  const bool may_follow = !steps_are_played_frames(duel);
  // Every step that follows found the records as the first step did.
  StepWitness before;
  for (int steps = 1;; ++steps) {
    const std::size_t index = word & 0xFF;
    if (index >= table.size() || !table[index]) {
      word &= 0xFF00;
      return 1;
    }
    const bool own = may_follow && own_procedure(table[index]);
    const u16 word_before = word;
    const u32 work_before = duel.rec.state.phase_work;
    if (own && steps == 1) before = witness_of(duel);
    if (table[index](duel)) word = static_cast<u16>(index + 1);
    if (!own || steps >= kStepsPerRuleStep || duel.rec.events.count != before.events) return 0;
    // A step that waits (nothing moved) keeps its rule step; so does one
    // before a procedure that is not the turn's own.
    if (word == word_before && duel.rec.state.phase_work == work_before) return 0;
    const std::size_t next = word & 0xFF;
    if (next >= table.size() || !table[next] || !own_procedure(table[next])) return 0;
    if (!(witness_of(duel) == before)) return 0;
  }
}

void fill_turn_steps(FlowSteps& steps) {
  steps.run_dialog = duel_run_dialog;
  steps.req_process = req_process;
  steps.human_phase_table = human_phase_table();
}

namespace {
int duel_net_message(Duel& duel) {
  return req_net_message(duel) || chain_net_message(duel) || summon_net_message(duel) || trigger_net_message(duel)
             ? 1
             : 0;
}
}  // namespace

void fill_duel_steps(FlowSteps& steps) {
  chain_fill_steps(steps);
  fill_action_steps(steps);
  fill_pointer_steps(steps);
  fill_turn_steps(steps);
  steps.net_message = duel_net_message;
}

const FlowSteps& duel_flow_steps() {
  static const FlowSteps steps = [] {
    FlowSteps s;
    fill_duel_steps(s);
    return s;
  }();
  return steps;
}

}  // namespace engine
