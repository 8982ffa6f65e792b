/*
 * Puts a DecisionSource in place of the CPU player's choices. A hook hands a side without a source
 * back to CpuRules; otherwise it settles which options are open, has ask draw an index and turns
 * that index into the form it returns or records. The main phases run as a small state machine
 * kept in the high byte of the phase word, with one action chosen per call. An index means
 * something only against the list built for that question, so the order of the options, and the
 * place of the pass or end option at 0, must stay fixed for a source to behave the same.
 */
#include "effects/decide/sourced_rules.h"

#include <algorithm>

#include "effects/chain/response_window.h"
#include "effects/cpu/cpu_card_table.h"
#include "effects/cpu/cpu_judge.h"
#include "effects/rules/activation.h"
#include "engine/actions/action_menu.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/summon.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/turn/phase_helpers.h"
#include "engine/flow/turn/phases.h"
#include "engine/state/card_rules.h"

namespace effects {

using namespace engine;
using namespace engine::turn;

namespace {

// The sub-steps of the main step (high byte of the phase word).
enum MainStep : int {
  kMainStart = 0,
  kMainPhase1 = 1,
  kMainBattle = 2,
  kMainPhase2 = 3,
};


// A type has to pass each flag that is set. Traps get through no_spells but not through
// spells_only.
bool fits_hand_filter(int type, bool monsters_only, bool no_spells, bool spells_only) {
  if (monsters_only && !card_is_monster_type(type)) return false;
  if (no_spells && type == kTypeSpell) return false;
  if (spells_only && type != kTypeSpell) return false;
  return true;
}

// The result is also the base that cpu_respond_to_link subtracts from the zone number to get the
// index within the location.
int location_of_zone(int zone) { return zone < LOC_SPELL_ZONE ? LOC_MONSTER_ZONE : zone < kFieldZone ? LOC_SPELL_ZONE : LOC_FIELD_ZONE; }

// The action code that carries out a kind of main action.
int action_code_of(MainActionKind kind) {
  // Both summon kinds share one code, as do both set kinds; ending the phase and entering battle
  // have no card action and fall to the default.
  switch (kind) {
    case MainActionKind::ActivateSpell: return ACT_ACTIVATE;
    case MainActionKind::Summon: case MainActionKind::TributeSummon: return ACT_SUMMON;
    case MainActionKind::SetSpellTrap: case MainActionKind::SetMonster: return ACT_SET;
    default: return ACT_NOTHING;
  }
}

// The kinds of action on the hand card that the action menu offers (its
// summons and set, or its activation and set), in the order they are listed.
// A monster without tributes needs a free zone.
void add_hand_card_actions(Duel& duel, int player, int hand_index, u16 card_index, std::vector<MainAction>& actions) {
  // One bit per action code; add tests the bit of each kind, so a kind the menu refuses is dropped
  // without a check of its own here.
  const u16 offered =
      act_actions_for(duel, player, {player & 1, LOC_HAND, hand_index}, card_index);
  const auto add = [&](MainActionKind kind) {
    if (offered & action_bit(action_code_of(kind))) actions.push_back({kind, hand_index});
  };
  if (duel.facts().is_monster(card_index)) {
    const bool tributes = summon_tributes_by_rule(duel, card_index) > 0;
    // Leaves before the set as well as the summon, since both need the zone. With tributes a full
    // board is no bar, because the tribute can free one.
    if (!tributes && zone_first_free_monster_zone(duel, player) < 0) return;
    add(tributes ? MainActionKind::TributeSummon : MainActionKind::Summon);
    add(MainActionKind::SetMonster);
    return;
  }
  if (card_type(duel, card_index) == kTypeSpell) add(MainActionKind::ActivateSpell);
  add(MainActionKind::SetSpellTrap);
}

}  // namespace

std::vector<MainAction> main_phase_actions(Duel& duel, int player, bool battle_offered) {
  // Held in a named local so that it lasts until the return and covers the menu queries made
  // below.
  const QuietHints quiet(duel);
  // The end is put in first without a condition, so the list is never empty and index 0 means the
  // end.
  std::vector<MainAction> actions{{MainActionKind::End}};
  if (battle_offered && phase_can_enter_battle(duel, player)) actions.push_back({MainActionKind::Battle});
  const PlayerBlock& pb = duel.rec.player(player);
  const auto index_at = [&](int i) { return card_word_index(pb.hand[static_cast<std::size_t>(i)]); };
  // Two passes over the hand put monsters ahead of spells and traps. With a spell, a monster and a
  // trap in hand and all offered, the order after the end and battle is summon 1, set 1, activate
  // 0, set 0, set 2.
  if (!player_status(duel, player, turn_status::kNormalSummonUsed)) {
    for (int i = 0; i < pb.hand_count; ++i)
      if (duel.facts().is_monster(index_at(i))) add_hand_card_actions(duel, player, i, index_at(i), actions);
  }
  for (int i = 0; i < pb.hand_count; ++i) {
    const int type = card_type(duel, index_at(i));
    if (type == kTypeSpell || type == kTypeTrap) add_hand_card_actions(duel, player, i, index_at(i), actions);
  }
  return actions;
}

// Looks at the zones below the field zone; neither the field zone nor the hand is searched.
std::vector<int> response_zones(Duel& duel, ChainLink& below, int player) {
  std::vector<int> zones;
  for (int zone = 0; zone < kFieldZone; ++zone) {
    if (zone_is_empty(duel, player, zone)) continue;
    if (eff_can_respond_with_zone_card(duel, below, player, player, zone)) zones.push_back(zone);
  }
  return zones;
}

int SourcedRules::phase_run_cpu(Duel& duel) {
  if (!source(duel.rec.turn_player())) return CpuRules::phase_run_cpu(duel);
  // A reference, so the assignment below moves the duel itself on. The low byte is the turn step
  // and the high byte the sub-step.
  u16& word = duel.rec.state.phase_word;
  if ((word & 0xFF) == TURN_STEP_MAIN) {
    // Writing the whole word also clears the high byte, so the following step starts at sub-step
    // 0.
    if (main_step(duel)) word = TURN_STEP_MAIN + 1;
    return 0;
  }
  // The main step has already returned above, so the table only runs the other steps.
  static constexpr CpuPhaseTable table = make_cpu_phase_table(nullptr);
  return phase_run_table(duel, table.entries);
}

// Returns 1 when the main step is over and 0 when it has to be called again.
int SourcedRules::main_step(Duel& duel) {
  const int player = duel.rec.turn_player();
  const int step = sub_step(duel);
  switch (step) {
    case kMainStart:
      // Tested before the event is posted, so a skipped turn never announces main phase 1.
      if (turn_skipped(duel, player)) return 1;
      evt_post(duel, event_code_word(EVT_PHASE_MAIN1, player));
      set_sub_step(duel, kMainPhase1);
      return 0;
    case kMainPhase1:
    case kMainPhase2:
      return choose_main_action(duel, player, step);
    case kMainBattle:
      if (!phase_battle_run(duel)) return 0;
      // The battle can end the main step outright, in which case main phase 2 is neither announced
      // nor entered.
      if (duel.rec.state.phase_work & phase_work::kEndAfterBattle) return 1;
      evt_post(duel, event_code_word(EVT_PHASE_MAIN2, player));
      set_sub_step(duel, kMainPhase2);
      return 0;
    // An unknown sub-step carries on as main phase 1 without posting its event.
    default:
      set_sub_step(duel, kMainPhase1);
      return 0;
  }
}

// Compares card numbers, not single cards, so each copy in the hand is kept.
bool SourcedRules::kept(const Duel& duel, int player, int hand_index) const {
  const std::vector<CardNumber>& numbers = kept_[player & 1];
  // The end and battle actions carry index -1 and are never kept, which stops choose_main_action
  // from filtering them out.
  if (numbers.empty() || hand_index < 0) return false;
  const CardNumber number = card_number_of(duel, card_word_index(duel.rec.player(player).hand[static_cast<std::size_t>(hand_index)]));
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

int SourcedRules::choose_main_action(Duel& duel, int player, int phase_step) {
  std::vector<MainAction> actions = main_phase_actions(duel, player, phase_step == kMainPhase1);
  std::erase_if(actions, [&](const MainAction& a) { return kept(duel, player, a.hand_index); });
  // The end survives the filter above, so there is at least one option and ask cannot give -1 as
  // an index.
  const MainAction action = actions[static_cast<std::size_t>(ask(Question::MainAction, player, actions.size()))];
  switch (action.kind) {
    case MainActionKind::End:
      return 1;
    case MainActionKind::Battle:
      phase_battle_begin(duel);
      set_sub_step(duel, kMainBattle);
      return 0;
    case MainActionKind::ActivateSpell:
    case MainActionKind::SetSpellTrap:
    case MainActionKind::Summon:
    case MainActionKind::TributeSummon:
    case MainActionKind::SetMonster: {
      // Carried out by the engine's action step, as the action menu's choice is.
      const CardWord card = duel.rec.player(player).hand[static_cast<std::size_t>(action.hand_index)];
      cpu_record_action(duel, {card_word_index(card), player & 1, LOC_HAND, action.hand_index, card_word_handle(card)},
                        action_code_of(action.kind), true);
      // The sub-step stays as it is, so the next call lists the actions afresh from the changed
      // hand and board.
      return 0;
    }
  }
  return 1;
}

int SourcedRules::cpu_respond_to_link(Duel& duel, int player, ChainLink& link) {
  if (!source(player)) return CpuRules::cpu_respond_to_link(duel, player, link);
  const std::vector<int> zones = response_zones(duel, link, player);
  // The extra option is the pass at 0, which shifts the zones by one: pick 1 is zones[0].
  const int pick = ask(Question::ChainResponse, player, zones.size() + 1);
  if (pick <= 0) return 0;
  const int zone = zones[static_cast<std::size_t>(pick - 1)];
  const CardWord card = zone_record(duel, player, zone).card;
  const int location = location_of_zone(zone);
  record_chosen_action(duel, {card_word_index(card), player & 1, location, zone - location, card_word_handle(card)});
  return 1;
}

int SourcedRules::cpu_respond_free(Duel& duel, int player) {
  if (!source(player)) return CpuRules::cpu_respond_free(duel, player);
  std::vector<ChosenAction> answers;
  eff_for_each_trigger_answer(duel, player, [&](const ChosenAction& a) {
    // The location test matters because kept reads the index as a place in the hand; cards
    // elsewhere are offered even when their number is a kept one.
    if (a.location != LOC_HAND || !kept(duel, player, a.index)) answers.push_back(a);
    return false;
  });
  const int pick = ask(Question::TriggerResponse, player, answers.size() + 1);
  if (pick <= 0) return 0;
  record_chosen_action(duel, answers[static_cast<std::size_t>(pick - 1)]);
  return 1;
}

int SourcedRules::build_choice_list(Duel& duel, int player, u16 card_index, int value) {
  build_candidates(duel, player, duel.facts().index_to_number(card_index), value);
  // Only the low 16 bits are the count, and the cap keeps later picks inside the list's capacity.
  return std::min<int>(static_cast<int>(duel.rec.choice_list.count & 0xFFFF), kChoiceCapacity);
}

int SourcedRules::cpu_choose_candidate(Duel& duel, int player, u16 card_index, int value) {
  if (!source(player)) return CpuRules::cpu_choose_candidate(duel, player, card_index, value);
  const int count = build_choice_list(duel, player, card_index, value);
  ChoiceList& list = duel.rec.choice_list;
  const int pick = ask(Question::Candidate, player, static_cast<std::size_t>(count));
  // The cursor tells the choice as well as the return value does, with 0xFFFF when there was no
  // candidate.
  list.cursor = pick < 0 ? 0xFFFF : static_cast<u16>(pick);
  return pick;
}

int SourcedRules::cpu_choose_candidates(Duel& duel, int player, u16 card_index, int value, int count) {
  if (!source(player)) return CpuRules::cpu_choose_candidates(duel, player, card_index, value, count);
  const int available = build_choice_list(duel, player, card_index, value);
  ChoiceList& list = duel.rec.choice_list;
  std::vector<int> open(static_cast<std::size_t>(available));
  for (int i = 0; i < available; ++i) open[static_cast<std::size_t>(i)] = i;
  const int picks = std::min(count, available);
  list.cursor = 0xFFFF;
  for (int k = 0; k < picks; ++k) {
    // The loop runs at most once per candidate, so open still has an entry here and ask returns a
    // usable offset.
    const auto at = open.begin() + ask(Question::Candidate, player, open.size());
    u16& tag = list.entry_tags[static_cast<std::size_t>(*at)];
    // The high byte takes the place in the picking order and the low byte is left alone: 0x0005
    // picked second becomes 0x0205.
    tag = static_cast<u16>((tag & 0xFF) | (k + 1) << 8);
    if (k == 0) list.cursor = static_cast<u16>(*at);
    open.erase(at);
  }
  return picks;
}

int SourcedRules::cpu_pick_hand_card(Duel& duel, int player, bool monsters_only, bool no_spells, bool spells_only) {
  if (!source(player)) return CpuRules::cpu_pick_hand_card(duel, player, monsters_only, no_spells, spells_only);
  const PlayerBlock& pb = duel.rec.player(player);
  std::vector<int> fitting;
  for (int i = 0; i < pb.hand_count; ++i) {
    const int type = card_type(duel, card_word_index(pb.hand[static_cast<std::size_t>(i)]));
    if (fits_hand_filter(type, monsters_only, no_spells, spells_only)) fitting.push_back(i);
  }
  std::vector<int> not_kept = fitting;
  std::erase_if(not_kept, [&](int i) { return kept(duel, player, i); });
  // Kept cards are left out only while something else fits. If each fitting card is kept, the full
  // list stands and one of them goes, so the request still gets an answer.
  if (!not_kept.empty()) fitting = std::move(not_kept);
  const int pick = ask(Question::HandCard, player, fitting.size());
  // The pick counts within the fitting cards and is mapped back to a hand index: fitting cards at
  // 1 and 4 with pick 1 give 4.
  return pick < 0 ? -1 : fitting[static_cast<std::size_t>(pick)];
}

int SourcedRules::cpu_pick_monster(Duel& duel, int player, int excluded, bool strict) {
  if (!source(player)) return CpuRules::cpu_pick_monster(duel, player, excluded, strict);
  // A summon's tribute (strict) must free a zone for the monster when none is free.
  const bool zone_free = zone_first_free_monster_zone(duel, player) >= 0;
  std::vector<int> refs;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    const int ref = make_zone_ref(player, zone);
    // The excluded monster is given as a zone reference, so the comparison is between references,
    // and the result is one too, not a bare zone number.
    if (ref == excluded || zone_is_empty(duel, player, zone)) continue;
    const bool allowed = strict ? zone_can_tribute_for_summon(duel, player, player, zone) &&
                                      (zone_free || zone_monster_slot_open(duel, player, zone))
                                : zone_can_tribute(duel, player, player, zone);
    if (allowed) refs.push_back(ref);
  }
  const int pick = ask(Question::Monster, player, refs.size());
  return pick < 0 ? -1 : refs[static_cast<std::size_t>(pick)];
}

int SourcedRules::cpu_pick_opponent_hand_card(Duel& duel, int player) {
  if (!source(player)) return CpuRules::cpu_pick_opponent_hand_card(duel, player);
  // The source is told only how many cards there are; the result is an index into the opponent's
  // hand, or -1 when it is empty.
  return ask(Question::OpponentHandCard, player, duel.rec.player(opponent_of(player)).hand_count);
}

int SourcedRules::cpu_choose_summon_position(Duel& duel, int player, u16 card_index, bool forced, int fallback) {
  if (!source(player)) return CpuRules::cpu_choose_summon_position(duel, player, card_index, forced, fallback);
  return ask(Question::SummonPosition, player, 2);
}

int SourcedRules::cpu_choose_attacker(Duel& duel, int player) {
  if (!source(player)) return CpuRules::cpu_choose_attacker(duel, player);
  // Bit n stands for monster zone n.
  const u16 ready = duel.rec.player(player).battle_word;
  std::vector<int> zones;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (ready & (1u << zone)) zones.push_back(zone);
  const int pick = ask(Question::Attacker, player, zones.size() + 1);
  // 0 means no attack. Otherwise bit 0 is set and the zone sits from bit 4 up, so zone 3 gives
  // 0x31.
  return pick <= 0 ? 0 : 1 | zones[static_cast<std::size_t>(pick - 1)] << 4;
}

int SourcedRules::cpu_choose_attack_target(Duel& duel, int player, int zone) {
  if (!source(player)) return CpuRules::cpu_choose_attack_target(duel, player, zone);
  const int opponent = opponent_of(player);
  // Keeps the list from being empty, so the index below is valid even when nothing can be
  // attacked.
  std::vector<int> answers{0};  // giving up the attack
  for (int target = 0; target < kMonsterZoneCount; ++target)
    if (zone_can_attack_target(duel, player, zone, opponent, target)) answers.push_back(1 | target << 7);
  // 2 is a direct attack. A monster target sets bit 0 and puts its zone from bit 7 up, so target 2
  // is 0x101.
  if (zone_can_attack_directly(duel, player, zone)) answers.push_back(2);
  return answers[static_cast<std::size_t>(ask(Question::AttackTarget, player, answers.size()))];
}

}  // namespace effects
