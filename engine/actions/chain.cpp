/*
 * Drives the duel's chain of activated effects as a state machine that does one small step per
 * call and keeps its place in duel.rec. Effects gather on a pending list; chain_run turns that
 * list into links, has chain_build_link settle costs, targets and the players' answers, and then
 * has chain_resolve work from the last link back to the first. Between steps
 * chain_collect_triggers looks for what the changed board calls for. In a LAN duel the turn
 * player's machine drives the chain, while the other machine sends its links to it and answers for
 * its own player.
 */
#include "engine/actions/chain.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "engine/actions/action_words.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/positions.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"
#include "engine/flow/rules_port.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/win_check.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {
// Continuous cards that stay on the field after their link resolved.
inline constexpr std::array<CardNumber, 5> kStayAfterResolving = {card::kCountingEquipMonster, card::kFlipFoeAndBanAttacks,
                                                           card::kAttachTrapStopOrBoost, card::kHalfFoeAtkEquip,
                                                           card::kTimedAttackBan};

ChainState& chain(Duel& duel) { return duel.rec.chain; }
RulesPort& rules(Duel& duel) { return *duel.io.rules; }
// True on the LAN machine whose local player is not the turn player. Functions that test it leave
// the chain state to the other machine.
bool peer_turn(const Duel& duel) { return duel.rec.is_lan() && duel.rec.turn_player() != duel.rec.local_player(); }
u32& net_flags(Duel& duel) { return duel.rec.net.flags; }
// A card without a slot has nothing to do for that stage, so the cost, target and resolve stages
// count as finished at once when this gives false.
bool has_slot(Duel& duel, const ChainLink& link, RuleSlot slot) {
  return rules(duel).rule_slots(duel, link.card & card_word_bits::kIndexMask) & rule_slot_bit(slot);
}

// --- step words ----------------------------------------------------------

int build_step(const ChainState& c) { return (c.build_step & chain_build::kStepMask) >> chain_build::kStepShift; }
int build_index(const ChainState& c) { return (c.build_step & chain_build::kIndexMask) >> chain_build::kIndexShift; }
// Rewrites the whole word, so step, index and the building bit change together. The building bit
// is what brings chain_run back to chain_build_link on the next call.
void set_build(ChainState& c, int step, int index) {
  c.build_step = static_cast<u16>(chain_build::kBuilding | (step << chain_build::kStepShift & chain_build::kStepMask) |
                                  (index << chain_build::kIndexShift & chain_build::kIndexMask));
}
int resolve_step(const ChainState& c) {
  return (c.resolve_step & chain_resolve_bits::kStepMask) >> chain_resolve_bits::kStepShift;
}
// Also sets the resolving bit, so storing step 0 starts a resolution, while a plain zero in
// resolve_step means that none is running.
void set_resolve_step(ChainState& c, int step) {
  c.resolve_step = static_cast<u16>(chain_resolve_bits::kResolving |
                                    (step << chain_resolve_bits::kStepShift & chain_resolve_bits::kStepMask));
}
int response_step(const Duel& duel) { return duel.rec.triggers.response_word & response_bits::kStepMask; }
// Changes just the step bits; the pending window and the added mark share this word and must
// survive a step change.
void set_response_step(Duel& duel, int step) {
  u16& w = duel.rec.triggers.response_word;
  w = static_cast<u16>((w & ~response_bits::kStepMask) | (step & response_bits::kStepMask));
}
// Puts the question back to step 0 and forgets an earlier answer. Without this a new question
// would go on from the step where the last one ended.
void clear_response(Duel& duel) {
  duel.rec.triggers.response_word &= static_cast<u16>(~(response_bits::kStepMask | response_bits::kResponseAdded));
}
bool response_added(const Duel& duel) { return duel.rec.triggers.response_word & response_bits::kResponseAdded; }

// --- the trigger list ----------------------------------------------------

void set_trigger_count(Duel& duel, int count) { trigger_list_set_count(duel.rec.triggers, count); }
void set_trigger_list_closed(Duel& duel, bool closed) {
  link_set_bit(duel.rec.triggers.header, trigger_list_bits::kClosed, closed);
}
// Empties the collected triggers and drops a pending response window.
void clear_collected_triggers(Duel& duel) {
  set_trigger_count(duel, 0);
  duel.rec.triggers.response_word &= static_cast<u16>(~response_bits::kWindowPending);
}

// --- links ---------------------------------------------------------------

ChainLink* below_of(ChainState& c, int index) { return index >= 1 ? &c.links[index - 1] : nullptr; }
ChainLink* top_below(ChainState& c) { return c.link_count >= 2 ? &c.links[c.link_count - 2] : nullptr; }

// Flags the zone of a card that is itself being activated. The flag comes off in withdraw_link or,
// after the link resolved, in the cleanup step of chain_resolve.
void mark_source_zone(Duel& duel, const ChainLink& link) {
  if (link_from_zone(link) && link_source_kind(link) == SOURCE_CARD)
    zone_set_flag(duel, link_location_player(link), link_location(link), zone_bit::kEffectsPending, true);
}

// Stores a link at the end of the chain or the pending list; false when full.
bool store_link(Duel& duel, bool to_chain, const ChainLink& link) {
  ChainState& c = chain(duel);
  if (to_chain) {
    // A full list refuses the link and stays unchanged; chain_add_link_record then returns 0
    // before it marks any zone.
    if (c.link_count >= kChainCapacity) return false;
    c.links[c.link_count++] = link;
  } else {
    if (c.pending_count >= kPendingCapacity) return false;
    c.pending[c.pending_count++] = link;
  }
  return true;
}

// A card activated itself (played from the hand, or a set card turned face
// up) and its link was withdrawn: the card goes back where it came from, to
// the hand or face down in its zone.
void undo_card_activation(Duel& duel, const ChainLink& link) {
  if (!link_from_zone(link) || link_source_kind(link) != SOURCE_CARD) return;
  const int player = link_location_player(link);
  const int zone = link_location(link);
  const ZoneRecord& z = zone_record(duel, player, zone);
  // Nothing is put back unless the very card of the link, matched by handle, still lies face up
  // there. An empty zone, another card or a face-down card is left alone.
  if (card_word_index(z.card) == 0 || card_word_handle(z.card) != link_handle(link) || !record_face_up(z)) return;
  if (z.zone_flags & zone_flag::kPlayedFromHand)
    evt_post(duel, event_code_word(EVT_ZONE_TO_HAND, player), static_cast<u16>(zone));
  else
    evt_post(duel, event_code_word(EVT_CARD_FLIP, player), static_cast<u16>(zone));
}

