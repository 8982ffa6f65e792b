// The card events the duel screen presents: placing, summoning, activation,
// moving, destroying, turning, piles, hand, counters and flags. A number in a
// comment before a step is the handler's step.
#include <algorithm>
#include <array>

#include "engine/flow/card_requests.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/handler_steps.h"
#include "engine/flow/screen_events.h"
#include "engine/state/board_queries.h"
#include "engine/state/deck.h"
#include "engine/state/duel_random.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

using namespace handler;

// Cue numbers go to play_sound_cue. The numbers from kBlink to kAnimateCountdown travel in a
// different field, as the kind that animate() puts in an AnimateSprite presentation, so the two
// groups may overlap without clashing.
constexpr int kCueTurn = 6;
constexpr int kCueTravel = 7;
constexpr int kBlink = 1;
constexpr int kAnimateShuffled = 5;
constexpr int kAnimateCounter = 3;
constexpr int kAnimateCountdown = 4;

// These range tests guard array indexing. Zones and locations are cut out of event parameters, so
// a handler runs the matching test before it touches a record and finishes the event when the test
// fails.
bool is_monster_zone(int zone) { return zone >= 0 && zone < kMonsterZoneCount; }
// The field zone is left out on purpose. A handler that accepts it as well, such as
// play_spell_from_hand_w, has to test for it separately.
bool is_spell_zone(int zone) { return zone >= LOC_SPELL_ZONE && zone < kFieldZone; }
bool is_board_zone(int zone) { return zone >= 0 && zone <= kFieldZone; }
// Covers board zones, hand and piles in one range. It has to pass before loc_get_card_ptr or
// loc_put_card is given a location taken from an event.
bool is_place(int location) { return location >= 0 && location <= LOC_REMOVED; }
bool is_pile(int location) { return location >= LOC_EXTRA_DECK && location <= LOC_REMOVED; }

bool is_monster(const Duel& duel, u16 index) { return duel.facts().is_monster(index); }

// The word reflects the zone's record at the time of the call. Callers therefore take it after
// placing a card when they want the new position, and before removing one when they want the old
// position.
LocationWord zone_pos(const Duel& duel, int player, int zone) { return place_word(duel, player, zone, 0); }
// The face_up argument decides which side the picture shows when it leaves the hand. Callers pass
// true when the card was already visible or is about to be played face up.
LocationWord hand_pos(int player, int index, bool face_up) {
  return make_location_word(player, LOC_HAND, index, false, face_up);
}

void react(const Duel& duel, Show kind, int player, int a = 0) {
  show(duel, Presentation{.kind = kind, .player = player, .a = a});
}
// A reaction to a card.
void react_to(const Duel& duel, Show kind, int player, CardNumber number) {
  show(duel, Presentation{.kind = kind, .player = player, .number = number});
}
// Leaving card at 0 presents an effect tied to the place alone, as the set effect of a face-down
// card does, where naming the card would serve no purpose.
void effect_at(const Duel& duel, Show kind, LocationWord at, u16 card = 0) {
  show(duel, Presentation{.kind = kind, .at = at, .card_index = card});
}
void show_detail(const Duel& duel, u16 card) { show(duel, Presentation{.kind = Show::ShowCardDetail, .card_index = card}); }
void animate(const Duel& duel, LocationWord at, int kind, int timer) {
  show(duel, Presentation{.kind = Show::AnimateSprite, .at = at, .a = kind, .b = timer});
}
// Without an activation shown on the board, the large card picture; the
// card goes to the detail window either way.
void show_picture_unless_shown(const Duel& duel, bool shown, u16 card) {
  // The shown argument is the caller's finding that some sprite on the board already carried the
  // activation effect. The large picture is the fallback for cards that have no matching sprite,
  // for example one in the deck.
  if (!shown) show(duel, Presentation{.kind = Show::CardPicture, .card_index = card});
  show_detail(duel, card);
}

// The reaction to the card an event's first parameter names.
void reveal_reaction(const Duel& duel, int player, const DuelEvent& e) {
  // Spells and traps pass without a reaction here. The following step still waits for the effects
  // to be idle, which then costs no extra time.
  if (is_monster(duel, event_card_index(duel, e, 1))) react_to(duel, Show::ReactCardRevealed, player, event_number(e, 1));
}

// Turns wait on a request: kind 1 or 2 with the zone's new position.
void request_turn(Duel& duel, int kind, int player, int zone, bool defence, bool face_up) {
  // This posts the request and leaves the zone record alone. The handler is not called again while
  // the request runs, so callers change the state bits in their next step, once the sprite has
  // finished turning.
  duel_request_card_turn(duel, kind, make_card_turn(player, zone, defence, face_up));
}

// The graveyard-top step: a card of the player's graveyard that is not its
// top entry moves to the top and slides onto the pile. By handle when one is
// given (nonzero), else by the card number of the event's first parameter.
// True when it moved.
bool grave_top_step(Duel& duel, int player, const DuelEvent& e, int handle) {
  const PlayerBlock& pb = duel.rec.player(player);
  if (pb.graveyard_count == 0) return false;
  // Moving an entry to the top does not change the count, so this index names the old top during
  // the tests and the moved card afterwards.
  const int top = pb.graveyard_count - 1;
  if (handle != 0) {
    // A handle names one physical card, so a second copy of the same card on top does not count as
    // a match. A negative result means the card is not in this graveyard.
    const int at = grave_find_handle(duel, player, static_cast<CardHandle>(handle));
    if (at < 0 || at == top) return false;
    grave_move_handle_to_top(duel, player, static_cast<CardHandle>(handle));
  } else {
    const u16 index = event_card_index(duel, e, 1);
    if (index == 0 || grave_count_number(duel, player, event_number(e, 1)) == 0) return false;
    // Without a handle, copies cannot be told apart. If the top entry already has this card index,
    // there is nothing to move.
    if (card_word_index(pb.graveyard[top]) == index) return false;
    grave_move_to_top(duel, player, index);
  }
  duel.io.screen->play_sound_cue(kCueTravel);
  // pb is a reference into the records, so this reads the card that was just moved up, not the one
  // that was on top before.
  show(duel, Presentation{.kind = Show::PileArrive, .player = player, .card_index = card_word_index(pb.graveyard[top])});
  return true;
}

// ---- placing and summoning ------------------------------------------------

