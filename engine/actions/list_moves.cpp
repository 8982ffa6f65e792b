/*
 * Moves cards between hand, deck, extra deck, graveyard and removed pile by posting events;
 * nothing here edits a list directly. A typical move reads the card from the current list, posts
 * the event, queues the card's own effect if it has one, reports counts to the rules port and
 * posts a turn trigger. Because posted moves wait in the queue, hand positions come from
 * list_count_after_queue and loops over the deck step through successive indexes instead of
 * rereading the top card. Discards, mills and deck copies bound for the graveyard check
 * graveyard_banishes first and take the removed-pile path when it holds.
 */
#include "engine/actions/list_moves.h"

#include <algorithm>
#include <array>

#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/rules_port.h"
#include "engine/state/card_kinds.h"
#include "engine/state/card_rules.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

// act when discarded by their owner's own effect
constexpr std::array<CardNumber, 2> kActWhenOwnDiscard = {card::kOwnDiscardDraws2, card::kBurn1000};
// Picks numbered above this are not posted by loc_selected_to_deck_top.
constexpr int kMaxPicksToDeckTop = 5;

// Cards whose effect is queued when they reach the graveyard from a list.
bool queues_from_list(CardNumber number) { return number_in(number, kActOnAnyGraveSend); }

// The words of EVT_MOVE_BY_SERIAL.
u16 from_word(int player, int location, CardHandle handle) {
  // Bit 0 is the side, the location starts at bit 1 and the handle fills the high byte: side 1,
  // location 3, handle 0x2A gives 0x2A07.
  return static_cast<u16>((player & 1) | location << 1 | handle << 8);
}
// Same layout as from_word, but the high byte is a position. It is cut to 8 bits so that a larger
// index cannot spill out of its byte.
u16 to_word(int player, int location, int index) {
  return static_cast<u16>((player & 1) | location << 1 | (index & 0xFF) << 8);
}
void post_move(Duel& duel, u16 from, u16 to, u16 flags) { evt_post(duel, EVT_MOVE_BY_SERIAL, from, to, flags); }

void post_hand_reveal(Duel& duel, int player, CardWord card, int hand_index) {
  evt_post(duel, event_code_word(EVT_HAND_REVEAL, player), card_word_number(duel, card), static_cast<u16>(hand_index), 0);
}

bool is_fusion(const Duel& duel, CardWord card) { return card_is_fusion_monster(duel, card_word_index(card)); }

// Answers 0 for a position without a card; callers test for that before they post anything.
CardWord list_card(const Duel& duel, int player, int location, int index) {
  const CardWord* card = loc_get_card_ptr(duel, player, location, index);
  return card ? *card : 0;
}

// A graveyard card to a hand (the extra deck for a fusion monster), shown
// for `shown_to` at that side's hand index unless it went to the extra deck.
int grave_card_to_hand(Duel& duel, int player, CardWord card, int receiver, u16 flags, int shown_to) {
  // A card that is no longer in this graveyard posts nothing, and the caller gets 0.
  if (grave_position_of(duel, player, card) == 0) return 0;
  // Taken before the move is posted, so it is the hand position the card is about to fill and not
  // the one after it.
  const int shown_index = list_count_after_queue(duel, shown_to, LOC_HAND);
  const bool fusion = is_fusion(duel, card);
  const u16 to = fusion ? to_word(receiver, LOC_EXTRA_DECK, 1)
                        : to_word(receiver, LOC_HAND, list_count_after_queue(duel, receiver, LOC_HAND));
  post_move(duel, from_word(player, LOC_GRAVEYARD, card_word_handle(card)), to, flags);
  if (!fusion) post_hand_reveal(duel, shown_to, card, shown_index);
  return 1;
}

