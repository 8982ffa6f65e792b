// The target machine of each card, on top of the shared machines and the
// CPU's target rules, and the slot-5 table.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "effects/candidates/candidates.h"
#include "effects/filters/target_filters.h"
#include "effects/rules/rule_slots.h"
#include "effects/targets/machine_steps.h"
#include "effects/targets/targets.h"
#include "engine/actions/battle.h"
#include "engine/actions/summon.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/board_words.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/card_stats.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;
using namespace steps;

namespace {

// Text id told to a human when grave_card_once_gone or grave_card_onto_face_up_monster finds no
// matching trigger; both then fail with -1.
inline constexpr int kNotMet = 263;
inline constexpr u32 kNewBattleTargetText = 124;  // "Select the monster that becomes the new battle target."
inline constexpr u32 kChooseTributeText = 236;    // "Choose a monster to tribute."

int player_of(const ChainLink& link) { return eff_link_player(link); }
bool human(const Duel& duel, const ChainLink& link) { return !eff_cpu_side(duel, link); }

// A human sees the text; a CPU side is never shown one.
void tell(Duel& duel, const ChainLink& link, u32 text) {
  if (human(duel, link)) duel_set_message(duel, TextId{text});
}
// Puts the number into the text before showing it, for example 2 into text 155. Unlike tell it has
// no test for a CPU side: run_picks and two_free_monster_zones get here after the CPU path has
// already returned.
void tell_number(Duel& duel, u32 text, int number) {
  std::string s;
  duel_text_format_d(duel.cards(), s, TextId{text}, static_cast<u32>(number));
  duel_set_message(duel, s);
}

bool passes(Duel& duel, const ChainLink& link, int player, int zone) {
  return eff_filter_ok(duel, link, player, zone) != 0;
}

// The card's own condition answer, 0 without one.
int condition_answer(Duel& duel, ChainLink& link, ChainLink* below) {
  // Reads the slot directly, with mode 0, because target_or_attack_redirect compares the answer
  // with exactly 2; condition_fails below boils its check down to yes or no.
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->condition ? record->condition(duel, link, below, 0) : 0;
}
bool condition_fails(Duel& duel, ChainLink& link, ChainLink* below) {
  return eff_check_activation_condition(duel, link, below, 0) == 0;
}

// Whether a collected trigger of one of the types names this very card.
bool trigger_names_card(const Duel& duel, const ChainLink& link, std::initializer_list<int> types) {
  // Types and data are parallel arrays, so one index reads both. The card is told by the low byte
  // of the data word: data 0x0123 matches a link whose handle is 0x23.
  const TriggerList& list = duel.rec.triggers;
  for (int i = 0; i < trigger_list_count(list); ++i) {
    const int type = list.types[static_cast<std::size_t>(i)];
    if (std::find(types.begin(), types.end(), type) == types.end()) continue;
    if ((list.data[static_cast<std::size_t>(i)] & 0xFF) == link_handle(link)) return true;
  }
  return false;
}
// Looks at the type alone, so a trigger caused by some other card counts as well; use
// trigger_names_card when it has to be this link's card.
bool trigger_of_type(const Duel& duel, std::initializer_list<int> types) {
  const TriggerList& list = duel.rec.triggers;
  for (int i = 0; i < trigger_list_count(list); ++i)
    if (std::find(types.begin(), types.end(), list.types[static_cast<std::size_t>(i)]) != types.end()) return true;
  return false;
}

// The first passing zones in the ranges, the opponent's side first, up to
// `count` of them, each recorded.
void take_first_passing(Duel& duel, ChainLink& link, int first_zone, int last_zone, int count) {
  const int player = player_of(link);
  // Not reset between the sides, so the limit covers both together: with count 2 and one passing
  // zone on the opponent's side, the player's side adds at most one more. The caller may get fewer
  // than count, even none.
  int taken = 0;
  for (const int p : {opponent_of(player), player})
    for (int zone = first_zone; zone <= last_zone && taken < count; ++zone)
      if (!zone_is_empty(duel, p, zone) && passes(duel, link, p, zone)) {
        eff_pick_target(duel, link, p, zone);
        ++taken;
      }
}

// ---- one target: the pointer for a human, a CPU target rule ----------------

template <CpuTarget Rule>
int one_target(Duel& duel, ChainLink& link, ChainLink* below) {
  // The CPU rule is a template argument because a slot is a bare function pointer with no data of
  // its own, so each rule used in kTargetSlots gets its own instance. A human goes through the
  // shared machine, where the rule plays no part.
  if (eff_cpu_side(duel, link)) return cpu_select_target(duel, link, below, Rule);
  return eff_select_target_generic(duel, link);
}

// Monsters that act from their zone: nothing to target once it is empty.
template <CpuTarget Rule>
int from_held_zone(Duel& duel, ChainLink& link, ChainLink* below) {
  // The zone is tested at step 0, so a machine already under way is not stopped here by a later
  // change. Returning 1 with the targets cleared means done without a target, which is not the
  // failure that -1 reports.
  if (step(duel) == 0 && link_from_zone(link) && zone_is_empty(duel, player_of(link), link_location(link))) {
    eff_clear_targets(link);
    return 1;
  }
  return one_target<Rule>(duel, link, below);
}

// Fits the shared equip machine to the slot's signature. tribute_with_holder_or_equip,
// equip_as_from_field and equip_target_and_attribute call it too and add their own work around it.
int equip(Duel& duel, ChainLink& link, ChainLink*) { return eff_select_equip_target(duel, link); }

int from_candidates(Duel& duel, ChainLink& link, ChainLink*) { return eff_select_from_candidates(duel, link); }

// ---- players and values -------------------------------------------------------

int own_player(Duel&, ChainLink& link, ChainLink*) {
  // The target word is a player number here, not a zone reference, so whatever reads the link must
  // know which kind this card stores. Clearing first makes the player target 0.
  eff_clear_targets(link);
  eff_add_target(link, static_cast<TargetWord>(player_of(link)));
  return 1;
}

int opponent_player(Duel&, ChainLink& link, ChainLink*) {
  eff_clear_targets(link);
  eff_add_target(link, static_cast<TargetWord>(opponent_of(player_of(link))));
  return 1;
}

// card::kGiveLife200: the player named by the human's choice. The CPU plays it for
// the life points it judges it by (a gain of its own), so it names itself.
int named_player(Duel& duel, ChainLink& link, ChainLink* below) {
  if (eff_cpu_side(duel, link)) return own_player(duel, link, below);
  if (step(duel) == 0) {
    eff_clear_targets(link);
    eff_ask(duel, 103, DLG_CARD_CHOICE);  // answer 0 you, 1 the opponent
    return go(duel, 1);
  }
  // The answer flips the link's player: for player 1, answer 0 gives 1 and answer 1 gives 0. The
  // mask keeps the result to a player number even if a larger answer comes back.
  eff_add_target(link, static_cast<TargetWord>((player_of(link) ^ eff_ui_answer(duel)) & 1));
  return 1;
}

// card::kTributeBurnHalfAtk: a monster taken through the tribute request; half its ATK is
// the value.
int tributed_monster_half_atk(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  if (step(duel) == 0) {
    eff_clear_targets(link);
    // With nothing to tribute no request is made, and the machine ends at once without a target.
    if (zone_count_tributes(duel, player, kNoZoneRef) == 0) return 1;
    // Preset to no zone, so step 1 can tell a request that stored no pick from a real one instead
    // of reading a value left by an earlier request.
    duel.rec.state.request.result[0] = kNoZoneRef;
    req_tribute(duel, player, kNoZoneRef, 0);
    return go(duel, 1);
  }
  const ZoneRef picked = duel.rec.state.request.result[0];
  const int p = zone_ref_player(picked) & 1;
  const int zone = zone_ref_zone(picked);
  // A missing pick, a zone beyond the monster zones or a zone that is now empty fails the machine
  // for a human, while a CPU side finishes without a target. The comparison with kNoZoneRef
  // catches the preset of step 0.
  if (picked == kNoZoneRef || zone >= kMonsterZoneCount || zone_is_empty(duel, p, zone)) return human(duel, link) ? -1 : 1;
  // The ATK has to be read before the tribute below, since it is looked up through the zone that
  // the tribute gives up.
  eff_add_target(link, static_cast<TargetWord>(duel_half_up(zone_get_atk(duel, p, zone))));
  zone_tribute_one(duel, p, zone);
  return 1;
}

// ---- two or more picks in a row -------------------------------------------------

struct Pick {
  // Text id of the prompt shown on the pick's first step; the mask after it limits the pointer on
  // the second.
  u16 text;
  u32 pointer;
  // -1 marks a text without a number; 0 or more sends the prompt through tell_number.
  int number = -1;  // a "%d" of the text
};

// Runs the picks from `first_step`: a prompt, then the pointer step, for
// each; every pick a different zone passing the filter. `enough` is asked
// after each pick but the last: true finishes with the targets so far.
template <class Enough>
int run_picks(Duel& duel, ChainLink& link, std::span<const Pick> picks, int first_step, Enough enough) {
  // Each pick uses two steps, an even one for the prompt and an odd one for the pointer. With
  // first_step 1, steps 1 and 2 serve pick 0, and steps 3 and 4 pick 1: step 3 gives s = 2, so
  // index 1 and its prompt. The step must not be below first_step, which is why the callers leave
  // step 0 before they come here.
  const int s = step(duel) - first_step;
  const Pick& pick = picks[static_cast<std::size_t>(s / 2)];
  if (s % 2 == 0) {
    if (pick.number >= 0) {
      tell_number(duel, pick.text, pick.number);
    } else {
      duel_set_message(duel, TextId{pick.text});
    }
    return go(duel, step(duel) + 1);
  }
  const int r = pick_by_filter(duel, link, pick.pointer);
  // Zero leaves the step as it is, so the same pointer step runs again next tick. A negative
  // result fails the whole run, even when earlier picks were made.
  if (r <= 0) return r;
  if (static_cast<std::size_t>(s / 2) + 1 == picks.size() || enough()) return 1;
  return go(duel, step(duel) + 1);
}
// Without an early end the run lasts until the final pick or a failure. The default first_step of
// 1 leaves step 0 to the caller for its checks and its CPU path.
int run_picks(Duel& duel, ChainLink& link, std::span<const Pick> picks, int first_step = 1) {
  return run_picks(duel, link, picks, first_step, [] { return false; });
}

int two_face_up_monsters(Duel& duel, ChainLink& link, ChainLink*) {
  static constexpr std::array<Pick, 2> kPicks{{{105, mask::kFaceUpMonster}, {106, mask::kFaceUpMonster}}};
  if (step(duel) == 0) {
    eff_clear_targets(link);
    // With fewer than two qualifying monsters the machine is done with no targets, rather than
    // with one.
    if (eff_count_targets(duel, link) < 2) return 1;
    if (eff_cpu_side(duel, link)) {
      take_first_passing(duel, link, 0, kMonsterZoneCount - 1, 2);
      return 1;
    }
    // There is no return here: the code runs on into run_picks, so the first prompt appears in
    // this same tick. This needs go to change the step at once.
    go(duel, 1);
  }
  // The monsters are counted again after the first pick, because the board may have changed since
  // step 0. With one or none left on both sides there is no second, different one to choose, so
  // the run ends with the first.
  return run_picks(duel, link, kPicks, 1, [&] { return zone_count_monsters(duel, 0) + zone_count_monsters(duel, 1) <= 1; });
}

// card::kFlipDestroysTwoSet, card::kHalveAndShareAtk, card::kFlipBouncesTwo: two different cards
// when the condition holds.
template <u16 Text, u32 Pointer, int Number, int FirstZone, int LastZone>
int two_picks(Duel& duel, ChainLink& link, ChainLink* below) {
  // A text with a number serves both prompts, while one without is followed by the next id. Text
  // 113 with Number 2 is shown twice with the 2 filled in; text 146 with Number -1 is followed by
  // 147.
  static constexpr std::array<Pick, 2> kPicks{{{Text, Pointer, Number}, {Number < 0 ? u16(Text + 1) : Text, Pointer, Number}}};
  if (step(duel) == 0) {
    eff_clear_targets(link);
    // A condition that does not hold ends the machine as done with no targets, not as failed.
    if (condition_fails(duel, link, below)) return 1;
    if (eff_cpu_side(duel, link)) {
      // The CPU takes zones in order, without weighing them against each other, and finishes even
      // if fewer than two pass.
      take_first_passing(duel, link, FirstZone, LastZone, 2);
      return 1;
    }
    go(duel, 1);
  }
  return run_picks(duel, link, kPicks);
}

// Step 0 of a human's first pick: with no zone passing the filter the
// machine finishes without a target; otherwise the prompt.
int prompt_first_pick(Duel& duel, ChainLink& link, u32 text) {
  eff_clear_targets(link);
  if (eff_count_targets(duel, link) == 0) return 1;
  // Shown without a test for a CPU side: equip_target_and_value and equip_card_and_new_holder
  // return from their CPU branch before the switch that leads here.
  duel_set_message(duel, TextId{text});
  return go(duel, 1);
}

int take_zone(Duel& duel, ChainLink& link, int player, int zone) {
  // Here 0 means that no zone was taken, not that a machine is unfinished. A machine that returns
  // this result as its own must therefore pass a zone of 0 or more, as the callers that do so have
  // checked.
  if (zone < 0) return 0;
  eff_pick_target(duel, link, player, zone);
  return 1;
}
// Goes by zone order, not by strength. foe_monster_then_own falls back on it when the search by
// stats finds nothing, and tributed_monster_level uses it for the CPU's choice. -1 means that no
// monster passes.
int first_passing_monster(Duel& duel, const ChainLink& link, int player) {
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (!zone_is_empty(duel, player, zone) && passes(duel, link, player, zone)) return zone;
  return -1;
}

int foe_monster_then_own(Duel& duel, ChainLink& link, ChainLink* below) {
  // The opponent's monster comes first both here and in the CPU branch, so with two picks made
  // target 0 is the opponent's and target 1 the player's own.
  static constexpr std::array<Pick, 2> kPicks{{{148, mask::kOtherMonster}, {149, mask::kOwnMonster}}};
  const int player = player_of(link);
  if (step(duel) == 0) {
    eff_clear_targets(link);
    if (condition_fails(duel, link, below)) return 1;
    if (eff_cpu_side(duel, link)) {
      int zone = cpu_pick_zone_by_stats(duel, link, opponent_of(player), +1, +1);
      // Without a monster of the opponent to take, the CPU stops here with no targets, so one of
      // its own is not taken alone.
      if (!take_zone(duel, link, opponent_of(player),
                     zone >= 0 ? zone : first_passing_monster(duel, link, opponent_of(player))))
        return 1;
      zone = cpu_pick_zone_by_stats(duel, link, player, -1, -1);
      // The result is not looked at: without an own monster the link finishes with the opponent's
      // monster as its one target.
      take_zone(duel, link, player, zone >= 0 ? zone : first_passing_monster(duel, link, player));
      return 1;
    }
    go(duel, 1);
  }
  return run_picks(duel, link, kPicks);
}

int two_own_one_foe(Duel& duel, ChainLink& link, ChainLink*) {
  static constexpr std::array<Pick, 3> kPicks{
      {{130, mask::kOwnMonster}, {131, mask::kOwnMonster}, {132, mask::kOtherMonster}}};
  const int player = player_of(link);
  if (step(duel) == 0) {
    eff_clear_targets(link);
    if (eff_cpu_side(duel, link)) {
      // A search that finds no zone ends the CPU's picks with what is recorded so far, so the link
      // can finish with none, one, two or three targets, the own monsters first.
      const int first = cpu_pick_zone_by_stats(duel, link, player, -1, -1);
      if (!take_zone(duel, link, player, first)) return 1;
      if (!take_zone(duel, link, player, cpu_pick_zone_by_stats(duel, link, player, -1, -1, first))) return 1;
      take_zone(duel, link, opponent_of(player), cpu_pick_zone_by_stats(duel, link, opponent_of(player), +1, 0));
      return 1;
    }
    go(duel, 1);
  }
  return run_picks(duel, link, kPicks);
}

// card::kFlipBouncesUpToTwo: one or two monsters, each asked for with a yes or no.
int one_or_two_monsters_asked(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const int opponent = opponent_of(player);
  if (eff_cpu_side(duel, link)) {
    eff_clear_targets(link);
    // The CPU counts targets on the opponent's side alone and fails without one, even if its own
    // card would qualify; the human path below asks for the count without naming a side.
    if (eff_count_targets_on(duel, link, opponent) == 0) return -1;
    bool self_taken = false;
    // The handle comparison checks that the zone still holds the link's own card and not another
    // that has since taken its place. If so, the CPU takes that card as its first target.
    if (link_location(link) < kMonsterZoneCount &&
        card_word_handle(zone_record(duel, player, link_location(link)).card) == link_handle(link)) {
      eff_pick_target(duel, link, player, link_location(link));
      self_taken = true;
    }
    const int strongest = duel.io.rules->cpu_pick_strongest_monster(duel, player, opponent, -1, true, true);
    if (strongest >= 0 && passes(duel, link, opponent, strongest)) {
      eff_pick_target(duel, link, opponent, strongest);
      // Keeps the total at two: with its own card taken, one monster of the opponent is enough;
      // otherwise a second is sought, but only after the first one passed the filter.
      if (!self_taken) {
        const int next = duel.io.rules->cpu_pick_strongest_monster(duel, player, opponent, strongest, true, true);
        if (next >= 0 && passes(duel, link, opponent, next)) eff_pick_target(duel, link, opponent, next);
      }
    }
    return 1;
  }
  switch (step(duel)) {
    case 0:
      eff_clear_targets(link);
      if (eff_count_targets(duel, link) == 0) return -1;
      eff_ask(duel, 115, DLG_YES_NO);
      return go(duel, 1);
    case 1: {
      // A no here fails the machine, since nothing has been picked yet. At step 2 a no finishes it
      // with the one target already made.
      if (eff_ui_answer(duel) == 0) return -1;
      const int r = pick_by_filter(duel, link, mask::kAnyMonster);
      if (r <= 0) return r;
      // With at most one qualifying monster counted there is no second to offer, so the second
      // question is left out.
      if (eff_count_targets(duel, link) <= 1) return 1;
      eff_ask(duel, 117, DLG_YES_NO);
      return go(duel, 2);
    }
    default:
      if (eff_ui_answer(duel) == 0) return 1;
      return pick_by_filter(duel, link, mask::kAnyMonster);
  }
}

// card::kAttachTrapStopOrBoost: stop the declared attack by turning the attacker to defence
// position, or equip one of its own monsters; the mode goes into work word 3 (1 the equip, 2 the
// stop).
int stop_attack_or_equip(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  switch (step(duel)) {
    case 0: {
      eff_clear_targets(link);
      // A count of 0 settles the matter alone: the answer becomes 0 even for a declared attack,
      // and step 1 then ends without a target.
      const int a = eff_count_targets(duel, link);
      // The data word packs the attacker: bit 0 is its player and bits 8 to 15 are its zone.
      // 0x0301 names zone 3 of player 1.
      const int attacker_player = static_cast<int>(link.data & 1);
      const int attacker_zone = static_cast<int>((link.data >> 8) & 0xFF);
      // All of this must hold before the stop is offered: an attack declared by the other player,
      // from a monster zone that is still filled, by a monster that is not in defence position and
      // may be targeted.
      const bool attack = link_trigger_type(link) == TRIG_ATTACK_DECLARED && attacker_player != player &&
                          attacker_zone < kMonsterZoneCount && !zone_is_empty(duel, attacker_player, attacker_zone) &&
                          !record_defence(zone_record(duel, attacker_player, attacker_zone)) &&
                          zone_is_targetable(duel, attacker_player, attacker_zone);
      if (a > 0 && attack) {
        if (eff_cpu_side(duel, link)) {
          duel.rec.ui_answer = 2;
        } else {
          // Answer 0 the attack goes on, 1 the equip, 2 the negation.
          duel_ask(duel, TextId{259}, DLG_CARD_CHOICE_VALUE, static_cast<u32>(-1));
        }
      } else {
        // No dialog when there is nothing to choose between: answer 1 if a monster can take the
        // equip, 0 if none can. Writing the answer field lets step 1 treat this like an answer
        // given in the dialog.
        duel.rec.ui_answer = a > 0 ? 1 : 0;
      }
      return go(duel, 1);
    }
    case 1:
      link_work(link, 3) = static_cast<u16>(eff_ui_answer(duel) + 1);
      // Answer 0 ends the machine with the target list empty. Both other answers go on to the same
      // step, the pick of one of the player's own face-up monsters.
      if (eff_ui_answer(duel) == 0) return 1;
      tell(duel, link, 121);
      return go(duel, 2);
    default:
      if (eff_cpu_side(duel, link)) {
        // A search without a result still finishes the machine, with no target recorded.
        const int zone = duel.io.rules->cpu_pick_equip_target(duel, link, player, -1, true);
        if (zone >= 0) eff_pick_target(duel, link, player, zone);
        return 1;
      }
      return pick_by_filter(duel, link, mask::kOwnFaceUpMonster);
  }
}

// card::kEquipTributeSummon: from the field it is tributed with the monster it is attached
// to; otherwise an equip.
int tribute_with_holder_or_equip(Duel& duel, ChainLink& link, ChainLink* below) {
  // A link that was not made from the field is left wholly to the shared equip machine; what
  // follows for the field runs in a single tick.
  if (link_source_kind(link) != SOURCE_ON_FIELD) return equip(duel, link, below);
  const int player = player_of(link);
  const int zone = link_location(link);
  eff_clear_targets(link);
  if (zone > kFieldZone) return 1;
  // The holder is looked up before the tribute, because the search starts from the equip card's
  // own zone, which the next line gives up.
  const int holder = zone_find_link_holder(duel, player, zone);
  zone_tribute_one(duel, player, zone);
  // The holder comes as a packed zone reference, with a negative value for none. It may stand on
  // either player's side, so its player is unpacked rather than taken to be the link's.
  if (holder >= 0) zone_tribute_one(duel, zone_ref_player(holder) & 1, zone_ref_zone(holder));
  return 1;
}

// card::kUndeadEquipAtkOrDef700: an equip target and a value chosen by the human.
int equip_target_and_value(Duel& duel, ChainLink& link, ChainLink*) {
  // The CPU does both parts in one tick, and its value is fixed at 1. The value is added after the
  // monster, as on the human path.
  if (eff_cpu_side(duel, link)) {
    cpu_select_target(duel, link, nullptr, CpuTarget::kEquipHolder);
    eff_add_target(link, 1);
    return 1;
  }
  switch (step(duel)) {
    case 0:
      return prompt_first_pick(duel, link, kEquipPrompt);
    case 1: {
      const int r = pick_by_filter(duel, link, mask::kFaceUpMonster);
      if (r <= 0) return r;
      eff_ask(duel, 127, DLG_CARD_CHOICE);  // answer 0 the value 1, 1 the value 2
      return go(duel, 2);
    }
    default:
      eff_add_target(link, static_cast<TargetWord>(eff_ui_answer(duel) + 1));
      return 1;
  }
}

// card::kSendAllCopiesToGrave, card::kRevealsSetMonster: the monster, then the card index standing
// there.
int monster_and_its_card(Duel& duel, ChainLink& link, ChainLink*) {
  // Target 0 is the zone and target 1 the index of the card in it. A zone reference names a place,
  // not a card, so the index fixes which card was meant at the time of the pick. Without a picked
  // monster nothing is added.
  const auto add_index = [&] {
    if (link_target_count(link) == 0) return;
    const ZoneRef at = eff_link_target(link, 0);
    eff_add_target(link, zone_card_index(duel, zone_ref_player(at) & 1, zone_ref_zone(at)));
  };
  if (step(duel) == 0) {
    eff_clear_targets(link);
    // A choice is made when more than one target qualifies. With one or none the link's own data
    // word names the zone, and no prompt appears.
    if (eff_count_targets(duel, link) > 1) {
      if (eff_cpu_side(duel, link)) {
        cpu_pick_random_target(duel, link, opponent_of(player_of(link)));
        add_index();
        return 1;
      }
      duel_set_message(duel, TextId{271});
      return go(duel, 1);
    }
    // Bit 8 is the player and bits 9 to 12 are the zone; the shift binds before the mask. Data
    // 0x0700 gives 7 & 1 = 1 for the player and 3 for the zone.
    const int p = static_cast<int>(link.data >> 8 & 1);
    const int zone = static_cast<int>(link.data >> 9 & 0xF);
    if (zone < kMonsterZoneCount && !zone_is_empty(duel, p, zone)) eff_pick_target(duel, link, p, zone);
    add_index();
    return 1;
  }
  const int r = pick_by_filter(duel, link, mask::kAnything);
  if (r > 0) add_index();
  return r;
}

// Whether the equip card at the link's first target may move to the monster.
bool can_move_equip_to(Duel& duel, const ChainLink& link, int player, int zone) {
  // Relies on target 0 already being the equip card, so it answers no until that pick is made. The
  // new holder must be a face-up monster in a monster zone.
  if (link_target_count(link) == 0 || zone >= kMonsterZoneCount || zone_is_empty(duel, player, zone) ||
      !zone_face_up(duel, player, zone))
    return false;
  const ZoneRef equip = eff_link_target(link, 0);
  const int equip_player = zone_ref_player(equip) & 1;
  const int equip_zone = zone_ref_zone(equip);
  // The present holder is refused, so a move really changes the monster the card is attached to.
  if (zone_find_link_holder(duel, equip_player, equip_zone) == make_zone_ref(player, zone)) return false;
  return zone_can_equip_to(duel, equip_player, equip_zone, player, zone) != 0;
}

// card::kMoveEquipCard: an equip card, then the monster it moves to.
int equip_card_and_new_holder(Duel& duel, ChainLink& link, ChainLink*) {
  const auto first_move_zone = [&](int player) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone)
      if (can_move_equip_to(duel, link, player, zone)) return zone;
    return -1;
  };
  if (eff_cpu_side(duel, link)) {
    eff_clear_targets(link);
    if (!cpu_pick_random_target(duel, link, opponent_of(player_of(link)))) return 1;
    // The side across from the equip card is tried first: for a card on player 1's side, first is
    // 0, and player 1 follows.
    const int first = opponent_of(zone_ref_player(eff_link_target(link, 0)));
    for (const int p : {first, opponent_of(first)})
      if (const int zone = first_move_zone(p); zone >= 0) return take_zone(duel, link, p, zone);
    return 1;
  }
  switch (step(duel)) {
    case 0:
      return prompt_first_pick(duel, link, 139);
    case 1: {
      const int r = pick_by_filter(duel, link, mask::kAnything);
      if (r <= 0) return r;
      // If no monster on either side can take the card, the machine is done with the equip card as
      // its one target; step 2 would otherwise wait for a pick that cannot be made.
      if (first_move_zone(0) < 0 && first_move_zone(1) < 0) return 1;
      const ZoneRef at = eff_link_target(link, 0);
      const CardNumber number = zone_card_number(duel, zone_ref_player(at) & 1, zone_ref_zone(at));
      eff_ask_named(duel, 140, number, DLG_OK);
      return go(duel, 2);
    }
    default:
      // Target 0 must stay the equip card while this step waits, since can_move_equip_to reads it
      // for each zone it tests.
      return eff_pointer_step(duel, link, mask::kFaceUpMonster,
                              [&](int p, int zone) { return can_move_equip_to(duel, link, p, zone); });
  }
}

