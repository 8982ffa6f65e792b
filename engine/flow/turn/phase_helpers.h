// What the turn steps and their card checks share: the sub-step and check
// words, and the words the phase rules use for their acts.
#pragma once

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/chain.h"
#include "engine/actions/zone_send.h"
#include "engine/flow/flow_steps.h"
#include "engine/flow/turn/phase_work.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"

namespace engine::turn {

inline int sub_step(const Duel& duel) { return duel.rec.state.phase_word >> 8; }
inline void set_sub_step(Duel& duel, int s) {
  u16& w = duel.rec.state.phase_word;
  w = static_cast<u16>((w & 0x00FF) | ((s & 0xFF) << 8));
}

inline int check_index(const Duel& duel) { return duel.rec.state.phase_work & phase_work::kCheckIndexMask; }
inline int check_counter(const Duel& duel) {
  return static_cast<int>((duel.rec.state.phase_work & phase_work::kCounterMask) >> phase_work::kCounterShift);
}
inline void set_check_counter(Duel& duel, int c) {
  u32& w = duel.rec.state.phase_work;
  w = (w & ~phase_work::kCounterMask) | ((static_cast<u32>(c) << phase_work::kCounterShift) & phase_work::kCounterMask);
}
inline void set_check_index(Duel& duel, int i) {
  u32& w = duel.rec.state.phase_work;
  w = (w & ~phase_work::kCheckIndexMask) | (static_cast<u32>(i) & phase_work::kCheckIndexMask);
}
// Clears the running check and its counter; the end-after-battle bit stays.
inline void clear_check_state(Duel& duel) {
  duel.rec.state.phase_work &= ~(phase_work::kCheckIndexMask | phase_work::kCounterMask);
}

inline bool turn_skipped(const Duel& duel, int player) { return player_status(duel, player, turn_status::kTurnSkipped); }

inline const FlowSteps& flow_steps(const Duel& duel) {
  static const FlowSteps none{};
  return duel.io.steps ? *duel.io.steps : none;
}

// Shows the activation of the card in a zone.
inline void show_zone(Duel& duel, int player, int zone) {
  evt_show_activation(duel, player, zone_card_index(duel, player, zone), zone);
}
// Destroys the card in a zone with a card as the cause.
inline int destroy_zone(Duel& duel, int player, int zone, CardNumber cause_number) {
  return zone_destroy_one_as(duel, player, zone, 0, card_index_of(duel, cause_number));
}
// Queues the effect of the card in a zone for the player.
inline void queue_zone_effect(Duel& duel, int player, int zone, int code = 0) {
  const CardWord card = zone_record(duel, player, zone).card;
  chain_queue_effect(duel, make_trigger_word(card_word_index(card), zone, TRIGGER_FROM_ZONE, code, player),
                     card_word_handle(card));
}
// Queues the effect of a card that is not on the field.
inline void queue_card_effect_at(Duel& duel, int player, CardWord card, int location) {
  chain_queue_effect(duel, make_trigger_word(card_word_index(card), location, TRIGGER_FROM_ELSEWHERE, 0, player),
                     card_word_handle(card));
}

// Walks zones first..last of one player with the check counter (zones passed
// so far): at the first zone holding an active card of the number for which
// `act` answers true, the counter passes it and the check answers 0; past the
// last zone it answers 1.
template <typename Act>
int walk_zones(Duel& duel, int player, int first, int last, CardNumber card_number, Act act) {
  for (int zone = first + check_counter(duel); zone <= last; ++zone) {
    if (!zone_is_active_number(duel, player, zone, card_number)) continue;
    if (!act(zone)) continue;
    set_check_counter(duel, zone - first + 1);
    return 0;
  }
  return 1;
}

// The same over the zones of both players, `first_player`'s first.
template <typename Act>
int walk_both_sides(Duel& duel, int first_player, int first, int last, CardNumber card_number, Act act) {
  const int per_side = last - first + 1;
  for (int c = check_counter(duel); c < 2 * per_side; ++c) {
    const int player = c < per_side ? first_player : opponent_of(first_player);
    const int zone = first + c % per_side;
    if (!zone_is_active_number(duel, player, zone, card_number)) continue;
    if (!act(player, zone)) continue;
    set_check_counter(duel, c + 1);
    return 0;
  }
  return 1;
}

}  // namespace engine::turn
