#include "engine/flow/event_queue.h"

#include <algorithm>

#include "engine/flow/event_codes.h"
#include "engine/flow/net.h"
#include "engine/flow/screen_port.h"
#include "engine/flow/shell_port.h"
#include "engine/flow/win_check.h"
#include "engine/state/flags.h"

namespace engine {

namespace {

// Codes whose param1 (or param2) carries a card: evt_post turns its card
// index into the card number.
bool converts_param1(u16 code) {
  switch (code) {
    case EVT_DECK_TO_HAND:
    case EVT_DECK_TAKE:
    case EVT_DECK_TO_ZONE:
    case EVT_DECK_TO_GRAVE:
    case EVT_DECK_TO_REMOVED:
    case EVT_DECK_PUT_TOP:
    case EVT_DECK_PUT_BOTTOM:
    case EVT_GRAVE_ADD:
    case EVT_REMOVED_ADD:
    case EVT_HAND_TAKE:
    case EVT_HAND_ADD:
    case EVT_GRAVE_TO_HAND:
    case EVT_GRAVE_TAKE:
    case EVT_GRAVE_TO_REMOVED:
    case EVT_GRAVE_PUT:
    case EVT_EXTRA_TAKE:
    case EVT_EXTRA_TO_GRAVE:
    case EVT_REMOVED_TO_GRAVE:
      return true;
    default:
      return false;
  }
}

bool converts_param2(u16 code) {
  switch (code) {
    case EVT_SPECIAL_SUMMON_FROM_PILE:
    case EVT_CARD_PUT:
    case EVT_SPECIAL_SUMMON_NEW:
    case EVT_ZONE_SET_CARD:
    case EVT_NOTED_CARD:
      return true;
    default:
      return false;
  }
}

u16 index_to_number_bits(const Duel& duel, u16 param) {
  const u16 number = card_number_value(duel.facts().index_to_number(param & card_word_bits::kIndexMask));
  return static_cast<u16>((param & ~card_word_bits::kIndexMask) | (number & card_word_bits::kIndexMask));
}

// Appends to the queue; a full queue ends the duel with a fault rather than
// dropping an event that the replay log keeps.
void queue_append(Duel& duel, const DuelEvent& event) {
  EventQueue& q = duel.rec.events;
  if (q.count >= kEventQueueCapacity) {
    duel_raise_fault(duel, EngineFault::QueueFull, event);
    return;
  }
  q.events[q.count++] = event;
}

// Starts the handler of the current event: steps cleared, running.
void start_current(Duel& duel, u32 keep_mask) {
  u32& step = duel.rec.events.play_step;
  step = (step & keep_mask) | play_step::kRunning;
}

// Takes an event into play; false (and the duel ended with `fault`) when it
// does not fit its code's description on the current board.
bool accept_event(Duel& duel, const DuelEvent& event, EngineFault fault) {
  if (evt_is_valid(duel, event)) return true;
  duel_raise_fault(duel, fault, event);
  play_step_finish(duel);
  return false;
}

// What a player sees of the board, folded into one word: the turn and its
// step, life points, the counts of every list, and each zone's card with its
// position and face.
u64 board_signature(const DuelRecords& rec) {
  u64 h = 0xCBF29CE484222325ull;
  const auto mix = [&h](u64 v) { h = (h ^ v) * 0x100000001B3ull; };
  mix(rec.state.turn_count);
  mix(rec.state.phase_word & 0xFF);
  for (int p = 0; p < 2; ++p) {
    const PlayerBlock& pb = rec.player(p);
    mix(pb.life_points);
    mix(static_cast<u64>(pb.hand_count) | static_cast<u64>(pb.deck_count) << 8 |
        static_cast<u64>(pb.graveyard_count) << 16 | static_cast<u64>(pb.extra_deck_count) << 24 |
        static_cast<u64>(pb.removed_count) << 32);
    for (int zone = 0; zone <= kFieldZone; ++zone) {
      const ZoneRecord& z = pb.zones[static_cast<std::size_t>(zone)];
      mix(static_cast<u64>(z.card) << 16 | (z.state & (zone_state::kDefence | zone_state::kFaceUp)));
    }
  }
  return h;
}

// Ends the duel when the rules keep posting while the board stays the same.
void watch_for_stall(Duel& duel, const DuelEvent& event) {
  StallWatch& watch = duel.rec.stall;
  const u64 signature = board_signature(duel.rec);
  if (signature != watch.signature) {
    watch.signature = signature;
    watch.unchanged_posts = 0;
    return;
  }
  if (++watch.unchanged_posts > kMostPostsWithoutChange) duel_raise_fault(duel, EngineFault::Stalled, event);
}

bool ends_the_duel(u16 code) { return code == EVT_ORMATH_WIN || code == EVT_TESK_WIN || code == EVT_DUEL_END; }

// Nothing left to play: in a LAN duel the messages that waited for this
// machine's events go now.
int pump_idle(Duel& duel) {
  if (duel.rec.is_lan() && duel.rec.net.outbox_length > 0) net_flush_outbox(duel);
  return 0;
}

u8 pump_step(const Duel& duel) { return static_cast<u8>(duel.rec.state.event_pump >> 8); }
void set_pump_step(Duel& duel, u8 step) {
  u16& pump = duel.rec.state.event_pump;
  pump = static_cast<u16>((pump & 0x00FF) | (step << 8));
}

}  // namespace

void duel_raise_fault(Duel& duel, EngineFault kind, const DuelEvent& event) {
  if (duel.rec.fault.kind != EngineFault::None) return;  // the first fault is the one reported
  duel.rec.fault = EngineFaultRecord{kind, event};
}

void evt_post(Duel& duel, u16 code_word, u16 param1, u16 param2, u16 param3) {
  if (duel.rec.is_replay()) return;
  ++duel.board_serial;
  const u16 code = code_word & kEventCodeMask;
  if (code == EVT_DECK_SHUFFLE) {
    param1 = static_cast<u16>(duel.rec.random.draw());
    param2 = 0;
  }
  if (converts_param1(code)) param1 = index_to_number_bits(duel, param1);
  if (converts_param2(code)) param2 = index_to_number_bits(duel, param2);
  const DuelEvent event{code_word, param1, param2, param3};
  queue_append(duel, event);
  duel.io.shell->append_replay_record(event);
  watch_for_stall(duel, event);
}

void evt_post_quiet(Duel& duel, u16 code_word, u16 param1, u16 param2, u16 param3) {
  ++duel.board_serial;
  queue_append(duel, DuelEvent{code_word, param1, param2, param3});
}

void duel_feed_replay(Duel& duel, bool all) {
  auto& rec = duel.rec;
  if (!rec.is_replay()) return;
  ShellPort& shell = *duel.io.shell;
  do {
    const auto record = shell.is_replay_at_end() ? std::nullopt : shell.replay_record();
    if (!record) {
      rec.duel_mode |= duel_mode::kReplayExhausted;
      return;
    }
    evt_post_quiet(duel, record->code, record->param1, record->param2, record->param3);
    shell.next_replay_record();
  } while (all && rec.fault.kind == EngineFault::None);
}

void evt_dispatch(Duel& duel) {
  ++duel.board_serial;
  duel.rec.screen_link.flags &= ~1u;
  const u16 code = event_code(duel.rec.events.current);
  const EventHandlerTable& table = duel.io.handlers ? *duel.io.handlers : default_event_handlers();
  const EventHandler handler = code >= 1 && code <= kLastEventCode ? table.handler[code] : nullptr;
  if (handler) {
    handler(duel);
  } else {
    play_step_finish(duel);
  }
}

int evt_pump(Duel& duel) {
  auto& rec = duel.rec;
  EventQueue& q = rec.events;
  if (rec.is_lan() && (rec.net.flags & net_flag::kEventHeld)) return evt_follow(duel);

  if (pump_step(duel) == 0) {
    if (q.count == 0) return pump_idle(duel);
    q.current = q.events[0];
    --q.count;
    std::copy(q.events.begin() + 1, q.events.begin() + 1 + q.count, q.events.begin());
    rec.net.flags |= net_flag::kEventAcknowledged;
    start_current(duel, ~(play_step::kStepMask | play_step::kCounterMask | play_step::kRunning));
    if (rec.is_lan()) {
      net_send(duel, NET_EVENT, event_bytes(q.current));
      rec.net.flags &= ~net_flag::kEventAcknowledged;
    }
    set_pump_step(duel, 1);
    // The rules' own events are held to the description a replay and the
    // peer are checked against.
    const EngineFault fault = rec.is_replay() ? EngineFault::InvalidEvent : EngineFault::PostedInvalidEvent;
    if (!accept_event(duel, q.current, fault)) return 1;
    if (rec.is_replay() && ends_the_duel(event_code(q.current))) duel_replay_decision(duel, q.current);
  }
  if (pump_step(duel) == 1) {
    evt_dispatch(duel);
    if (play_step_running(duel)) return 1;
    set_pump_step(duel, 2);
  }
  if (!(rec.net.flags & net_flag::kEventAcknowledged)) return 1;
  set_pump_step(duel, 0);
  if (q.count > 0) return 1;
  if (rec.is_replay()) {
    duel_feed_replay(duel, false);
    return 1;
  }
  return pump_idle(duel);
}

int evt_follow(Duel& duel) {
  auto& rec = duel.rec;
  if (follower_step(duel) == 0) {
    rec.events.current = rec.net.received_event;
    start_current(duel, ~(play_step::kStepMask | play_step::kRunning));
    set_follower_step(duel, 1);
    if (!accept_event(duel, rec.events.current, EngineFault::InvalidEvent)) {
      net_send3(duel, NET_ABORT, 0, 0, 0);
      net_set_link_broken(duel);
      rec.net.flags &= ~net_flag::kEventHeld;
      return 1;
    }
    if (ends_the_duel(event_code(rec.events.current))) duel_follow_decision(duel);
  }
  if (follower_step(duel) == 1) {
    evt_dispatch(duel);
    if (play_step_running(duel)) return 1;
    set_follower_step(duel, 2);
  }
  net_send3(duel, NET_EVENT_DONE, 0, 0, 0);
  rec.net.flags &= ~net_flag::kEventHeld;
  return 1;
}

}  // namespace engine
