// The step word of the event being played, as every playback handler reads
// and writes it: bits 0-6 the handler's step, bits 7-13 a sub-counter that a
// frame wait raises once per call, bit 14 running. Shared by the engine's
// own handlers and the handlers of the codes the duel screen presents.
#pragma once

#include "engine/flow/event_queue.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/screen_port.h"
#include "engine/state/board_basics.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/flags.h"
#include "engine/state/record_numbers.h"

namespace engine::handler {

inline DuelEvent& current(Duel& duel) { return duel.rec.events.current; }
inline int player_of(const Duel& duel) { return event_player(duel.rec.events.current); }
inline int step(const Duel& duel) { return duel.rec.events.play_step & play_step::kStepMask; }
// The step wraps within its 7 bits; the rest of the word is kept.
inline void set_step(Duel& duel, int s) {
  u32& w = duel.rec.events.play_step;
  w = (w & ~play_step::kStepMask) | (static_cast<u32>(s) & play_step::kStepMask);
}
inline void next(Duel& duel) { set_step(duel, step(duel) + 1); }
inline void finish(Duel& duel) { play_step_finish(duel); }

inline int counter(const Duel& duel) {
  return static_cast<int>((duel.rec.events.play_step & play_step::kCounterMask) >> play_step::kCounterShift);
}
inline void set_counter(Duel& duel, int value) {
  u32& w = duel.rec.events.play_step;
  w = (w & ~play_step::kCounterMask) | ((static_cast<u32>(value) << play_step::kCounterShift) & play_step::kCounterMask);
}
inline void reset_counter(Duel& duel) { set_counter(duel, 0); }

// One call of an n-frame wait: the sub-counter rises by one; true on the
// n-th call since the counter was reset (n at most 127).
inline bool frames_elapsed(Duel& duel, int n) {
  set_counter(duel, counter(duel) + 1);
  return counter(duel) >= n;
}

// The waits: true while the handler must stay in its step.
inline bool effects_busy(const Duel& duel) { return duel.io.screen->any_duel_effect_alive(); }
inline bool sprites_busy(const Duel& duel) { return duel.io.screen->sprites_busy(); }

// The engine's steps of the duel; an unassembled duel has none.
inline const FlowSteps& flow_steps(const Duel& duel) {
  static const FlowSteps none{};
  return duel.io.steps ? *duel.io.steps : none;
}

// The last step of many handlers: finish once nothing is busy any more.
inline void finish_when_effects_idle(Duel& duel) {
  if (!effects_busy(duel)) finish(duel);
}
inline void finish_when_sprites_idle(Duel& duel) {
  if (!sprites_busy(duel)) finish(duel);
}

inline CardWord& animated(Duel& duel) { return duel.rec.events.animated_card; }

// Position words of card-move requests and presentations.
inline LocationWord pile(int player, int location, int index, bool face_up) {
  return make_location_word(player, location, index, false, face_up);
}
// A zone as (player, 0, zone) with the card's position and face bits.
inline LocationWord zone_word(const ZoneRecord& z, int player, int zone) {
  return make_location_word(player, 0, zone, z.state & zone_state::kDefence, z.state & zone_state::kFaceUp);
}

// The position word of a card where it lies: a zone in its row form, a
// battle copy at index 255, the deck at index 0 and the other piles at 1, a
// hand entry at its index; defence and face bits as the board has them.
inline LocationWord place_word(const Duel& duel, int player, int location, int index) {
  const bool defence = loc_is_defence(duel, player, location, index);
  const bool face_up = loc_is_visible(duel, player, location, index);
  if (location <= kFieldZone && location_is_zone(location, index)) {
    const int zone = location + index;
    const int row = zone >= kFieldZone ? kFieldZone : zone >= LOC_SPELL_ZONE ? LOC_SPELL_ZONE : 0;
    return make_location_word(player, row, zone - row, defence, face_up);
  }
  if (location <= kFieldZone) return make_location_word(player, location, 255, defence, face_up);
  const int shown_index = location == LOC_HAND ? index : location == LOC_DECK ? 0 : 1;
  return make_location_word(player, location, shown_index, false, face_up);
}

// A monster that leaves its owner's monster zone for the owner's graveyard
// marks the owner (tokens excepted).
inline void mark_monster_loss(Duel& duel, int owner, CardWord card) {
  if (!card_is_token(duel, card)) duel.rec.player(owner).status_flags() |= status_flag::kMonsterSentToGraveThisTurn;
}

inline void show(const Duel& duel, const Presentation& what) { duel.io.screen->present(what); }

// The card index of the card number an event parameter (1-3) carries in
// bits 0-11 (the bits above are the rest of its card word).
inline u16 event_card_index(const Duel& duel, const DuelEvent& e, int param) {
  return card_index_of(duel, event_carried_number(e, param));
}

// The card an event carries in parameters `low` and low + 1: the card number
// in bits 0-11 of the low half, the rest of the card word as it was.
inline CardWord carried(const Duel& duel, const DuelEvent& e, int low) {
  const u16 index = event_card_index(duel, e, low);
  return (static_cast<u32>(event_param(e, low + 1)) << 16) | (event_param(e, low) & ~card_word_bits::kIndexMask) | index;
}

}  // namespace engine::handler
