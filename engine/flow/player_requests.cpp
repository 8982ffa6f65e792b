/*
 * Turns a rule's need for a decision into the duel's single request record, and tests whether the
 * pointer rests on a card that a pick accepts. The typed helpers pack their arguments into words
 * and go through req_post or req_post_values, which write player and kind first, then the
 * arguments, then call req_forward to mark the request pending and, in a LAN duel, send it to the
 * other machine if that one must run it. A new post overwrites the record, except that repeated
 * random discards add up. The pointer tests feed a waiting step: it checks the target mask, then
 * takes the click.
 */
#include "engine/flow/player_requests.h"

#include <algorithm>
#include <array>

#include "engine/cards/card_names.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/net.h"
#include "engine/flow/screen_commands.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"

namespace engine {

namespace {

PlayerRequest& request(Duel& duel) { return duel.rec.state.request; }

// Touches just the player and kind bits; the pending, remote and step bits stay until req_forward
// resets them. Player 1 with kind 8 gives 0x04 | 0x40 = 0x44, and 0x46 once pending is set.
void write_request(Duel& duel, int player, int kind) {
  u16& w = request(duel).state;
  w = static_cast<u16>((w & ~(request_state::kPlayer | request_state::kKindMask)) |
                       ((player & 1) ? request_state::kPlayer : 0) |
                       ((kind << request_state::kKindShift) & request_state::kKindMask));
}

using enum RequestArg;
// Argument words a shape leaves out are zero-initialised, which is RequestArg::Free.
constexpr RequestShape kHandedOver{.handed_over = true};
// By kind, from 1. The random discard runs where it was posted (its picks
constexpr RequestShape kNamesCard{.handed_over = true, .args = {CardIndex}};
// travel as events); the battle an effect starts is the turn player's, also
// when the other player's card resolved on his own machine.
constexpr std::array<RequestShape, REQ_BATTLE> kRequestShapes = {{
    kHandedOver,  // REQ_DISCARD
    kHandedOver,  // REQ_DISCARD_FILTERED
    {},           // REQ_DISCARD_RANDOM
    kHandedOver,  // REQ_RANDOM_HAND_CARD
    kHandedOver,  // REQ_PICK_OPPONENT_HAND
    kNamesCard,   // REQ_PICK_HAND_CARD
    kHandedOver,  // REQ_VIEW_OPPONENT_DECK
    kHandedOver,  // REQ_TRIBUTE
    kNamesCard,   // REQ_DECLARE_TYPE
    kHandedOver,  // REQ_DECLARE_ATTRIBUTES
    {.handed_over = true, .args = {CardIndex, Listed, Listed, Listed, Listed, Listed, Listed, Listed}},  // REQ_CHOOSE_CARD_ID
    kNamesCard,                                                              // REQ_CHOOSE_CANDIDATE
    {.handed_over = true, .args = {Number, CardIndexOrNone}},            // REQ_YES_NO
    {.handed_over = true, .turn_player_only = true, .args = {MarkAttacked}},  // REQ_BATTLE
}};

}  // namespace

// The kind field is six bits wide and can hold values outside the table, so both ends are checked
// before kind 1 maps to entry 0.
const RequestShape* request_shape(int kind) {
  if (kind < 1 || kind > static_cast<int>(kRequestShapes.size())) return nullptr;
  return &kRequestShapes[static_cast<std::size_t>(kind - 1)];
}

// Writes the first two argument words; the other six keep their contents and still travel in the
// LAN payload.
void req_post(Duel& duel, int player, int kind, u16 arg, u16 value) {
  write_request(duel, player, kind);
  request(duel).args[0] = arg;
  request(duel).args[1] = value;
  req_forward(duel);
}

// Values beyond the record's argument words are dropped.
void req_post_values(Duel& duel, int player, int kind, std::span<const u16> values) {
  write_request(duel, player, kind);
  const std::size_t n = std::min<std::size_t>(values.size(), request(duel).args.size());
  std::copy_n(values.begin(), n, request(duel).args.begin());
  req_forward(duel);
}

void req_forward(Duel& duel) {
  u16& w = request(duel).state;
  // Clearing the step bits makes the request start from step 0. The kind and player must already
  // be in the word, as the lines below read them back from it.
  w = static_cast<u16>((w & ~(request_state::kRemote | request_state::kStepMask)) | request_state::kPending);
  const RequestShape* shape = request_shape(req_kind(duel));
  if (!duel.rec.is_lan() || req_player(duel) == duel.rec.local_player() || !shape || !shape->handed_over) return;
  // Two bytes of kind plus eight argument words of two bytes fill the 18 bytes exactly; the player
  // is not sent.
  std::array<u8, 18> payload{};
  StoreLe16(payload, 0, static_cast<u16>(req_kind(duel)));
  for (std::size_t i = 0; i < 8; ++i) StoreLe16(payload, 2 + 2 * i, request(duel).args[i]);
  net_send(duel, NET_REQUEST, payload);
  w |= request_state::kRemote;
  // An answer flag left from an earlier request must not count for this one.
  duel.rec.net.flags &= ~net_flag::kRequestAnswer;
}

void req_discard(Duel& duel, int player, int count, bool monsters_only, bool by_cause) {
  // Posts nothing for zero cards, so the record, including any request in it, stays untouched.
  if (count == 0) return;
  req_post(duel, player, REQ_DISCARD, static_cast<u16>(count),
           static_cast<u16>((monsters_only ? discard_filter::kMonstersOnly : 0) | (by_cause ? discard_filter::kByCause : 0)));
}

void req_discard_filtered(Duel& duel, int player, int count, bool monsters_only, bool spells_only) {
  u16 filter = discard_filter::kWithoutCause | (spells_only ? discard_filter::kSpellsOnly : 0);
  if (monsters_only) filter |= discard_filter::kMonstersOnly;
  // This restriction is added on top of the caller's filters, whichever player discards.
  if (duel_count_active_number(duel, card::kSpellSetDelayNoDiscard) > 0) filter |= discard_filter::kNoSpells;
  req_post(duel, player, REQ_DISCARD_FILTERED, static_cast<u16>(count), filter);
}

void req_discard_random(Duel& duel, int player, int cause, int count) {
  if (req_pending(duel) && req_kind(duel) == REQ_DISCARD_RANDOM && req_player(duel) == (player & 1)) {
    // The pending request keeps its cause and its step; just the count grows. One card pending and
    // two more asked gives 3, without a new forward.
    request(duel).args[1] = static_cast<u16>(request(duel).args[1] + count);
    return;
  }
  req_post(duel, player, REQ_DISCARD_RANDOM, static_cast<u16>(cause), static_cast<u16>(count));
}

void req_random_hand_card(Duel& duel, int player, int flag, int count) {
  req_post(duel, player, REQ_RANDOM_HAND_CARD, static_cast<u16>(flag), static_cast<u16>(count));
}
void req_pick_opponent_hand(Duel& duel, int player) { req_post(duel, player, REQ_PICK_OPPONENT_HAND, 0, 0); }
void req_pick_hand_card(Duel& duel, int player, u16 card_index) {
  req_post(duel, player, REQ_PICK_HAND_CARD, card_index, 0);
}
void req_view_opponent_deck(Duel& duel, int player) { req_post(duel, player, REQ_VIEW_OPPONENT_DECK, 0, 0); }
void req_tribute(Duel& duel, int player, ZoneRef excluded, int count) {
  req_post(duel, player, REQ_TRIBUTE, excluded, static_cast<u16>(count));
}
void req_declare_type(Duel& duel, int player, u16 card_index) {
  req_post(duel, player, REQ_DECLARE_TYPE, card_index, 0);
}
void req_declare_attributes(Duel& duel, int player, int count, u8 allowed_mask) {
  // Count in the low byte, mask in the high byte: count 2 with mask 0x05 gives 0x0502.
  req_post(duel, player, REQ_DECLARE_ATTRIBUTES, static_cast<u16>((count & 0xFF) | allowed_mask << 8), 0);
}
void req_choose_card_id(Duel& duel, int player, u16 card_index, std::span<const u16> values) {
  // Word 0 is the card, so seven words remain for values; three values post four words.
  std::array<u16, 8> words{};
  words[0] = card_index;
  const std::size_t n = std::min<std::size_t>(values.size(), 7);
  std::copy_n(values.begin(), n, words.begin() + 1);
  req_post_values(duel, player, REQ_CHOOSE_CARD_ID, std::span<const u16>(words.data(), n + 1));
}
void req_choose_candidate(Duel& duel, int player, u16 card_index, int list_kind) {
  req_post(duel, player, REQ_CHOOSE_CANDIDATE, card_index, static_cast<u16>(list_kind));
}
void req_yes_no(Duel& duel, int player, CardNumber card_number) { req_post(duel, player, REQ_YES_NO, card_number_value(card_number), 0); }
void req_yes_no_named(Duel& duel, int player, CardNumber card_number, u16 named_card_index) {
  req_post(duel, player, REQ_YES_NO, card_number_value(card_number), named_card_index);
}
void req_battle(Duel& duel, int value) { req_post(duel, duel.rec.turn_player(), REQ_BATTLE, static_cast<u16>(value), 0); }

bool req_location_matches(const Duel& duel, int player, int location, int index, u32 mask) {
  // The mask is seen from the local player's side: kOpponentHand (0x10000) gives 1 for the
  // opponent's cards and 0 for one's own.
  const u32 half = (player & 1) == duel.rec.local_player() ? (mask & 0xFFFF) : (mask >> 16);
  if (location == LOC_HAND) return (half & target_mask::kHand) && index >= 0 && index < duel.rec.player(player).hand_count;
  const bool monster_row = location == LOC_MONSTER_ZONE && index >= 0 && index < kMonsterZoneCount;
  const bool spell_row = location == LOC_SPELL_ZONE && index >= 0 && index < kMonsterZoneCount;
  if (!monster_row && !spell_row && location != LOC_FIELD_ZONE) return false;
  const int zone = location == LOC_FIELD_ZONE ? kFieldZone : location + index;
  const ZoneRecord& z = zone_record(duel, player, zone);
  // An empty zone matches no mask.
  if (card_word_index(z.card) == 0) return false;
  const bool face_up = z.state & zone_state::kFaceUp;
  if (monster_row) {
    const bool defence = z.state & zone_state::kDefence;
    // A monster must pass on both face and position, so a mask needs a bit from each pair. With
    // kFaceUp | kAttack, a face-up monster in defence fails.
    return (half & (face_up ? target_mask::kFaceUp : target_mask::kFaceDown)) &&
           (half & (defence ? target_mask::kDefence : target_mask::kAttack));
  }
  // A face-down card is tested by the same bit whatever its type, in the spell row and the field
  // zone alike.
  if (!face_up) return half & target_mask::kSetSpell;
  if (spell_row && card_type(duel, card_word_index(z.card)) == kTypeTrap) return half & target_mask::kFaceUpTrap;
  return half & target_mask::kFaceUpSpell;
}

bool req_pointer_on_target(const Duel& duel, u32 mask) {
  // Counted before the test, so the poll registers even while the pointer is off every card.
  req_note_pick_poll(duel);
  const ScreenLink& link = duel.rec.screen_link;
  return ui_pointer_on_sprite(duel) &&
         req_location_matches(duel, static_cast<int>(link.pointer_player), static_cast<int>(link.pointer_location),
                              static_cast<int>(link.pointer_index), mask);
}

// Call it once the pointer has passed the target test: probe_pick_wait recognises a clickable
// place by the focus freeze made here, which happens with or without a click. A nonzero result
// means a confirm command came in this tick.
u32 req_take_confirm(Duel& duel) {
  req_note_click_read(duel);
  duel.io.screen->freeze_card_focus();
  return duel.rec.screen_commands & screen_command::kConfirmMask;
}

}  // namespace engine