// Takes out a link whose cost or target choice did not succeed. The link after it slides into the
// same index, which the build loop relies on when it does not advance.
void withdraw_link(Duel& duel, int index) {
  ChainState& c = chain(duel);
  const ChainLink link = c.links[index];
  if (link_from_zone(link))
    zone_set_flag(duel, link_location_player(link), link_location(link), zone_bit::kEffectsPending, false);
  undo_card_activation(duel, link);
  // When the sole link goes but triggers were collected, a response window is requested. chain_run
  // opens it once the empty chain has dropped its building bit.
  if (c.link_count == 1 && trigger_list_count(duel.rec.triggers) > 0)
    duel.rec.triggers.response_word |= response_bits::kWindowPending;
  // Closes the gap: with links A, B, C and index 1, C is copied over B and the count falls from 3
  // to 2.
  std::copy(c.links.begin() + index + 1, c.links.begin() + c.link_count, c.links.begin() + index);
  --c.link_count;
}

// The link's trigger type and data taken from another (the link it answers).
void answer_like(ChainLink& link, const ChainLink& answered) {
  link_set_trigger_type(link, link_trigger_type(answered));
  link.data = answered.data;
}

}  // namespace

// --- LAN and the codecs ------------------------------------------------------

void chain_send_trigger_list(Duel& duel) {
  // The message is a count byte followed by five bytes per trigger: its type, then its data with
  // the low byte first. Two triggers make 11 bytes, and data 0x1234 goes out as 34 12 00 00.
  const TriggerList& list = duel.rec.triggers;
  // The count is clamped because it sizes both the loop and the fixed payload.
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  std::array<u8, 1 + 5 * kTriggerListCapacity> payload{};
  payload[0] = static_cast<u8>(count);
  for (int i = 0; i < count; ++i) {
    u8* entry = payload.data() + 1 + 5 * i;
    entry[0] = list.types[i];
    for (int b = 0; b < 4; ++b) entry[1 + b] = static_cast<u8>(list.data[i] >> (8 * b));
  }
  net_send(duel, NET_TRIGGER_LIST, std::span<const u8>(payload.data(), 1 + 5 * static_cast<std::size_t>(count)));
}


// Lays out the optional 16-bit count, then the link, then the link below it. A null `below` or an
// empty count is left out and the message gets shorter, so the link starts at byte 2 with a count
// and at byte 0 without.
void chain_send_links(Duel& duel, u16 code, const ChainLink& link, const ChainLink* below, std::optional<u16> count) {
  std::array<u8, 2 + 2 * kChainLinkBytes> payload{};
  std::size_t length = 0;
  if (count) {
    StoreLe16(payload, 0, *count);
    length = 2;
  }
  for (const ChainLink* l : {&link, below}) {
    if (!l) continue;
    const auto bytes = chain_link_bytes(*l);
    std::copy(bytes.begin(), bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(length));
    length += kChainLinkBytes;
  }
  net_send(duel, code, std::span<const u8>(payload.data(), length));
}

// Repacks the word's upper half: bits 16-20 are the location, 21-22 the source kind, 24 the mark
// that the other player acts, 25-30 the trigger type and 31 the player. A word with location 3 and
// player 1 has 0x8003 on top and gives 3 shifted by kLocationShift, plus 1 in bit 0. Bit 23 is not
// carried over.
u16 chain_source_from_word(PackedTriggerWord w) {
  return static_cast<u16>(((w >> 16) & 0x1F) << chain_source::kLocationShift |
                          ((w >> 21) & 0x3) << chain_source::kKindShift | ((w >> 24) & 1) << 14 |
                          ((w >> 25) & 0x3F) << chain_source::kTriggerShift | (w >> 31));
}

// Starts from a zeroed link, so it has no targets yet; the handle and the data do not fit in the
// word and are passed beside it.
ChainLink chain_link_from_word(PackedTriggerWord word, CardHandle handle, u32 data) {
  ChainLink link{};
  link.card = static_cast<u16>(word & 0xFFFF);
  link.source = chain_source_from_word(word);
  link_set_handle(link, handle);
  link.data = data;
  return link;
}

// The inverse of chain_link_from_word for card, location, kind, acting side, trigger type and
// player. Handle, info, targets and data are lost, so callers hand on the handle and data
// separately.
PackedTriggerWord chain_word_from_link(const ChainLink& link) {
  return link.card | static_cast<u32>(link_location(link)) << 16 | static_cast<u32>(link_source_kind(link)) << 21 |
         static_cast<u32>(link_other_acts(link)) << 24 | static_cast<u32>(link_trigger_type(link)) << 25 |
         static_cast<u32>(link_location_player(link)) << 31;
}

// Fixed little-endian layout: card at byte 0, source at 2, info at 4, the targets from 6 and the
// data at 16. chain_link_from_bytes reads the same offsets, so both must change together.
std::array<u8, kChainLinkBytes> chain_link_bytes(const ChainLink& link) {
  std::array<u8, kChainLinkBytes> b{};
  StoreLe16(b, 0, link.card);
  StoreLe16(b, 2, link.source);
  StoreLe16(b, 4, link.info);
  for (int i = 0; i < kChainTargetCapacity; ++i) StoreLe16(b, 6 + 2 * i, link.targets[i]);
  StoreLe32(b, 16, link.data);
  return b;
}

// Reads through byte 19, so the span has to hold a whole link.
ChainLink chain_link_from_bytes(std::span<const u8> b) {
  ChainLink link{};
  link.card = LoadLe16(b, 0);
  link.source = LoadLe16(b, 2);
  link.info = LoadLe16(b, 4);
  for (int i = 0; i < kChainTargetCapacity; ++i) link.targets[i] = LoadLe16(b, 6 + 2 * i);
  link.data = LoadLe32(b, 16);
  // At most five target entries fit a link.
  if (link_target_count(link) > kChainTargetCapacity) link_set_target_count(link, kChainTargetCapacity);
  return link;
}

// --- adding links ------------------------------------------------------------