// card::kGraveSummonFlip and card::kGraveSummonSpell: a card of each player's candidates, the
// link's player first; two words per player, four in all.
int both_players(Duel& duel, ChainLink& link, ChainLink*) {
  const CardNumber number = eff_link_number(duel, link);
  // For kGraveSummonFlip a link whose source is not off the field ends at once, and its targets
  // are left as they were.
  if (number == card::kGraveSummonFlip && link_source_kind(link) != SOURCE_OFF_FIELD) return 1;
  // The counter is the round, 0 or 1, and turns into the acting player: with the link's player 1,
  // round 0 gives 1 and round 1 gives 0.
  const int acting = (counter(duel) ^ player_of(link)) & 1;
  const int kind = number == card::kGraveSummonFlip ? link_handle(link) : 0;
  auto& result = duel.rec.state.request.result;
  switch (step(duel)) {
    case 0:
      eff_clear_targets(link);
      set_counter(duel, 0);
      return go(duel, 1);
    case 1:
      // The player is asked if a summon could follow: a free monster zone, permission to special
      // summon and at least one candidate. Otherwise step 2 is skipped.
      if (zone_count_free_monster_zones(duel, acting) > 0 && duel_special_summon_allowed(duel, acting) &&
          eff_count_candidates(duel, acting, number, kind) > 0) {
        // Cleared here and on the skipping path, so that a player who gives or gets no choice is
        // stored as a zero pair. Without this the second player could inherit the first player's
        // card.
        result[0] = result[1] = 0;
        req_choose_candidate(duel, acting, link.card & card_word_bits::kIndexMask, kind);
        return go(duel, 2);
      }
      result[0] = result[1] = 0;
      return go(duel, 3);
    case 2: {
      // The request leaves a 32-bit card word in two halves, the low one first: 0x1234 and 0x0005
      // make 0x00051234.
      const CardWord card = result[0] | static_cast<u32>(result[1]) << 16;
      if (card_word_index(card) != 0) show_list_pick(duel, card, -1);
      return go(duel, 3);
    }
    default: {
      // The words go to fixed places, 0 and 1 for the link's player and 2 and 3 for the opponent,
      // so a player without a card does not shift the other's pair. The count is set by hand
      // because the words are written without eff_add_target.
      const std::size_t at = counter(duel) == 0 ? 0 : 2;
      link.targets[at] = result[0];
      link.targets[at + 1] = result[1];
      link_set_target_count(link, 4);
      set_counter(duel, counter(duel) + 1);
      return counter(duel) >= 2 ? 1 : go(duel, 1);
    }
  }
}

