/*
 * Carries out the steps resolve machines have in common, mostly by reading the duel record or
 * posting events. Questions and answers meet in ui_answer: a CPU side's answer is written there at
 * once, a human's comes through a dialog, so a machine asks in one step and reads in a later one.
 * Picks work alike through the choice cursor, which the candidate and pick helpers leave for
 * resolve_picked to read. Lookups that find nothing answer with nullopt, 0 or -1 instead of
 * failing.
 */
#include "effects/resolve/resolve_ops.h"

#include "effects/candidates/candidates.h"
#include "engine/actions/list_moves.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/state/card_rules.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/duel_random.h"

namespace effects {

using namespace engine;

bool link_in_place(const Duel& duel, const ChainLink& link) {
  if (!link_from_zone(link)) return false;
  // Index 0 stands for an empty zone, so without the second test a link with no card would match
  // an empty zone.
  return zone_card_index(duel, link_player(link), link_zone(link)) == link_card_index(link) &&
         link_card_index(link) != 0;
}

std::optional<ZoneAt> valid_target(const Duel& duel, const ChainLink& link, int i) {
  ZoneRef ref = 0;
  // The check also fills ref, which is meaningful only once the check has passed.
  if (!eff_link_target_valid(duel, link, i, &ref)) return std::nullopt;
  return ZoneAt{zone_ref_player(ref) & 1, zone_ref_zone(ref)};
}

bool zone_occupied(const Duel& duel, int player, int zone) { return zone_card_index(duel, player, zone) != 0; }
// Occupancy is tested first, so an empty zone counts as neither face up nor, below, in defence,
// whatever state its record holds.
bool zone_is_face_up(const Duel& duel, int player, int zone) {
  return zone_occupied(duel, player, zone) && zone_face_up(duel, player, zone);
}
bool zone_in_defence(const Duel& duel, int player, int zone) {
  return zone_occupied(duel, player, zone) && record_defence(zone_record(duel, player, zone));
}
int zone_printed_type(const Duel& duel, int player, int zone) {
  const u16 index = zone_card_index(duel, player, zone);
  return index == 0 ? 0 : card_type(duel, index);
}

bool resolve_cpu(const Duel& duel, int player) { return duel.rec.is_cpu(player); }

void resolve_ask_yes_no(Duel& duel, const ChainLink& link, u32 text_id, bool cpu_answer, CardNumber named_card) {
  resolve_ask_player_yes_no(duel, link_player(link), text_id, cpu_answer, named_card);
}
void resolve_ask_player_yes_no(Duel& duel, int player, u32 text_id, bool cpu_answer, CardNumber named_card) {
  // The CPU branch opens no dialog, yet the machine can go on to the same answer step for both
  // kinds of player.
  if (resolve_cpu(duel, player)) {
    duel.rec.ui_answer = cpu_answer ? 1 : 0;
  } else if (named_card != kNoCard) {
    eff_ask_named(duel, text_id, named_card, DLG_YES_NO);
  } else {
    eff_ask(duel, text_id, DLG_YES_NO);
  }
}
bool resolve_answered_yes(const Duel& duel) { return duel.rec.ui_answer != 0; }

namespace {
constexpr u32 kCoinCallText = 56;
}

void resolve_coin_call(Duel& duel, const ChainLink& link) {
  if (resolve_cpu(duel, link_player(link))) {
    // The draw gives 0 or 1, the same two values the toss draws, so call and result compare
    // directly.
    duel.rec.ui_answer = static_cast<u16>(duel_rand_below(duel.rec, 2));
  } else {
    eff_ask(duel, kCoinCallText, DLG_COIN_CALL);
  }
}

bool resolve_coin_toss(Duel& duel, const ChainLink& link) {
  const int result = duel_rand_below(duel.rec, 2);
  // The call is still in ui_answer here, so no other question may come between call and toss. A
  // call of 1 with a result of 0 posts both values and returns false.
  const u16 called = duel.rec.ui_answer;
  evt_post(duel, event_code_word(EVT_COIN_TOSS, link_player(link)), called, static_cast<u16>(result),
           static_cast<u16>(link_zone(link)));
  return result == called;
}

void resolve_peek(Duel& duel, int player, int zone, int event_player) {
  zone_show_flip(duel, player, zone, 1);
  evt_show_card_info(duel, player, zone_card_index(duel, player, zone));
  resolve_wait(duel, event_player, 15);
}
void resolve_unpeek(Duel& duel, int player, int zone) { zone_show_flip(duel, player, zone, 0); }

void resolve_highlight(Duel& duel, int event_player, int player, int zone) {
  // The zone travels in the high byte of the second parameter: zone 3 is sent as 0x0300.
  resolve_post(duel, EVT_CARD_HIGHLIGHT, event_player, static_cast<u16>(player & 1), static_cast<u16>(zone << 8));
}

void resolve_clear_use_flag(Duel& duel, const ChainLink& link) {
  evt_post(duel, event_code_word(EVT_ZONE_USE_FLAG, link_player(link)), static_cast<u16>(link_zone(link)), 0, 0);
}
void resolve_wait(Duel& duel, int player, int frames) {
  evt_post(duel, event_code_word(EVT_WAIT_FRAMES, player), static_cast<u16>(frames), 0, 0);
}

// ---- piles, choices and summons ---------------------------------------------------------

void resolve_post(Duel& duel, u16 code, int player, u16 param1, u16 param2, u16 param3) {
  evt_post(duel, event_code_word(code, player & 1), param1, param2, param3);
}

void resolve_tell(Duel& duel, int player, u32 text_id) {
  if (!resolve_cpu(duel, player)) eff_ask(duel, text_id, DLG_OK);
}

void resolve_shuffle_deck(Duel& duel, int player) { resolve_post(duel, EVT_DECK_SHUFFLE, player); }

bool resolve_search_to_hand(Duel& duel, int player, CardNumber card_number, bool show_info) {
  // Counted before the search adds its card, so this is the index the new card will take: with
  // five cards in hand, the reveal names index 5.
  const int at = list_count_after_queue(duel, player, LOC_HAND);
  if (!loc_search_deck_to_hand(duel, player, card_number)) return false;
  if (show_info) evt_show_card_info(duel, player, duel.facts().number_to_index(card_number));
  resolve_post(duel, EVT_HAND_REVEAL, player, card_number, static_cast<u16>(at));
  return true;
}

bool resolve_may_special_summon(const Duel& duel, int player) {
  return duel_special_summon_allowed(duel, player) && zone_count_free_monster_zones(duel, player) > 0;
}

int resolve_candidates(Duel& duel, int player, CardNumber card_number, int value) {
  return eff_build_candidates(duel, player, card_number, value);
}

bool resolve_cpu_pick(Duel& duel, int player, u16 card_index, int value) {
  // The cursor is read only after a choice of 0 or more, so a refused choice can't pass on an
  // entry left from an earlier one.
  return duel.io.rules->cpu_choose_candidate(duel, player, card_index, value) >= 0 &&
         card_word_index(resolve_picked(duel)) != 0;
}

CardWord resolve_picked(const Duel& duel) { return *choice_cursor_entry(duel); }
bool resolve_picked_from_deck(const Duel& duel) { return choice_cursor_pile(duel) == CHOICE_PILE_DECK; }

std::optional<GraveCard> resolve_grave_card(const Duel& duel, CardHandle handle) {
  // The result packs the holder in bit 0, the location in bits 8 to 15 and the list index from bit
  // 16 up. An index half of 3 with a low byte of 1 means the fourth card of player 1's pile.
  const u32 found = duel_find_card_by_handle(duel, handle);
  if (found == kCardNotFound || ((found >> 8) & 0xFF) != LOC_GRAVEYARD) return std::nullopt;
  const int holder = static_cast<int>(found & 1);
  const int at = static_cast<int>(found >> 16);
  const PlayerBlock& pb = duel.rec.player(holder);
  // An index equal to the count is already past the last card.
  if (at >= pb.graveyard_count) return std::nullopt;
  return GraveCard{holder, pb.graveyard[static_cast<std::size_t>(at)]};
}

int resolve_pointed_hand_card(const Duel& duel, u32 mask) {
  if (!req_pointer_on_target(duel, mask)) return -1;
  const ScreenLink& s = duel.rec.screen_link;
  // The mask may accept targets outside the hand, so the location is tested as well before the
  // index is used.
  if (s.pointer_location != LOC_HAND) return -1;
  return static_cast<int>(s.pointer_index);
}

u16 resolve_hand_card(const Duel& duel, int player, int index) {
  const PlayerBlock& pb = duel.rec.player(player);
  // Takes the -1 of resolve_pointed_hand_card without a prior test and turns it into 0. The
  // capacity test bounds the array read separately from the stored count.
  if (index < 0 || index >= pb.hand_count || index >= kHandCapacity) return 0;
  return card_word_index(pb.hand[static_cast<std::size_t>(index)]);
}

}  // namespace effects