// Same-name copies in the deck (owned by the player) and then the extra
// deck, the first only unless `all`; `visit` gets the location and the card.
template <typename Visit>
int for_deck_copies(const Duel& duel, int player, CardNumber card_number, bool all, Visit visit) {
  // Matching goes by card_same_name, not by equal numbers. The loop index only goes forward, so
  // `visit` must leave the lists alone and just post; removing a card at once would make the loop
  // skip its neighbour.
  const u16 wanted = card_index_of(duel, card_number);
  if (wanted == 0) return 0;
  int moved = 0;
  for (const int location : {LOC_DECK, LOC_EXTRA_DECK}) {
    for (int i = 0; i < loc_count(duel, player, location); ++i) {
      const CardWord card = list_card(duel, player, location, i);
      if (!card_same_name(duel, wanted, card_word_index(card))) continue;
      // A deck can hold a card owned by the other side; such a copy is passed over. Extra deck
      // copies are not tested for owner.
      if (location == LOC_DECK && card_word_owner(card) != (player & 1)) continue;
      visit(location, card);
      // Without `all` the search ends at the first hit, so the extra deck is reached only when the
      // deck had no match.
      if (++moved == 1 && !all) return moved;
    }
  }
  return moved;
}

}  // namespace

// The card goes to its owner's deck, which need not belong to `player`. Position 0 means the top,
// 1 any other placing.
void loc_hand_to_deck(Duel& duel, int player, int hand_index, bool top) {
  const CardWord card = list_card(duel, player, LOC_HAND, hand_index);
  if (card == 0) return;
  post_move(duel, from_word(player, LOC_HAND, card_word_handle(card)),
            to_word(card_word_owner(card), LOC_DECK, top ? 0 : 1), 0);
}

// A handle that is not found returns the finder's negative value unchanged, so callers must test
// for a positive result and not just for nonzero.
int loc_grave_to_deck(Duel& duel, int player, CardHandle handle, bool top) {
  const int at = grave_find_handle(duel, player, handle);
  if (at < 0) return at;
  const CardWord card = duel.rec.player(player).graveyard[at];
  const int to = is_fusion(duel, card) ? LOC_EXTRA_DECK : LOC_DECK;
  post_move(duel, from_word(player, LOC_GRAVEYARD, handle), to_word(player, to, top ? 0 : 1), 0);
  return 1;
}

// The destination is the owner's removed pile, at the position behind moves already queued;
// `cause` travels as the event's flags word.
void loc_banish_hand_card(Duel& duel, int player, CardWord card, int cause) {
  const int owner = card_word_owner(card);
  post_move(duel, from_word(player, LOC_HAND, card_word_handle(card)),
            to_word(owner, LOC_REMOVED, list_count_after_queue(duel, owner, LOC_REMOVED)), static_cast<u16>(cause));
}

// The card is shown to the link's player. The move's flag is 1 when the hand that receives the
// card belongs to the other side.
int loc_grave_to_hand(Duel& duel, const ChainLink& link, int player, CardWord card) {
  const int link_player = chain_link_player(link);
  return grave_card_to_hand(duel, player, card, player & 1, (player & 1) != link_player ? 1 : 0, link_player);
}

int loc_grave_to_hand_shown(Duel& duel, int player, CardWord card) {
  return grave_card_to_hand(duel, player, card, player & 1, 0, player & 1);
}

int loc_grave_to_opponent_hand(Duel& duel, const ChainLink& link, int player, CardWord card) {
  const int opponent = opponent_of(player);
  const int link_player = chain_link_player(link);
  // The card is shown where it arrives: in the receiving hand.
  return grave_card_to_hand(duel, player, card, opponent, link_player != opponent ? 1 : 0, opponent);
}

void loc_banish_grave_card(Duel& duel, int player, CardWord card, int flag) {
  post_move(duel, from_word(player, LOC_GRAVEYARD, card_word_handle(card)), to_word(player, LOC_REMOVED, 1),
            flag != 0 ? 1 : 0);
}

// Takes the first deck card with exactly this number; unlike zone_set_from_deck, a card that
// merely counts as the same name is not accepted. Returns 0 when there is none.
int loc_search_deck_to_hand(Duel& duel, int player, CardNumber card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.deck_count; ++i) {
    if (card_word_number(duel, pb.deck[i]) != card_number) continue;
    post_move(duel, from_word(player, LOC_DECK, card_word_handle(pb.deck[i])),
              to_word(player, LOC_HAND, list_count_after_queue(duel, player, LOC_HAND)), 0);
    return 1;
  }
  return 0;
}