// card::kTypeForAll, card::kTypeCannotAttack: a declared type kept as the counter of the card's
// zone.
int declare_type(Duel& duel, ChainLink& link, ChainLink*) {
  if (step(duel) == 0) {
    // 0xFFFF stands for no answer. One is added when the counter is posted, in 16 bits, so no
    // answer wraps to 0 while type 4 is posted as 5.
    duel.rec.state.request.result[0] = 0xFFFF;
    req_declare_type(duel, player_of(link), link.card & card_word_bits::kIndexMask);
    return go(duel, 1);
  }
  // The type goes out as an event on the card's zone, not as a target word. A link that did not
  // come from a zone posts nothing and still finishes.
  if (link_from_zone(link))
    evt_post(duel, event_code_word(EVT_ZONE_COUNTER, player_of(link)), static_cast<u16>(link_location(link)),
             static_cast<u16>(duel.rec.state.request.result[0] + 1), 0);
  return 1;
}

// card::kAddThreeNormalsFromGrave: the picked graveyard cards, one each tick.
int grave_picks_one_a_tick(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const CardNumber number = eff_link_number(duel, link);
  switch (step(duel)) {
    case 0:
      eff_clear_targets(link);
      if (eff_count_candidates(duel, player, number, 0) == 0) return 1;
      return go(duel, 1);
    case 1:
      tell(duel, link, 55);
      return go(duel, 2);
    case 2:
      // The counter is the number of entries already handled, and no other step of this machine
      // resets it.
      set_counter(duel, 0);
      open_card_choice(duel, player, choice_tagged_up_to(3), number, 0);
      return go(duel, 3);
    default: {
      // The answer is the number of cards picked. It must stay unchanged over the following ticks,
      // since each one reads it again to know when to stop.
      const int picked = eff_ui_answer(duel);
      // A human who picks none fails the machine; a CPU side with none goes on to the next line
      // and finishes without a target.
      if (picked == 0 && counter(duel) == 0 && human(duel, link)) return -1;
      if (counter(duel) >= picked) return 1;
      // Tags count from 1 and the counter from 0. With two cards picked, the ticks take tag 1,
      // then tag 2, and the third tick finishes.
      const CardWord* entry = choice_entry_by_tag(duel, counter(duel) + 1);
      if (entry && card_word_index(*entry) != 0) {
        show_list_pick(duel, *entry, player);
        eff_add_target(link, card_word_handle(*entry));
      }
      // Moves on even when the entry was missing or empty, so that a gap cannot hold the machine
      // on one tag.
      set_counter(duel, counter(duel) + 1);
      return 0;
    }
  }
}