int chain_add_link_record(Duel& duel, bool to_chain, PackedTriggerWord word, CardHandle handle, u32 data) {
  // A zero card half means there is no card to link, and the call reports 0 without sending or
  // storing anything.
  if ((word & 0xFFFF) == 0) return 0;
  if (peer_turn(duel)) {
    // Twelve bytes: the target list at 0 (1 for the chain, 0 for pending), the word at 2, the data
    // at 6 and the handle at 10. The 1 returned below means the link was sent; whether the list
    // had room is not known on this machine.
    std::array<u8, 12> payload{};
    StoreLe16(payload, 0, to_chain ? 1 : 0);
    StoreLe32(payload, 2, word);
    StoreLe32(payload, 6, data);
    StoreLe16(payload, 10, handle);
    net_send(duel, NET_CHAIN_ADD, payload);
    // The zone is marked here, where the events are posted now; the turn
    // player's machine only stores the link.
    mark_source_zone(duel, chain_link_from_word(word, handle, data));
    return 1;
  }
  // Stored first and marked after, so a link refused by a full list leaves no zone flagged as
  // having effects pending.
  if (!chain_store_link_record(duel, to_chain, word, handle, data)) return 0;
  mark_source_zone(duel, chain_link_from_word(word, handle, data));
  return 1;
}

// Stores and does nothing more: no message and no zone mark. It fits a link whose sender has
// already marked the zone.
int chain_store_link_record(Duel& duel, bool to_chain, PackedTriggerWord word, CardHandle handle, u32 data) {
  return store_link(duel, to_chain, chain_link_from_word(word, handle, data)) ? 1 : 0;
}

// Queues without asking the rules and with data 0; chain_queue_triggered is the variant that
// checks can_chain_trigger first.
int chain_queue_effect(Duel& duel, PackedTriggerWord word, CardHandle handle) {
  return chain_add_link_record(duel, false, word, handle, 0);
}

int chain_queue_triggered(Duel& duel, PackedTriggerWord word, CardHandle handle, u32 data) {
  if (!rules(duel).can_chain_trigger(duel, word, handle, static_cast<int>(data))) return 0;
  return chain_add_link_record(duel, false, word, handle, data);
}

// Tries the collected triggers in list order and leaves the first one that meets the card's
// condition in `link`. With types 3 and 7 where just 7 fits, the link ends up with type 7 and its
// data. On failure it holds the last trigger tried.
bool chain_answer_first_trigger(Duel& duel, ChainLink& link, int mode) {
  const TriggerList& list = duel.rec.triggers;
  const int count = std::min(trigger_list_count(list), kTriggerListCapacity);
  // The loop runs at least once: with an empty list the condition is tested against type 0 and
  // data 0, so an effect that needs no trigger can still pass.
  for (int i = 0; i < std::max(count, 1); ++i) {
    link_set_trigger_type(link, count > 0 ? list.types[i] : 0);
    link.data = count > 0 ? list.data[i] : 0;
    if (rules(duel).check_activation_condition(duel, link, nullptr, mode)) return true;
  }
  return false;
}

int chain_add_triggered_from_list(Duel& duel, PackedTriggerWord word, CardHandle handle, int mode) {
  ChainLink link = chain_link_from_word(word, handle, 0);
  if (!chain_answer_first_trigger(duel, link, mode)) return 0;
  // The word is rebuilt from the link because the search wrote the matching trigger type into it;
  // the original word would lose that type.
  return chain_add_link_record(duel, false, chain_word_from_link(link), handle, link.data);
}

// An answer carries the trigger type and data of the link it answers, so the activation condition
// is tested against the same event.
ChainLink chain_response_link(PackedTriggerWord word, CardHandle handle, const ChainLink& below) {
  ChainLink link = chain_link_from_word(word, handle, 0);
  answer_like(link, below);
  return link;
}

// Goes straight onto the chain, not onto the pending list, so the new link lies above the ones
// already there. Returns 0 when the condition fails or the chain is full.
int chain_add_response(Duel& duel, PackedTriggerWord word, CardHandle handle, ChainLink& below, int mode) {
  ChainLink link = chain_response_link(word, handle, below);
  if (!rules(duel).check_activation_condition(duel, link, &below, mode)) return 0;
  return chain_add_link_record(duel, true, chain_word_from_link(link), handle, link.data);
}

// Checks the condition on this machine and then sends the link without storing it here. The
// remote_answer bit picks which of the two message codes is used.
int chain_send_response_link(Duel& duel, ChainLink& link, ChainLink* below, int mode) {
  if (!rules(duel).check_activation_condition(duel, link, below, mode)) return 0;
  const bool answers_link = chain(duel).remote_answer & remote_answer_bits::kAnswersLink;
  chain_send_links(duel, answers_link ? NET_RESPONSE_LINK_ALT : NET_RESPONSE_LINK, link, nullptr);
  return 1;
}

int chain_add_received_link(Duel& duel, bool to_chain, const ChainLink& received) {
  ChainLink link = received;
  // Bits set by the sender are dropped so that this machine's build runs the stages itself. With
  // kCostPaid still set, start_link_step would skip the cost.
  link.source &= static_cast<u16>(~chain_source::kCostPaid);
  link.info &= static_cast<u16>(~chain_info::kBuildBits);
  if (!store_link(duel, to_chain, link)) return 0;
  mark_source_zone(duel, link);
  return 1;
}

// --- small queries -----------------------------------------------------------

bool chain_link_is_remote(const Duel& duel, const ChainLink& link) {
  // The acting player counts, not the side where the card lies: a link on one side can be acted by
  // the other, and then the actor's machine runs its steps.
  return duel.rec.is_lan() && link_acting_player(link) != duel.rec.local_player();
}

// While building, each link gets an event with its number from 1 up; while resolving, just the top
// link gets one. A chain of three posts 1, 2, 3 and later 3, then 2, then 1 as the count falls.
void chain_post_markers(Duel& duel, bool resolving) {
  ChainState& c = chain(duel);
  if (resolving) {
    if (c.link_count == 0) return;
    const ChainLink& top = c.links[c.link_count - 1];
    evt_post(duel, event_code_word(EVT_CHAIN_RESOLVE, link_location_player(top)),
             static_cast<u16>(link_location(top)), c.link_count);
    return;
  }
  for (int i = 0; i < c.link_count; ++i) {
    const ChainLink& link = c.links[i];
    evt_post(duel, event_code_word(EVT_CHAIN_ADD, link_location_player(link)), static_cast<u16>(link_location(link)),
             static_cast<u16>(i + 1));
  }
}