void play_card_put(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1 & 0xFF;
  // The first parameter packs the zone in its low byte, face up in bit 8 and defence in bit 9. For
  // example, 0x0302 puts the card face up in defence in zone 2.
  const bool face_up = e.param1 & 0x100, defence = e.param1 & 0x200;
  // The pattern of the handlers here: one call per tick, with the position in the event kept in
  // the step word. next() moves on for the following tick, a plain return repeats the same step
  // and so waits, and finish() ends the event. Locals are rebuilt on each call, so whatever must
  // survive a tick is kept in the duel's records, through animated() for example.
  switch (step(duel)) {
    case 0: {
      if (!is_monster_zone(zone)) return finish(duel);
      const CardWord card = carried(duel, e, 2);
      zone_place_monster(duel, p, zone, card, defence, face_up);
      show(duel, Presentation{.kind = Show::PlaceSprite, .at = zone_pos(duel, p, zone), .card_index = card_word_index(card)});
      return next(duel);
    }
    // A tick without work, so the idle test below runs no earlier than the third call, after the
    // screen has had time to take up the new sprite.
    case 1: return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// Places a card with a fresh serial and finishes in the same call, without any wait. A zone off
// the board or a card index of 0 changes nothing.
void play_place_card(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  const u16 index = event_card_index(duel, e, 2);
  if (is_board_zone(zone) && index != 0) {
    const CardWord card = card_with_new_serial(duel, p, make_card_word(index, p) | card_word_bits::kSummonMark);
    // For a monster the third parameter is read as two decimal digits: nonzero units mean defence,
    // and zero tens mean face up. So 0 is face-up attack, 1 is face-up defence and 11 is face-down
    // defence.
    if (is_monster_zone(zone)) {
      zone_place_monster(duel, p, zone, card, e.param3 % 10 != 0, e.param3 / 10 == 0);
    } else {
      // Off the monster row the digits have no separate meaning: 0 is face up and any other value
      // is face down.
      zone_place_spell_trap(duel, p, zone, card, e.param3 == 0);
    }
    show(duel, Presentation{.kind = Show::PlaceSprite, .at = zone_pos(duel, p, zone), .card_index = index});
  }
  finish(duel);
}

// The wide forms of codes 196 and 197: p2 hand index | zone << 8.
struct FromHand {
  int hand_index;
  int zone;
};
// For example, 0x0203 names hand index 3 and zone 2. Both parts come out between 0 and 255, so
// hand_entry_ok needs to test only the upper bound.
FromHand from_hand(const DuelEvent& e) { return {e.param2 & 0xFF, e.param2 >> 8}; }
bool hand_entry_ok(const Duel& duel, int player, int index) { return index < duel.rec.player(player).hand_count; }

// Moves a monster from hand to zone: check, change the records and request the move, play the set
// effect, wait. The narrow form of the event ends up here too, after its parameters are unpacked.
void play_monster_from_hand_w(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const auto [hand_index, zone] = from_hand(e);
  const bool face_up = e.param3 & 0xFF, defence = e.param3 >> 8;
  switch (step(duel)) {
    case 0:
      // The hand index is tested at this step alone. Step 1 takes the card out, so repeating the
      // test later could fail on a hand that has become shorter.
      if (!is_monster_zone(zone) || !hand_entry_ok(duel, p, hand_index)) return finish(duel);
      return next(duel);
    case 1: {
      // Visibility has to be read before the removal, because afterwards this index no longer
      // names the card.
      const bool was_visible = loc_is_visible(duel, p, LOC_HAND, hand_index);
      // The card word is copied into the duel's record first. It feeds the placement and the
      // request below, after its hand entry is gone.
      animated(duel) = duel.rec.player(p).hand[hand_index];
      loc_remove_card(duel, p, LOC_HAND, hand_index);
      zone_place_monster(duel, p, zone, animated(duel), defence, face_up);
      duel_request_card_move(duel, card_word_index(animated(duel)), hand_pos(p, hand_index, was_visible || face_up),
                             make_location_word(p, 0, zone, defence, face_up));
      // Marks the face-up monster's effects as pending. play_effect_show passes over zones that
      // carry this mark.
      if (face_up) zone_write_flag(duel, p, zone, zone_bit::kEffectsPending, true);
      return next(duel);
    }
    case 2:
      // This step is reached once the move request has run, so the set effect plays where the card
      // has landed.
      if (!face_up) effect_at(duel, Show::SetEffect, zone_pos(duel, p, zone));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// Rewrites the narrow parameters into the wide form in place, then lets the wide handler do the
// work. The rewrite belongs to step 0 alone, since a second pass would unpack values that are
// already wide.
void play_monster_from_hand(Duel& duel) {
  DuelEvent& e = current(duel);
  if (step(duel) == 0) {
    const int packed = e.param2 & 0xFF, flags = e.param2 >> 8;
    // The high nibble is the hand index and the low nibble the zone. For example, 0x32 becomes
    // 0x0203: hand index 3, zone 2.
    e.param2 = static_cast<u16>((packed >> 4) | (packed & 0xF) << 8);
    // Flag bit 0 is face up and bit 1 is defence. With both set, the third parameter becomes
    // 0x0101, one byte for each.
    e.param3 = static_cast<u16>((flags & 1) | ((flags >> 1) & 1) << 8);
  }
  play_monster_from_hand_w(duel);
}

void play_spell_from_hand_w(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  auto [hand_index, named_zone] = from_hand(e);
  // quiet suppresses the reactions and the pending mark of a face-up play. The move and the set
  // effect of a face-down card take place regardless.
  const bool face_up = e.param3 & 0xFF, quiet = e.param3 >> 8;
  // Values 0 to 4 count along the spell row, so 2 means LOC_SPELL_ZONE + 2. Larger values are
  // taken as a zone number already and have to pass the range test at step 0.
  int zone = named_zone <= 4 ? LOC_SPELL_ZONE + named_zone : named_zone;
  if (hand_entry_ok(duel, p, hand_index)) {
    const u16 index = card_word_index(duel.rec.player(p).hand[hand_index]);
    const PrintedCard printed = duel.facts().printed(index);
    // A field spell is placed in the field zone whatever zone the event names.
    if (printed.type == kTypeSpell && printed.subtype == kSubtypeField) zone = kFieldZone;
  }
  const CardNumber number = event_number(e, 1);
  switch (step(duel)) {
    case 0:
      if (!is_spell_zone(zone) && zone != kFieldZone) return finish(duel);
      if (!hand_entry_ok(duel, p, hand_index)) return finish(duel);
      if (!quiet) {
        if (face_up) {
          react_to(duel, Show::ReactSpellTrapPlayed, p, number);
        } else {
          react(duel, Show::ReactSpellSet, p);
        }
      }
      return next(duel);
    case 1: {
      // Waits for the reaction started in step 0 before the card leaves the hand. In a quiet play
      // no reaction was started here.
      if (effects_busy(duel)) return;
      const bool was_visible = loc_is_visible(duel, p, LOC_HAND, hand_index);
      animated(duel) = duel.rec.player(p).hand[hand_index];
      loc_remove_card(duel, p, LOC_HAND, hand_index);
      zone_place_spell_trap(duel, p, zone, animated(duel), face_up);
      duel_request_card_move(duel, card_word_index(animated(duel)), hand_pos(p, hand_index, was_visible || face_up),
                             place_word(duel, p, zone, 0));
      if (!quiet && face_up) zone_write_flag(duel, p, zone, zone_bit::kEffectsPending, true);
      // Set for quiet plays as well, unlike the pending mark above. play_position_set clears it
      // when the card is turned up later.
      if (face_up) zone_record(duel, p, zone).zone_flags |= zone_flag::kPlayedFromHand;
      return next(duel);
    }
    case 2:
      if (!face_up) {
        effect_at(duel, Show::SetEffect, zone_pos(duel, p, zone));
      } else if (!quiet) {
        react_to(duel, Show::ReactCardRevealed, p, number);
      }
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// The spell counterpart of play_monster_from_hand, with the same rule that the rewrite happens at
// step 0 alone.
void play_spell_from_hand(Duel& duel) {
  DuelEvent& e = current(duel);
  if (step(duel) == 0) {
    const int packed = e.param2 & 0xFF, face_up = (e.param2 >> 8) & 1;
    e.param2 = static_cast<u16>((packed >> 4) | (packed & 0xF) << 8);
    // Face up comes from bit 8 of the second parameter, and the low byte of the third moves up to
    // become quiet. With p2 0x0121 and p3 0 the result is p2 0x0102 and p3 0x0001: hand index 2,
    // zone 1, face up, not quiet.
    e.param3 = static_cast<u16>(face_up | (e.param3 & 0xFF) << 8);
  }
  play_spell_from_hand_w(duel);
}

// Presentation alone: no record is changed, and the zone number is needed just to aim the effect.
// A third parameter of 2 selects the special summon effect.
void play_summon(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param2;
  switch (step(duel)) {
    case 0:
      if (!is_monster_zone(zone)) return finish(duel);
      return next(duel);
    case 1:
      if (effects_busy(duel)) return;
      effect_at(duel, e.param3 == 2 ? Show::SpecialSummonEffect : Show::SummonEffect, zone_pos(duel, p, zone));
      show_detail(duel, event_card_index(duel, e, 1));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// Summons a card found by its handle wherever it lies. The effect starts first, the card follows
// after eight frames, and the records change in the same step that requests the move.
void play_special_summon_by_serial(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int to_player = e.param1 & 1, zone = e.param1 >> 8;
  const CardHandle handle = static_cast<CardHandle>(e.param2);
  const LocationWord to = make_location_word(to_player, 0, zone, e.param3 >> 8, e.param3 & 0xFF);
  switch (step(duel)) {
    case 0: {
      if (!is_monster_zone(zone)) return finish(duel);
      if (effects_busy(duel)) return;
      const u16 card = duel_card_index_by_handle(duel, handle);
      effect_at(duel, Show::SpecialSummonEffect, to, card);
      show_detail(duel, card);
      // The frame count starts here so that step 1 can measure from the start of the effect.
      reset_counter(duel);
      return next(duel);
    }
    case 1:
      if (frames_elapsed(duel, 8)) next(duel);
      return;
    case 2: {
      // The lookup is repeated here instead of keeping a position from step 0, and a card that can
      // no longer be found ends the event without changing any record.
      const u32 found = duel_find_card_by_handle(duel, handle);
      if (found == kCardNotFound) return finish(duel);
      // Bit 0 is the player, bits 8-15 the location and the upper half the index. For example,
      // 0x00030D01 is player 1, location 13, index 3.
      const int fp = found & 1, fl = (found >> 8) & 0xFF, fi = static_cast<int>(found >> 16);
      const CardWord* card = loc_get_card_ptr(duel, fp, fl, fi);
      if (!card) return finish(duel);
      // The pointer leads into the records, so the word has to be copied out before
      // loc_remove_card changes the place it points to.
      animated(duel) = *card;
      const LocationWord from = place_word(duel, fp, fl, fi);
      loc_remove_card(duel, fp, fl, fi);
      // The third parameter goes through unchanged as the placement argument. Its layout, face up
      // in the low byte and defence in the high byte, matches the argument that play_move_card
      // builds.
      loc_put_card(duel, to_player, zone, e.param3, animated(duel));
      duel_request_card_move_direct(duel, card_word_index(animated(duel)), from, to);
      zone_write_flag(duel, to_player, zone, zone_bit::kEffectsPending, true);
      return next(duel);
    }
    default:
      return finish_when_effects_idle(duel);
  }
}

void play_special_summon_from_pile(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int location = e.param1 & 0xF, zone = e.param1 >> 12;
  const bool face_up = e.param1 & 0x100, defence = e.param1 & 0x200;
  // Decides how bits 4-7 of the first parameter are read. From kOldDuelVersion on, every place
  // from the extra deck to the graveyard counts as a pile, while older duels treat the graveyard
  // alone that way. Duels of both kinds depend on this test to find the right source.
  const bool pile_source = duel.rec.setup.version >= kOldDuelVersion ? (location >= LOC_EXTRA_DECK && location <= LOC_GRAVEYARD)
                                                                      : location == LOC_GRAVEYARD;
  const int from_player = pile_source ? (e.param1 >> 4) & 1 : p;
  // If bits 4-7 hold 3, a pile source means player 1's pile, because just the lowest of them is
  // used, while any other source means index 3 in the acting player's own place.
  const int from_index = pile_source ? 1 : (e.param1 >> 4) & 0xF;
  const CardWord card = carried(duel, e, 2);
  const LocationWord to = make_location_word(p, 0, zone, defence, face_up);
  switch (step(duel)) {
    case 0:
      if (!is_monster_zone(zone)) return finish(duel);
      return next(duel);
    case 1:
      // The effect of step 1 must not start over one that is still running, so this step repeats
      // until the screen is idle.
      if (effects_busy(duel)) return;
      effect_at(duel, Show::SpecialSummonEffect, to, card_word_index(card));
      show_detail(duel, card_word_index(card));
      reset_counter(duel);
      return next(duel);
    case 2:
      if (frames_elapsed(duel, 8)) next(duel);
      return;
    case 3:
      duel_request_card_move_direct(duel, card_word_index(card), make_location_word(from_player, location, from_index, false, true), to);
      return next(duel);
    default:
      if (effects_busy(duel)) return;
      hand_compact(duel, p);
      // The zone is filled after the picture has arrived and the effects have ended. Until then
      // the card is known from the event's parameters, which is why it is unpacked again on every
      // call.
      zone_place_monster(duel, p, zone, card, defence, face_up);
      return finish(duel);
  }
}

// Summons a card that comes from no other place: it gets a new serial, enters the records at once,
// and its sprite appears after eight frames.
void play_special_summon_new(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1 >> 12;
  const bool face_up = e.param1 & 0x100, defence = e.param1 & 0x200;
  switch (step(duel)) {
    case 0: {
      if (!is_monster_zone(zone)) return finish(duel);
      zone_place_monster(duel, p, zone, card_with_new_serial(duel, p, carried(duel, e, 2)), defence, face_up);
      ZoneRecord& z = zone_record(duel, p, zone);
      // Added after the placement, so that the placement cannot overwrite them.
      z.zone_flags |= zone_flag::kSummonedWithFlag | zone_flag::kPositionLockedThisTurn;
      effect_at(duel, Show::SpecialSummonEffect, zone_pos(duel, p, zone), card_word_index(z.card));
      show_detail(duel, card_word_index(z.card));
      reset_counter(duel);
      return next(duel);
    }
    case 1:
      if (frames_elapsed(duel, 8)) next(duel);
      return;
    case 2:
      // There is no source to travel from, so the request is for the card to appear in its zone.
      // The card is read back from the record filled in step 0.
      duel_request_card_appear(duel, card_word_index(zone_record(duel, p, zone).card), zone_pos(duel, p, zone));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// ---- activation, reveal and focus -------------------------------------------

void play_activate(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const u16 card = event_card_index(duel, e, 1);
  // The high byte is a handle, and 0 means that none is given. In that case the third parameter is
  // used as the index directly.
  const int location = e.param2 & 0xFF, handle = e.param2 >> 8;
  if (!is_place(location)) return finish(duel);
  int index = e.param3;
  if (handle != 0) {
    const u32 found = duel_find_card_by_handle(duel, static_cast<CardHandle>(handle));
    // A handle counts if the card is still with the named player and in the named location.
    // Otherwise the index becomes -1, which skips the effect on the board and leads to the large
    // picture.
    index = found != kCardNotFound && (found & 1) == static_cast<u32>(p) && ((found >> 8) & 0xFF) == static_cast<u32>(location)
                ? static_cast<int>(found >> 16)
                : -1;
  }
  if (location == LOC_GRAVEYARD && grave_count_number(duel, p, event_number(e, 1)) == 0) index = -1;
  switch (step(duel)) {
    case 0:
      // Brings the card to the top of the pile so that the pile's sprite can show it by step 2.
      // The result is not needed, since step 1 waits on the sprites in either case.
      if (location == LOC_GRAVEYARD) grave_top_step(duel, p, e, handle);
      return next(duel);
    case 1:
      if (sprites_busy(duel)) return;
      reveal_reaction(duel, p, e);
      return next(duel);
    case 2: {
      if (effects_busy(duel)) return;
      bool shown = false;
      if (index >= 0) {
        // Piles are addressed by the fixed index 1, the hand by the card's own index. A board
        // place goes through place_word, so its word carries the current position.
        const LocationWord at = is_pile(location) || location == LOC_HAND ? make_location_word(p, location, is_pile(location) ? 1 : index)
                                                                           : place_word(duel, p, location, index);
        // Among the piles, the graveyard alone is asked which card it shows. The others yield -1,
        // which matches no card, so an activation there uses the large picture.
        const int on_sprite = is_pile(location) ? (location == LOC_GRAVEYARD ? duel.io.screen->grave_pile_card(p) : -1)
                                                : duel.io.screen->sprite_card(at);
        if (on_sprite == card) {
          effect_at(duel, Show::ActivateEffect, at, card);
          shown = true;
        }
      }
      show_picture_unless_shown(duel, shown, card);
      return next(duel);
    }
    default:
      return finish_when_effects_idle(duel);
  }
}

// Changes no record. The picture waits until the reaction has ended, so that the two do not
// overlap.
void play_card_reveal(Duel& duel) {
  const DuelEvent& e = current(duel);
  switch (step(duel)) {
    case 0:
      reveal_reaction(duel, player_of(duel), e);
      return next(duel);
    case 1:
      if (effects_busy(duel)) return;
      show(duel, Presentation{.kind = Show::CardPicture, .card_index = event_card_index(duel, e, 1)});
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// Plays the activation effect on every face-up copy of the card that qualifies, not just the first
// one found, and falls back to the large picture when there is none.
void play_effect_show(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const u16 card = event_card_index(duel, e, 1);
  switch (step(duel)) {
    case 0:
      reveal_reaction(duel, p, e);
      return next(duel);
    case 1: {
      if (effects_busy(duel)) return;
      const bool monster = is_monster(duel, card);
      const int first = monster ? 0 : LOC_SPELL_ZONE, last = monster ? kMonsterZoneCount - 1 : kFieldZone;
      bool shown = false;
      for (int q = 0; q < 2; ++q) {
        // With a second parameter of 0 the other player's side is left out. Any other value
        // searches both sides.
        if (q != p && e.param2 == 0) continue;
        for (int zone = first; zone <= last; ++zone) {
          const ZoneRecord& z = zone_record(duel, q, zone);
          if (card_word_index(z.card) != card || !(z.state & zone_state::kFaceUp)) continue;
          // Copies whose effects are pending or negated are skipped.
          if (z.zone_flags & (zone_flag::kEffectsPending | zone_flag::kEffectsNegated)) continue;
          const LocationWord at = zone_pos(duel, q, zone);
          // A negative answer means that no sprite stands there, so there would be nothing to play
          // the effect on.
          if (duel.io.screen->sprite_card(at) < 0) continue;
          effect_at(duel, Show::ActivateEffect, at, card);
          shown = true;
        }
      }
      show_picture_unless_shown(duel, shown, card);
      return next(duel);
    }
    default:
      return finish_when_effects_idle(duel);
  }
}

void play_show_card_info(Duel& duel) {
  show_detail(duel, event_card_index(duel, current(duel), 1));
  finish(duel);
}

void play_card_highlight(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = e.param1 & 1, location = e.param2 & 0xFF, index = e.param2 >> 8;
  if (e.param3 & 1) {
    // The step word serves as a tick counter here. Counting from 0, the flash is asked for at 2,
    // 3, 6, 7, 10, 11 and 14, two ticks on and two off, and the event ends at 15.
    const int raised = step(duel) + 1;
    set_step(duel, raised);
    if (raised >= 15) return finish(duel);
    if (raised & 2) duel.io.screen->set_field_zone_flash(p, location + index);
    return;
  }
  if (step(duel) == 0) {
    // The graveyard is highlighted as a whole pile, so any card in it will do. Other places need a
    // card at the exact index, and the range test must come first in that expression.
    const bool holds = location == LOC_GRAVEYARD ? duel.rec.player(p).graveyard_count > 0
                                                  : is_place(location) && loc_get_card_index(duel, p, location, index) != 0;
    if (!holds) return finish(duel);
    animate(duel, location == LOC_GRAVEYARD ? pile(p, LOC_GRAVEYARD, 1, true) : place_word(duel, p, location, index), kBlink, 256);
    return next(duel);
  }
  finish_when_sprites_idle(duel);
}

void play_hand_reveal(Duel& duel) {
  const int p = player_of(duel), index = current(duel).param2;
  const LocationWord at = make_location_word(p, LOC_HAND, index, false, true);
  if (step(duel) == 0) {
    if (index < duel.rec.player(p).hand_count) {
      show(duel, Presentation{.kind = Show::RetargetSprite, .at = at});
      animate(duel, at, kBlink, 512);
    }
    // Set even when the index lies outside the hand: the event still counts as the hand having
    // been seen, and only the animation is skipped.
    player_write_status_flag(duel, p, turn_status::kHandSeen, true);
    return next(duel);
  }
  // Sent again on every tick while the sprite is busy, so the focus stays on the card until the
  // blink ends.
  show(duel, Presentation{.kind = Show::FocusSprite, .at = at});
  finish_when_sprites_idle(duel);
}

// Runs the focus along the hand for 33 ticks. A hand of fewer than two cards has nothing to choose
// from and finishes at once, which also keeps the remainder below from dividing by zero.
void play_hand_roulette(Duel& duel) {
  const int p = player_of(duel);
  const int count = duel.rec.player(p).hand_count;
  const int s = step(duel);
  if (count < 2 || s > 32) return finish(duel);
  next(duel);
  // Two ticks are spent on a card, then the next follows and wraps around. With three cards, steps
  // 0 and 1 show card 0, steps 2 and 3 card 1, steps 4 and 5 card 2, and step 6 card 0 again. The
  // last step, 32, shows card 1.
  const int shown = ((s >> 1) & 63) % count;
  show(duel, Presentation{.kind = Show::FocusSprite, .at = make_location_word(p, LOC_HAND, shown), .a = 1});
}

// ---- moving, destroying and turning -----------------------------------------

void play_card_destroy(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  const int location = e.param1 >> 8, index = e.param1 & 0xFF;
  const bool to_removed = e.param2 == 16;
  // Looked up afresh on each call, and used before the removal alone. From step 3 on, the card is
  // known through animated().
  const CardWord* card = is_place(location) ? loc_get_card_ptr(duel, p, location, index) : nullptr;
  switch (step(duel)) {
    case 0: return next(duel);
    case 1:
      if (!card || card_word_index(*card) == 0) return finish(duel);
      effect_at(duel, Show::BreakEffect, place_word(duel, p, location, index), card_word_index(*card));
      return next(duel);
    case 2: {
      if (!card || card_word_index(*card) == 0) return finish(duel);
      // The marks of an earlier destruction are cleared before the new ones are set, so an old
      // battle or extra cause mark cannot carry over. Bit 0 of the third parameter sets the extra
      // cause mark again.
      CardWord c = (*card & ~(card_word_bits::kDestroyedInBattleThisTurn | card_word_bits::kExtraCauseMark)) |
                   card_word_bits::kDestroyedThisTurn | (e.param3 & 1 ? card_word_bits::kExtraCauseMark : 0);
      if (e.param3 & 8) c &= ~card_word_bits::kSummonMark;
      const int owner = card_word_owner(c);
      const bool monster_zone = location < kMonsterZoneCount && (location + index < kMonsterZoneCount || index == 255);
      // A loss is recorded when a monster leaves its owner's own monster zone for the graveyard.
      // Control by the other player, removal from play, or bit 3 of the third parameter leaves it
      // out.
      if (owner == p && monster_zone && !to_removed && !(e.param3 & 8)) mark_monster_loss(duel, owner, c);
      animated(duel) = c;
      // Taken while the card is still in place. After loc_remove_card the record could no longer
      // tell how it lay.
      const LocationWord from = place_word(duel, p, location, index);
      loc_remove_card(duel, p, location, index);
      const int pile_location = to_removed ? LOC_REMOVED : LOC_GRAVEYARD;
      loc_put_card(duel, owner, pile_location, 0, c);
      // Counted after the card was added, so count - 1 is the new top entry, and its visibility
      // decides which side the travelling picture shows.
      const int count = loc_count(duel, owner, pile_location);
      duel_request_card_move_direct(duel, card_word_index(c), from,
                                    pile(owner, pile_location, 1, count > 0 && loc_is_visible(duel, owner, pile_location, count - 1)));
      return next(duel);
    }
    case 3:
      // The sum restricts the reaction to cards that stood on the board. Index 255, the battle
      // copy of a zone, pushes the sum past the field zone and so gets none.
      if ((e.param3 & 1) && location + index <= kFieldZone)
        react_to(duel, Show::ReactCardDestroyed, p, card_number_of(duel, card_word_index(animated(duel))));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

void play_card_explode(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (!is_board_zone(zone)) return finish(duel);
  // Step 4 names the destroyed card from here, so its index is stored at step 0 and no longer
  // depends on what the zone holds later.
  int& remembered = duel.rec.scratch.remembered_card;
  switch (step(duel)) {
    case 0:
      remembered = card_word_index(zone_record(duel, p, zone).card);
      return next(duel);
    case 1:
      effect_at(duel, Show::ExplosionEffect, zone_pos(duel, p, zone), static_cast<u16>(remembered));
      reset_counter(duel);
      return next(duel);
    case 2:
      // Lets the explosion run for 15 frames before the picture starts on its way to the pile.
      if (frames_elapsed(duel, 15)) next(duel);
      return;
    case 3: {
      animated(duel) = zone_record(duel, p, zone).card;
      const int owner = card_word_owner(animated(duel));
      // Just the picture travels: this handler does not change the zone or the pile. The
      // destination is the owner's pile, which may belong to the other player.
      duel_request_card_move_direct(duel, card_word_index(animated(duel)), zone_pos(duel, p, zone),
                                    pile(owner, e.param2 & 1 ? LOC_REMOVED : LOC_GRAVEYARD, 1, true));
      return next(duel);
    }
    case 4:
      react_to(duel, Show::ReactCardDestroyed, p, card_number_of(duel, static_cast<u16>(remembered)));
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// Releases a monster to its owner's graveyard, or out of play when the second parameter is
// nonzero. Both waits test the screen's marks and not its effects, because the release is
// presented there.
void play_tribute(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  const bool to_grave = e.param2 == 0;
  if (!is_monster_zone(zone)) return finish(duel);
  switch (step(duel)) {
    case 0:
      if (!duel.io.screen->are_marks_busy()) next(duel);
      return;
    case 1:
      show(duel, Presentation{.kind = Show::TributeRelease, .player = p, .a = zone});
      reset_counter(duel);
      return next(duel);
    case 2:
      if (!duel.io.screen->are_marks_busy()) next(duel);
      return;
    case 3: {
      ZoneRecord& z = zone_record(duel, p, zone);
      if (card_word_index(z.card) == 0) return finish(duel);
      // The turn marks are dropped before the word is stored, so the card does not enter the pile
      // with them.
      const CardWord c = z.card & ~card_word_bits::kTurnMarks;
      const int owner = card_word_owner(c);
      // As in play_card_destroy, a loss is recorded when the monster was on its owner's side and
      // goes to the graveyard.
      if (owner == p && to_grave) mark_monster_loss(duel, owner, c);
      animated(duel) = c;
      const LocationWord from = zone_pos(duel, p, zone);
      loc_remove_card(duel, p, zone, 0);
      loc_put_card(duel, owner, to_grave ? LOC_GRAVEYARD : LOC_REMOVED, 0, c);
      duel_request_card_move_direct(duel, card_word_index(c), from, pile(owner, to_grave ? LOC_GRAVEYARD : LOC_REMOVED, 1, true));
      return next(duel);
    }
    default: return finish(duel);
  }
}

// A destination of codes 142, 143 and 181: bit 0 player, bits 1-7 location.
struct Destination {
  int player;
  int location;
};
// For example, 0x031B is player 1 and location 13. The high byte, 3 here, is not part of the
// destination; the move handlers read it separately as the index.
Destination destination_of(u16 word) { return {word & 1, (word >> 1) & 0x7F}; }

void play_zone_card_move(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  // The location sits in the high byte here, not in bits 1-7 as in destination_of.
  const int to_player = e.param2 & 1, to_location = e.param2 >> 8;
  if (!is_board_zone(zone) || !is_place(to_location)) return finish(duel);
  switch (step(duel)) {
    case 0: return next(duel);
    case 1: {
      const ZoneRecord& z = zone_record(duel, p, zone);
      animated(duel) = z.card;
      const bool to_pile = to_location == LOC_GRAVEYARD || to_location == LOC_REMOVED;
      // Cards going to the graveyard or out of play travel face up to index 1. Elsewhere the card
      // keeps its facing, and the defence position carries over to monster zones alone.
      const LocationWord to = make_location_word(to_player, to_location, to_pile ? 1 : 0,
                                                 to_location < kMonsterZoneCount && (z.state & zone_state::kDefence),
                                                 to_pile || (z.state & zone_state::kFaceUp));
      duel_request_card_move(duel, card_word_index(z.card), zone_pos(duel, p, zone), to);
      return next(duel);
    }
    default:
      // The whole record is reset, not just the card, so state and flags go too. It happens after
      // the move request because step 1 still reads card and position from it.
      zone_record(duel, p, zone) = ZoneRecord{};
      return finish(duel);
  }
}

// The flags of codes 142 and 143 on the card word: p3 bit 0 the extra cause
// (bit 22), p3 bits 4-5 how it left (bits 19-20).
CardWord with_move_flags(CardWord card, u16 flags, bool leave_bits) {
  card |= (flags & 1) ? card_word_bits::kExtraCauseMark : 0;
  // The bits are merged in and not replaced, so a caller passing true must have cleared them
  // first. Flags of 0x31 give the extra cause mark and 3 << 19, which sets both bits 19 and 20.
  if (leave_bits) card |= static_cast<u32>((flags >> 4) & 3) << 19;
  return card;
}
CardWord entering_list(CardWord card, int location) {
  // A card that returns to the hand or goes into a deck starts again without the traces of its
  // earlier summon or departure. In the graveyard and out of play these marks are kept.
  if (location >= LOC_HAND && location <= LOC_DECK)
    card &= ~(card_word_bits::kSummonMark | card_word_bits::kLeftRemoved | card_word_bits::kLeftToGrave);
  return card;
}

void play_move_by_serial(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = e.param1 & 1, location = (e.param1 >> 1) & 0x7F;
  const CardHandle handle = static_cast<CardHandle>(e.param1 >> 8);
  const Destination to = destination_of(e.param2);
  if (step(duel) != 0) {
    finish_when_sprites_idle(duel);
    return;
  }
  if (sprites_busy(duel)) return;
  const u32 found = duel_find_card_by_handle(duel, handle);
  // The handle alone is not enough: the card must also be where the event says it is. If it has
  // moved elsewhere the event finishes, and no other place is disturbed.
  if (!is_place(to.location) || found == kCardNotFound || (found & 1) != static_cast<u32>(p) ||
      ((found >> 8) & 0xFF) != static_cast<u32>(location))
    return finish(duel);
  const int index = static_cast<int>(found >> 16);
  const CardWord* card = loc_get_card_ptr(duel, p, location, index);
  if (!card) return finish(duel);
  CardWord c = with_move_flags(*card & ~card_word_bits::kTurnMarks, e.param3, false);
  // A card from the hand gets bits 19-20 replaced by the event's value, even when that is 0. From
  // other places these bits are not taken from the event.
  if (location == LOC_HAND) c = (c & ~(3u << 19)) | static_cast<u32>((e.param3 >> 4) & 3) << 19;
  c = entering_list(c, to.location);
  // A card bound for the hand goes behind the last one, whatever index the event gives.
  const int to_index = to.location == LOC_HAND ? duel.rec.player(to.player).hand_count : e.param2 >> 8;
  animated(duel) = c;
  const LocationWord from = place_word(duel, p, location, index);
  loc_remove_card(duel, p, location, index);
  // Bit 7 of the third parameter takes precedence and passes the face-down mark. Without it, a
  // card going out of play gets 0 and the rest get their index.
  const int argument = (e.param3 & 0x80) ? removed_mark::kFaceDown : to.location == LOC_REMOVED ? 0 : to_index;
  loc_put_card(duel, to.player, to.location, argument, c);
  duel_request_card_move(duel, card_word_index(c), from, make_location_word(to.player, to.location, to_index, false, true));
  next(duel);
}

void play_move_from_slot(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (step(duel) != 0) return finish(duel);
  const int p = e.param1 & 1, location = (e.param1 >> 1) & 0x7F, index = e.param1 >> 8;
  const Destination to = destination_of(e.param2);
  // The source is a zone (index 0) or the battle copy of one (index 255).
  if (!is_board_zone(location) || (index != 0 && index != 255) || !is_place(to.location)) return finish(duel);
  const CardWord* card = loc_get_card_ptr(duel, p, location, index);
  if (!card || card_word_index(*card) == 0) return finish(duel);
  // Clears bits 19 to 23 so that with_move_flags can write the new departure bits onto an empty
  // field.
  CardWord c = with_move_flags(*card & ~(0x1Fu << 19), e.param3, true);
  const int owner_side = card_word_owner(c);
  if (location < kMonsterZoneCount && to.location == LOC_GRAVEYARD && to.player == p && owner_side == p && !(e.param3 & 8))
    mark_monster_loss(duel, p, c);
  c = entering_list(c, to.location);
  int to_index = e.param2 >> 8;
  if (to.location == LOC_HAND) {
    to_index = duel.rec.player(to.player).hand_count;
    player_write_status_flag(duel, to.player, turn_status::kHandSeen, true);
  } else if (is_pile(to.location) && to_index != 0) {
    // A nonzero index into a pile is replaced by the pile's present size, which is the position
    // just past its last card. An index of 0 stays as it is.
    to_index = loc_count(duel, to.player, to.location);
  }
  animated(duel) = c;
  const LocationWord from = place_word(duel, p, location, index);
  int argument = to.location == LOC_REMOVED ? 0 : to_index;
  if (e.param3 & 0x40) {
    // Records where the card stood, for a card that is to keep its zone: player in bit 0, face up
    // in bit 1, defence in bit 2, location from bit 4. Player 1, face up in attack in zone 2 gives
    // 0x23, which is then shifted into the next byte.
    const int where = p | location_word_face_up(from) << 1 | location_word_defence(from) << 2 | location << 4;
    argument = removed_mark::kKeepsZone | where << 8;
  }
  loc_remove_card(duel, p, location, index);
  loc_put_card(duel, to.player, to.location, argument, c);
  duel_request_card_move(duel, card_word_index(c), from, make_location_word(to.player, to.location, to_index, false, true));
  next(duel);
}

// Moves a card found by handle onto the board. It waits for the sprites before the lookup, so
// position and card word are read in the same tick that changes them.
void play_move_card(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (step(duel) != 0) return finish(duel);
  if (sprites_busy(duel)) return;
  const int p = e.param1 & 1, location = (e.param1 >> 1) & 0x7F;
  const Destination to = destination_of(e.param2);
  const u32 found = duel_find_card_by_handle(duel, static_cast<CardHandle>(e.param1 >> 8));
  if (!is_place(location) || !is_board_zone(to.location) || found == kCardNotFound) return finish(duel);
  const int index = static_cast<int>(found >> 16);
  const CardWord* card = loc_get_card_ptr(duel, p, location, index);
  if (!card || card_word_index(*card) == 0) return finish(duel);
  const CardWord c = *card & ~card_word_bits::kTurnMarks;
  const bool face_up = e.param3 & 0xFF, defence = e.param3 >> 8;
  animated(duel) = c;
  const LocationWord from = place_word(duel, p, location, index);
  loc_remove_card(duel, p, location, index);
  // The argument carries the position for the zone: 0x100 for defence, 1 for face up. Face-up
  // defence is therefore 0x101.
  loc_put_card(duel, to.player, to.location, (defence ? 0x100 : 0) | (face_up ? 1 : 0), c);
  duel_request_card_move(duel, card_word_index(c), from, make_location_word(to.player, to.location, 0, defence, face_up));
  next(duel);
}

void play_grave_to_spell_zone(Duel& duel) {
  const int p = player_of(duel), zone = current(duel).param1;
  if (!is_spell_zone(zone)) return finish(duel);
  switch (step(duel)) {
    case 0: return next(duel);  // the card taken is the graveyard's top already
    case 1: {
      if (sprites_busy(duel)) return;
      CardWord card = 0;
      // The last entry is the one shown on top of the pile. If nothing can be taken, the event
      // ends before any move is requested.
      if (!grave_take_card(duel, p, duel.rec.player(p).graveyard_count - 1, card)) return finish(duel);
      animated(duel) = card;
      // The word wants an offset within the spell row, not the zone number: zone 7 gives offset 2.
      duel_request_card_move(duel, card_word_index(card), pile(p, LOC_GRAVEYARD, 1, true),
                             make_location_word(p, LOC_SPELL_ZONE, zone % 5, false, true));
      return next(duel);
    }
    default:
      // The zone is filled after the picture arrives. In between the card is in neither place, and
      // animated() holds its only copy here.
      zone_place_spell_trap(duel, p, zone, animated(duel), true);
      return finish(duel);
  }
}

// The card as posted: p1 the card number, p2 the high half of its card word
// (serial bits 8-14), p3 its owner, whose graveyard holds it.
void play_grave_top(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int owner = e.param3 & 1;
  const int serial = (e.param2 >> 8) & 0x7F;
  if (step(duel) == 0) {
    // The handle is the serial shifted left by one, with the owner in bit 0: serial 5 of player 1
    // gives 11. A serial of 0 yields handle 0, which makes grave_top_step search by card number.
    const int handle = serial != 0 ? (serial << 1 | owner) : 0;
    if (grave_top_step(duel, owner, e, handle)) show_detail(duel, event_card_index(duel, e, 1));
    return next(duel);
  }
  finish_when_sprites_idle(duel);
}

// Codes 132 and 178: a card picture flies to a zone, which then takes a link.
void play_travel(Duel& duel, u16 card, LocationWord from, ZoneRef key, u16 link_info) {
  const DuelEvent& e = current(duel);
  const int to_player = e.param2 & 1, to_zone = e.param2 >> 8;
  if (step(duel) == 0) {
    show(duel, Presentation{.kind = Show::CardTravelEffect,
                            .at = from,
                            .to = make_location_word(to_player, to_zone, 0),
                            .card_index = card});
    return next(duel);
  }
  if (effects_busy(duel)) return;
  // The second parameter serves as the zone reference itself. The range test comes first because
  // the zone is taken straight from the event, and the link is stored once the flight has ended.
  if (to_zone <= kPlayerRecordZone) zone_store_link(duel, e.param2, key, link_info);
  finish(duel);
}

void play_card_travel(Duel& duel) {
  const DuelEvent& e = current(duel);
  // The card is named by the third parameter, so the link info is the fixed value 1. The first
  // parameter is both the start of the flight and the key stored in the link.
  play_travel(duel, event_card_index(duel, e, 3), make_location_word(e.param1 & 1, (e.param1 >> 8) & 0x1F, 0), e.param1, 1);
}

void play_zone_card_travel(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = e.param1 & 1, zone = e.param1 >> 8;
  // This variant reads the card out of the source zone's record, so the zone has to be checked
  // before it is used as an index. The third parameter is then free to carry the link info.
  if (!is_board_zone(zone)) return finish(duel);
  play_travel(duel, card_word_index(zone_record(duel, p, zone).card), zone_pos(duel, p, zone), e.param1, e.param3);
}

// Turns a card into another one where it lies. Only the index bits of the word are replaced, so
// owner, serial and marks stay, and an empty place or an unknown new card changes nothing.
void play_card_change(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), location = e.param1 & 0xFF, index = e.param1 >> 8;
  const u16 card = event_card_index(duel, e, 2);
  CardWord* at = is_place(location) ? loc_get_card_ptr(duel, p, location, index) : nullptr;
  if (at && card_word_index(*at) != 0 && card != 0) {
    *at = (*at & ~card_word_bits::kIndexMask) | card;
    show(duel, Presentation{.kind = Show::SpriteShowsCard, .at = place_word(duel, p, location, index), .card_index = card});
  }
  finish(duel);
}

void play_position_change(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (!is_monster_zone(zone) || zone_is_empty(duel, p, zone)) return finish(duel);
  ZoneRecord& z = zone_record(duel, p, zone);
  // Read from the record, which keeps the old position until the last step. Steps 0 and 1 can
  // therefore derive the new position by negating these values.
  const bool defence = z.state & zone_state::kDefence, face_up = z.state & zone_state::kFaceUp;
  const bool turn_over = e.param2 & 1;
  switch (step(duel)) {
    case 0:
      if (e.param3 != 0 && e.param2 == 0) react(duel, Show::ReactCardFlip, p, !defence);
      return next(duel);
    case 1:
      if (effects_busy(duel)) return;
      // The inequality flips the facing exactly when the card is to be turned over: a face-up card
      // goes face down and a face-down card face up, and without turn_over the facing stays.
      request_turn(duel, CARD_REQUEST_TURN, p, zone, !defence, face_up != turn_over);
      if (e.param3 != 0 && e.param2 != 0) zone_write_flag(duel, p, zone, zone_bit::kEffectsPending, true);
      return next(duel);
    default:
      z.state ^= zone_state::kDefence;
      if (turn_over) z.state ^= zone_state::kFaceUp;
      // The bits above have been changed already, so this tests the new facing: a monster that
      // ends face down loses what belonged to its former position.
      if (!(z.state & zone_state::kFaceUp) && e.param2 != 0) zone_reset_on_position_change(duel, p, zone);
      return finish(duel);
  }
}

void play_card_flip(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (!is_board_zone(zone) || zone_is_empty(duel, p, zone)) return finish(duel);
  ZoneRecord& z = zone_record(duel, p, zone);
  // With a nonzero high byte in the third parameter the turn is just shown: the second parameter
  // chooses the visible side, and the record keeps its facing.
  const bool show_only = e.param3 >> 8;
  switch (step(duel)) {
    case 0:
      if (e.param3 & 1) react(duel, Show::ReactPositionChange, p);
      return next(duel);
    case 1: {
      const bool face_up = show_only ? e.param2 != 0 : !(z.state & zone_state::kFaceUp);
      request_turn(duel, CARD_REQUEST_TURN_2, p, zone, z.state & zone_state::kDefence, face_up);
      if (e.param3 & 2) zone_write_flag(duel, p, zone, zone_bit::kEffectsPending, true);
      return next(duel);
    }
    default:
      if (!show_only) {
        z.state ^= zone_state::kFaceUp;
        if (z.state & zone_state::kFaceUp) {
          // Being turned up counts as a new placement: the card takes the current counter value
          // and the counter moves on, so cards turned up later get higher numbers.
          z.placement_serial = duel.rec.state.placement_counter++;
        } else {
          zone_reset_on_position_change(duel, p, zone);
        }
      }
      return finish(duel);
  }
}

// Turns a set card up to play it: reaction, turn, then the record and the second reaction. A card
// that already lies face up skips the turn but goes through the other steps.
void play_position_set(Duel& duel) {
  const int p = player_of(duel), zone = current(duel).param1;
  if (!is_board_zone(zone) || zone_is_empty(duel, p, zone)) return finish(duel);
  ZoneRecord& z = zone_record(duel, p, zone);
  const CardNumber number = card_number_of(duel, card_word_index(z.card));
  switch (step(duel)) {
    case 0:
      react_to(duel, Show::ReactSpellTrapPlayed, p, number);
      return next(duel);
    case 1:
      if (effects_busy(duel)) return;
      if (!(z.state & zone_state::kFaceUp)) request_turn(duel, CARD_REQUEST_TURN_2, p, zone, z.state & zone_state::kDefence, true);
      return next(duel);
    case 2:
      z.state |= zone_state::kFaceUp;
      z.placement_serial = duel.rec.state.placement_counter++;
      // The card's effects become pending as with a fresh play, and the mark of having come from
      // the hand is removed, since it was activated from the board.
      z.zone_flags = (z.zone_flags | zone_flag::kEffectsPending) & ~zone_flag::kPlayedFromHand;
      react_to(duel, Show::ReactCardRevealed, p, number);
      return next(duel);
    default:
      return finish_when_effects_idle(duel);
  }
}

// ---- piles, shuffles, counters and flags -------------------------------------

u32 event_seed(const DuelEvent& e) { return static_cast<u32>(e.param2) << 16 | e.param1; }

void play_deck_shuffle(Duel& duel) {
  const int p = player_of(duel);
  if (step(duel) == 0) {
    // Fewer than two cards have no order to change, so the event ends before it seeds the
    // generator or shows anything.
    if (duel.rec.player(p).deck_count < 2) return finish(duel);
    show(duel, Presentation{.kind = Show::ShuffleEffect, .player = p});
    show(duel, Presentation{.kind = Show::PileShuffle, .player = p});
    return next(duel);
  }
  if (effects_busy(duel)) return;
  // The seed comes with the event, so a replay reaches the same order. The second parameter is the
  // high half: p1 0x5678 and p2 0x1234 give 0x12345678. It must be set directly before the
  // shuffle, with no other draw in between.
  duel.rec.random.seed(event_seed(current(duel)));
  deck_shuffle(duel, p, 3);
  duel.io.screen->refresh_deck_pile(p);
  finish(duel);
}

void play_pile_top_flip(Duel& duel) {
  const int p = player_of(duel), location = current(duel).param2;
  if (step(duel) == 0) {
    // A location that is not a pile is neither shown nor refused. The step still advances, and the
    // event ends once the sprites are idle.
    if (is_pile(location)) {
      duel.io.screen->play_sound_cue(kCueTurn);
      show(duel, Presentation{.kind = Show::PileTurnOver, .player = p, .a = location});
    }
    return next(duel);
  }
  finish_when_sprites_idle(duel);
}

void play_random_seed(Duel& duel) {
  const int p = player_of(duel);
  if (step(duel) == 0) {
    if (effects_busy(duel)) return;
    duel.rec.random.seed(event_seed(current(duel)));
    // The generator is seeded before this call and stays seeded whatever it returns. A false
    // result skips the animation alone.
    if (hand_shuffle(duel, p)) {
      for (int i = 0; i < duel.rec.player(p).hand_count; ++i)
        animate(duel, make_location_word(p, LOC_HAND, i), kAnimateShuffled, 512);
      show(duel, Presentation{.kind = Show::HandShuffled, .player = p});
    }
    // After a shuffle, what was seen of the hand no longer tells which card is where, so the mark
    // set by play_hand_reveal is withdrawn.
    player_write_status_flag(duel, p, turn_status::kHandSeen, false);
    return next(duel);
  }
  finish_when_sprites_idle(duel);
}

void play_zone_shuffle(Duel& duel) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel);
  if (step(duel) != 0) {
    finish_when_sprites_idle(duel);
    return;
  }
  // Collects the zones whose bit is set in the third parameter. A value of 0x15 lists zones 0, 2
  // and 4, with a count of 3.
  std::array<int, kMonsterZoneCount> zones{};
  int count = 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone)
    if (e.param3 & (1u << zone)) zones[count++] = zone;
  if (count < 2) return finish(duel);
  duel.rec.random.seed(event_seed(e));
  std::array<int, kMonsterZoneCount> order = zones;  // order[i]: the zone whose card goes to zones[i]
  // Swaps the last open entry with a random one at or before it, then shortens the range. This
  // takes count - 1 draws, and their number and order must stay the same for a replay to reach the
  // same result.
  for (int n = count; n >= 2; --n) std::swap(order[n - 1], order[duel_rand_below(duel.rec, n)]);
  // Links to the listed zones are parked on keys of no player (player + 2)
  // while the records change places.
  auto parked = [p](int zone) { return static_cast<ZoneRef>(zone << 8 | (p + 2)); };
  std::array<ZoneRecord, kMonsterZoneCount> old{};
  // All links are parked before any is given its new zone. If zones 0 and 2 traded places
  // directly, links moved from 0 to 2 would be caught by the second retarget and end up at 0
  // again.
  for (int i = 0; i < count; ++i) {
    zone_retarget_links(duel, make_zone_ref(p, zones[i]), parked(zones[i]));
    old[i] = zone_record(duel, p, zones[i]);
  }
  for (int i = 0; i < count; ++i) {
    // order holds the same zones as the first count entries of zones, so the search succeeds, and
    // its position is the index of the saved record in old.
    const int from = static_cast<int>(std::find(zones.begin(), zones.begin() + count, order[i]) - zones.begin());
    zone_record(duel, p, zones[i]) = old[from];
    // Links follow the card: those parked for the zone it came from are now pointed at the zone it
    // went to.
    zone_retarget_links(duel, parked(order[i]), make_zone_ref(p, zones[i]));
  }
  for (int i = 0; i < count; ++i) {
    const LocationWord at = zone_pos(duel, p, zones[i]);
    // The sprites stay where they are and take on the new cards, which is why the records must be
    // in their final order by now.
    show(duel, Presentation{.kind = Show::SpriteShowsCard, .at = at, .card_index = card_word_index(zone_record(duel, p, zones[i]).card)});
    animate(duel, at, kAnimateShuffled, 512);
  }
  next(duel);
}

// Codes 139 and 151: a zone's small counter changes and its sprite blinks.
void play_zone_count(Duel& duel, int animation, u16 (*new_state)(u16 state, u16 value)) {
  const DuelEvent& e = current(duel);
  const int p = player_of(duel), zone = e.param1;
  if (step(duel) != 0) {
    finish_when_sprites_idle(duel);
    return;
  }
  if (!is_board_zone(zone) || zone_is_empty(duel, p, zone)) return finish(duel);
  ZoneRecord& z = zone_record(duel, p, zone);
  // new_state is a pure function on the state word, chosen by the event. It is applied at step 0
  // alone, so the ticks spent waiting for the blink do not change the counter again.
  z.state = new_state(z.state, e.param2);
  animate(duel, zone_pos(duel, p, zone), animation, 512);
  next(duel);
}

u16 add_counter(u16 state, u16 amount) {
  const int counter = (state & zone_state::kCounterMask) >> zone_state::kCounterShift;
  // Stops at 15, so a large amount cannot spill into the neighbouring bits: 14 plus 3 gives 15.
  // The sum is formed as an int and does not wrap.
  const int raised = std::min(counter + amount, 15);
  return static_cast<u16>((state & ~zone_state::kCounterMask) | raised << zone_state::kCounterShift);
}
u16 set_countdown(u16 state, u16 count) {
  const int current_count = (state & zone_state::kCountdownMask) >> zone_state::kCountdownShift;
  // A running countdown can be lowered but not raised: at 3, a count of 5 leaves 3 and a count of
  // 2 gives 2. When none is running, the low three bits are taken, so 9 would start at 1.
  const int value = current_count != 0 && count >= current_count ? current_count : count & 7;
  return static_cast<u16>((state & ~zone_state::kCountdownMask) | value << zone_state::kCountdownShift);
}

void play_counter_add(Duel& duel) { play_zone_count(duel, kAnimateCounter, add_counter); }
void play_countdown_set(Duel& duel) { play_zone_count(duel, kAnimateCountdown, set_countdown); }

// The flag writers shift by this number, and shifting a 32-bit value by 32 or more is undefined in
// C++. Events with larger numbers finish without writing.
bool is_bit_number(u16 bit) { return bit < 32; }

void play_set_duel_flag(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (is_bit_number(e.param1)) duel_write_flag(duel, e.param1, e.param2 != 0);
  finish(duel);
}

void play_set_player_flag(Duel& duel) {
  const DuelEvent& e = current(duel);
  if (is_bit_number(e.param1)) player_write_status_flag(duel, player_of(duel), e.param1, e.param2 != 0);
  finish(duel);
}

void play_set_zone_flag(Duel& duel) {
  const DuelEvent& e = current(duel);
  // The bound reaches up to kPlayerRecordZone and not just the field zone, the same limit
  // play_travel applies before storing a link.
  if (e.param1 <= kPlayerRecordZone && is_bit_number(e.param2))
    zone_write_flag(duel, player_of(duel), e.param1, e.param2, e.param3 != 0);
  finish(duel);
}

constexpr std::array<EventHandler, kLastEventCode + 1> build_table() {
  // Value-initialised, so a code that is not listed below keeps a null handler. A new event needs
  // its entry here, or the lookup will report it as not handled.
  std::array<EventHandler, kLastEventCode + 1> t{};
  t[EVT_CARD_HIGHLIGHT] = play_card_highlight;
  t[EVT_DUEL_FLAG] = play_set_duel_flag;
  t[EVT_PLAYER_FLAG] = play_set_player_flag;
  t[EVT_ZONE_FLAG] = play_set_zone_flag;
  t[EVT_EFFECT_SHOW] = play_effect_show;
  t[EVT_HAND_REVEAL] = play_hand_reveal;
  t[EVT_PILE_TOP_FLIP] = play_pile_top_flip;
  t[EVT_HAND_ROULETTE] = play_hand_roulette;
  t[EVT_DECK_SHUFFLE] = play_deck_shuffle;
  t[EVT_SHOW_CARD_INFO_2] = t[EVT_SHOW_CARD_INFO] = t[EVT_SHOW_CARD_INFO_3] = play_show_card_info;
  t[EVT_SUMMON] = play_summon;
  t[EVT_SPECIAL_SUMMON_BY_SERIAL] = play_special_summon_by_serial;
  t[EVT_SPECIAL_SUMMON_FROM_PILE] = play_special_summon_from_pile;
  t[EVT_ACTIVATE] = play_activate;
  t[EVT_CARD_REVEAL] = play_card_reveal;
  t[EVT_CARD_PUT] = play_card_put;
  t[EVT_CARD_DESTROY] = play_card_destroy;
  t[EVT_CARD_EXPLODE] = play_card_explode;
  t[EVT_POSITION_CHANGE] = play_position_change;
  t[EVT_CARD_FLIP] = play_card_flip;
  t[EVT_CARD_TRAVEL] = play_card_travel;
  t[EVT_COUNTER_ADD] = play_counter_add;
  t[EVT_MOVE_BY_SERIAL] = play_move_by_serial;
  t[EVT_MOVE_FROM_SLOT] = play_move_from_slot;
  t[EVT_MOVE_CARD] = play_move_card;
  t[EVT_POSITION_SET] = play_position_set;
  t[EVT_TRIBUTE] = play_tribute;
  t[EVT_COUNTDOWN_SET] = play_countdown_set;
  t[EVT_SPECIAL_SUMMON_NEW] = play_special_summon_new;
  t[EVT_ZONE_SHUFFLE] = play_zone_shuffle;
  t[EVT_ZONE_CARD_TRAVEL] = play_zone_card_travel;
  t[EVT_ZONE_CARD_MOVE] = play_zone_card_move;
  t[EVT_MONSTER_FROM_HAND] = play_monster_from_hand;
  t[EVT_MONSTER_FROM_HAND_W] = play_monster_from_hand_w;
  t[EVT_SPELL_FROM_HAND] = play_spell_from_hand;
  t[EVT_SPELL_FROM_HAND_W] = play_spell_from_hand_w;
  t[EVT_RANDOM_SEED] = play_random_seed;
  t[EVT_GRAVE_TO_SPELL_ZONE] = play_grave_to_spell_zone;
  t[EVT_GRAVE_TOP] = play_grave_top;
  t[EVT_PLACE_CARD] = play_place_card;
  t[EVT_CARD_CHANGE] = play_card_change;
  return t;
}

// Built at compile time, so the table is complete before any lookup can run and needs no
// initialisation order.
constexpr auto kHandlers = build_table();

}  // namespace

// Codes beyond the table are answered with null as well, the same result as for a code without an
// entry.
EventHandler screen_card_event_handler(u16 code) { return code < kHandlers.size() ? kHandlers[code] : nullptr; }

}  // namespace engine
