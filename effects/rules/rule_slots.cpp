/*
 * Finds the rule record of a card and calls its optional function slots, giving a fixed answer
 * where the record or slot is missing. Counts and the activation check share one scan that puts a
 * player's zones to the target filter. The cost, target and resolve steps make one call and hand
 * back its result, keeping no state of their own. Chosen targets are matched by handle against the
 * card now in the zone, and the last function can negate a link.
 */
#include "effects/rules/rule_slots.h"

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"

namespace effects {

using namespace engine;

namespace {

inline constexpr CardNumber kSelfNegatingSet = card::kFaceDownRepelsEffects;

// The filter must not be null, so callers check the slot first. With stop_at_first the result is 0
// or 1, and no zone after the first accepted one is asked.
int scan_targets(Duel& duel, const ChainLink& link, TargetFilterFn filter, int player, bool stop_at_first) {
  int count = 0;
  for (int zone = 0; zone <= kFieldZone; ++zone) {
    if (filter(duel, link, make_zone_ref(player, zone)) == 0) continue;
    ++count;
    if (stop_at_first) break;
  }
  return count;
}

}  // namespace

const CardRuleRecord* eff_card_record(const Duel& duel, u16 card_index) {
  return duel_rule_table(duel).record_of(duel, card_index);
}

// The subtraction needs a record inside the table's own contiguous storage: the first record gives
// 0, the third 2.
int eff_find_card_record(const Duel& duel, u16 card_index) {
  const CardRuleRecord* record = eff_card_record(duel, card_index);
  return record ? static_cast<int>(record - duel_rule_table(duel).records().data()) : -1;
}

// A missing filter accepts here but makes the counts below 0, so a count of 0 does not prove that
// this refuses a position.
int eff_target_ok(Duel& duel, const ChainLink* link, int player, int zone) {
  if (!link) return 0;
  const CardRuleRecord* record = eff_card_record(duel, link->card);
  if (!record || !record->target_filter) return 1;
  return record->target_filter(duel, *link, make_zone_ref(player, zone));
}

int eff_count_targets_on(Duel& duel, const ChainLink& link, int player) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  if (!record || !record->target_filter) return 0;
  return scan_targets(duel, link, record->target_filter, player, false);
}

int eff_count_targets(Duel& duel, const ChainLink& link) {
  return eff_count_targets_on(duel, link, 0) + eff_count_targets_on(duel, link, 1);
}

int eff_check_activation_condition(Duel& duel, ChainLink& link, ChainLink* below, int mode) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  if (!record) return 0;
  if (record->condition) {
    const int answer = record->condition(duel, link, below, mode);
    if (answer == 0) return 0;
    if (answer >= 2) return 1;
  }
  if (!record->target_filter) return 1;
  // Player 1 is scanned only when no zone of player 0 passes.
  for (int player = 0; player < 2; ++player)
    if (scan_targets(duel, link, record->target_filter, player, true) > 0) return 1;
  return 0;
}

int eff_run_cost_step(Duel& duel, ChainLink& link, ChainLink* below) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->cost ? record->cost(duel, link, below) : 1;
}

int eff_run_target_step(Duel& duel, ChainLink& link, ChainLink* below) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->select_target ? record->select_target(duel, link, below) : 1;
}

u16 eff_run_resolve_step(Duel& duel, ChainLink& link, ChainLink* below) {
  const CardRuleRecord* record = eff_card_record(duel, link.card);
  return record && record->resolve ? record->resolve(duel, link, below) : 0;
}

ZoneRef eff_link_target(const ChainLink& link, int i) {
  const TargetWord t = link.targets[static_cast<std::size_t>(i)];
  return make_zone_ref(target_word_player(t), target_word_zone(t));
}

int eff_link_target_valid(const Duel& duel, const ChainLink& link, int i, ZoneRef* out) {
  // Capacity is checked first because eff_link_target indexes the array unchecked.
  if (i < 0 || i >= kChainTargetCapacity) return 0;
  const ZoneRef ref = eff_link_target(link, i);
  // Written before the count check, so an entry past the count but within capacity fills out even
  // though the answer is 0.
  if (out) *out = ref;
  if (i >= link_target_count(link)) return 0;
  const int zone = zone_ref_zone(ref);
  if (zone > kFieldZone) return 0;
  const ZoneRecord& z = zone_record(duel, zone_ref_player(ref), zone);
  // The handle tells two copies of a card apart, and the index test keeps an empty zone from
  // matching.
  return card_word_index(z.card) != 0 && card_word_handle(z.card) == target_word_handle(link.targets[i]) ? 1 : 0;
}

int eff_guard_card_1201(Duel& duel, ChainLink& link, int player, int zone) {
  if (zone < 0 || zone >= kMonsterZoneCount) return 1;
  const ZoneRecord& z = zone_record(duel, player, zone);
  const u16 index = card_word_index(z.card);
  if (index == 0 || record_face_up(z) || card_number_of(duel, index) != kSelfNegatingSet) return 1;
  if (card_name_is_sealed(duel, index, card_word_handle(z.card))) return 1;
  if (!record_defence(z)) zone_change_position_checked(duel, player, zone, false, false, link.card);
  zone_flip_by(duel, link, player, zone, false);
  evt_show_activation(duel, player, index, zone);
  // The event carries the place of the link's own card, not that of the flipped monster.
  evt_post(duel, event_code_word(EVT_NEGATE, link_location_player(link)), static_cast<u16>(link_location(link)), 1);
  // Or-ing in the flags keeps the info bits the link already had.
  link.info |= chain_info::kDestroyInstead | chain_info::kNegated | chain_info::kToGrave;
  return 0;
}

}  // namespace effects