bool chain_markers_idle(const Duel& duel) { return !duel.io.screen->is_chain_marker_busy(); }

// Tells whether the card leaves the field after resolving, and the order of the tests matters. An
// off-field source is refused first, then kToGrave wins over the type, the subtype and the list.
// Without kToGrave, a card of subtype 3 stays, and one of type 21 and subtype 5 goes unless it is
// in kStayAfterResolving.
bool chain_goes_to_grave(const Duel& duel, const ChainLink& link) {
  if (link_source_kind(link) == SOURCE_OFF_FIELD) return false;
  if (link.info & chain_info::kToGrave) return true;
  const u16 index = link.card & card_word_bits::kIndexMask;
  const PrintedCard printed = duel.facts().printed(index);
  if (printed.type <= 20) return false;
  if (printed.subtype >= 2 && printed.subtype <= 4) return false;
  return !number_in(card_number_of(duel, index), kStayAfterResolving);
}

// Only marks the second link from the top; with three links that is links[1]. The marks take
// effect when that link becomes the top and resolve_negation and resolve_finish read them. With
// fewer than two links nothing happens.
void chain_negate_below_top(Duel& duel, bool to_grave) {
  if (peer_turn(duel)) return;
  ChainState& c = chain(duel);
  if (c.link_count < 2) return;
  ChainLink& below = c.links[c.link_count - 2];
  below.info |= chain_info::kNegated;
  if (to_grave) below.info |= chain_info::kToGrave;
}

// --- the driver ----------------------------------------------------------------

int chain_run(Duel& duel) {
  // Does one piece of work and returns 1, or returns 0 when the chain is idle. The order of the
  // tests is a rule: building and resolving come before the pending list, since moving pending
  // effects overwrites the links from index 0.
  if (peer_turn(duel)) return 0;
  ChainState& c = chain(duel);
  if (c.build_step & chain_build::kBuilding) {
    chain_build_link(duel);
    return 1;
  }
  if (c.resolve_step & chain_resolve_bits::kResolving) {
    chain_resolve(duel);
    return 1;
  }
  if (c.pending_count > 0) {
    // If more effects are pending than a chain can hold, the first kChainCapacity go in now and
    // the rest move to the front of the list to form the next chain.
    const int moved = std::min<int>(c.pending_count, kChainCapacity);
    std::copy(c.pending.begin(), c.pending.begin() + moved, c.links.begin());
    c.link_count = static_cast<u16>(moved);
    std::copy(c.pending.begin() + moved, c.pending.begin() + c.pending_count, c.pending.begin());
    c.pending_count = static_cast<u16>(c.pending_count - moved);
    set_build(c, 0, 0);
    return 1;
  }
  u16& response = duel.rec.triggers.response_word;
  if (response & response_bits::kWindowPending) {
    // The window stays pending until response_window reports that it is done, so it is called
    // again on each run until then.
    if (rules(duel).response_window(duel)) response &= static_cast<u16>(~response_bits::kWindowPending);
    return 1;
  }
  return 0;
}

namespace {

// Stored in build_step, so the values must fit its step mask. Each link passes from SHOW to KEEP;
// once all are through, the chain settles, shows its markers and asks both players. An answer
// jumps back to SHOW for the new link, and two refusals lead to COMPLETE.
enum BuildStep : int {
  BUILD_START = 0,
  BUILD_SHOW = 1,
  BUILD_COST = 2,
  BUILD_COST_RUN = 3,
  BUILD_TARGET = 4,
  BUILD_TARGET_RUN = 5,
  BUILD_KEEP = 6,
  BUILD_SETTLE = 7,
  BUILD_MARKERS = 8,
  BUILD_MARKERS_WAIT = 9,
  BUILD_MARKERS_DONE = 10,
  BUILD_ASK_OTHER = 11,
  BUILD_OTHER_ANSWERS = 12,
  BUILD_ASK_OWN = 13,
  BUILD_OWN_ANSWERS = 14,
  BUILD_COMPLETE = 15,
};

// The cost and target steps of building a link: the slot that runs them, the
// bit of the link that records success, and the messages of a hand-over.
struct LinkStep {
  RuleSlot slot;
  // A pointer to the member, because the cost bit lives in the link's source word and the target
  // bit in its info word.
  u16 ChainLink::*word;
  u16 done_bit;
  u16 state_code;
  // Says that the step has ended, while done_bit says that it succeeded. Both are needed, since a
  // refused cost ends the step with done_bit clear.
  u32 result_flag;
  int (RulesPort::*run)(Duel&, ChainLink&, ChainLink*);
};
constexpr LinkStep kCostStep{SLOT_COST,      &ChainLink::source,    chain_source::kCostPaid,
                             NET_COST_STATE, net_flag::kCostResult, &RulesPort::run_cost_step};
constexpr LinkStep kTargetStep{SLOT_SELECT_TARGET, &ChainLink::info,         chain_info::kTargetsChosen,
                               NET_TARGET_STATE,   net_flag::kTargetResult, &RulesPort::run_target_step};

// True when the step is already done or the card has no slot for it;
// otherwise a remote link is handed to the peer.
bool start_link_step(Duel& duel, int i, const LinkStep& s) {
  ChainState& c = chain(duel);
  ChainLink& link = c.links[i];
  // A missing slot counts as success: the bit is set here because BUILD_KEEP withdraws each link
  // that lacks either bit.
  if ((link.*s.word & s.done_bit) || !has_slot(duel, link, s.slot)) {
    link.*s.word |= s.done_bit;
    return true;
  }
  if (chain_link_is_remote(duel, link)) chain_send_links(duel, s.state_code, link, below_of(c, i));
  return false;
}

// One tick of the step; true once its result is in (here or from the peer).
bool run_link_step(Duel& duel, int i, const LinkStep& s) {
  ChainState& c = chain(duel);
  ChainLink& link = c.links[i];
  // For a remote link nothing runs here; the function just polls the result flag until the acting
  // player's answer is in.
  if (!chain_link_is_remote(duel, link)) {
    const int r = (rules(duel).*s.run)(duel, link, below_of(c, i));
    // Zero means the step needs more calls, a positive result succeeds and a negative one fails.
    // Both endings raise the result flag, and a failure clears done_bit.
    if (r != 0) {
      link_set_bit(link.*s.word, s.done_bit, r > 0);
      net_flags(duel) |= s.result_flag;
    }
  }
  return net_flags(duel) & s.result_flag;
}

// The players are asked in turn: after a response the new top link is built.
int ask_response(Duel& duel, int player, int answers_step, int next_step) {
  ChainState& c = chain(duel);
  ChainLink& top = c.links[c.link_count - 1];
  // A player with nothing to answer is passed over without a question. Otherwise the old response
  // state is cleared, so chain_response_step begins at its first step.
  if (rules(duel).player_can_respond(duel, top, player)) {
    clear_response(duel);
    return answers_step;
  }
  return next_step;
}

// Returns -1 when the caller must not store a step of its own: the question is still open, or
// BUILD_SHOW has just been written. `index` equals the link count from before the answer, so it is
// the slot where a new link lands.
int take_response(Duel& duel, int player, int index, int next_step) {
  ChainState& c = chain(duel);
  if (!chain_response_step(duel, c.links[c.link_count - 1], player)) return -1;
  if (response_added(duel)) {
    set_build(c, BUILD_SHOW, index);
    return -1;
  }
  return next_step;
}

}  // namespace