// The source word is packed as in from_word. The target word has the receiving side in bit 0 and
// the zone above it, so zone 3 of side 1 is 7. In the last word bit 0 means face up and bit 8
// defence: face-down defence is 0x100.
void zone_place_from_loc(Duel& duel, int player, int location, CardHandle handle, int receiving_player, int zone,
                         bool face_up, bool defence) {
  evt_post(duel, EVT_MOVE_CARD, static_cast<u16>(location << 1 | (player & 1) | handle << 8),
           static_cast<u16>(zone << 1 | (receiving_player & 1)), static_cast<u16>((defence ? 0x100 : 0) | (face_up ? 1 : 0)));
}

// An unknown card number gives index 0, which stops the loop before its first pass and returns 0.
int zone_set_from_deck(Duel& duel, int player, CardNumber card_number, int zone) {
  const u16 wanted = card_index_of(duel, card_number);
  const PlayerBlock& pb = duel.rec.player(player);
  for (int i = 0; i < pb.deck_count && wanted != 0; ++i) {
    if (!card_same_name(duel, wanted, card_word_index(pb.deck[i]))) continue;
    zone_place_from_loc(duel, player, LOC_DECK, card_word_handle(pb.deck[i]), player, zone, true, false);
    return 1;
  }
  return 0;
}

// The high byte of an entry's tag is its pick number. Picks are posted from last to first, since
// each card put on top covers the one before: with three picks the order is 3, 2, 1 and pick 1
// ends uppermost. A pick number that no entry carries is skipped.
void loc_selected_to_deck_top(Duel& duel, int player) {
  const ChoiceList& list = duel.rec.choice_list;
  const int entries = static_cast<int>(std::min<u32>(list.count, kChoiceCapacity));
  const int picks = std::min(entries, kMaxPicksToDeckTop);
  for (int pick = picks; pick >= 1; --pick) {
    for (int i = 0; i < entries; ++i) {
      if ((list.entry_tags[i] >> 8) != pick) continue;
      evt_post(duel, event_code_word(EVT_DECK_CARD_TO_TOP, player), LOC_DECK, card_word_handle(list.entries[i]), 0);
      break;
    }
  }
}

int loc_deck_copies_to_removed(Duel& duel, int player, CardNumber card_number, bool all, int flag) {
  return for_deck_copies(duel, player, card_number, all, [&](int location, CardWord card) {
    post_move(duel, from_word(player, location, card_word_handle(card)), to_word(card_word_owner(card), LOC_REMOVED, 1),
              flag != 0 ? 1 : 0);
  });
}

// The banishing case leaves first, so it queues no graveyard effect, adds nothing to the graveyard
// count and posts no trigger.
int loc_deck_copies_to_grave(Duel& duel, int player, CardNumber card_number, bool all, int flag) {
  if (graveyard_banishes(duel)) return loc_deck_copies_to_removed(duel, player, card_number, all, flag);
  // Decided once from the requested number and then applied to each copy moved, including copies
  // that only share its name.
  const bool queues = (card_number == card::kMilledReturnsToDeck && flag != 0) || queues_from_list(card_number);
  const int moved = for_deck_copies(duel, player, card_number, all, [&](int location, CardWord card) {
    post_move(duel, from_word(player, location, card_word_handle(card)), to_word(player, LOC_GRAVEYARD, 1),
              flag != 0 ? 1 : 0);
    if (queues) queue_card_effect(duel, card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_MILLED, player, 0);
  });
  duel.io.rules->count_sent_to_grave(duel, player & 1, moved);
  post_turn_trigger(duel, TRIG_MILLED, 0);
  return moved;
}