// card::kNameSealer: a declared card, named to the opponent.
int declared_card(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  // The last step of the machine, handled by the default of the switch. The CPU jumps to it with
  // its answer already set, past the dialogs.
  constexpr int kDeclare = 5;
  if (eff_cpu_side(duel, link) && step(duel) == 0) {
    const PlayerBlock& other = duel.rec.player(opponent_of(player));
    // The CPU names a card drawn at random from the opponent's actual hand. An empty hand has no
    // entry to draw, so a fixed card is named instead.
    duel.rec.ui_answer = other.hand_count == 0
                             ? card_index_of(duel, card::kReviveFromEitherGrave)
                             : card_word_index(other.hand[static_cast<std::size_t>(duel_rand_below(duel.rec, other.hand_count))]);
    // There is no return here: the switch below reads the new step and completes the declaration
    // in the same tick.
    go(duel, kDeclare);
  }
  switch (step(duel)) {
    case 0:
      eff_clear_targets(link);
      duel_set_message(duel, TextId{145});
      return go(duel, 1);
    case 1:
      // Answer 0 a monster, 1 a spell, 2 a trap; then for a monster 0 normal,
      // 1 effect, 2 fusion. The name lists of the choice window follow them:
      // 42-44 the monsters, 45 the spells, 46 the traps.
      duel_ask(duel, TextId{260}, DLG_CARD_CHOICE_VALUE, static_cast<u32>(-1));
      return go(duel, 2);
    case 2:
      if (eff_ui_answer(duel) == 0) {
        duel_ask(duel, TextId{261}, DLG_CARD_CHOICE_VALUE, static_cast<u32>(-1));
        return go(duel, 3);
      }
      link_work(link, 1) = eff_ui_answer(duel) == 1 ? 45 : 46;
      return go(duel, 4);
    case 3:
      // The cap keeps the list number within the monster lists: answer 1 gives 43, and an answer
      // of 5 would still give 44.
      link_work(link, 1) = static_cast<u16>(42 + std::min<int>(eff_ui_answer(duel), 2));
      return go(duel, 4);
    case 4:
      open_card_choice(duel, player, link_work(link, 1), card::kNameSealer, 0);
      return go(duel, kDeclare);
    default: {
      // The answer is a card index by now, with 0 for no declaration; a human then fails the
      // machine while a CPU side finishes it without a target.
      const u16 declared = eff_ui_answer(duel);
      if (declared == 0) return human(duel, link) ? -1 : 1;
      // Needed for the CPU, which jumped over the clearing in step 0; the declared index has to be
      // target 0.
      eff_clear_targets(link);
      eff_add_target(link, declared);
      // The declaration is also kept in the duel, as a link tied to the card's zone; a chain link
      // from elsewhere has no zone to tie it to.
      if (link_from_zone(link))
        zone_add_link(duel, player, declared, make_zone_ref(player, link_location(link)),
                      make_link_info(LINK_DECLARED_NAME));
      // The request goes to the opponent with the declared card, but the machine returns done in
      // this same tick and reads no answer from it.
      req_yes_no_named(duel, opponent_of(player), card::kNameSealer, declared);
      return 1;
    }
  }
}