int chain_build_link(Duel& duel) {
  ChainState& c = chain(duel);
  // Reached once the last link was withdrawn. The pending-window bit is left as it is, so a window
  // requested by withdraw_link still opens afterwards.
  if (c.link_count == 0) {
    c.resolve_step &= static_cast<u16>(~chain_resolve_bits::kResolving);
    c.build_step &= static_cast<u16>(~chain_build::kBuilding);
    set_trigger_list_closed(duel, false);
    return 1;
  }
  int i = build_index(c);
  int step = build_step(c);
  // Taken from the side where the top link's card lies. The opponent of this player is asked first
  // and this player second.
  const int top_player = link_location_player(c.links[c.link_count - 1]);
  switch (step) {
    case BUILD_START:
      set_trigger_list_closed(duel, true);
      i = 0;
      // While duel_check_win gives true the step stays at BUILD_START, and no activation is shown.
      if (duel_check_win(duel)) break;
      if (duel.rec.is_lan()) chain_send_trigger_list(duel);
      step = BUILD_SHOW;
      break;
    case BUILD_SHOW: {
      if (i >= c.link_count) {  // a response that did not land on the chain
        step = BUILD_SETTLE;
        break;
      }
      const ChainLink& link = c.links[i];
      evt_show_activation_at(duel, link_location_player(link), link_location(link),
                             link.card & card_word_bits::kIndexMask, link_handle(link));
      chain_set_cost_step(c, 0);
      c.activation_step = 0;
      // Cleared for each link: a result flag left over from the previous link would make
      // run_link_step report an end before this link's step has finished.
      net_flags(duel) &= ~(net_flag::kTargetResult | net_flag::kCostResult);
      step = BUILD_COST;
      break;
    }
    case BUILD_COST:
      step = start_link_step(duel, i, kCostStep) ? BUILD_TARGET : BUILD_COST_RUN;
      break;
    case BUILD_COST_RUN:
      // An unpaid cost goes straight to BUILD_KEEP, so no targets are asked for a link that is
      // about to be withdrawn.
      if (run_link_step(duel, i, kCostStep)) step = link_cost_paid(c.links[i]) ? BUILD_TARGET : BUILD_KEEP;
      break;
    case BUILD_TARGET:
      chain_set_activation_work(c, 0);
      step = start_link_step(duel, i, kTargetStep) ? BUILD_KEEP : BUILD_TARGET_RUN;
      break;
    case BUILD_TARGET_RUN:
      if (run_link_step(duel, i, kTargetStep)) step = BUILD_KEEP;
      break;
    case BUILD_KEEP: {
      const ChainLink& link = c.links[i];
      // A kept link moves the index on; a withdrawn one does not, because its successor has slid
      // into the slot. If the second of three links fails at index 1, the count drops to 2 and the
      // old third link is built at index 1.
      if (link_cost_paid(link) && (link.info & chain_info::kTargetsChosen)) {
        ++i;
      } else {
        withdraw_link(duel, i);
      }
      step = i < c.link_count ? BUILD_SHOW : BUILD_SETTLE;
      break;
    }
    case BUILD_SETTLE:
      // Stays on this step while the collection still acts, so the players are asked about a board
      // that has come to rest. A chain of one link skips the markers.
      if (chain_collect_triggers(duel) || duel_check_win(duel)) break;
      step = c.link_count > 1 ? BUILD_MARKERS : BUILD_ASK_OTHER;
      break;
    case BUILD_MARKERS:
      chain_post_markers(duel, false);
      step = BUILD_MARKERS_WAIT;
      break;
    case BUILD_MARKERS_WAIT:
      if (chain_markers_idle(duel)) step = BUILD_MARKERS_DONE;
      break;
    case BUILD_MARKERS_DONE:
      step = BUILD_ASK_OTHER;
      break;
    case BUILD_ASK_OTHER:
      // A full chain has no room for an answer, so neither player is asked.
      step = c.link_count >= kChainCapacity ? BUILD_COMPLETE
                                            : ask_response(duel, opponent_of(top_player), BUILD_OTHER_ANSWERS, BUILD_ASK_OWN);
      break;
    case BUILD_OTHER_ANSWERS:
      step = take_response(duel, opponent_of(top_player), i, BUILD_ASK_OWN);
      if (step < 0) return 1;
      break;
    case BUILD_ASK_OWN:
      step = ask_response(duel, top_player, BUILD_OWN_ANSWERS, BUILD_COMPLETE);
      break;
    case BUILD_OWN_ANSWERS:
      step = take_response(duel, top_player, i, BUILD_COMPLETE);
      if (step < 0) return 1;
      break;
    default:  // complete
      set_trigger_count(duel, 0);
      set_trigger_list_closed(duel, false);
      // Both players have had their chance to answer the chain, so no separate response window
      // follows it.
      duel.rec.triggers.response_word &= static_cast<u16>(~response_bits::kWindowPending);
      c.build_step = 0;
      set_resolve_step(c, 0);
      // Kept apart because link_count falls to 0 during resolving; send_resolved_cards_to_grave
      // needs the full length at the end.
      c.resolve_count = c.link_count;
      return 1;
  }
  if (c.link_count == 0) return 1;  // the last link was withdrawn: the next call ends the chain
  set_build(c, step, i);
  return 1;
}

