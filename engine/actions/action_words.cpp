/*
 * Packs the chosen action into bit fields of shared state words and reads it back. The setters
 * mask out their own field and keep the neighbouring bits, so readers and writers here must agree
 * on the shifts and masks.
 */
#include "engine/actions/action_words.h"

#include "engine/state/board_queries.h"

namespace engine {

namespace {

u16& step_word(Duel& duel) { return duel.rec.state.action_choice[1]; }

}  // namespace

ChosenAction chosen_action(const Duel& duel) {
  const DuelState& s = duel.rec.state;
  return {static_cast<u16>((s.phase_work >> 16) & card_word_bits::kIndexMask), (s.action_choice[2] >> 8) & 1,
          s.action_choice[2] >> 9, s.action_choice[3] & 0xFF, static_cast<CardHandle>(s.event_pump & 0xFF)};
}

void record_chosen_action(Duel& duel, const ChosenAction& chosen) {
  DuelState& s = duel.rec.state;
  s.phase_work = (s.phase_work & 0xFFFF) | static_cast<u32>(chosen.card_index & card_word_bits::kIndexMask) << 16;
  // The low byte is kept, bit 8 takes the player and bits 9-15 the location: player 1 at location
  // 3 adds 0x0700.
  s.action_choice[2] = static_cast<u16>((s.action_choice[2] & 0xFF) | (chosen.player & 1) << 8 | (chosen.location & 0x7F) << 9);
  s.action_choice[3] = static_cast<u16>((s.action_choice[3] & 0xFF00) | (chosen.index & 0xFF));
  s.event_pump = static_cast<u16>((s.event_pump & 0xFF00) | chosen.handle);
}

int action_code(const Duel& duel) {
  return (duel.rec.state.action_mask & action_bits::kCodeMask) >> action_bits::kCodeShift;
}

int action_step(const Duel& duel) { return duel.rec.state.action_choice[1] >> 8; }

void set_action_step(Duel& duel, int step) {
  u16& w = step_word(duel);
  w = static_cast<u16>((w & 0x00FF) | (step & 0xFF) << 8);
}

int menu_step(const Duel& duel) { return duel.rec.state.action_choice[1] & 0xFF; }

void set_menu_step(Duel& duel, int step) {
  u16& w = step_word(duel);
  w = static_cast<u16>((w & 0xFF00) | (step & 0xFF));
}

void action_end(Duel& duel) {
  duel.rec.state.action_mask &= static_cast<u16>(~action_bits::kChosen);
  // The step goes back to 0 so that the next action starts at its beginning; the menu's step in
  // the low byte stays.
  set_action_step(duel, 0);
}

bool chosen_card_still_there(const Duel& duel) {
  const ChosenAction chosen = chosen_action(duel);
  if (chosen.location > LOC_HAND) return true;
  const CardWord* card = loc_get_card_ptr(duel, chosen.player, chosen.location, chosen.index);
  // The handle is compared because another card may have moved into the same place since the
  // choice.
  return card && card_word_index(*card) != 0 && card_word_handle(*card) == chosen.handle;
}

}  // namespace engine