// card::kDestroyRevivesMaterial: a graveyard card, once the card itself was destroyed or left.
int grave_card_once_gone(Duel& duel, ChainLink& link, ChainLink*) {
  switch (step(duel)) {
    case 0:
      // The check is made at step 0 alone, so a trigger list that changes while the question is
      // open does not stop the machine.
      if (!trigger_names_card(duel, link, {TRIG_BATTLE_DESTROYED, TRIG_LEFT_FIELD})) {
        tell(duel, link, kNotMet);
        return -1;
      }
      if (eff_cpu_side(duel, link)) return eff_select_from_candidates(duel, link, 2);
      eff_ask(duel, 47, DLG_YES_NO);
      return go(duel, 1);
    case 1:
      if (eff_ui_answer(duel) == 0) return -1;
      return go(duel, 2);
    default:
      // Runs for step 2 and up, and hands the shared machine a 2, because steps 0 and 1 are taken
      // by the trigger check and the question.
      return eff_select_from_candidates(duel, link, 2);
  }
}

// card::kBecomesWeakeningEquip: from the graveyard onto a face-up monster.
int grave_card_onto_face_up_monster(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  switch (step(duel)) {
    case 0: {
      eff_clear_targets(link);
      // Two kinds of trigger will do. The first three types count whichever card they concern,
      // while a battle destruction or a departure from the field must name this very card.
      const bool trigger = trigger_of_type(duel, {TRIG_MILLED, TRIG_DISCARDED, TRIG_SENT_TO_GRAVE}) ||
                           trigger_names_card(duel, link, {TRIG_BATTLE_DESTROYED, TRIG_LEFT_FIELD});
      if (!trigger) {
        tell(duel, link, kNotMet);
        return -1;
      }
      // The card needs a free spell zone as well as a target; if either is missing the machine
      // fails before a question is asked.
      if (zone_first_free_spell_zone(duel, player) < 0 || eff_count_targets(duel, link) == 0) return -1;
      if (eff_cpu_side(duel, link)) {
        const int zone = duel.io.rules->cpu_pick_equip_target(duel, link, opponent_of(player), -1, true);
        // The CPU looks at the opponent's monsters alone, and fails instead of trying another when
        // its pick is kShedsEquipCards.
        if (zone < 0 || zone_card_number(duel, opponent_of(player), zone) == card::kShedsEquipCards) return -1;
        eff_pick_target(duel, link, opponent_of(player), zone);
        return 1;
      }
      eff_ask_named(duel, 66, eff_link_number(duel, link), DLG_YES_NO);
      return go(duel, 1);
    }
    default:
      // This step repeats while the pointer waits, so the yes is read again on each tick and has
      // to remain in place.
      if (eff_ui_answer(duel) == 0) return -1;
      return pick_by_filter(duel, link, mask::kFaceUpMonster);
  }
}

// card::kDeathStealsViaTether: chosen like an equip from the field.
int equip_as_from_field(Duel& duel, ChainLink& link, ChainLink* below) {
  // The shared machine sees the link as coming from the field for the length of this call alone.
  // The kind is set and put back on each tick, so what runs between ticks does not see the changed
  // value.
  link_set_source_kind(link, SOURCE_ON_FIELD);
  const int r = equip(duel, link, below);
  // Puts back a fixed value, not a saved one, so the machine suits links whose source is off the
  // field.
  link_set_source_kind(link, SOURCE_OFF_FIELD);
  return r;
}

// card::kTributeLevelUpPyre: a monster tributed; its level + 1 is the value.
int tributed_monster_level(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  // Shared by the CPU and the human path. The level is read before the tribute, through the card
  // still standing in the zone: a level 4 monster stores 5. Clearing first leaves that value as
  // the sole target word.
  const auto tribute = [&](int p, int zone) {
    eff_clear_targets(link);
    eff_add_target(link, static_cast<TargetWord>(card_printed(duel, zone_card_index(duel, p, zone)).level + 1));
    zone_tribute_one(duel, p, zone);
    return 1;
  };
  if (eff_cpu_side(duel, link)) {
    eff_clear_targets(link);
    // The opponent's monsters are tried before the player's own; with none passing on either side
    // the CPU finishes without a value.
    for (const int p : {opponent_of(player), player})
      if (const int zone = first_passing_monster(duel, link, p); zone >= 0) return tribute(p, zone);
    return 1;
  }
  if (step(duel) == 0) {
    eff_clear_targets(link);
    duel_set_message(duel, TextId{kChooseTributeText});
    return go(duel, 1);
  }
  // Both are filled in by the pointer step below and used only when it reports a completed pick.
  int p = 0;
  int zone = 0;
  const int r = eff_pointer_step(
      duel, link, mask::kAnyMonster, [&](int pp, int z) { return passes(duel, link, pp, z); }, &p, &zone, false);
  return r > 0 ? tribute(p, zone) : r;
}