namespace {

// Stored in the low bits of response_word. RESPONSE_START must stay 0, because clear_response
// starts a new question by zeroing these bits. A CPU player goes from ASK to TAKE, a local human
// through HUMAN, and a LAN opponent through the two remote steps.
enum ResponseStep : int {
  RESPONSE_START = 0,
  RESPONSE_ASK = 1,
  RESPONSE_HUMAN = 2,
  RESPONSE_TAKE = 11,
  RESPONSE_REMOTE = 20,
  RESPONSE_REMOTE_WAIT = 21,
};

// Adds the chosen card's answer to `below`: a field card onto the chain; a
// hand spell or trap is played over a few ticks (false until then) and lands
// on the chain above `below`; a hand monster acts through the action step.
bool take_chosen_response(Duel& duel, ChainLink& below, int player) {
  const ChosenAction chosen = chosen_action(duel);
  if (const auto word = chain_turn_up_chosen_response(duel, player)) {
    chain_add_response(duel, *word, chosen.handle, below, 0);
  } else if (chosen.location == LOC_HAND && !duel.facts().is_monster(chosen.card_index)) {
    run_step(duel.io.steps ? duel.io.steps->play_hand_response : nullptr, duel);
    // A non-zero action step means the card is still being played; false leaves the question at
    // RESPONSE_TAKE, so the play goes on with the next call.
    if (action_step(duel) != 0) return false;
  } else if (chosen.location == LOC_HAND) {
    u16& mask = duel.rec.state.action_mask;
    // Swaps just the action code and raises the two go-ahead bits; the other mask bits stay. No
    // link is added here.
    mask = static_cast<u16>((mask & ~action_bits::kCodeMask) | action_bits::kChosen | action_bits::kExecute |
                            ACT_ACTIVATE << action_bits::kCodeShift);
  }
  u16& w = duel.rec.triggers.response_word;
  // The added bit says that an answer was made, not that a link exists. If the chain did not grow,
  // BUILD_SHOW finds the index past the end, settles the board and asks again.
  w = static_cast<u16>((w | response_bits::kResponseAdded) & ~response_bits::kWindowPending);
  return true;
}

}  // namespace

// Gives the trigger word for a chosen card in a zone, or nothing for one elsewhere, such as in the
// hand. A face-down card is first turned up by an event and counts as SOURCE_CARD, a card
// activating itself; one already face up counts as SOURCE_ON_FIELD.
std::optional<PackedTriggerWord> chain_turn_up_chosen_response(Duel& duel, int player) {
  const ChosenAction chosen = chosen_action(duel);
  if (!location_is_zone(chosen.location, chosen.index)) return std::nullopt;
  const int zone = chosen.location + chosen.index;
  const bool face_up = zone_face_up(duel, chosen.player, zone);
  if (!face_up) evt_post(duel, event_code_word(EVT_POSITION_SET, chosen.player), static_cast<u16>(zone));
  // Bit 24 is set when the card lies on the other side from the answering player: a card of player
  // 0 chosen by player 1 sets it, one chosen by player 0 does not.
  return make_trigger_word(chosen.card_index, zone, face_up ? SOURCE_ON_FIELD : SOURCE_CARD, 0, chosen.player) |
         static_cast<u32>(chosen.player != (player & 1)) << 24;
}

// Returns 1 when the question is over and 0 to be called again. The 1 covers a refusal as well;
// the caller reads kResponseAdded to tell whether there was an answer.
int chain_response_step(Duel& duel, ChainLink& below, int player) {
  switch (response_step(duel)) {
    case RESPONSE_START:
      set_response_step(duel, RESPONSE_ASK);
      return 0;
    case RESPONSE_ASK:
      if (duel.rec.is_cpu(player)) {
        if (!rules(duel).cpu_respond_to_link(duel, player, below)) return 1;
        set_response_step(duel, RESPONSE_TAKE);
        return 0;
      }
      if (duel.rec.is_lan() && (player & 1) != duel.rec.local_player()) {
        set_response_step(duel, RESPONSE_REMOTE);
        return 0;
      }
      set_response_step(duel, RESPONSE_HUMAN);
      return 0;
    case RESPONSE_HUMAN: {
      const auto ask = duel.io.steps ? duel.io.steps->chain_ask_response : nullptr;
      // A negative answer passes, 0 means the player has not decided yet, and a positive one means
      // a card was chosen. Without a callback the player passes.
      const int answer = ask ? ask(duel, player, below) : -1;
      if (answer < 0) return 1;
      if (answer > 0) set_response_step(duel, RESPONSE_TAKE);
      return 0;
    }
    case RESPONSE_TAKE:
      return take_chosen_response(duel, below, player) ? 1 : 0;
    case RESPONSE_REMOTE:
      chain_send_links(duel, NET_RESPONSE_CHOICE, below, nullptr);
      duel.rec.triggers.response_word &= static_cast<u16>(~response_bits::kResponseAdded);
      // Both marks are cleared before the wait, so an answer to an earlier question cannot end
      // this one.
      net_flags(duel) &= ~net_flag::kResponseAnswered;
      set_response_step(duel, RESPONSE_REMOTE_WAIT);
      return 0;
    case RESPONSE_REMOTE_WAIT:
      return (net_flags(duel) & net_flag::kResponseAnswered) ? 1 : 0;
    default:
      return 1;
  }
}

