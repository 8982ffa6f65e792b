/*
 * Collects what happened on the board into the duel's trigger list and asks for a response window.
 * One header word holds the batch depth, the entry count and a closed bit, so each update masks
 * out its own field and keeps the others. Posting outside a batch restarts the list, and posting
 * inside one appends. On a LAN duel, requests made during the peer's turn are sent over the net,
 * and the turn player's machine replays them through trigger_net_message into the same routines.
 * Queued card effects take a separate route through the optional steps port.
 */
#include "engine/actions/triggers.h"

#include <array>

#include "engine/flow/flow_steps.h"
#include "engine/flow/net.h"

namespace engine {

namespace {

using namespace trigger_list_bits;

bool peer_turn(const Duel& duel) { return duel.rec.is_lan() && duel.rec.turn_player() != duel.rec.local_player(); }
bool collection_closed(const Duel& duel) { return duel.rec.triggers.header & kClosed; }

void send_batch_request(Duel& duel, u16 open) {
  std::array<u8, 2> payload{};
  StoreLe16(payload, 0, open);
  net_send(duel, NET_TRIGGER_BATCH, payload);
}

void set_count(TriggerList& list, int count) {
  list.header = static_cast<u16>((list.header & ~kCountMask) | (count << kCountShift & kCountMask));
}

}  // namespace

namespace {

// Opens (raises the depth) or closes (lowers it, never below 0) a batch.
void step_trigger_batch(Duel& duel, bool open) {
  // The closed bit is tested before the LAN check, so a closed list neither changes nor forwards
  // batch requests. chain_post_trigger tests in the opposite order and still forwards.
  if (collection_closed(duel)) return;
  if (peer_turn(duel)) {
    send_batch_request(duel, open ? 1 : 0);
    return;
  }
  TriggerList& list = duel.rec.triggers;
  const int depth = trigger_list_depth(list);
  if (!open) {
    if (depth > 0) list.header = static_cast<u16>((list.header & ~kDepthMask) | (depth - 1));
    return;
  }
  list.header = static_cast<u16>((list.header & ~kDepthMask) | ((depth + 1) & kDepthMask));
  // Only the step from depth 0 to 1 clears old entries and the pending window. A nested start
  // keeps what the outer batch has gathered.
  if (depth == 0) {
    set_count(list, 0);
    list.response_word &= ~response_bits::kWindowPending;
  }
}

}  // namespace

void chain_begin_trigger_batch(Duel& duel) { step_trigger_batch(duel, true); }
void chain_end_trigger_batch(Duel& duel) { step_trigger_batch(duel, false); }

int chain_post_trigger(Duel& duel, int side, int code, u32 data) {
  if (peer_turn(duel)) {
    std::array<u8, 8> payload{};
    StoreLe16(payload, 0, static_cast<u16>(side));
    StoreLe16(payload, 2, static_cast<u16>(code));
    // The data word travels as two halves, low one first, so that LoadLe32 at offset 4 rebuilds
    // it: 0x00012345 goes out as 0x2345, then 0x0001.
    StoreLe16(payload, 4, static_cast<u16>(data & 0xFFFF));
    StoreLe16(payload, 6, static_cast<u16>(data >> 16));
    net_send(duel, NET_TRIGGER, payload);
    return side;
  }
  TriggerList& list = duel.rec.triggers;
  if (collection_closed(duel)) return side;
  // At depth 0 the count restarts, so of two posts outside a batch only the second remains, in
  // entry 0. Inside a batch they fill entries 0 and 1.
  int count = trigger_list_depth(list) == 0 ? 0 : trigger_list_count(list);
  if (count < kTriggerListCapacity) {  // a full list drops the trigger
    list.types[count] = static_cast<u8>(code);
    list.data[count] = data;
    ++count;
  }
  // The count and the response window are written even when a full list dropped the trigger.
  set_count(list, count);
  // The posting side is asked first.
  list.response_word = static_cast<u16>((list.response_word & ~response_bits::kSideMask) |
                                        (side & 1) << response_bits::kAskedShift |
                                        (side & 1) << response_bits::kFirstShift | response_bits::kWindowPending);
  return side;
}

int trigger_net_message(Duel& duel) {
  const auto payload = net_received_payload(duel);
  const u16 code = net_received_code(duel);
  if (code != NET_TRIGGER && code != NET_TRIGGER_BATCH) return 0;
  // The triggers of the turn are collected on the turn player's machine: on
  // the peer's turn a forwarded trigger would only go back.
  if (peer_turn(duel)) return 0;
  switch (code) {
    case NET_TRIGGER: {
      const u16 side = LoadLe16(payload, 0);
      const u16 type = LoadLe16(payload, 2);
      if (side > 1 || !trigger_type_fits(type)) return 0;
      chain_post_trigger(duel, side, type, LoadLe32(payload, 4));
      return 1;
    }
    case NET_TRIGGER_BATCH: {
      const u16 open = LoadLe16(payload, 0);
      if (open > 1) return 0;
      // The peer_turn test above has already failed, so this call changes the local list and
      // cannot send the request back.
      step_trigger_batch(duel, open == 1);
      return 1;
    }
    default:
      return 0;
  }
}

void post_turn_trigger(Duel& duel, int code, u32 data) { chain_post_trigger(duel, duel.rec.turn_player(), code, data); }

int chain_add_triggered(Duel& duel, PackedTriggerWord word, CardHandle handle, u32 data) {
  // Without a steps port, or with its entry unset, nothing is queued and the result is 0.
  const auto add = duel.io.steps ? duel.io.steps->chain_add_triggered : nullptr;
  return add ? add(duel, word, handle, data) : 0;
}

int queue_card_effect(Duel& duel, CardWord card, int location, int source_kind, int code, int player, u32 data) {
  return chain_add_triggered(duel, make_trigger_word(card_word_index(card), location, source_kind, code, player),
                             card_word_handle(card), data);
}

}  // namespace engine