// card::kZoneShutter: two free monster zones of either side, as empty-zone words.
int two_free_monster_zones(Duel& duel, ChainLink& link, ChainLink*) {
  // An empty zone is packed with its number in the high byte and the player in the low one: zone 3
  // of player 1 is 0x0301. A word already among the targets may not be chosen twice.
  const auto taken = [&](int p, int zone) {
    const TargetWord word = static_cast<TargetWord>(zone << 8 | p);
    for (int i = 0; i < link_target_count(link); ++i)
      if (link.targets[static_cast<std::size_t>(i)] == word) return true;
    return false;
  };
  const auto record = [&](int p, int zone) {
    evt_post(duel, event_code_word(EVT_CARD_HIGHLIGHT, player_of(link)), static_cast<u16>(p), static_cast<u16>(zone << 8), 1);
    eff_add_target(link, static_cast<TargetWord>(zone << 8 | p));
  };
  const int player = player_of(link);
  if (eff_cpu_side(duel, link)) {
    eff_clear_targets(link);
    // One count for both sides, so the player's own zones are used only when the opponent has
    // fewer than two free. Fewer than two in all still finishes the machine.
    int count = 0;
    for (const int p : {opponent_of(player), player})
      for (int zone = 0; zone < kMonsterZoneCount && count < 2; ++zone)
        if (zone_monster_slot_free(duel, p, zone)) {
          record(p, zone);
          ++count;
        }
    return 1;
  }
  if (step(duel) == 0) {
    eff_clear_targets(link);
    tell_number(duel, 155, 2);
    return go(duel, 1);
  }
  // The pointer is read by hand in this step, because what qualifies here is a free zone and not a
  // card accepted by the filter.
  req_note_pick_poll(duel);
  const ScreenLink& s = duel.rec.screen_link;
  const int p = static_cast<int>(s.pointer_player & 1);
  const int zone = static_cast<int>(s.pointer_location + s.pointer_index);
  if (s.pointer_location == LOC_MONSTER_ZONE && zone < kMonsterZoneCount && zone_monster_slot_free(duel, p, zone) &&
      !taken(p, zone)) {
    duel.io.screen->set_field_zone_flash(p, zone);
    // The confirm is looked for only while the pointer is on a free zone not yet chosen, so a
    // press elsewhere records nothing.
    if (eff_take_confirm(duel)) {
      record(p, zone);
      // The step does not change between the two picks; the number of targets tells them apart.
      return link_target_count(link) >= 2 ? 1 : 0;
    }
  }
  // A cancel fails the machine even when one zone is recorded, unlike repeated_picks, where a
  // cancel after the first own monster ends the picks as done.
  return eff_cancel_pressed(duel) ? -1 : 0;
}

// card::kRevivesItsKill: the card its player link names, when the player agrees.
int card_of_player_link(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const int at = player_find_card_link(duel, player, card::kRevivesItsKill);
  // Used by the CPU at step 0 and by a human after a yes. It removes the player's links for this
  // card, so a link already used is not offered again.
  const auto finish = [&] {
    zone_remove_player_links(duel, player, card::kRevivesItsKill, true);
    return 1;
  };
  if (step(duel) == 0) {
    eff_clear_targets(link);
    if (at < 0) return -1;
    const ZoneRecord& record = zone_record(duel, player, kPlayerRecordZone);
    // The target is recorded before the player is asked. A no later on fails the machine without
    // taking back this word or removing the player link.
    eff_add_target(link, static_cast<TargetWord>(link_param(record.link_info[static_cast<std::size_t>(at)])));
    if (eff_cpu_side(duel, link)) return finish();
    eff_ask_named(duel, 13, card_number_of(duel, record.link_value[static_cast<std::size_t>(at)]), DLG_YES_NO);
    return go(duel, 1);
  }
  return eff_ui_answer(duel) != 0 ? finish() : -1;
}

// card::kAttributeChanger: an equip target, then an attribute other than its own.
int equip_target_and_attribute(Duel& duel, ChainLink& link, ChainLink* below) {
  // The equip machine owns the steps below 20 and the declaration starts there. The number must
  // stay above the steps that machine uses, or the two would be confused.
  constexpr int kAttributeStep = 20;
  if (step(duel) < kAttributeStep) {
    const int r = equip(duel, link, below);
    // Waiting and failure pass through, and so does a finish without a target, which leaves no
    // monster whose attribute could be read.
    if (r <= 0 || link_target_count(link) == 0) return r;
    const ZoneRef at = eff_link_target(link, 0);
    const int attribute = zone_get_attribute(duel, zone_ref_player(at) & 1, zone_ref_zone(at));
    // One bit for each of six attributes, with the monster's own taken out: attribute 3 clears bit
    // 2, so 0x3F becomes 0x3B. A value outside 1 to 6 clears nothing and leaves all six on offer.
    const u8 allowed = static_cast<u8>(0x3F & ~(attribute >= 1 && attribute <= 6 ? 1u << (attribute - 1) : 0u));
    // 0 means no answer; the loop in the last step then finds no bit, and the link keeps just the
    // equip target.
    duel.rec.state.request.result[0] = 0;
    req_declare_attributes(duel, player_of(link), 1, allowed);
    return go(duel, kAttributeStep);
  }
  const u16 answer = duel.rec.state.request.result[0];
  // The lowest set bit wins and is stored as a number from 1, the reverse of the mask made above:
  // bit 2 gives attribute 3.
  for (int b = 0; b < 16; ++b)
    if (flag_bit(answer, b)) {
      eff_add_target(link, static_cast<TargetWord>(b + 1));
      break;
    }
  return 1;
}

// ---- picks of several cards: repeated list picks or own monsters ------------

template <int Count>
int repeated_picks(Duel& duel, ChainLink& link, ChainLink*) {
  const int player = player_of(link);
  const CardNumber number = eff_link_number(duel, link);
  // Chooses between two routes: cards from the candidate list, or the player's own monsters while
  // this card link is present.
  const bool redirected = player_has_card_link(duel, player, kRedirectedLink);
  const bool cpu = eff_cpu_side(duel, link);
  switch (step(duel)) {
    case 0:
      eff_clear_targets(link);
      if (!duel_opponent_allows_effect(duel, player)) return 1;
      // The list route needs a candidate and the redirected route an own monster; if what the
      // route needs is missing, the machine finishes with no targets.
      if (!redirected && eff_count_candidates(duel, player, number, 0) == 0) return 1;
      if (redirected && zone_count_monsters(duel, player) == 0) return 1;
      if (number == card::kGraveyardShield && !cpu) {
        eff_ask(duel, 79, DLG_YES_NO);
      } else {
        // No one is asked on this path, so the answer is set directly. It is 1 except for
        // kGraveyardShield on the redirected route, where the CPU declines instead of taking its
        // own monsters.
        duel.rec.ui_answer = number == card::kGraveyardShield && redirected ? 0 : 1;
      }
      return go(duel, 1);
    case 1:
      if (eff_ui_answer(duel) == 0) return 1;
      if (redirected) {
        evt_show_card_effect(duel, player, card_index_of(duel, kRedirectedLink));
        tell(duel, link, 80);
        set_counter(duel, 0);
        // A step not named in the switch reaches the default, so 10 keeps the own-monster route
        // apart from the list steps 2 and 3.
        return go(duel, 10);
      }
      tell(duel, link, 86);
      return go(duel, 2);
    case 2:
      open_card_choice(duel, player, choice_tagged_up_to(Count), number, 0);
      return go(duel, 3);
    case 3: {
      const int picked = eff_ui_answer(duel);
      if (picked == 0) return cpu ? 1 : -1;
      // All picked cards are recorded in one tick, unlike in grave_picks_one_a_tick; a tag without
      // an entry is passed over.
      for (int tag = 1; tag <= picked; ++tag)
        if (const CardWord* entry = choice_entry_by_tag(duel, tag); entry && card_word_index(*entry) != 0) {
          show_list_pick(duel, *entry, player);
          eff_add_target(link, card_word_handle(*entry));
        }
      return 1;
    }
    default: {
      // Own monsters instead of the list: the CPU takes its weakest.
      if (cpu) {
        // One bit for each zone already used: after zone 2 it is 0b100. It is handed to the next
        // search, which must not come back with the same monster.
        u32 taken = 0;
        for (int i = 0; i < Count; ++i) {
          const int weakest = cpu_weakest_monster(duel, player, taken);
          if (weakest < 0) break;
          taken |= 1u << weakest;
          eff_pick_target(duel, link, player, weakest);
        }
        return 1;
      }
      // With fewer own monsters than Count the picks end when all are taken: Count 5 with three
      // monsters finishes on the tick after the third pick.
      if (link_target_count(link) >= zone_count_monsters(duel, player)) return 1;
      const int r = eff_pointer_step(duel, link, mask::kOwnMonster, [&](int p, int zone) {
        return p == player && !zone_is_empty(duel, p, zone) && !eff_has_target(link, p, zone);
      });
      // The cancel ends the picks once one is made.
      if (r < 0) return link_target_count(link) > 0 ? 1 : -1;
      if (r == 0) return 0;
      set_counter(duel, counter(duel) + 1);
      return counter(duel) >= Count ? 1 : 0;
    }
  }
}

// ---- redirects ---------------------------------------------------------------------