// Returns the zone used, or -1 when the hand position is empty or no zone is free.
int loc_play_spell_from_hand(Duel& duel, int player, int hand_index, int face) {
  const CardWord card = list_card(duel, player, LOC_HAND, hand_index);
  if (card == 0) return -1;
  const u16 index = card_word_index(card);
  const PrintedCard printed = card_printed(duel, index);
  int zone = zone_first_free_spell_zone(duel, player);
  // A field spell ignores the search for a free spell zone, so a full row does not stop it; the
  // test for a negative zone must stay below this block. A card already in the field zone is
  // destroyed first to make room.
  if (printed.type == kTypeSpell && printed.subtype == kSubtypeField) {
    zone = kFieldZone;
    if (!zone_is_empty(duel, player, kFieldZone)) zone_destroy_one_as(duel, player, kFieldZone, 0, index);
  }
  if (zone < 0) return -1;
  // Comes after the last early return, so a card that cannot be placed causes no toll.
  duel.io.rules->hand_activation_toll(duel, player & 1);
  evt_post(duel, event_code_word(EVT_SPELL_FROM_HAND_W, player), card_number_of(duel, index),
           static_cast<u16>(zone << 8 | (hand_index & 0xFF)), static_cast<u16>(face & 0xFF));
  return zone;
}

void loc_draw(Duel& duel, int player, int count) { loc_draw_cards(duel, player, count, false); }

// Posts one draw event per card, then handles what the drawn card itself causes. `reveal` shows
// each card and discards spells; the `forced` link also shows them and sends monsters with at
// least kForcedRevealAtk attack to the graveyard. A card with a reveal link takes its own branch
// and skips both.
void loc_draw_cards(Duel& duel, int player, int count, bool reveal) {
  if (count <= 0) return;
  player &= 1;
  const int opponent = opponent_of(player);
  const bool forced = player_has_card_link(duel, player, card::kPurgeFoeStrongMonsters);
  if (forced) evt_show_card_effect(duel, opponent, card_index_of(duel, card::kPurgeFoeStrongMonsters));
  // The other side sits in the high half and the drawing side in the low half: a draw by side 0
  // gives 0x10000, by side 1 gives 1.
  const u32 data = static_cast<u32>(opponent) << 16 | static_cast<u32>(player);
  // Counted once here and then kept by hand, because it must follow the cards that stay in the
  // hand during this loop.
  int hand_index = list_count_after_queue(duel, player, LOC_HAND);
  bool spell_discarded = false;
  const PlayerBlock& pb = duel.rec.player(player);

  for (int i = 0; i < count; ++i) {
    evt_post(duel, event_code_word(EVT_DRAW, player), 1, 1, 0);
    // The draw event above has already been posted, so drawing 3 from a deck of 2 still posts
    // three events but examines two cards.
    if (i >= pb.deck_count) continue;  // the playback marks the empty deck
    const CardWord card = pb.deck[i];
    const u16 index = card_word_index(card);
    const CardNumber number = card_number_of(duel, index);
    // The link finders answer the link's position + 1, 0 when there is none.
    const int reveal_link = number == card::kFlipShuffleIntoFoeDeck ? player_find_reveal_link(duel, player, card) : 0;
    if (reveal_link > 0) {
      // When the effect cannot be queued, the link is removed at once. The finder's answer is one
      // too high, hence the minus 1.
      if (!queue_card_effect(duel, card, kTriggerNoPlace, TRIGGER_FROM_ELSEWHERE, TRIG_DRAWN, player, data))
        zone_clear_link(duel, player, kPlayerRecordZone, reveal_link - 1);
    } else if (reveal || forced) {
      evt_show_card_info(duel, player, index);
      post_hand_reveal(duel, player, card, hand_index);
      const PrintedCard printed = card_printed(duel, index);
      if (forced && duel.facts().is_monster(index) && printed.atk >= kForcedRevealAtk) {
        // Leaving by `continue` keeps hand_index as it is: if the card at position 4 goes to the
        // graveyard, the next drawn card is treated as position 4 too.
        loc_hand_card_to_grave(duel, player, hand_index, card, 1);
        continue;
      }
      if (reveal && printed.type == kTypeSpell) {
        loc_discard_common(duel, player, hand_index, card, 1);
        spell_discarded = true;
        continue;
      }
    }
    ++hand_index;
  }
  // Looks at the other side's spell zones, as these cards react to their foe's draw. Each active
  // copy queues its own effect, once per call however many cards were drawn.
  for (int zone = LOC_SPELL_ZONE; zone <= 9; ++zone) {
    if (zone_is_active_number(duel, opponent, zone, card::kDrawTwoOnFoeExtraDraw))
      queue_card_effect(duel, zone_record(duel, opponent, zone).card, zone, TRIGGER_FROM_ZONE, TRIG_DRAWN, opponent, data);
  }
  TriggerBatch batch(duel);
  duel.io.rules->count_draws(duel, player);
  // One trigger covers the whole draw; it is left out if a revealed spell was discarded on the
  // way.
  if (!spell_discarded) post_turn_trigger(duel, TRIG_DRAWN, data);
}