namespace {

// The numeric order matters: chain_resolve drops an empty chain on steps below RESOLVE_COLLECT,
// while COLLECT itself runs when no link is left.
enum ResolveStep : int {
  RESOLVE_START = 0,
  RESOLVE_MARKER = 1,
  RESOLVE_MARKER_WAIT = 2,
  RESOLVE_MARKER_DONE = 3,
  RESOLVE_NEGATION = 4,
  RESOLVE_HAND_OVER = 5,
  RESOLVE_RUN = 6,
  RESOLVE_FINISH = 7,
  RESOLVE_CLEANUP = 100,
  RESOLVE_NEXT = 101,
  RESOLVE_TO_GRAVE = 102,
  RESOLVE_COLLECT = 103,
  RESOLVE_END = 104,
};

void post_negate(Duel& duel, const ChainLink& link) {
  evt_post(duel, event_code_word(EVT_NEGATE, link_location_player(link)), static_cast<u16>(link_location(link)), 1);
}

// Negation and destruction before a link resolves; the next step.
int resolve_negation(Duel& duel, ChainLink& top) {
  const u16 index = top.card & card_word_bits::kIndexMask;
  const int player = link_location_player(top);
  const int zone = link_location(top);
  const bool off_field = link_source_kind(top) == SOURCE_OFF_FIELD;
  // A negated flip effect goes straight to cleanup and does not run. Other negated cards on the
  // field are marked and still go on to the hand-over, so their resolve step runs with kNegated
  // set and has to heed it.
  if (duel.facts().is_monster(index) && card_has_flip_effect(duel, index, -1)) {
    if (duel_count_active_number(duel, card::kFlipNegator) > 0 || (top.info & chain_info::kNegated)) {
      post_negate(duel, top);
      return RESOLVE_CLEANUP;
    }
  } else if (!off_field) {
    if ((top.info & chain_info::kNegated) || rules(duel).negated_by_state(duel, player, zone, index)) {
      post_negate(duel, top);
      top.info |= chain_info::kNegated;
    }
  }
  // The card is destroyed in place of resolving: the step jumps past the hand-over, the run and
  // resolve_finish.
  if ((top.info & chain_info::kDestroyInstead) && !off_field) {
    zone_destroy_one_ex(duel, top, player, zone);
    return RESOLVE_CLEANUP;
  }
  // Each link starts its effect from the first step; the value left by the link resolved before it
  // must not carry over.
  chain(duel).effect_step = kEffectStepStart;
  return RESOLVE_HAND_OVER;
}

// After a link resolved: marked for the graveyard, and the toll of card::kSpellFromFoeGrave.
void resolve_finish(Duel& duel, const ChainLink& top) {
  const int player = link_location_player(top);
  // The card is only flagged here. It stays in its zone until the whole chain has resolved and
  // send_resolved_cards_to_grave picks it up.
  if (chain_goes_to_grave(duel, top) && link_from_zone(top))
    zone_set_flag(duel, player, link_location(top), zone_bit::kResolvedToGrave, true);
  if (top.info & chain_info::kDestroyInstead) return;
  // The toll falls on the player of the link's location, and just when the card activated itself
  // and that player holds a kind-3 link to its handle.
  if (link_from_zone(top) && link_source_kind(top) == SOURCE_CARD &&
      player_find_kind3_link(duel, player, link_handle(top)) > 0) {
    evt_show_card_effect(duel, player, card_index_of(duel, card::kSpellFromFoeGrave));
    duel_damage_lp(duel, player, kTakenSpellToll);
  }
}

void send_resolved_cards_to_grave(Duel& duel) {
  ChainState& c = chain(duel);
  // Walks the links in the order they resolved, so a chain of three goes 2, 1, 0. The records are
  // still there, because resolving lowers link_count without erasing them.
  for (int i = std::min<int>(c.resolve_count, kChainCapacity) - 1; i >= 0; --i) {
    const ChainLink& link = c.links[i];
    if (!link_from_zone(link)) continue;
    const int player = link_location_player(link);
    const int zone = link_location(link);
    const ZoneRecord& z = zone_record(duel, player, zone);
    if (card_word_index(z.card) != 0 && (z.zone_flags & zone_flag::kResolvedToGrave))
      zone_send_one_to_grave(duel, link, player, zone);
  }
}

}  // namespace

// Runs one step of the top link and returns 1. A `break` without a new step stores the same step
// again, which is how the waits work.
int chain_resolve(Duel& duel) {
  ChainState& c = chain(duel);
  int step = resolve_step(c);
  if (c.link_count == 0 && step < RESOLVE_COLLECT) {  // nothing to resolve
    c.resolve_step = 0;
    return 1;
  }
  // In RESOLVE_COLLECT the count is already 0; the max keeps the index at 0 instead of letting it
  // wrap. With three links it picks index 2.
  ChainLink& top = c.links[std::max(c.link_count, u16{1}) - 1];
  ChainLink* below = top_below(c);
  switch (step) {
    case RESOLVE_START:
      clear_collected_triggers(duel);
      // A chain of one link had no markers posted while building, so it starts at the negation
      // step.
      step = c.link_count < 2 ? RESOLVE_NEGATION : RESOLVE_MARKER;
      break;
    case RESOLVE_MARKER:
      chain_post_markers(duel, true);
      step = RESOLVE_MARKER_WAIT;
      break;
    case RESOLVE_MARKER_WAIT:
      if (chain_markers_idle(duel)) step = RESOLVE_MARKER_DONE;
      break;
    case RESOLVE_MARKER_DONE:
      step = RESOLVE_NEGATION;
      break;
    case RESOLVE_NEGATION:
      step = resolve_negation(duel, top);
      break;
    case RESOLVE_HAND_OVER:
      if (!has_slot(duel, top, SLOT_RESOLVE)) {
        // Nothing runs for a card without a resolve slot, so the result flag is raised by hand;
        // RESOLVE_FINISH would otherwise wait for it without end.
        net_flags(duel) |= net_flag::kResolveResult;
        step = RESOLVE_FINISH;
        break;
      }
      if (chain_link_is_remote(duel, top)) chain_send_links(duel, NET_RESOLVE_STATE, top, below, c.link_count);
      net_flags(duel) &= ~net_flag::kResolveResult;
      step = RESOLVE_RUN;
      break;
    case RESOLVE_RUN:
      if (!chain_link_is_remote(duel, top)) {
        // The low byte of effect_step is the effect's own step and the high byte is kept. From
        // 0x0203 a returned 5 gives 0x0205 and another run, while a returned 0 gives 0x0200 and
        // ends the effect.
        const u16 next = static_cast<u16>(rules(duel).run_resolve_step(duel, top, below)) & 0xFF;
        c.effect_step = static_cast<u16>((c.effect_step & 0xFF00) | next);
        if (next != 0) break;
        net_flags(duel) |= net_flag::kResolveResult;
      }
      step = RESOLVE_FINISH;
      break;
    case RESOLVE_FINISH:
      // A local link has its flag by now; for a remote link this is where the chain waits for the
      // other machine's result.
      if (!(net_flags(duel) & net_flag::kResolveResult)) break;
      resolve_finish(duel, top);
      step = RESOLVE_CLEANUP;
      break;
    case RESOLVE_CLEANUP:
      if (link_from_zone(top)) {
        const int player = link_location_player(top);
        const int zone = link_location(top);
        // The flag is cleared in one call and the triggers are collected in a later one, once the
        // zone record no longer shows it.
        if (zone_record(duel, player, zone).zone_flags & zone_flag::kEffectsPending) {
          zone_set_flag(duel, player, zone, zone_bit::kEffectsPending, false);
          break;
        }
      }
      if (chain_collect_triggers(duel)) break;
      step = RESOLVE_NEXT;
      break;
    case RESOLVE_NEXT:
      duel_check_win(duel);
      // Only the count drops. The record stays in the array for the graveyard pass.
      --c.link_count;
      if (c.link_count > 0) {
        // Triggers collected during this link are dropped before the next one resolves. After the
        // last link they are kept. The next link goes to the marker step even when it is the only
        // one left, since it belonged to a longer chain.
        clear_collected_triggers(duel);
        step = RESOLVE_MARKER;
        break;
      }
      set_trigger_list_closed(duel, true);
      send_resolved_cards_to_grave(duel);
      step = RESOLVE_COLLECT;
      break;
    case RESOLVE_COLLECT:
      // Cards just sent to the graveyard can call for more, so this repeats until the collection
      // finds nothing; then the list is opened again.
      if (chain_collect_triggers(duel)) break;
      set_trigger_list_closed(duel, false);
      c.resolve_step = 0;
      return 1;
    default:
      c.resolve_step = 0;
      return 1;
  }
  set_resolve_step(c, step);
  return 1;
}