// card::kRedirectFoeSpellTarget and mode 1 of card::kShiftTargetOrAttack: a monster the previous
// link may target instead of its own.
int select_redirect(Duel& duel, ChainLink& link, ChainLink* previous, int first_step) {
  const int player = player_of(link);
  // kRedirectFoeSpellTarget may look on both sides, while kShiftTargetOrAttack keeps to the
  // player's own monsters. The CPU loop and the pointer mask below both follow this.
  const bool any_side = eff_link_number(duel, link) == card::kRedirectFoeSpellTarget;
  // Without a previous link there is no target to move, so the machine is done before it clears or
  // asks anything.
  if (!previous) return 1;
  const auto qualifies = [&](int p, int zone) {
    if (zone >= kMonsterZoneCount || zone_is_empty(duel, p, zone)) return false;
    // The monster the previous link already targets first qualifies at once, without asking
    // eff_target_ok.
    const bool first_target = link_target_count(*previous) > 0 && eff_link_target(*previous, 0) == make_zone_ref(p, zone);
    return first_target || eff_target_ok(duel, previous, p, zone) != 0;
  };
  // Steps are taken relative to first_step, so the same code runs from 0 for redirect and from 20
  // inside target_or_attack_redirect.
  if (step(duel) == first_step) {
    eff_clear_targets(link);
    if (human(duel, link)) eff_ask_named(duel, 138, eff_link_number(duel, *previous), DLG_OK);
    return go(duel, first_step + 1);
  }
  if (eff_cpu_side(duel, link)) {
    for (const int p : {player, opponent_of(player)}) {
      // The player's own side comes first in the loop, so stopping here drops the opponent's side
      // alone.
      if (p != player && !any_side) break;
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (qualifies(p, zone)) return take_zone(duel, link, p, zone);
    }
    return 1;
  }
  return eff_pointer_step(duel, link, any_side ? mask::kAnyMonster : mask::kOwnMonster, qualifies);
}

// card::kFlipTurnsAttackOnAlly, card::kAttackDeflector and mode 2 of card::kShiftTargetOrAttack:
// the monster an attack goes to.
int select_attack_redirect(Duel& duel, ChainLink& link, int first_step) {
  const int player = player_of(link);
  const CardNumber number = eff_link_number(duel, link);
  const bool cpu = eff_cpu_side(duel, link);
  if (step(duel) == first_step) {
    eff_clear_targets(link);
    if (eff_count_targets(duel, link) == 0) return -1;
    if (cpu) {
      // For kFlipTurnsAttackOnAlly the CPU searches the opponent's side for the new battle target;
      // for the other cards it searches its own.
      const int side = number == card::kFlipTurnsAttackOnAlly ? opponent_of(player) : player;
      const int first = duel.io.rules->cpu_pick_strongest_monster(duel, player, side, -1, true, false);
      const int second = first < 0 ? -1 : duel.io.rules->cpu_pick_strongest_monster(duel, player, side, first, true, false);
      // The two finds are tried in order, and the first that passes the filter finishes the
      // machine in this tick. If neither passes, the next step takes a random target.
      for (const int zone : {first, second})
        if (zone >= 0 && passes(duel, link, side, zone)) return take_zone(duel, link, side, zone);
      duel.rec.ui_answer = 1;
    } else if (number == card::kFlipTurnsAttackOnAlly) {
      eff_ask_named(duel, 226, number, DLG_YES_NO);
    } else {
      duel_set_message(duel, TextId{kNewBattleTargetText});
      // Set by hand because no question was asked; a 0 left from before would be read as a no in
      // the next step.
      duel.rec.ui_answer = 1;
    }
    return go(duel, first_step + 1);
  }
  if (eff_ui_answer(duel) == 0) return -1;
  if (cpu) {
    cpu_pick_random_target(duel, link, player);
    return 1;
  }
  return pick_by_filter(duel, link, mask::kAnyMonster);
}

// This and redirect start the shared machines at step 0; target_or_attack_redirect starts them at
// kRun, after its own steps.
int attack_redirect(Duel& duel, ChainLink& link, ChainLink*) { return select_attack_redirect(duel, link, 0); }
int redirect(Duel& duel, ChainLink& link, ChainLink* previous) { return select_redirect(duel, link, previous, 0); }

// card::kShiftTargetOrAttack: the redirect of a targeting card or of an attack; the mode in
// work word 2 (1 the target, 2 the attack).
int target_or_attack_redirect(Duel& duel, ChainLink& link, ChainLink* previous) {
  // The gaps keep the steps of this machine, 0, 10 and 11, apart from those of the machine it
  // starts, which begins at 20 and goes on to 21.
  constexpr int kAsk = 10;
  constexpr int kRun = 20;
  const int player = player_of(link);
  switch (step(duel)) {
    case 0: {
      // The answer must be exactly 2; another nonzero answer of the condition does not count as a
      // targeting card to redirect.
      const bool targeted = condition_answer(duel, link, previous) == 2;
      // In the data word bit 0 is the attacker's player and bit 16 the attacked one. For player 0
      // a value of 0x00000001 fits: the attacker is player 1 and the side attacked is 0.
      const bool attacked = link_trigger_type(link) == TRIG_ATTACK_DECLARED &&
                            static_cast<int>(link.data & 1) != player && static_cast<int>(link.data >> 16 & 1) == player &&
                            eff_count_targets(duel, link) > 0;
      if (targeted && attacked) return go(duel, kAsk);
      // With a single possibility the question is skipped. When neither holds the mode is 2 as
      // well, and select_attack_redirect then makes its own check for targets.
      link_work(link, 2) = targeted ? 1 : 2;
      return go(duel, kRun);
    }
    case kAsk:
      if (eff_cpu_side(duel, link)) {
        // Answer 1 becomes mode 2, so with both possibilities open the CPU redirects the attack.
        duel.rec.ui_answer = 1;
      } else {
        eff_ask(duel, 265, DLG_YES_NO);
      }
      return go(duel, kAsk + 1);
    case kAsk + 1:
      // Answer 0 gives mode 1, the target, and answer 1 gives mode 2, the attack. The mode is kept
      // in the link, so later ticks return to the same machine.
      link_work(link, 2) = static_cast<u16>(eff_ui_answer(duel) + 1);
      return go(duel, kRun);
    default:
      switch (link_work(link, 2)) {
        case 1: return select_redirect(duel, link, previous, kRun);
        case 2: return select_attack_redirect(duel, link, kRun);
        default: return 1;
      }
  }
}