void loc_mill(Duel& duel, int player, int count, int flag) {
  player &= 1;
  // Limits the count to the deck's size, which also keeps the pb.deck reads below within the cards
  // present. An empty deck ends the call without an event.
  count = std::min(count, static_cast<int>(duel.rec.player(player).deck_count));
  if (count <= 0) return;
  if (graveyard_banishes(duel)) {
    loc_mill_removed(duel, player, count);
    return;
  }
  evt_post(duel, event_code_word(EVT_DECK_TOP_TO_GRAVE, player), static_cast<u16>(count), 0, static_cast<u16>(flag));
  int own = 0;
  const PlayerBlock& pb = duel.rec.player(player);
  // Runs after the event is posted and still finds the milled cards at positions 0 to count - 1,
  // since the deck changes only when the event is played.
  for (int i = 0; i < count; ++i) {
    const CardWord card = pb.deck[i];
    const CardNumber number = card_word_number(duel, card);
    if ((number == card::kMilledReturnsToDeck && flag != 0) || queues_from_list(number))
      queue_card_effect(duel, card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_MILLED, player, 0);
    if (card_word_owner(card) == player) ++own;
  }
  // The count is split by owner: of 3 milled cards with 2 owned by this side, 2 are counted here
  // and 1 for the opponent.
  duel.io.rules->count_sent_to_grave(duel, player, own);
  duel.io.rules->count_sent_to_grave(duel, opponent_of(player), count - own);
  post_turn_trigger(duel, TRIG_MILLED, 0);
}

// The same event as a normal mill, with 1 in its second word to mark the removed pile. No effect,
// count or trigger follows.
void loc_mill_removed(Duel& duel, int player, int count) {
  evt_post(duel, event_code_word(EVT_DECK_TOP_TO_GRAVE, player), static_cast<u16>(count), 1, 0);
}

void loc_discard_to_grave(Duel& duel, int player, CardWord card, int cause) {
  if (graveyard_banishes(duel)) {
    loc_banish_hand_card(duel, player, card, cause);
    return;
  }
  const int owner = card_word_owner(card);
  const CardNumber number = card_word_number(duel, card);
  post_move(duel, from_word(player, LOC_HAND, card_word_handle(card)), to_word(owner, LOC_GRAVEYARD, 1),
            static_cast<u16>(cause));
  // Bit 0 of `cause` says an effect made the discard, and the card must leave its owner's own
  // hand. Cards in kActWhenOwnDiscard need both; those of queues_from_list need neither.
  const bool caused_own = (cause & 1) && owner == (player & 1);
  if ((number_in(number, kActWhenOwnDiscard) && caused_own) || queues_from_list(number))
    queue_card_effect(duel, card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_SENT_TO_GRAVE, owner, 0);
  duel.io.rules->count_sent_to_grave(duel, owner, 1);
  // The handle is in the low half and the cause bit at bit 16: handle 0x12 with cause 1 gives
  // 0x10012.
  post_turn_trigger(duel, TRIG_SENT_TO_GRAVE, card_word_handle(card) | static_cast<u32>(cause & 1) << 16);
}

// Adds the discard bookkeeping to loc_discard_to_grave. The discard hook and trigger run even when
// the card was banished instead; the discard count rises only for a card the player owns. A
// negative index does nothing.
void loc_discard_common(Duel& duel, int player, int hand_index, CardWord card, int cause) {
  if (hand_index < 0) return;
  player &= 1;
  loc_discard_to_grave(duel, player, card, cause != 0 ? 1 : 0);
  if (card_word_owner(card) == player) duel.io.rules->count_discards(duel, player, 1);
  duel.io.rules->on_discard(duel, player);
  post_turn_trigger(duel, TRIG_DISCARDED, static_cast<u32>(player));
}

