/*
 * Carries card moves from the duel record to the screen's sprites, one at a time. A request
 * function writes the kind, a pending bit and step 0 into one word of the screen link, beside the
 * card and its two places, and so replaces whatever stood there. Each call of
 * duel_run_move_request then hands the link to the step function of that kind, which starts the
 * sprite work, advances the step and ends the request once the sprites are idle. Ending clears the
 * pending bit alone, so kind and step stay readable.
 */
#include "engine/flow/card_requests.h"

#include "engine/flow/screen_port.h"
#include "engine/state/board_lists.h"

namespace engine {

namespace {

// The request word holds the pending bit in bit 0, the kind in bits 1-7 and the step in bits 8-15.
constexpr u16 kPending = 1u << 0;
constexpr int kKindShift = 1;
constexpr u16 kKindMask = 0x7F << kKindShift;
constexpr int kStepShift = 8;

// The graveyard arrival plays for the steps 1-15; step 16 starts the travel.
constexpr int kTravelStep = 16;
constexpr int kArrivedStep = 17;
constexpr int kTravelSortKey = 2064;
constexpr int kRestingSortKey = 256;
constexpr int kCueTurn = 6;
constexpr int kCueTravel = 7;

// Leaves a card move for the screen in the screen link, pending until it is done.
void leave_move_request(Duel& duel, int kind, u32 value, LocationWord from, LocationWord to) {
  ScreenLink& link = duel.rec.screen_link;
  // The step bits are written as 0, so a request that replaces a half-finished one starts from its
  // beginning.
  link.move_request = static_cast<u16>(kind << kKindShift | kPending);
  link.move_card = value;
  link.move_from = from;
  link.move_to = to;
}

ScreenLink& link_of(Duel& duel) { return duel.rec.screen_link; }
void set_step(Duel& duel, int step) {
  u16& w = link_of(duel).move_request;
  w = static_cast<u16>((w & 0x00FF) | (step & 0xFF) << kStepShift);
}
void done(Duel& duel) { link_of(duel).move_request &= static_cast<u16>(~kPending); }

// The test relies on the pile codes forming one unbroken run from LOC_EXTRA_DECK to LOC_REMOVED.
bool is_pile(int location) { return location >= LOC_EXTRA_DECK && location <= LOC_REMOVED; }
bool is_token_index(const Duel& duel, int card_index) {
  // Index 0 and the negative answer for a place without a sprite are ruled out before the cast to
  // a card word.
  return card_index > 0 && card_is_token(duel, static_cast<CardWord>(card_index));
}

// The pile whose sprite is raised above the travelling card, -1 none.
int raised_pile(LocationWord to) {
  const int location = location_word_location(to), index = location_word_index(to);
  // The extra deck counts at index 0 and the deck at every index but 0; other destinations raise
  // no pile.
  if ((location == LOC_EXTRA_DECK && index == 0) || (location == LOC_DECK && index != 0)) return location;
  return -1;
}
void set_raised_pile_key(Duel& duel, LocationWord to, int key) {
  const int pile = raised_pile(to);
  if (pile >= 0)
    duel.io.screen->present(Presentation{.kind = Show::PileSortKey, .player = location_word_player(to), .a = pile, .b = key});
}

// Whether the graveyard pile sprite already shows the card leaving it.
bool grave_pile_shows(const Duel& duel, int player, int from_index, u16 card) {
  // Old duel versions ask the sprite which card it shows. Later ones compare the count with the
  // index the card left: a count of 3 against index 1 differs, so the arrival plays first.
  if (duel.rec.setup.version <= kOldDuelVersion) return duel.io.screen->grave_pile_card(player) == card;
  return duel.rec.player(player).graveyard_count == from_index;
}

void step_turn(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  const ScreenLink& link = link_of(duel);
  if (card_request_step(duel) == 0) {
    set_step(duel, 1);
    screen.play_sound_cue(kCueTurn);
    const u32 v = link.move_card;
    // Undoes make_card_turn: 0x00010301 gives player 1, zone 3, defence position, face down.
    const LocationWord at = make_location_word(v & 1, (v >> 8) & 0xFF, 0, (v >> 16) & 0xFF, (v >> 24) & 0xFF);
    screen.present(Presentation{.kind = Show::RetargetSprite, .at = at});
    return;
  }
  if (!screen.card_sprites_busy()) done(duel);
}

void step_move(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  const ScreenLink& link = link_of(duel);
  const u16 card = static_cast<u16>(link.move_card);
  const LocationWord from = link.move_from, to = link.move_to;
  const int step = card_request_step(duel);
  if (step == 0) {
    const int player = location_word_player(from);
    if (location_word_location(from) == LOC_GRAVEYARD &&
        !grave_pile_shows(duel, player, location_word_index(from), card)) {
      screen.play_sound_cue(kCueTravel);
      screen.present(Presentation{.kind = Show::PileArrive, .player = player, .card_index = card});
      set_step(duel, 1);
    } else {
      set_step(duel, kTravelStep);
    }
    return;
  }
  // These steps advance one per call without asking whether the sprites are busy, so fifteen calls
  // lead from step 1 to the travel step.
  if (step < kTravelStep) {
    set_step(duel, step + 1);
    return;
  }
  // Both remaining steps wait here: step 16 for earlier sprite work before it sets off, step 17
  // for the travel itself.
  if (screen.card_sprites_busy()) return;
  if (step == kArrivedStep) {
    set_raised_pile_key(duel, to, kRestingSortKey);
    done(duel);
    return;
  }
  const bool from_pile = is_pile(location_word_location(from));
  const bool token_to_pile = is_token_index(duel, card) && is_pile(location_word_location(to));
  // Without a sprite at the starting place there is nothing to move, and the request ends. A pile
  // is exempt, since a sprite is placed on it below.
  if (!from_pile && screen.sprite_card(from) < 0) {
    done(duel);
    return;
  }
  if (token_to_pile) {
    // The card is not shown on a pile: its sprite goes, nothing travels.
    if (!from_pile) screen.remove_sprite(from);
    done(duel);
    return;
  }
  set_raised_pile_key(duel, to, kTravelSortKey);
  // The sprite must be placed on the pile first, because move_sprite takes it from there.
  if (from_pile) screen.present(Presentation{.kind = Show::PlaceSprite, .at = from, .card_index = card});
  screen.play_sound_cue(kCueTravel);
  screen.move_sprite(from, to, false);
  set_step(duel, kArrivedStep);
}

void step_move_direct(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  const ScreenLink& link = link_of(duel);
  if (card_request_step(duel) != 0) {
    if (!screen.card_sprites_busy()) done(duel);
    return;
  }
  // Set before the early returns, so that the token case below, which leaves the request pending,
  // finishes on a later call.
  set_step(duel, 1);
  const LocationWord from = link.move_from, to = link.move_to;
  const bool from_pile = is_pile(location_word_location(from));
  int card = static_cast<u16>(link.move_card);
  if (!from_pile) {
    // Off the piles, the card the sprite shows replaces the requested one in the token test.
    card = screen.sprite_card(from);
    if (card < 0) {
      done(duel);
      return;
    }
  }
  if (is_token_index(duel, card) && is_pile(location_word_location(to))) {
    if (!from_pile) screen.remove_sprite(from);
    return;
  }
  if (from_pile) screen.present(Presentation{.kind = Show::PlaceSprite, .at = from, .card_index = static_cast<u16>(card)});
  screen.move_sprite(from, to, true);
}

void step_appear(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  const ScreenLink& link = link_of(duel);
  if (card_request_step(duel) == 0) {
    set_step(duel, 1);
    screen.present(Presentation{.kind = Show::PlaceSprite, .at = link.move_to, .card_index = static_cast<u16>(link.move_card)});
    return;
  }
  if (!screen.card_sprites_busy()) done(duel);
}

void step_swap(Duel& duel) {
  ScreenPort& screen = *duel.io.screen;
  const ScreenLink& link = link_of(duel);
  if (card_request_step(duel) == 0) {
    set_step(duel, 1);
    // Unless both places have a sprite nothing is exchanged, but the request still runs to its
    // end.
    if (screen.sprite_card(link.move_from) >= 0 && screen.sprite_card(link.move_to) >= 0)
      screen.swap_sprites(link.move_from, link.move_to);
    return;
  }
  if (!screen.card_sprites_busy()) done(duel);
}

using RequestStep = void (*)(Duel&);
// Indexed by kind, so the order must follow CardRequestKind. The null at 0 is not reached, because
// duel_run_move_request rejects kind 0.
constexpr RequestStep kRequestSteps[] = {nullptr, step_turn, step_turn, step_move, step_move_direct, step_appear, step_swap};

}  // namespace

void duel_request_card_turn(Duel& duel, int kind, u32 turn_value) {
  const ScreenLink& link = link_of(duel);
  // Any kind other than CARD_REQUEST_TURN_2 becomes CARD_REQUEST_TURN. A turn needs no places, so
  // the link's old ones are written back unchanged.
  leave_move_request(duel, kind == CARD_REQUEST_TURN_2 ? CARD_REQUEST_TURN_2 : CARD_REQUEST_TURN, turn_value, link.move_from, link.move_to);
}

int duel_request_card_move(Duel& duel, u16 card_index, LocationWord from, LocationWord to) {
  leave_move_request(duel, CARD_REQUEST_MOVE, card_index, from, to);
  return link_of(duel).move_request;
}

void duel_request_card_move_direct(Duel& duel, u16 card_index, LocationWord from, LocationWord to) {
  leave_move_request(duel, CARD_REQUEST_MOVE_DIRECT, card_index, from, to);
}

void duel_request_card_appear(Duel& duel, u16 card_index, LocationWord at) {
  leave_move_request(duel, CARD_REQUEST_APPEAR, card_index, at, at);
}

void duel_request_card_swap(Duel& duel, LocationWord from, LocationWord to) {
  leave_move_request(duel, CARD_REQUEST_SWAP, link_of(duel).move_card, from, to);
}

bool card_request_pending(const Duel& duel) { return duel.rec.screen_link.move_request & kPending; }
int card_request_kind(const Duel& duel) { return (duel.rec.screen_link.move_request & kKindMask) >> kKindShift; }
int card_request_step(const Duel& duel) { return duel.rec.screen_link.move_request >> kStepShift; }

int duel_run_move_request(Duel& duel) {
  const int kind = card_request_kind(duel);
  // The range check keeps the table index within 1-6. A pending word with another kind is left as
  // it is.
  if (!card_request_pending(duel) || kind < CARD_REQUEST_TURN || kind > CARD_REQUEST_SWAP) return 0;
  kRequestSteps[kind](duel);
  // The call that finishes a request also returns 1; the next one returns 0.
  return 1;
}

}  // namespace engine
