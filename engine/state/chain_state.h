// The chain of the duel: the pending trigger-effect list, the links of the
// current chain, the steps of its build and resolve machines and the step
// words of the card rules' slot machines. The list of triggers collected
// since the last chain, with the response word, is the duel's TriggerList.
#pragma once

#include <array>

#include "engine/state/chain_link.h"

namespace engine {

inline constexpr int kChainCapacity = 16;
inline constexpr int kPendingCapacity = 32;
inline constexpr int kEffectStepStart = 128;  // the first step of a resolve machine
inline constexpr int kEffectWorkBytes = 64;

struct ChainState {
  std::array<ChainLink, kPendingCapacity> pending;  // effects waiting to be chained, in queueing order
  std::array<ChainLink, kChainCapacity> links;      // links[0] the first link, links[link_count - 1] the top
  u16 link_count;
  u16 resolve_count;    // the link count when resolution started
  u16 pending_count;
  u16 build_step;       // chain_build bits
  u16 resolve_step;     // chain_resolve bits
  u16 effect_step;      // low byte the resolve machine's step; the high byte is the machine's
  u16 effect_flags;     // high byte the cost machine's step
  u16 activation_step;  // low byte the target machine's step; high byte shared work of cost and target
  CardWord effect_card;
  // The local answer to the peer's response window: bits 0-6 its step, bit 7
  // it answers a chain link rather than a trigger.
  u16 remote_answer;
  ChainLink spare;      // the link the response machines work on
  std::array<u8, kEffectWorkBytes> effect_work;  // the effect machines' own work area
};

namespace chain_build {
inline constexpr u16 kBuilding = 1u << 0;
inline constexpr int kStepShift = 1;
inline constexpr u16 kStepMask = 0x7Fu << kStepShift;
inline constexpr int kIndexShift = 8;
inline constexpr u16 kIndexMask = 0xFFu << kIndexShift;
}  // namespace chain_build

namespace chain_resolve_bits {
inline constexpr u16 kResolving = 1u << 0;
inline constexpr int kStepShift = 1;
inline constexpr u16 kStepMask = 0x7Fu << kStepShift;
}  // namespace chain_resolve_bits

namespace remote_answer_bits {
inline constexpr u16 kStepMask = 0x7F;
inline constexpr u16 kAnswersLink = 1u << 7;
}  // namespace remote_answer_bits

// The slot machines' step words.
constexpr u8 chain_cost_step(const ChainState& c) { return static_cast<u8>(c.effect_flags >> 8); }
constexpr void chain_set_cost_step(ChainState& c, u8 step) {
  c.effect_flags = static_cast<u16>((c.effect_flags & 0x00FF) | step << 8);
}
constexpr u8 chain_target_step(const ChainState& c) { return static_cast<u8>(c.activation_step & 0xFF); }
constexpr void chain_set_target_step(ChainState& c, u8 step) {
  c.activation_step = static_cast<u16>((c.activation_step & 0xFF00) | step);
}
constexpr u8 chain_activation_work(const ChainState& c) { return static_cast<u8>(c.activation_step >> 8); }
constexpr void chain_set_activation_work(ChainState& c, u8 value) {
  c.activation_step = static_cast<u16>((c.activation_step & 0x00FF) | value << 8);
}
constexpr u8 chain_effect_step(const ChainState& c) { return static_cast<u8>(c.effect_step & 0xFF); }

}  // namespace engine