void loc_discard_hand_card_cause(Duel& duel, int player, int hand_index, int cause) {
  const CardWord card = list_card(duel, player, LOC_HAND, hand_index);
  if (card != 0) loc_discard_common(duel, player, hand_index, card, cause);
}

void loc_discard_hand_card(Duel& duel, int player, int hand_index) {
  const CardWord card = list_card(duel, player, LOC_HAND, hand_index);
  if (card == 0) return;
  loc_discard_common(duel, player, hand_index, card, 0);
  // Looked up by the card's handle after the discard is posted; a linked card costs its player
  // kTakenSpellToll life points.
  if (player_find_kind3_link(duel, player, card_word_handle(card)) > 0) {
    evt_show_card_effect(duel, player, card_index_of(duel, card::kSpellFromFoeGrave));
    duel_damage_lp(duel, player, kTakenSpellToll);
  }
}

// The card is passed in because it may be one whose draw is still queued, as in loc_draw_cards,
// and so not yet readable from the hand.
void loc_hand_card_to_grave(Duel& duel, int player, int hand_index, CardWord card, int flag) {
  loc_list_card_to_grave(duel, player, LOC_HAND, hand_index, card, flag);
}

void loc_deck_card_to_grave(Duel& duel, int player, int deck_index, int flag) {
  const CardWord card = list_card(duel, player, LOC_DECK, deck_index);
  if (card != 0) loc_list_card_to_grave(duel, player, LOC_DECK, deck_index, card, flag);
}

void loc_extra_card_to_grave(Duel& duel, int player, int extra_index, int flag) {
  const CardWord card = list_card(duel, player, LOC_EXTRA_DECK, extra_index);
  if (card != 0) loc_list_card_to_grave(duel, player, LOC_EXTRA_DECK, extra_index, card, flag);
}

// Shared end of the hand, deck and extra deck versions. The caller must pass a real card that
// matches `index`; neither is checked here.
void loc_list_card_to_grave(Duel& duel, int player, int location, int index, CardWord card, int flag) {
  player &= 1;
  const bool banishing = graveyard_banishes(duel);
  // The first word has the location in its high byte and the position in the low one. The second
  // is 16 when the card is banished and 1 otherwise; the third is 3 with `flag` set and 2 without.
  evt_post(duel, event_code_word(EVT_CARD_DESTROY, player), static_cast<u16>(location << 8 | (index & 0xFF)),
           banishing ? 16 : 1, flag != 0 ? 3 : 2);
  const CardNumber number = card_word_number(duel, card);
  const int owner = card_word_owner(card);
  // Tokens and banished cards do not raise the graveyard count.
  const bool counted = !banishing && !card_number_is_token(number);
  if (counted) duel.io.rules->count_sent_to_grave(duel, owner, 1);
  if (!banishing &&
      ((number == card::kMilledReturnsToDeck && location == LOC_DECK && flag != 0) || queues_from_list(number)))
    queue_card_effect(duel, card, kTriggerPlaceGrave, TRIGGER_FROM_ELSEWHERE, TRIG_SENT_TO_GRAVE, owner, 0);
  // Clears the bound monsters of both sides, starting with this player's: for player 1 the order
  // is 1, then 0. This happens even when the card is banished.
  if (number == card::kWorldPermit) {
    for (int s = 0; s < 2; ++s) {
      const int q = player ^ s;
      for (int zone = 0; zone < kMonsterZoneCount; ++zone)
        if (face_up_world_bound(duel, q, zone)) zone_destroy_one_as(duel, q, zone, flag != 0 ? 1 : 0, 0);
    }
  }
  if (number == card::kBanishesBeasts && owner == player && counted && flag != 0)
    show_graveyard_avenger(duel, player, card);
  post_turn_trigger(duel, TRIG_SENT_TO_GRAVE, card_word_handle(card) | static_cast<u32>(flag != 0) << 16);
}

}  // namespace engine
