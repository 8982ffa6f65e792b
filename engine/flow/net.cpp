#include "engine/flow/net.h"

#include <algorithm>
#include <array>

#include "engine/flow/flow_steps.h"
#include "engine/flow/lan_port.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/state/flags.h"
#include "engine/state/summon_record.h"

namespace engine {

namespace {

// The received message's length (code included) is kept in the last two
// bytes of the receive buffer, past the longest message.
constexpr std::size_t kLengthSlot = 510;

// How a code's payload is laid out.
enum class Layout : u8 {
  Fixed,          // exactly `size` bytes
  Links,          // a ChainLink, and the link below it when present (20 or 40)
  CountAndLinks,  // u16 link count, the top link, the link below when the count is 2 or more
  Deck,           // u8 main count, u8 extra count, then that many u16 card indexes
  TriggerList,    // u8 count (low 7 bits), then count x {u8 type, u32 data}
};

struct MessageKind {
  u16 code;
  Layout layout;
  u8 size;       // Fixed only
  bool counted;  // part of the pending counter
  // Sent at once rather than after this machine's events (see the outbox):
  // the events themselves, their acknowledgement, the abort, the quick
  // messages and the last word of a duel.
  bool at_once = false;
};

constexpr std::size_t kLink = sizeof(ChainLink);
constexpr MessageKind kMessages[] = {
    {NET_ABORT, Layout::Fixed, 6, false, true},
    {NET_NONE, Layout::Fixed, 0, false},
    {NET_DUEL_END, Layout::Fixed, 6, true},
    {NET_DUEL_END_ACK, Layout::Fixed, 6, true, true},
    {NET_DECK, Layout::Deck, 0, false},
    {NET_SEED, Layout::Fixed, 4, false},
    {NET_MESSAGE, Layout::Fixed, 2, false, true},
    {NET_EVENT, Layout::Fixed, sizeof(DuelEvent), true, true},
    {NET_EVENT_DONE, Layout::Fixed, 6, true, true},
    {NET_RESPONSE_ASK, Layout::Fixed, 0, true},
    {NET_PASS_ALT, Layout::Fixed, 0, true},
    {NET_RESPONSE_LINK, Layout::Fixed, kLink, true},
    {NET_RESPONSE_CHOICE, Layout::Fixed, kLink, true},
    {NET_RESPONSE_PASS, Layout::Fixed, 6, true},
    {NET_RESPONSE_LINK_ALT, Layout::Fixed, kLink, true},
    {NET_TRIGGER, Layout::Fixed, 8, false},
    {NET_TRIGGER_BATCH, Layout::Fixed, 2, false},
    {NET_TRIGGER_LIST, Layout::TriggerList, 0, false},
    {NET_SUMMON, Layout::Fixed, sizeof(SummonRecord), true},
    {NET_SUMMON_DONE, Layout::Fixed, 6, true},
    {NET_RESOLVE_STATE, Layout::CountAndLinks, 0, true},
    {NET_CHAIN_ADD, Layout::Fixed, 12, false},
    {NET_RESOLVE_RESULT, Layout::Links, 0, true},
    {NET_TARGET_STATE, Layout::Links, 0, true},
    {NET_TARGET_RESULT, Layout::Fixed, kLink, true},
    {NET_COST_STATE, Layout::Links, 0, true},
    {NET_COST_RESULT, Layout::Fixed, kLink, true},
    {NET_REQUEST, Layout::Fixed, 18, true},
    {NET_REQUEST_ANSWER, Layout::Fixed, 16, true},
};

const MessageKind* find_kind(u16 code) {
  for (const MessageKind& kind : kMessages)
    if (kind.code == code) return &kind;
  return nullptr;
}

void on_duel_end(Duel& duel, u16 sender_result) {
  auto& rec = duel.rec;
  rec.net.flags |= net_flag::kEndExchanged;
  const u16 result = sender_result < 3 ? static_cast<u16>(3 - sender_result) : 3;
  rec.state.turn_word = static_cast<u16>((rec.state.turn_word & ~turn_word::kResultMask) |
                                         (result << turn_word::kResultShift));
  duel.io.screen->record_round_result(result);
  net_send3(duel, NET_DUEL_END_ACK, 0, 0, 0);
}

void send_counted(Duel& duel, std::span<const u8> message) {
  net_count_pending(duel, LoadLe16(message, 0), true);
  if (duel.io.lan) duel.io.lan->send(message);
}

// Keeps a message until this machine's events have been played; a full
// outbox breaks the link rather than lose a message.
void hold_message(Duel& duel, std::span<const u8> message) {
  NetDuelState& net = duel.rec.net;
  if (net.outbox_length + 2 + message.size() > net.outbox.size()) {
    net_abort(duel);
    return;
  }
  StoreLe16(net.outbox, net.outbox_length, static_cast<u16>(message.size()));
  std::copy(message.begin(), message.end(), net.outbox.begin() + net.outbox_length + 2);
  net.outbox_length = static_cast<u16>(net.outbox_length + 2 + message.size());
}

// Sends a message straight through the session, uncounted, from the send
// buffer (the deck and the seed).
void send_raw(Duel& duel, u16 code, std::size_t payload_length) {
  auto& buffer = duel.rec.net.send_buffer;
  StoreLe16(buffer, 0, code);
  if (duel.io.lan) duel.io.lan->send(std::span<const u8>(buffer.data(), payload_length + 2));
}

// The peer's deck into deck slot 1: counts within the lists, every entry a
// card of the database; false (nothing written) when it does not fit.
bool take_peer_deck(Duel& duel, std::span<const u8> p) {
  DeckSlot deck{};
  const std::size_t main_count = p[0], extra_count = p[1];
  if (main_count > deck.main.size() || extra_count > deck.extra.size()) return false;
  for (std::size_t i = 0; i < main_count + extra_count; ++i) {
    const u16 index = LoadLe16(p, 2 + 2 * i);
    if (!names_card_index(duel.cards(), index)) return false;
    if (i < main_count) {
      deck.main[i] = index;
    } else {
      deck.extra[i - main_count] = index;
    }
  }
  deck.main_count = static_cast<u16>(main_count);
  deck.extra_count = static_cast<u16>(extra_count);
  duel.rec.decks[1] = deck;
  duel.rec.net.flags |= net_flag::kPeerDeck;
  return true;
}

// Acts on a message of the flow's own; -1 when the code is not one of them.
int receive_flow_message(Duel& duel, u16 code, std::span<const u8> payload) {
  NetDuelState& net = duel.rec.net;
  switch (code) {
    case NET_NONE:
      return 1;
    case NET_ABORT:
      net_set_link_broken(duel);
      return 0;
    case NET_DUEL_END: {
      const u16 result = LoadLe16(payload, 0);
      if (result > DUEL_RESULT_DRAW) return net_abort(duel);
      on_duel_end(duel, result);
      return 1;
    }
    case NET_DUEL_END_ACK:
      net.flags |= net_flag::kEndExchanged;
      return 1;
    case NET_DECK:
      if ((net.flags & net_flag::kPeerDeck) || !take_peer_deck(duel, payload)) return net_abort(duel);
      return 1;
    case NET_SEED:
      // Only the host makes the seed, once.
      if ((net.flags & net_flag::kSeed) || (duel.io.lan && duel.io.lan->is_host())) return net_abort(duel);
      duel.io.screen->set_duel_seed(LoadLe32(payload, 0));
      net.flags |= net_flag::kSeed;
      return 1;
    case NET_MESSAGE: {
      const u16 n = LoadLe16(payload, 0);
      if (n >= kQuickMessageCount) return net_abort(duel);
      net_show_quick_message(duel, 1, n);
      return 1;
    }
    case NET_EVENT:
      // The follower plays one event at a time: a second before the first
      // has been acknowledged is not the protocol.
      if (net.flags & net_flag::kEventHeld) return net_abort(duel);
      evt_set_received(duel, event_from_bytes(payload));
      return 1;
    case NET_EVENT_DONE:
      net.flags |= net_flag::kEventAcknowledged;
      return 1;
    default:
      return -1;
  }
}

}  // namespace

bool net_payload_fits(u16 code, std::span<const u8> p) {
  const MessageKind* kind = find_kind(code);
  if (!kind) return false;
  switch (kind->layout) {
    case Layout::Fixed:
      return p.size() == kind->size;
    case Layout::Links:
      return p.size() == kLink || p.size() == 2 * kLink;
    case Layout::CountAndLinks:
      return p.size() >= 2 && p.size() == 2 + (LoadLe16(p, 0) >= 2 ? 2 : 1) * kLink;
    case Layout::Deck:
      return p.size() >= 2 && p.size() == 2 + 2 * (static_cast<std::size_t>(p[0]) + p[1]);
    case Layout::TriggerList:
      return !p.empty() && p.size() == 1 + 5 * static_cast<std::size_t>(p[0] & 0x7F);
  }
  return false;
}

int net_abort(Duel& duel) {
  net_send3(duel, NET_ABORT, 0, 0, 0);
  net_set_link_broken(duel);
  return 0;
}

void net_count_pending(Duel& duel, u16 code, bool sending) {
  const MessageKind* kind = find_kind(code);
  if (!kind || !kind->counted) return;
  u32& flags = duel.rec.net.flags;
  const u32 count = (((flags & net_flag::kPendingMask) >> net_flag::kPendingShift) + (sending ? 1 : 15)) & 0xF;
  flags = (flags & ~net_flag::kPendingMask) | (count << net_flag::kPendingShift);
}

int net_pending(const Duel& duel) {
  const int raw = static_cast<int>((duel.rec.net.flags & net_flag::kPendingMask) >> net_flag::kPendingShift);
  return raw >= 8 ? raw - 16 : raw;
}

void net_send(Duel& duel, u16 code, std::span<const u8> data) {
  std::array<u8, kNetMessageMax> message{};
  const std::size_t length = std::min<std::size_t>(data.size(), kNetMessageMax - 2);
  StoreLe16(message, 0, code);
  std::copy_n(data.begin(), length, message.begin() + 2);
  const std::span<const u8> whole(message.data(), length + 2);
  const MessageKind* kind = find_kind(code);
  if (!(kind && kind->at_once) && net_events_outstanding(duel)) {
    hold_message(duel, whole);
    return;
  }
  send_counted(duel, whole);
}

bool net_events_outstanding(const Duel& duel) {
  const auto& rec = duel.rec;
  return rec.events.count > 0 || (rec.state.event_pump >> 8) != 0 || rec.net.outbox_length > 0;
}

void net_flush_outbox(Duel& duel) {
  NetDuelState& net = duel.rec.net;
  std::size_t at = 0;
  while (at + 2 <= net.outbox_length) {
    const std::size_t length = LoadLe16(net.outbox, at);
    send_counted(duel, std::span<const u8>(net.outbox.data() + at + 2, length));
    at += 2 + length;
  }
  net.outbox_length = 0;
}

void net_send3(Duel& duel, u16 code, u16 a, u16 b, u16 c) {
  std::array<u8, 6> data{};
  StoreLe16(data, 0, a);
  StoreLe16(data, 2, b);
  StoreLe16(data, 4, c);
  net_send(duel, code, data);
}

u16 net_received_code(const Duel& duel) { return LoadLe16(duel.rec.net.receive_buffer, 0); }

std::span<const u8> net_received_payload(const Duel& duel) {
  const auto& buffer = duel.rec.net.receive_buffer;
  const std::size_t length = LoadLe16(buffer, kLengthSlot);
  return std::span<const u8>(buffer.data() + 2, length >= 2 ? length - 2 : 0);
}

int net_receive(Duel& duel) {
  auto& net = duel.rec.net;
  LanPort* lan = duel.io.lan;
  if (net.flags & net_flag::kEndExchanged) {
    if (lan) lan->close();
    return 1;
  }
  net.receive_buffer.fill(0);
  StoreLe16(net.receive_buffer, 0, NET_NONE);
  const std::size_t length = lan ? lan->receive(std::span<u8>(net.receive_buffer.data(), kNetMessageMax)) : 0;
  if (length == 0) {
    if (!lan || !lan->both_players_present() || net_link_broken(duel)) {
      net_set_link_broken(duel);
      return 0;
    }
    return 1;
  }
  if (length < 2 || length > kNetMessageMax) return net_abort(duel);  // not a message of ours
  StoreLe16(net.receive_buffer, kLengthSlot, static_cast<u16>(length));

  const u16 code = net_received_code(duel);
  const auto payload = net_received_payload(duel);
  if (!net_payload_fits(code, payload)) return net_abort(duel);
  net_count_pending(duel, code, false);
  const int flow = receive_flow_message(duel, code, payload);
  if (flow >= 0) return flow;
  if (run_step(duel.io.steps ? duel.io.steps->net_message : nullptr, duel)) return 1;
  return net_abort(duel);
}

void net_show_quick_message(Duel& duel, int side, int n) {
  if (n < 0 || n >= kQuickMessageCount) return;
  duel.io.shell->show_lan_quick_message(side, duel.cards().dlg_text(kQuickMessageText + static_cast<u32>(n)));
}

void net_send_deck(Duel& duel) {
  // Only entries that name a card travel: the peer refuses any other.
  const DeckSlot& own = duel.rec.decks[0];
  auto& buffer = duel.rec.net.send_buffer;
  std::size_t at = 4;
  u8 counts[2] = {0, 0};
  const auto add = [&](std::span<const u16> cards, u8& count) {
    for (const u16 index : cards) {
      if (!names_card_index(duel.cards(), index)) continue;
      StoreLe16(buffer, at, index);
      at += 2;
      ++count;
    }
  };
  add(std::span<const u16>(own.main.data(), std::min<std::size_t>(own.main_count, own.main.size())), counts[0]);
  add(std::span<const u16>(own.extra.data(), std::min<std::size_t>(own.extra_count, own.extra.size())), counts[1]);
  buffer[2] = counts[0];
  buffer[3] = counts[1];
  send_raw(duel, NET_DECK, at - 2);
}

void net_send_seed(Duel& duel) {
  StoreLe32(duel.rec.net.send_buffer, 2, duel.io.screen->duel_seed());
  send_raw(duel, NET_SEED, 4);
}

int net_start_handshake(Duel& duel) {
  u32& flags = duel.rec.net.flags;
  // Once done, nothing more is read: the peer's next messages (the
  // rock-paper-scissors scene's) are not the handshake's to take.
  if ((flags & net_flag::kHandshakeStepMask) >= 3) return 1;
  if (!net_receive(duel)) return 1;
  const u32 step = flags & net_flag::kHandshakeStepMask;
  const auto next = [&flags](u32 s) { flags = (flags & ~net_flag::kHandshakeStepMask) | s; };
  switch (step) {
    case 0:
      net_send_deck(duel);
      next(1);
      return 0;
    case 1:
      if (flags & net_flag::kPeerDeck) next(2);
      return 0;
    case 2:
      if (duel.io.lan && duel.io.lan->is_host()) {
        net_send_seed(duel);
        next(3);
      } else if (flags & net_flag::kSeed) {
        next(3);
      }
      return 0;
    default:
      return 1;
  }
}

int net_waiting_for_peer(const Duel& duel) {
  const auto& rec = duel.rec;
  if (rec.events.play_step & play_step::kRunning) return 0;
  const int peer_turn = rec.is_lan() && rec.turn_player() != rec.local_player() ? 1 : 0;
  return peer_turn + net_pending(duel);
}

void net_reset(Duel& duel) {
  duel.rec.net = NetDuelState{};
  duel.rec.state.turn_word &= ~turn_word::kLanBroken;
}

void net_set_link_broken(Duel& duel) { duel.rec.state.turn_word |= turn_word::kLanBroken; }

bool net_link_broken(const Duel& duel) { return duel.rec.state.turn_word & turn_word::kLanBroken; }

bool net_peer_is_acting(const Duel& duel) { return net_waiting_for_peer(duel) > 0; }

void evt_set_received(Duel& duel, const DuelEvent& event) {
  duel.rec.net.received_event = event;
  set_follower_step(duel, 0);
  duel.rec.net.flags |= net_flag::kEventHeld;
  duel.io.shell->append_replay_record(event);
}

}  // namespace engine