namespace {

// Bit 5 * player + zone for every monster that holds a link or that a
// position link held by a monster points at.
unsigned monsters_with_links(const Duel& duel) {
  // Player 1's zone 2 is bit 7. The holder and the zone its position link points at both get a
  // bit, since either may need fixing.
  unsigned mask = 0;
  for (int holder = 0; holder < 2; ++holder)
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      const ZoneRecord& z = zone_record(duel, holder, zone);
      if (z.link_count == 0) continue;
      mask |= 1u << (holder * kMonsterZoneCount + zone);
      for (int i = 0; i < z.link_count; ++i) {
        const u16 value = z.link_value[i];
        const int target_zone = zone_ref_zone(value);
        // Links to other zones are left out, which also keeps the shift within the ten bits used.
        if (is_position_link(link_kind(z.link_info[i])) && zone_ref_player(value) < 2 &&
            target_zone < kMonsterZoneCount)
          mask |= 1u << (zone_ref_player(value) * kMonsterZoneCount + target_zone);
      }
    }
  return mask;
}

// The trigger collection proper: posts what the board calls for, or changes
// nothing and gives 0.
int collect_triggers_now(Duel& duel) {
  // Every check below posts, or returns at once when it acts: no card comes
  // into a zone while the census lasts.
  const BoardCensusScope census(duel);
  RulesPort& r = rules(duel);
  // Each check that acts ends the pass with 1, so the later checks see the board after the posted
  // change when the caller comes back.
  if (r.refresh_negations(duel)) return 1;
  r.step_turn_counters(duel, -1);
  if (r.run_trigger_checks(duel)) return 1;
  // The aura check is left out during the damage step.
  if (!(duel.rec.state.duel_flags & duel_flag::kDamageStep) && r.aura_destroy_check(duel)) return 1;
  const int turn = duel.rec.turn_player();
  const unsigned blocked = duel_activation_blocked_players(duel);  // flags and posts below change no zone
  for (int player : {turn, opponent_of(turn)}) {
    if ((blocked >> player) & 1) {
      duel_set_player_flag(duel, player, turn_status::kHandShown, true);
      // kHandSeen outlasts the block. The branch below drops it in the first pass after the block
      // ends, and its return value decides on the single reseed.
      duel_set_player_flag(duel, player, turn_status::kHandSeen, true);
    } else {
      duel_set_player_flag(duel, player, turn_status::kHandShown, false);
      // The hand was shown: its order is drawn anew once.
      if (duel_set_player_flag(duel, player, turn_status::kHandSeen, false)) duel_post_reseed(duel, player);
    }
  }
  // A monster that holds no link and that no monster's link points at has
  // nothing to fix, release or check: only its control is settled. The calls
  // below post and do not change links, so the mask stays true.
  const unsigned linked = monsters_with_links(duel);
  for (int player : {turn, opponent_of(turn)}) {
    for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
      if (zone_is_empty(duel, player, zone)) continue;
      // Control is settled outside this test, so a monster without links is still looked at.
      if ((linked >> (player * kMonsterZoneCount + zone)) & 1) {
        if (!zone_face_up(duel, player, zone)) zone_fix_control_links(duel, player, zone);
        zone_check_attachments(duel, player, zone);
      }
      if (!zone_control_settled(zone_record(duel, player, zone), player) && zone_settle_control(duel, player, zone))
        return 1;
    }
  }
  return 0;
}

}  // namespace

int chain_collect_triggers(Duel& duel) {
  if (peer_turn(duel)) return 0;
  // Asked on most steps, mostly when nothing has been posted or played since
  // it last found nothing: on the same inputs it would find nothing again.
  if (duel.triggers_settled.facts && duel.triggers_settled.board_serial == duel.board_serial &&
      duel.triggers_settled == step_inputs_of(duel)) {
    // Debug builds run the full collection anyway to prove the shortcut right; with NDEBUG the
    // whole line disappears.
    assert(collect_triggers_now(duel) == 0 && duel.triggers_settled == step_inputs_of(duel));
    return 0;
  }
#ifndef NDEBUG
  const StepInputs before = step_inputs_of(duel);
#endif
  // Some checks post without making the collection return 1, so the serial is compared as well: a
  // pass that posted anything must not be remembered as settled.
  const u64 serial = duel.board_serial;
  const int acted = collect_triggers_now(duel);
  // A run that posts nothing changes nothing.
  if (acted == 0 && duel.board_serial == serial) {
    duel.triggers_settled = step_inputs_of(duel);
    assert(duel.triggers_settled == before);
  } else {
    // Forgets the settled record, so the next call runs the full collection again.
    duel.triggers_settled.facts = nullptr;
  }
  return acted;
}

// The flow code reaches the chain through this table. The chain_add_triggered entry gets
// chain_queue_triggered, so effects queued that way pass the can_chain_trigger check.
void chain_fill_steps(FlowSteps& steps) {
  steps.chain_run = chain_run;
  steps.chain_collect_triggers = chain_collect_triggers;
  steps.chain_add_triggered = chain_queue_triggered;
  steps.chain_negate_below_top = chain_negate_below_top;
  steps.phase_run_remote = phase_run_remote;
}

}  // namespace engine