// Pairs each card number with its slot-5 machine, grouped by machine and not by number. Every
// entry has to fit SelectTargetFn, so what differs between cards that share a machine, such as the
// CPU rule, the text, the zone range or the count, goes in as a template argument or is told apart
// inside by the link's card number.
constexpr auto kTargetSlots = std::to_array<SlotCallback<SelectTargetFn>>({
    // one target, the opponent's spell or trap for the CPU
    {card::kFlipTrapHunterReptile, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kFlipTrapHunterBrute, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kFlipDestroysNonTrap, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kDestroySpellZoneNonTrap, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kDestroyAnySpellZoneCard, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kDestroyThenSetFromHand, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kSpellLossDestroysCard, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kTrapLossDestroysCard, &one_target<CpuTarget::kFoeSpellTrap>},
    {card::kUnstoppableBounce, &one_target<CpuTarget::kFoeSpellTrap>},
    // one target, the opponent's monster of highest ATK for the CPU
    {card::kRiseBouncesFoeMonster, &one_target<CpuTarget::kHighestAtkFoe>},
    {card::kLoweredDestroysFoe, &one_target<CpuTarget::kHighestAtkFoe>},
    {card::kThreeCoinsDestroy, &one_target<CpuTarget::kHighestAtkFoe>},
    {card::kTargetShackle, &from_held_zone<CpuTarget::kHighestAtkFoe>},
    {card::kFlipLocksFoeMonster, &from_held_zone<CpuTarget::kHighestAtkFoe>},
    {card::kHoldsAttachedFoe, &from_held_zone<CpuTarget::kHighestAtkFoe>},
    {card::kSummonShackle, &from_held_zone<CpuTarget::kHighestAtkFoe>},
    {card::kAbsorbsFoeMonster, &from_held_zone<CpuTarget::kHighestAtkFoe>},
    // equips
    {card::kCountingEquipMonster, &equip},
    {card::kEquipSerpent300, &equip},
    {card::kEquipUmbral400, &equip},
    {card::kEquipBeast300, &equip},
    {card::kEquipAtk1000Recurs, &equip},
    {card::kEquipPyre300, &equip},
    {card::kEquipPyre700, &equip},
    {card::kEquipRadiant400, &equip},
    {card::kEquipStone300, &equip},
    {card::kEquipTerra400, &equip},
    {card::kEquipAvian300, &equip},
    {card::kEquipAtk500Burn, &equip},
    {card::kEquipBrute300, &equip},
    {card::kEquipDef800PayReturn, &equip},
    {card::kEquipBoth700Returns, &equip},
    {card::kEquipKnight300, &equip},
    {card::kEquipReptile300, &equip},
    {card::kEquipNamedPairAtk500, &equip},
    {card::kEquipSylvan300, &equip},
    {card::kEquipAtk700PayReturn, &equip},
    {card::kEquipSorcerer300, &equip},
    {card::kEquipStorm300, &equip},
    {card::kEquipBlaze400, &equip},
    {card::kEquipUndead300, &equip},
    {card::kEquipTidal300, &equip},
    {card::kEquipPhantom300, &equip},
    {card::kEquipInsect300, &equip},
    {card::kEquipAqua700, &equip},
    {card::kEquipAtkByLifeGap, &equip},
    {card::kHalfFoeAtkEquip, &equip},
    {card::kEquipRadiant700, &equip},
    {card::kAquaEquipAtk400, &equip},
    {card::kGaleEquipAtk400, &equip},
    {card::kEquip500ReturnsToDeckTop, &equip},
    {card::kNonUndeadLoses300PerTurn, &equip},
    {card::kNonUndeadCannotAttack, &equip},
    {card::kAttackMagnet, &equip},
    {card::kEquip700LosesPerTurn, &equip},
    {card::kSerpentEquipAtk700, &equip},
    {card::kEquipGrantsPiercing, &equip},
    {card::kEquipLockDrain500, &equip},
    {card::kAtkUpDefDown1000, &equip},
    {card::kTerraBane, &equip},
    {card::kEquipPerMonster800, &equip},
    {card::kEquipPerZoneCard500, &equip},
    {card::kSpriteOnlyEquip300, &equip},
    {card::kEquipDoomsMonster, &equip},
    {card::kMakesSerpentKnight, &equip},
    // one target, at random for the CPU
    {card::kForceFoeToAttackPos, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kStandbyPeekFaceDown, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kStealRedirectsAttack, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kDestroyFaceUpTrap, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kRemoveSetMonsterCopies, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kRemoveSetSpellZoneCard, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kSweepLowerDefFoes, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kRecycleHandRedraw, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kRemoveUntilStandby, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kFlipChangesPosition, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kFlipDestroysSetEffect, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kSpellOwnerDrain500, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kRedirectsToWeaver, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kProbesSetCard, &one_target<CpuTarget::kRandomFoeFirst>},
    {card::kDefuseMonster, &one_target<CpuTarget::kRandomFoeFirst>},
    // one target, the opponent's strongest monster or its own weakest for the CPU
    {card::kSummonDestroysKnight, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kFlipDestroysMonster, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kFlipBouncesMonster, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kFlipSwapsControl, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kFlipUpDestroyDef2000, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kDiscardDestroyMonster, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kControlFoeUntilTurnEnd, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kEquipTakesFoeControl, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kDestroyWhileViperUp, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kTributeLoan, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kLockAndWeaken700, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kFlipStealsUndead, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kAvengeFallenMonster, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kDestroySkipDraw, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kBanishesBeasts, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kBanishesTerra, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    {card::kBanishesGale, &one_target<CpuTarget::kStrongestFoeElseWeakestOwn>},
    // one target, by rules of a few cards each
    {card::kDestroyBothLoseAtk, &one_target<CpuTarget::kHighestAtkFoeElseOwn>},
    {card::kQuickAtk500, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kQuickDef500, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kQuickAtk700, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kQuickDef700, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kLose500DefThisTurn, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kGraveCountBoost100, &one_target<CpuTarget::kMonsterInBattle>},
    {card::kFoeAttackerToDefence, &one_target<CpuTarget::kFoeAboveOwnBest>},
    {card::kDiscardTwoTurnFaceDown, &one_target<CpuTarget::kRandomOwnFirst>},
    {card::kGathersAllEquips, &one_target<CpuTarget::kRandomOwnFirst>},
    {card::kCopiesFoePrintedStats, &one_target<CpuTarget::kHighestPrintedAtkFoe>},
    {card::kForcesOtherAttacker, &one_target<CpuTarget::kFoeForTheAttack>},
    // candidate lists
    {card::kFlipTrapFromGrave, &from_candidates},
    {card::kFlipSpellFromGrave, &from_candidates},
    {card::kReviveFromEitherGrave, &from_candidates},
    {card::kSpellFromFoeGrave, &from_candidates},
    {card::kBoundRevivalTrap, &from_candidates},
    {card::kBoundRevivalSpell, &from_candidates},
    {card::kDestroyRevivesMaterial, &grave_card_once_gone},
    // players and values
    {card::kTributeBurnHalfAtk, &tributed_monster_half_atk},
    {card::kGiveLife200, &named_player},
    {card::kGainLife500, &own_player},
    {card::kGainLife600, &own_player},
    {card::kGainLife800, &own_player},
    {card::kGainLife1000, &own_player},
    {card::kFlipDrawOne, &own_player},
    {card::kDrawThreeDiscardTwo, &own_player},
    {card::kGainLife400, &own_player},
    {card::kDrawTwo, &own_player},
    {card::kDiscardUpToThreeMonsters, &own_player},
    {card::kTrapDrawsOne, &own_player},
    {card::kBurn200, &opponent_player},
    {card::kBurn500, &opponent_player},
    {card::kBurn600, &opponent_player},
    {card::kBurn800, &opponent_player},
    {card::kPositionFreeze, &opponent_player},
    {card::kBurn300, &opponent_player},
    {card::kLookOneFoeHandCard, &opponent_player},
    {card::kBurn200PerFoeHandCard, &opponent_player},
    {card::kPay1000DiscardFoeChoice, &opponent_player},
    {card::kPay1000FoeDiscardsTwo, &opponent_player},
    {card::kShuffleFoeHandCard, &opponent_player},
    // their own machines
    {card::kStandbyTributeDestroyTwo, &two_face_up_monsters},
    {card::kFlipDestroysTwoSet, &two_picks<113, mask::kSetSpellTrap, 2, LOC_SPELL_ZONE, kFieldZone>},
    {card::kFlipBouncesUpToTwo, &one_or_two_monsters_asked},
    {card::kAttachTrapStopOrBoost, &stop_attack_or_equip},
    {card::kEquipTributeSummon, &tribute_with_holder_or_equip},
    {card::kUndeadEquipAtkOrDef700, &equip_target_and_value},
    {card::kSendAllCopiesToGrave, &monster_and_its_card},
    {card::kRevealsSetMonster, &monster_and_its_card},
    {card::kDestroyTwoOwnOneFoe, &two_own_one_foe},
    {card::kRemoveTwoFoeGraveMonsters, &repeated_picks<2>},
    {card::kGraveyardShield, &repeated_picks<2>},
    {card::kRemoveFiveGraveCards, &repeated_picks<5>},
    {card::kRedirectFoeSpellTarget, &redirect},
    {card::kMoveEquipCard, &equip_card_and_new_holder},
    {card::kGraveSummonFlip, &both_players},
    {card::kGraveSummonSpell, &both_players},
    {card::kTypeForAll, &declare_type},
    {card::kTypeCannotAttack, &declare_type},
    {card::kAddThreeNormalsFromGrave, &grave_picks_one_a_tick},
    {card::kNameSealer, &declared_card},
    {card::kHalveAndShareAtk, &two_picks<146, mask::kFaceUpMonster, -1, 0, kMonsterZoneCount - 1>},
    {card::kDestroyAndGiveMonster, &foe_monster_then_own},
    {card::kBecomesWeakeningEquip, &grave_card_onto_face_up_monster},
    {card::kFlipTurnsAttackOnAlly, &attack_redirect},
    {card::kAttackDeflector, &attack_redirect},
    {card::kDeathStealsViaTether, &equip_as_from_field},
    {card::kShiftTargetOrAttack, &target_or_attack_redirect},
    {card::kTributeLevelUpPyre, &tributed_monster_level},
    {card::kZoneShutter, &two_free_monster_zones},
    {card::kRevivesItsKill, &card_of_player_link},
    {card::kAttributeChanger, &equip_target_and_attribute},
    {card::kFlipBouncesTwo, &two_picks<161, mask::kSpellTrapRow, 2, LOC_SPELL_ZONE, kFieldZone>},
});

}  // namespace

// The span views a constant array with static storage, so it stays valid for as long as the
// program runs and the caller has nothing to free.
std::span<const SlotCallback<SelectTargetFn>> target_slots() { return kTargetSlots; }

}  // namespace effects
