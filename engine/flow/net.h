// The engine's side of a LAN duel: the messages two engines exchange to keep
// one duel in step, the receive step that checks and acts on each message
// from the peer, the pending counter, and the start handshake that trades
// the decks and the seed before the duel.
//
// A message is {u16 code, payload of at most 254 bytes}, little-endian, one
// per packet of the LAN session. Every message from the peer is checked
// against its code's layout (and its values against the board) before
// anything acts on it; one that does not fit aborts the link.
#pragma once

#include <array>
#include <span>

#include "engine/state/duel.h"
#include "platform/files/little_endian.h"

namespace engine {

enum NetCode : u16 {
  NET_ABORT = 0xEF00,
  NET_NONE = 0xF000,
  NET_DUEL_END = 0xF002,
  NET_DUEL_END_ACK = 0xF003,
  NET_DECK = 0xF004,
  NET_SEED = 0xF005,
  NET_MESSAGE = 0xF006,
  NET_EVENT = 0xF041,
  NET_EVENT_DONE = 0xF042,
  NET_RESPONSE_ASK = 0xF051,       // no payload
  NET_PASS_ALT = 0xF052,           // no payload
  NET_RESPONSE_LINK = 0xF053,      // ChainLink
  NET_RESPONSE_CHOICE = 0xF054,    // ChainLink (the top link)
  NET_RESPONSE_PASS = 0xF055,      // six zero bytes
  NET_RESPONSE_LINK_ALT = 0xF056,  // ChainLink
  NET_TRIGGER = 0xF057,            // u16 side, u16 trigger code, u32 data
  NET_TRIGGER_BATCH = 0xF058,      // u16 1 open, 0 close
  NET_TRIGGER_LIST = 0xF059,       // u8 count, then count x {u8 type, u32 data}
  NET_RESOLVE_STATE = 0xF071,      // u16 link count, the top link, the link below when count >= 2
  NET_CHAIN_ADD = 0xF072,          // u16 to chain, u32 packed word, u32 data, u16 handle
  NET_RESOLVE_RESULT = 0xF073,     // the top link, the link below when present
  NET_TARGET_STATE = 0xF081,       // the link being built, the link below when present
  NET_TARGET_RESULT = 0xF082,      // the link
  NET_COST_STATE = 0xF091,         // as NET_TARGET_STATE
  NET_COST_RESULT = 0xF092,        // the link
  NET_REQUEST = 0xF0A1,            // u16 kind, the 8 argument words of the request
  NET_REQUEST_ANSWER = 0xF0A2,     // the 8 result words of the request
  NET_SUMMON = 0xF05A,             // the 20-byte SummonRecord
  NET_SUMMON_DONE = 0xF05B,        // three zero words
};

inline constexpr std::size_t kNetPayloadMax = kNetMessageMax - 2;

// Sends {code, data} (data at most 254 bytes) to the peer, counting it.
// Only one machine leads at a time: a message that hands the peer a step or
// answers one waits in the outbox while events this machine posted are still
// to be played on both machines, and goes, in order, once they have been.
void net_send(Duel& duel, u16 code, std::span<const u8> data);
// Whether events this machine posted are still queued, playing or waiting
// for the peer's acknowledgement (or messages wait behind them).
bool net_events_outstanding(const Duel& duel);
// Sends the messages that waited for this machine's events (the event pump,
// once it has nothing left to play).
void net_flush_outbox(Duel& duel);
// net_send with three u16 values.
void net_send3(Duel& duel, u16 code, u16 a, u16 b, u16 c);
// Raises (sending) or lowers the signed 4-bit pending counter for the codes
// that are answered.
void net_count_pending(Duel& duel, u16 code, bool sending);
// The signed pending counter.
int net_pending(const Duel& duel);

// The LAN quick messages 0-23: game texts 2500-2523, shown in a side's
// balloon (0 local, 1 the peer); a number outside them is never shown.
inline constexpr u32 kQuickMessageText = 2500;
inline constexpr int kQuickMessageCount = 24;
void net_show_quick_message(Duel& duel, int side, int n);

// Takes at most one message from the peer and acts on it; 0 when the link
// is broken, else 1. A message whose code is unknown, whose payload does not
// fit its code's layout or whose values do not fit the board is answered
// with NET_ABORT and breaks the link.
int net_receive(Duel& duel);
// Whether a payload has the length its code's layout gives (false for an
// unknown code).
bool net_payload_fits(u16 code, std::span<const u8> payload);
// Aborts the link: NET_ABORT to the peer, the link marked broken; 0.
int net_abort(Duel& duel);

// The start handshake, before the duel: each side sends its deck (deck slot
// 0), the host then sends the seed (the duel seed of the screen's setup);
// the peer's deck lands in deck slot 1. net_start_handshake is called each
// frame after net_reset until it answers 1 (done, or the link broke).
void net_send_deck(Duel& duel);
void net_send_seed(Duel& duel);
int net_start_handshake(Duel& duel);

// For the duel screen: 0 while an event handler runs; otherwise 1 when the
// peer has the turn, plus the pending counter (above 0: waiting for the
// peer).
int net_waiting_for_peer(const Duel& duel);

// The code and payload of the message in the receive buffer.
u16 net_received_code(const Duel& duel);
std::span<const u8> net_received_payload(const Duel& duel);

void net_reset(Duel& duel);
void net_set_link_broken(Duel& duel);
bool net_link_broken(const Duel& duel);
// Whether the peer acts: false while an event handler runs; otherwise the
// peer has the turn in a LAN duel or owes this machine steps
// (net_waiting_for_peer above 0). The LAN caption reads it.
bool net_peer_is_acting(const Duel& duel);

// The follower of a LAN duel plays the peer's events one at a time. An event
// received from the peer is held for it and logged; its step is the low byte
// of the network step word 1.
void evt_set_received(Duel& duel, const DuelEvent& event);
inline u8 follower_step(const Duel& duel) { return static_cast<u8>(duel.rec.net.step_word1 & 0xFF); }
inline void set_follower_step(Duel& duel, u8 step) {
  duel.rec.net.step_word1 = static_cast<u16>((duel.rec.net.step_word1 & 0xFF00) | step);
}


// The 8 bytes of an event, as the replay log and NET_EVENT carry them.
inline std::array<u8, sizeof(DuelEvent)> event_bytes(const DuelEvent& e) {
  std::array<u8, sizeof(DuelEvent)> bytes{};
  StoreLe16(bytes, 0, e.code);
  StoreLe16(bytes, 2, e.param1);
  StoreLe16(bytes, 4, e.param2);
  StoreLe16(bytes, 6, e.param3);
  return bytes;
}
inline DuelEvent event_from_bytes(std::span<const u8> p) {
  return DuelEvent{LoadLe16(p, 0), LoadLe16(p, 2), LoadLe16(p, 4), LoadLe16(p, 6)};
}

}  // namespace engine
