// The 8-byte event record shared by the event queue, the replay log and the
// LAN event message, and the event queue itself.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/card_word.h"

namespace engine {

struct DuelEvent {
  u16 code;    // bits 0-11 the event code (1-256), bit 15 the event concerns player 1
  u16 param1;
  u16 param2;
  u16 param3;

  friend bool operator==(const DuelEvent&, const DuelEvent&) = default;
};
static_assert(sizeof(DuelEvent) == 8);
static_assert(offsetof(DuelEvent, param3) == 6);

// Parameter `param` (1-3) of an event.
constexpr u16 event_param(const DuelEvent& e, int param) {
  return param == 1 ? e.param1 : param == 2 ? e.param2 : e.param3;
}

inline constexpr u16 kEventCodeMask = 0x0FFF;
inline constexpr u16 kEventPlayer1 = 0x8000;
inline constexpr int kLastEventCode = 256;

constexpr u16 event_code(const DuelEvent& e) { return e.code & kEventCodeMask; }
constexpr int event_player(const DuelEvent& e) { return (e.code >> 15) & 1; }

// The code word of an event concerning `player`.
constexpr u16 event_code_word(u16 code, int player) {
  return static_cast<u16>((code & kEventCodeMask) | ((player & 1) ? kEventPlayer1 : 0));
}

inline constexpr int kEventQueueCapacity = 256;

// The handler step word (EventQueue.play_step).
namespace play_step {
inline constexpr u32 kStepMask = 0x7F;        // bits 0-6 the handler's step
inline constexpr u32 kCounterMask = 0x3F80;   // bits 7-13 a counter of the handler
inline constexpr int kCounterShift = 7;
inline constexpr u32 kRunning = 1u << 14;
}  // namespace play_step

struct EventQueue {
  DuelEvent current;                                    // the event being played
  std::array<DuelEvent, kEventQueueCapacity> events;    // entry 0 plays next
  u16 count;
  u32 play_step;
  CardWord animated_card;
};
static_assert(offsetof(EventQueue, events) == 8);
static_assert(offsetof(EventQueue, count) == 8 + 256 * 8);
static_assert(offsetof(EventQueue, play_step) == 2060);
static_assert(sizeof(EventQueue) == 2068);

}  // namespace engine
