// The engine side of a LAN duel: message buffers, network flags, the links
// handed over by the peer and the event the follower plays.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/chain_link.h"
#include "engine/state/duel_event.h"

namespace engine {

inline constexpr int kNetMessageMax = 256;  // u16 code + at most 254 payload bytes
inline constexpr std::size_t kNetOutboxBytes = 2048;

namespace net_flag {
inline constexpr u32 kHandshakeStepMask = 0x7;
inline constexpr u32 kPeerDeck = 1u << 3;
inline constexpr u32 kSeed = 1u << 4;
inline constexpr u32 kEndExchanged = 1u << 5;
inline constexpr u32 kSummonDone = 1u << 6;
inline constexpr u32 kEventHeld = 1u << 7;
inline constexpr u32 kEventAcknowledged = 1u << 8;
inline constexpr u32 kRemoteResponseAsk = 1u << 9;   // answer the peer's response window here
inline constexpr u32 kResponseAnswered = 1u << 10;   // the peer's response answer arrived
inline constexpr u32 kRequestAnswer = 1u << 14;
inline constexpr u32 kRemoteTarget = 1u << 15;       // a remote target step is to be run
inline constexpr u32 kTargetResult = 1u << 16;
inline constexpr u32 kRemoteCost = 1u << 17;         // a remote cost step is to be run
inline constexpr u32 kCostResult = 1u << 18;
inline constexpr u32 kRemoteResolve = 1u << 19;      // a remote resolve step is to be run
inline constexpr u32 kResolveResult = 1u << 20;
inline constexpr int kPendingShift = 21;  // signed 4-bit count, bits 21-24
inline constexpr u32 kPendingMask = 0xFu << kPendingShift;
}  // namespace net_flag

struct NetDuelState {
  std::array<u8, 512> receive_buffer;
  std::array<u8, 256> send_buffer;
  u32 flags;                            // net_flag bits
  std::array<ChainLink, 2> remote_links;
  DuelEvent received_event;
  u16 step_word1;   // low byte the follower's step, high byte the remote cost step
  u16 step_word2;   // low byte the remote target step, high byte the remote resolve step
  u16 remote_resolve;
  // Messages waiting for this machine's events: a message that hands the
  // peer a step, or answers one, goes only once every event posted before
  // it has been played on both machines. Each is {u16 length, message}.
  std::array<u8, kNetOutboxBytes> outbox;
  u16 outbox_length;
};
static_assert(offsetof(NetDuelState, flags) == 768);
static_assert(offsetof(NetDuelState, remote_links) == 772);
static_assert(offsetof(NetDuelState, received_event) == 812);
static_assert(offsetof(NetDuelState, step_word1) == 820);
static_assert(offsetof(NetDuelState, remote_resolve) == 824);

}  // namespace engine
