// The machines whose effect moves cards between the deck, the hand, the
// graveyard and the removed pile, or shows hidden cards of the hand and the
// deck: draws, searches, discards, exchanges and returns from the graveyard.
#include <algorithm>
#include <array>
#include <utility>

#include "effects/resolve/resolve.h"
#include "effects/resolve/resolve_ops.h"
#include "engine/actions/board_posts.h"
#include "engine/actions/board_reads.h"
#include "engine/actions/list_moves.h"
#include "engine/actions/triggers.h"
#include "engine/actions/zone_send.h"
#include "engine/cards/card_names.h"
#include "engine/flow/card_choice.h"
#include "engine/flow/duel_message.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/rules_port.h"
#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/card_kinds.h"
#include "engine/state/duel_random.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace effects {

using namespace engine;

namespace {

// Messages and texts of these machines.
enum Text : u32 {
  kNothingToPick = 21,
  kPickFromDeck = 22,
  kPickFromExtraDeck = 27,
  kReturnHandCards = 30,
  kMayDiscardAgain = 40,
  kDiscardAMonster = 41,
  kOrderTopCards = 43,
  kSearchRitualMonster = 49,
  kSearchRitualSpell = 50,
  kPickTheCard = 51,
  kPickFromGraveyard = 76,
  kPickMonsterFromGraveyard = 77,
  kPickSpellFromGraveyard = 78,
  kPickTwoFromGraveyard = 88,
  kPickThreeRemoved = 90,
  kLastingEffectSet = 156,
  kLookAtHandCard = 244,
  kOrderYourTopCards = 245,
  kOpponentChose = 264,
  kSearchNamed = 28,
  kSearchCard746 = 65,
  kPutCard762OnTop = 71,
};


// The first work word names the chosen player in its low bit; masking keeps the result 0 or 1, fit
// to index a player.
int target_player(const ChainLink& link) { return link_work(link, 1) & 1; }
int hand_count(const Duel& duel, int player) { return duel.rec.player(player).hand_count; }
int deck_count(const Duel& duel, int player) { return duel.rec.player(player).deck_count; }
// Holds the answer to the latest request, so it is read in the step after the request. A further
// request replaces it, and callers compare it with the current hand count before using it as an
// index.
u16 request_answer(const Duel& duel) { return duel.rec.state.request.result[0]; }
// Both halves matter: the card must still be where it was, and the link must come from its effect
// on the field.
bool in_place_on_field(const Duel& duel, const ChainLink& link) {
  return link_in_place(duel, link) && link_source_kind(link) == SOURCE_ON_FIELD;
}
// Does no bounds check; the index must be below the player's hand count.
CardWord hand_word(const Duel& duel, int player, int index) {
  return duel.rec.player(player).hand[static_cast<std::size_t>(index)];
}
// ---- draws and plain deck operations ------------------------------------------------------

enum class Who : u8 { Self, Opponent, TargetPlayer };

// One row holds everything in which the plain draw effects differ, and draw<I> reads it.
struct DrawRow {
  CardNumber card;
  // When true, a negated link still draws.
  bool runs_when_negated;
  bool needs_field_effect;  // in place, and the effect of the card on the field
  Who who;
  int count;
};

// Read a row as card, runs when negated, needs the field, who draws, how many. card::kDrawTwo does
// nothing when negated, needs no place on the field and gives 2 cards to the chosen player. A new
// row gets its handler through kDrawSlots.
constexpr auto kDraws = std::to_array<DrawRow>({
    {card::kHitDrawsCard, true, false, Who::Self, 1},
    {card::kOwnDiscardDraws2, true, false, Who::Self, 2},
    {card::kHitMakesFoeDraw2, true, false, Who::Opponent, 2},
    {card::kFlipDrawOne, false, false, Who::TargetPlayer, 1},
    {card::kDrawTwo, false, false, Who::TargetPlayer, 2},
    {card::kDrawTwoOnFoeExtraDraw, false, true, Who::Self, 2},
    {card::kGraveSummonDraw, false, true, Who::Self, 1},
    {card::kTrapDrawsOne, false, false, Who::TargetPlayer, 1},
});

// The row number is a template argument because a resolve function has no parameter for it; each
// row so gets a function of its own with the common signature.
template <std::size_t I>
u16 draw(Duel& duel, ChainLink& link, ChainLink*) {
  const DrawRow& row = kDraws[I];
  if (link_negated(link) && !row.runs_when_negated) return kResolveDone;
  if (row.needs_field_effect && !in_place_on_field(duel, link)) return kResolveDone;
  // Self and Opponent follow from the link's player; TargetPlayer uses the player stored in the
  // link's work word.
  const int player = row.who == Who::Self ? link_player(link)
                     : row.who == Who::Opponent ? link_opponent(link)
                                                : target_player(link);
  loc_draw(duel, player, row.count);
  return kResolveDone;
}

u16 draw_and_give(Duel& duel, ChainLink& link, ChainLink*) {
  // Acts in the start step alone, so a call at a later step can't draw or give life points a
  // second time.
  if (link_negated(link) || resolve_step(duel) != kResolveStart) return kResolveDone;
  loc_draw(duel, link_player(link), 1);
  duel_gain_lp(duel, link_opponent(link), 1000);
  return kResolveAfterEvents;
}

u16 opponent_draws_shown(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  loc_draw_cards(duel, link_opponent(link), 3, true);
  return kResolveDone;
}

u16 opponent_mills(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  loc_mill(duel, link_opponent(link), 5, 1);
  return kResolveDone;
}

u16 shuffle_own_deck(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  resolve_shuffle_deck(duel, link_player(link));
  return kResolveDone;
}

// The move to the deck and the shuffle have separate steps, so the card is on its way before the
// deck is shuffled. Every step but the first two takes the default branch, shuffles and ends.
u16 grave_top_to_deck(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: return kResolveStep2;
    case kResolveStep2: resolve_post(duel, EVT_GRAVE_TOP_TO_DECK, p, 1); return kResolveStep3;
    default: resolve_shuffle_deck(duel, p); return kResolveDone;
  }
}

u16 itself_to_deck(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  // The last argument true puts the card on top of the deck, the same value
  // lasting_then_grave_pick passes for card::kFallenToDeckTop. No shuffle follows, so it stays
  // there.
  loc_grave_to_deck(duel, link_player(link), link_handle(link), true);
  return kResolveDone;
}

// The number of the player's hand cards a card-762 reveal link shows.
int revealed_hand_cards(const Duel& duel, int player) {
  int n = 0;
  // The count is capped at kHandCapacity so that the loop stays inside the hand array.
  for (int i = 0; i < std::min<int>(hand_count(duel, player), kHandCapacity); ++i)
    if (player_find_reveal_link(duel, player, hand_word(duel, player, i)) > 0) ++n;
  return n;
}

u16 draw_three_discard_two(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int t = target_player(link);
  if (resolve_step(duel) == kResolveStart) {
    // Keeps the hand size from before the draw, so that step 2 can tell how many cards really
    // came.
    set_resolve_counter(duel, hand_count(duel, t));
    loc_draw(duel, t, 3);
    return kResolveStep2;
  }
  if (resolve_step(duel) != kResolveStep2) return kResolveDone;
  // One card of those drawn is kept. A hand of 4 that grew to 7 discards 7 - 4 - 1 = 2; if the
  // deck gave 2 cards, 1 is discarded; with 1 or none drawn the result is 0 or less and no request
  // is made.
  int discards = hand_count(duel, t) - resolve_counter(duel) - 1;
  // From two shown cards on, the discard shrinks by one less than their number: 2 shown lower it
  // from 2 to 1, 3 shown lower it to 0. One shown card changes nothing.
  if (const int shown = revealed_hand_cards(duel, t); shown >= 2) discards -= shown - 1;
  if (discards > 0) req_discard(duel, t, discards, false, false);
  return kResolveAfterEvents;
}

// The call and the toss are separate steps, because the toss needs the player's answer to the
// call.
u16 coin_for_a_full_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  if (resolve_step(duel) == kResolveStart) {
    resolve_coin_call(duel, link);
    return kResolveStep2;
  }
  if (resolve_step(duel) != kResolveStep2) return kResolveDone;
  if (resolve_coin_toss(duel, link)) {
    // Fills the hand to five: with 2 cards in hand it draws 3, and with five or more it draws
    // none.
    if (hand_count(duel, p) < 5) loc_draw(duel, p, 5 - hand_count(duel, p));
  } else {
    // The other outcome draws nothing and puts a lingering link for this card on the player
    // instead.
    zone_add_player_link(duel, p, link_card_index(link), make_link_info(LINK_LINGERING, 0, 2));
  }
  return kResolveAfterEvents;
}

// ---- discards and hand picks ---------------------------------------------------------------

u16 random_discard(Duel& duel, ChainLink& link, ChainLink*) {  // run when negated
  // The two cards that share this handler differ here: card::kDiscardOnDamage must still be in
  // place, while card::kHitMakesFoeDiscard just needs a link from the field.
  if (eff_link_number(duel, link) == card::kDiscardOnDamage && !link_in_place(duel, link)) return kResolveDone;
  if (link_source_kind(link) == SOURCE_ON_FIELD) req_discard_random(duel, link_opponent(link), 1, 1);
  return kResolveDone;
}

// Empties the acting player's hand, then the opponent's, then draws five for each. The discards go
// one card per call: a step returns itself until its hand count is 0.
u16 discard_hands_draw_five(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (hand_count(duel, p) > 0) {
        // Index 0 is right each time, since the remaining cards move up. The last argument is 0
        // for a player's own hand and 1 when the opponent's effect causes the discard.
        loc_discard_hand_card_cause(duel, p, 0, 0);
        return kResolveStart;
      }
      return kResolveStep2;
    case kResolveStep2:
      if (hand_count(duel, o) > 0) {
        loc_discard_hand_card_cause(duel, o, 0, 1);
        return kResolveStep2;
      }
      return kResolveStep3;
    case kResolveStep3:
      // The batch opens before the first draw and closes after the second, so the triggers of both
      // draws are gathered together. The two steps belong together: leaving between them would
      // keep the batch open.
      chain_begin_trigger_batch(duel);
      loc_draw(duel, p, 5);
      return kResolveStep4;
    case kResolveStep4:
      loc_draw(duel, o, 5);
      chain_end_trigger_batch(duel);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

u16 discard_hands_draw_as_many(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int turn = duel.rec.turn_player();
  switch (resolve_step(duel)) {
    case kResolveStart:
      // The turn player is handled first here and in the draws below, whoever activated the card.
      for (int player : {turn, opponent_of(turn)}) {
        const int n = std::min<int>(hand_count(duel, player), kHandCapacity);
        // Saved before the discards, because the hand count is gone afterwards. Player 0 uses work
        // word 1 and player 1 uses word 2, and the draw steps read them back with the same 1 +
        // player.
        link_work(link, 1 + player) = static_cast<u16>(n);
        // Runs from the last card to the first, so that a removal doesn't shift cards still to be
        // visited. The flag is 1 when the hand is not the acting player's own.
        for (int i = n - 1; i >= 0; --i) loc_discard_hand_card_cause(duel, player, i, player != p ? 1 : 0);
      }
      return kResolveStep2;
    case kResolveStep2:
      // As in discard_hands_draw_five, one batch spans both draws and is closed in the next step.
      chain_begin_trigger_batch(duel);
      loc_draw(duel, turn, link_work(link, 1 + turn));
      return kResolveStep3;
    case kResolveStep3:
      loc_draw(duel, opponent_of(turn), link_work(link, 1 + opponent_of(turn)));
      chain_end_trigger_batch(duel);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// The acting player discards first and the opponent in a step of its own, so one request is
// finished before the next starts. An empty hand skips its request without stopping the other
// player's.
u16 both_discard_one(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (hand_count(duel, link_player(link)) > 0) req_discard(duel, link_player(link), 1, false, false);
      return kResolveStep2;
    case kResolveStep2:
      if (hand_count(duel, link_opponent(link)) > 0) req_discard(duel, link_opponent(link), 1, false, true);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// The steps run in the order start, 4, 2, 3 and back to 4. The first discard is required, and the
// question in step 3 comes before each further one.
u16 discard_monsters_up_to_three(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int t = target_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      // Counts the discards still allowed; step 4 lowers it with each request, so the loop ends
      // after three at the latest.
      set_resolve_counter(duel, 3);
      resolve_tell(duel, t, kDiscardAMonster);
      return kResolveStep4;
    case kResolveStep4:
      req_discard(duel, t, 1, true, false);
      set_resolve_counter(duel, resolve_counter(duel) - 1);
      return kResolveStep2;
    case kResolveStep2:
      // The activation condition is tested again after each discard, so the player isn't asked
      // once it no longer holds.
      if (resolve_counter(duel) == 0 || eff_check_activation_condition(duel, link, below, 0) == 0)
        return kResolveDone;
      resolve_ask_player_yes_no(duel, t, kMayDiscardAgain, false);
      return kResolveStep3;
    case kResolveStep3: return resolve_answered_yes(duel) ? kResolveStep4 : kResolveDone;
    default: return kResolveDone;
  }
}

u16 discard_or_pick_from_opponent(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  if (resolve_step(duel) == kResolveStart) {
    // If the chosen player is the acting player, that player picks a card of their own hand to
    // discard; otherwise the acting player picks from the opponent's hand and step 2 carries it
    // out.
    if (target_player(link) == p) {
      req_discard(duel, p, 1, false, false);
      return kResolveDone;
    }
    if (hand_count(duel, o) == 0) return kResolveDone;
    req_pick_opponent_hand(duel, p);
    return kResolveStep2;
  }
  // An answer outside the current hand discards nothing.
  if (resolve_step(duel) == kResolveStep2 && request_answer(duel) < hand_count(duel, o))
    loc_discard_hand_card_cause(duel, o, request_answer(duel), 1);
  return kResolveDone;
}

u16 random_then_chosen_discard(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int t = target_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: req_discard_random(duel, t, 1, 1); return kResolveStep2;
    case kResolveStep2:
      // Counted again because the random discard may have taken the last card.
      if (hand_count(duel, t) > 0) req_discard(duel, t, 1, false, true);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

u16 discard_by_counter(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !in_place_on_field(duel, link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  if (resolve_step(duel) == kResolveStart) {
    // Clears the zone's flag before the discard is requested. The check on the first line
    // guarantees that the zone still belongs to this card in both steps.
    zone_set_flag(duel, p, link_zone(link), zone_bit::kDiscardAnswered, false);
    return kResolveStep2;
  }
  if (resolve_step(duel) == kResolveStep2) {
    // One more than the zone's counter, but no more than the opponent holds: with counter 2, a
    // hand of 5 loses 3 cards and a hand of 1 loses 1.
    const int count = std::min<int>(zone_record(duel, p, link_zone(link)).counter + 1, hand_count(duel, o));
    if (count > 0) req_discard(duel, o, count, false, true);
  }
  return kResolveDone;
}

// card::kLoweredReturnsHand's CPU gives back what it would lose otherwise: the cards past the
// hand limit, which its end phase discards, and while its deck runs short
// (fewer than ten draws left) the cards it values least (each card under the
// deck is one more draw before it runs out).
constexpr int kShortDeck = 10;
bool cpu_returns_hand_card(const Duel& duel, int player) {
  const int hand = hand_count(duel, player);
  return hand > kHandLimit || (hand > 0 && deck_count(duel, player) < kShortDeck);
}

// Returns one card per pass and starts over, so a player can give back as many as wanted. The deck
// is not shuffled, unlike in hand_card_to_deck.
u16 hand_cards_to_deck(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  if (resolve_cpu(duel, p)) {
    // Evaluated anew for each card. With 5 cards of its own in hand and a deck of 8, the CPU
    // returns two, and stops when the deck reaches 10.
    if (!cpu_returns_hand_card(duel, p)) return kResolveDone;
    const int index = duel.io.rules->cpu_pick_hand_card(duel, p, false, false, false);
    // A negative index means that the CPU found no card to give back, which ends the loop.
    if (index < 0) return kResolveDone;
    loc_hand_to_deck(duel, p, index, false);
    return kResolveStart;
  }
  if (resolve_step(duel) == kResolveStart) {
    if (hand_count(duel, p) == 0) return kResolveDone;
    eff_ask(duel, kReturnHandCards, DLG_YES_NO);
    return kResolveStep3;
  }
  if (!resolve_answered_yes(duel)) return kResolveDone;
  // Cancelling leads back to the question, where the player can answer no and end the effect.
  if (eff_cancel_pressed(duel)) return kResolveStart;
  const int index = resolve_pointed_hand_card(duel, target_mask::kHand);
  // Until a valid hand card is confirmed, the step repeats itself and waits for the pointer.
  if (index < 0 || index >= hand_count(duel, p) || !eff_take_confirm(duel)) return kResolveStep3;
  loc_hand_to_deck(duel, p, index, false);
  // Asks again after each returned card; an empty hand or a no ends it.
  return kResolveStart;
}

u16 hand_card_to_deck(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int t = target_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (hand_count(duel, t) == 0) return kResolveDone;
      // The acting player sees their own hand when choosing from it, but needs the other request
      // to pick from the opponent's.
      if (t == p) {
        req_pick_hand_card(duel, p, link_card_index(link));
      } else {
        req_pick_opponent_hand(duel, p);
      }
      return kResolveStep2;
    case kResolveStep2: {
      const int index = request_answer(duel);
      if (index >= hand_count(duel, t)) return kResolveDone;
      // Read before the card leaves the hand. The shuffle goes to the owner's deck, which need not
      // be the deck of the player who held the card.
      const int owner = card_word_owner(hand_word(duel, t, index));
      loc_hand_to_deck(duel, t, index, true);
      resolve_shuffle_deck(duel, owner);
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

u16 exchange_hand_cards(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (hand_count(duel, p) == 0 || hand_count(duel, o) == 0) return kResolveDone;
      req_pick_opponent_hand(duel, p);
      return kResolveStep2;
    case kResolveStep2:
      // Copied to the link at once, because the next request overwrites the answer.
      link_work(link, 1) = request_answer(duel);
      req_pick_opponent_hand(duel, o);
      return kResolveStep3;
    case kResolveStep3: {
      link_work(link, 2) = request_answer(duel);
      const u16 own = link_work(link, 2);
      const u16 theirs = link_work(link, 1);
      // Word 1 is the card picked from the opponent's hand and word 2 the one picked from the
      // acting player's hand. Both indexes must still be in range; if either isn't, neither card
      // moves.
      if (own < hand_count(duel, p) && theirs < hand_count(duel, o)) resolve_post(duel, EVT_HAND_EXCHANGE, p, own, theirs);
      return kResolveAfterEvents;
    }
    default: return kResolveDone;
  }
}

u16 banish_random_hand_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int o = link_opponent(link);
  if (resolve_step(duel) == kResolveStart) {
    if (hand_count(duel, o) == 0) return kResolveDone;
    req_random_hand_card(duel, o, 0, 0);
    return kResolveStep2;
  }
  const int index = request_answer(duel);
  if (resolve_step(duel) != kResolveStep2 || index >= hand_count(duel, o)) return kResolveDone;
  // The card word is copied while the card is still in hand; the link below needs its handle and
  // the banish needs the word.
  const CardWord card = hand_word(duel, o, index);
  // The link is given 7 when the acting player is the turn player and 6 in the opponent's turn.
  const int turns = duel.rec.turn_player() != link_player(link) ? 6 : 7;
  // The handle ties the lingering link to this very card, not just to any card of the same name.
  zone_add_player_link(duel, o, link_card_index(link), make_link_info(LINK_LINGERING, card_word_handle(card), turns));
  loc_banish_hand_card(duel, o, card, 129);
  return kResolveDone;
}

// The card chosen from the extra deck serves as a name: its copies are then sent from the deck to
// the graveyard.
u16 deck_copies_of_extra_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (duel.rec.player(p).extra_deck_count == 0) return kResolveDone;
      if (resolve_cpu(duel, p)) {
        resolve_cpu_pick(duel, p, link_card_index(link));
        return kResolveStep3;
      }
      resolve_tell(duel, p, kPickFromExtraDeck);
      return kResolveStep2;
    case kResolveStep2: open_card_choice(duel, p, kChoiceOnePick, card::kPay3000MillExtraDeck, 0); return kResolveStep3;
    case kResolveStep3:
      // An empty pick, by the CPU or the player, sends nothing.
      if (const CardWord picked = resolve_picked(duel); card_word_index(picked) != 0)
        loc_deck_copies_to_grave(duel, p, card_word_number(duel, picked), false, 0);
      return kResolveDone;
    default: return kResolveDone;
  }
}

u16 every_copy_to_grave(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  // Work word 1 holds the target's place, from which the player is taken, and word 2 the named
  // card, cut down to its card index.
  const int t = target_word_player(link_work(link, 1)) & 1;
  const u16 named = link_work(link, 2) & card_word_bits::kIndexMask;
  const int flag = t != link_player(link) ? 1 : 0;
  // A reference to the live record, so each step sees the counts as the earlier removals left
  // them.
  const PlayerBlock& pb = duel.rec.player(t);
  // An index of 0 means that no card is named and must match nothing, so it is ruled out before
  // the comparison.
  const auto same = [&](CardWord w) { return named != 0 && card_same_name(duel, card_word_index(w), named); };
  switch (resolve_step(duel)) {
    case kResolveStart:
      // Walks backwards, as do the loops over the deck and extra deck below, because sending a
      // card moves the later ones down by one.
      for (int i = std::min<int>(pb.hand_count, kHandCapacity) - 1; i >= 0; --i)
        if (same(pb.hand[static_cast<std::size_t>(i)])) loc_hand_card_to_grave(duel, t, i, pb.hand[static_cast<std::size_t>(i)], flag);
      return kResolveStep3;
    case kResolveStep3:
      for (int i = std::min<int>(pb.deck_count, kDeckCapacity) - 1; i >= 0; --i)
        if (same(pb.deck[static_cast<std::size_t>(i)])) loc_deck_card_to_grave(duel, t, i, flag);
      for (int i = std::min<int>(pb.extra_deck_count, kExtraDeckCapacity) - 1; i >= 0; --i)
        if (same(pb.extra_deck[static_cast<std::size_t>(i)])) loc_extra_card_to_grave(duel, t, i, flag);
      return kResolveStep4;
    case kResolveStep4:
      // Fusion monsters belong in the extra deck, so for one of them the main deck has lost
      // nothing and needs no shuffle.
      if (named == 0 || card_is_fusion_monster(duel, named)) return kResolveDone;
      resolve_wait(duel, t, 10);
      resolve_shuffle_deck(duel, t);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// ---- looking at hidden cards ------------------------------------------------------------------

// Shows the opponent's hand card at the index to P.
void show_hand_card(Duel& duel, int p, int o, int index) {
  const u16 card = resolve_hand_card(duel, o, index);
  // The last word packs the hand index into the high byte and the location into the low byte;
  // index 3 gives 0x300 | LOC_HAND.
  resolve_post(duel, EVT_CARD_HIGHLIGHT, p, static_cast<u16>(o), static_cast<u16>(index << 8 | LOC_HAND));
  evt_show_card_info(duel, o, card);
  resolve_post(duel, EVT_HAND_REVEAL, o, card_number_of(duel, card), static_cast<u16>(index));
}

u16 look_at_hand_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  // Tested on every call, so the effect also ends if the opponent's hand becomes empty while the
  // player is still choosing.
  if ((link_work(link, 1) & 1) != o || hand_count(duel, o) == 0) return kResolveDone;
  if (resolve_cpu(duel, p)) {  // the CPU looks at a card at random
    show_hand_card(duel, p, o, duel_rand_below(duel.rec, hand_count(duel, o)));
    return kResolveDone;
  }
  if (resolve_step(duel) == kResolveStart) {
    eff_ask(duel, kLookAtHandCard, DLG_OK);
    return kResolveStep2;
  }
  // Cancel only shows the message again; the look ends when a card has been confirmed.
  if (eff_cancel_pressed(duel)) return kResolveStart;
  const int index = resolve_pointed_hand_card(duel, target_mask::kOpponentHand);
  if (index < 0 || index >= hand_count(duel, o) || !eff_take_confirm(duel)) return kResolveStep2;
  show_hand_card(duel, p, o, index);
  return kResolveDone;
}

u16 roulette_hand_card(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || !in_place_on_field(duel, link)) return kResolveDone;
  const int o = link_opponent(link);
  const int count = hand_count(duel, o);
  // The random pick below needs a count above zero.
  if (count <= 0) return kResolveDone;
  // Drawn from the duel's own random state, and before the roulette is posted: the event only
  // plays out a result already fixed.
  const int d = duel_rand_below(duel.rec, count);
  resolve_post(duel, EVT_HAND_ROULETTE, o);
  show_hand_card(duel, link_player(link), o, d);
  return kResolveDone;
}

u16 view_opponent_top_cards(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  if (deck_count(duel, link_opponent(link)) > 0)
    open_card_choice(duel, link_player(link), kChoiceViewOnly, card::kLookFoeTopFive, 0);
  return kResolveDone;
}

u16 order_own_top_cards(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      // The CPU leaves its cards in the order they lie.
      if (deck_count(duel, p) == 0 || resolve_cpu(duel, p)) return kResolveDone;
      eff_ask(duel, kOrderYourTopCards, DLG_OK);
      return kResolveStep2;
    // The player marks up to five cards in the list, and step 3 puts the marked cards on top of
    // the deck.
    case kResolveStep2: open_card_choice(duel, p, choice_up_to(5), card::kFlipReorderTopFive, 0); return kResolveStep3;
    case kResolveStep3: loc_selected_to_deck_top(duel, p); return kResolveDone;
    default: return kResolveDone;
  }
}

// The acting player first orders the top cards, the opponent names one of them, that card goes to
// the acting player's hand, the rest are milled, and the deck is shuffled.
u16 opponent_picks_from_top(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const int o = link_opponent(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (eff_check_activation_condition(duel, link, below, 0) == 0) return kResolveDone;
      resolve_tell(duel, p, kOrderTopCards);
      return kResolveStep2;
    case kResolveStep2: open_card_choice(duel, p, choice_up_to(5), card::kOneOfFiveFromDeck, 0); return kResolveStep3;
    case kResolveStep3: loc_selected_to_deck_top(duel, p); return kResolveStep4;
    case kResolveStep4: {
      const PlayerBlock& pb = duel.rec.player(p);
      std::array<u16, 5> tops{};
      // A deck of 3 offers 3 cards. The cap of 5 also matches the size of tops, so the copy below
      // can't run past it.
      const int n = std::min<int>({pb.deck_count, 5, kDeckCapacity});
      // With no cards left there is nothing to choose or mill, so only the shuffle remains.
      if (n == 0) return kResolveStep8;
      for (int i = 0; i < n; ++i) tops[static_cast<std::size_t>(i)] = card_word_index(pb.deck[static_cast<std::size_t>(i)]);
      req_choose_card_id(duel, o, link_card_index(link), std::span<const u16>(tops.data(), static_cast<std::size_t>(n)));
      return kResolveStep5;
    }
    case kResolveStep5: {
      const u16 chosen = request_answer(duel) & card_word_bits::kIndexMask;
      // Stored in the link, since the message shown next and the search take place in different
      // steps.
      link_work(link, 1) = chosen;
      if (chosen != 0 && !resolve_cpu(duel, p)) eff_ask_named(duel, kOpponentChose, card_number_of(duel, chosen), DLG_OK);
      return kResolveStep6;
    }
    case kResolveStep6:
      // The search goes by card number, not by position in the deck. If the opponent named
      // nothing, it is skipped and the mill still follows.
      if (link_work(link, 1) != 0) resolve_search_to_hand(duel, p, card_number_of(duel, link_work(link, 1)), false);
      return kResolveStep7;
    // Four is what remains of the five once the chosen card is in the hand.
    case kResolveStep7: loc_mill(duel, p, 4, 0); return kResolveStep8;
    case kResolveStep8: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

u16 shown_card_to_deck_top(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  if (resolve_step(duel) == kResolveStart) {
    if (resolve_candidates(duel, p, card::kStacksHowlerOnTop) == 0) return kResolveDone;
    resolve_ask_yes_no(duel, link, kPutCard762OnTop, true, card::kFlipShuffleIntoFoeDeck);
    return kResolveStep2;
  }
  // The candidates are gathered again after the answer. This both confirms that the card is still
  // there and fills the choice list whose first entry is used next.
  if (resolve_step(duel) != kResolveStep2 || !resolve_answered_yes(duel) ||
      resolve_candidates(duel, p, card::kStacksHowlerOnTop) == 0)
    return kResolveDone;
  // Taken before the shuffle: a handle names the card itself, so it still finds the card once its
  // position has changed.
  const CardHandle handle = card_word_handle(duel.rec.choice_list.entries[0]);
  // The shuffle has to come before the move, or it would take the card off the top again.
  resolve_shuffle_deck(duel, p);
  resolve_post(duel, EVT_DECK_CARD_TO_TOP, p, LOC_DECK, handle);
  resolve_post(duel, EVT_PILE_TOP_FLIP, p, card::kFlipShuffleIntoFoeDeck, LOC_DECK);
  resolve_wait(duel, p, 15);
  // The same event as before the wait: the first flip shows the top card and the second turns it
  // back.
  resolve_post(duel, EVT_PILE_TOP_FLIP, p, card::kFlipShuffleIntoFoeDeck, LOC_DECK);
  return kResolveDone;
}

// ---- searches and returns ------------------------------------------------------------------------

u16 search(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  // The link's own card number selects the candidates, which lets several search cards share this
  // machine.
  const CardNumber number = eff_link_number(duel, link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (resolve_candidates(duel, p, number) > 0) {
        if (resolve_cpu(duel, p)) {
          resolve_cpu_pick(duel, p, link_card_index(link));
          return kResolveStep3;
        }
        resolve_tell(duel, p, kPickFromDeck);
        return kResolveStep2;
      }
      // With no candidate the player is told so, and step 4 lets the opponent look through the
      // deck to see that nothing fits. The shuffle follows on this path too.
      resolve_tell(duel, p, kNothingToPick);
      return kResolveStep4;
    case kResolveStep2: open_card_choice(duel, p, kChoiceOnePick, number, 0); return kResolveStep3;
    case kResolveStep3:
      // An empty pick adds no card but still leads on to the shuffle.
      if (const CardWord picked = resolve_picked(duel); card_word_index(picked) != 0)
        resolve_search_to_hand(duel, p, card_word_number(duel, picked));
      return kResolveStep5;
    case kResolveStep4: req_view_opponent_deck(duel, link_opponent(link)); return kResolveStep5;
    case kResolveStep5: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Differs from search in that the player may decline. Declining, or having no candidate, ends the
// effect without a shuffle; the CPU accepts whenever there is a candidate.
u16 search_when_asked(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  const CardNumber number = eff_link_number(duel, link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (resolve_candidates(duel, p, number) == 0) {
        if (resolve_cpu(duel, p)) return kResolveDone;
        resolve_tell(duel, p, kNothingToPick);
        return kResolveAfterEvents;
      }
      if (resolve_cpu(duel, p)) {
        resolve_cpu_pick(duel, p, link_card_index(link));
        return kResolveStep4;
      }
      // Two cards share this machine, and the question has to name the kind of card being searched
      // for.
      eff_ask(duel, number == card::kSummonSearchRitualMonster ? kSearchRitualMonster : kSearchRitualSpell, DLG_YES_NO);
      return kResolveStep2;
    case kResolveStep2:
      if (!resolve_answered_yes(duel)) return kResolveDone;
      eff_ask(duel, kPickTheCard, DLG_OK);
      return kResolveStep3;
    case kResolveStep3: open_card_choice(duel, p, kChoiceOnePick, number, 0); return kResolveStep4;
    case kResolveStep4:
      if (const CardWord picked = resolve_picked(duel); card_word_index(picked) != 0)
        resolve_search_to_hand(duel, p, card_word_number(duel, picked));
      return kResolveStep5;
    case kResolveStep5: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Fetches up to two copies: the first without asking, the second after a yes. All ways out go
// through the shuffle in step 7.
u16 search_own_copies(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: set_resolve_counter(duel, 2); return kResolveStep2;
    case kResolveStep2:
      // Not finding the first copy lets the opponent view the deck in step 6.
      if (!resolve_search_to_hand(duel, p, card::kDiscardFetchesCopies, false)) return kResolveStep6;
      set_resolve_counter(duel, resolve_counter(duel) - 1);
      // With 2 to fetch, the counter is 1 after the first copy, which leads to the question, and 0
      // after the second, which leads to the shuffle.
      return resolve_counter(duel) > 0 ? kResolveStep3 : kResolveStep7;
    case kResolveStep3:
      if (resolve_candidates(duel, p, card::kDiscardFetchesCopies) == 0) return kResolveStep7;
      resolve_ask_yes_no(duel, link, kSearchNamed, true, card::kDiscardFetchesCopies);
      return kResolveStep4;
    case kResolveStep4: return resolve_answered_yes(duel) ? kResolveStep2 : kResolveStep7;
    case kResolveStep6: req_view_opponent_deck(duel, link_opponent(link)); return kResolveStep7;
    case kResolveStep7: resolve_shuffle_deck(duel, p); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// The order is a preference: both users of this list take the first spell they find and stop.
constexpr std::array<CardNumber, 2> kFusionSpells{card::kFusionSummonSpell, card::kFusionSummonSpellAlt};

u16 search_fusion_spell(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  if (resolve_step(duel) == kResolveStart) {
    // The lambda does the work as well as the test: it moves the card to the hand. any_of stops at
    // the first success, so at most one spell is fetched.
    const bool found = std::ranges::any_of(kFusionSpells, [&](CardNumber n) { return resolve_search_to_hand(duel, p, n, false); });
    if (!found) resolve_tell(duel, p, kNothingToPick);
    return kResolveStep2;
  }
  // The deck is shuffled whether or not a spell was found.
  if (resolve_step(duel) == kResolveStep2) resolve_shuffle_deck(duel, p);
  return resolve_step(duel) == kResolveStep2 ? kResolveAfterEvents : kResolveDone;
}

u16 search_named_card(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  if (resolve_step(duel) == kResolveStart) {
    // Candidates are looked up under the number of the searching card, while the question and the
    // search use the number of the card to be fetched.
    if (resolve_candidates(duel, p, card::kSummonFetchesRam) == 0) return kResolveDone;
    resolve_ask_yes_no(duel, link, kSearchCard746, true, card::kNoEffectSearchTarget);
    return kResolveStep2;
  }
  // The order of the conditions counts: the search runs only after a yes, and the shuffle only if
  // the search moved a card.
  if (resolve_step(duel) == kResolveStep2 && resolve_answered_yes(duel) &&
      resolve_search_to_hand(duel, p, card::kNoEffectSearchTarget, false))
    resolve_shuffle_deck(duel, p);
  return kResolveDone;
}

u16 fusion_spell_from_grave(Duel& duel, ChainLink& link, ChainLink*) {  // runs when negated
  const int p = link_player(link);
  for (CardNumber number : kFusionSpells) {
    CardWord card = 0;
    // The graveyard is searched by card index, so the number is converted first.
    if (grave_find_card(duel, p, duel.facts().number_to_index(number), card)) {
      loc_grave_to_hand(duel, link, p, card);
      // One spell is returned even when both are in the graveyard.
      break;
    }
  }
  return kResolveDone;
}

u16 chosen_grave_card_to_hand(Duel& duel, ChainLink& link, ChainLink*) {
  // A single card word fills two work words, so a target count of 2 stands for one chosen card.
  if (link_negated(link) || link_target_count(link) != 2) return kResolveDone;
  const CardWord card = link_work_pair(link, 1);
  // The card may have left the graveyard since it was chosen. The handle finds that very card, not
  // another copy.
  if (grave_find_handle(duel, link_player(link), card_word_handle(card)) >= 0)
    loc_grave_to_hand(duel, link, link_player(link), card);
  return kResolveDone;
}

// Returns one chosen card per call, from the last work word to the first: with three targets,
// words 3, 2 and 1. The target count is the loop counter.
u16 grave_handles_to_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int n = link_target_count(link);
  if (resolve_step(duel) != kResolveStart || n == 0) return kResolveDone;
  const int p = link_player(link);
  const CardHandle handle = static_cast<CardHandle>(link_work(link, n));
  if (const int at = grave_find_handle(duel, p, handle); at >= 0)
    loc_grave_to_hand(duel, link, p, duel.rec.player(p).graveyard[static_cast<std::size_t>(at)]);
  // Lowered even when the card was no longer in the graveyard; otherwise the same handle would be
  // tried without end.
  link_set_target_count(link, n - 1);
  return kResolveStart;
}

u16 opponent_spell_to_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link) || link_target_count(link) != 2) return kResolveDone;
  const CardWord card = link_work_pair(link, 1);
  // The lingering link with the card's handle is added only if the card really reached the hand.
  if (loc_grave_to_opponent_hand(duel, link, link_opponent(link), card))
    zone_add_player_link(duel, link_player(link), link_card_index(link),
                         make_link_info(LINK_LINGERING, card_word_handle(card)));
  return kResolveDone;
}

// The choice of one graveyard card by the player: the CPU picks at once and
// goes to `act`; a human is told `prompt` and the list opens one step before.
u16 offer_grave_choice(Duel& duel, const ChainLink& link, CardNumber number, u32 prompt, u16 act) {
  const int p = link_player(link);
  if (resolve_candidates(duel, p, number) == 0) return kResolveDone;
  if (resolve_cpu(duel, p)) {
    resolve_cpu_pick(duel, p, link_card_index(link));
    // The CPU's pick is already made, so the step that opens the list is skipped.
    return act;
  }
  resolve_tell(duel, p, prompt);
  // Step values fall as the machine advances, so adding 1 gives the step before: for kResolveStep3
  // that is kResolveStep2, where both callers open the list.
  return static_cast<u16>(act + 1);
}

// Serves two moments. Outside the end phase it only leaves a lingering link on the player; in the
// end phase it lets the player take a monster back from the graveyard.
u16 monster_back_at_end_phase(Duel& duel, ChainLink& link, ChainLink*) {
  const int p = link_player(link);
  if (turn_word_phase(duel.rec.state.turn_word) != PHASE_END) {
    if (!link_negated(link)) zone_add_player_link(duel, p, link_card_index(link), make_link_info(LINK_LINGERING));
    return kResolveDone;
  }
  switch (resolve_step(duel)) {
    case kResolveStart:
      return offer_grave_choice(duel, link, card::kDiscardReclaimsFallen, kPickMonsterFromGraveyard, kResolveStep3);
    case kResolveStep2:
      open_card_choice(duel, p, kChoiceOnePick, card::kDiscardReclaimsFallen, 0);
      return kResolveStep3;
    case kResolveStep3:
      if (const CardWord picked = resolve_picked(duel); card_word_index(picked) != 0) loc_grave_to_hand(duel, link, p, picked);
      return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

u32 grave_prompt(CardNumber number) {
  switch (number) {
    case card::kDiscardedSpellToDeck: return kPickSpellFromGraveyard;
    case card::kFallenToHand: return kPickMonsterFromGraveyard;
    // Covers card::kFallenToDeckTop and card::kFallenToDeckBottom, which offer the choice under
    // the general text.
    default: return kPickFromGraveyard;
  }
}

u16 lasting_then_grave_pick(Duel& duel, ChainLink& link, ChainLink*) {  // run when negated
  const CardNumber number = eff_link_number(duel, link);
  const int p = link_player(link);
  // A link from any other source than off the field only sets up the lasting effect for the acting
  // player. An off-field link is the one that offers the graveyard choice.
  if (link_source_kind(link) != SOURCE_OFF_FIELD) {
    const int s = link_acting_player(link);
    zone_add_player_link(duel, s, link_card_index(link), make_link_info(LINK_LINGERING));
    resolve_tell(duel, s, kLastingEffectSet);
    return kResolveDone;
  }
  switch (resolve_step(duel)) {
    case kResolveStart: return offer_grave_choice(duel, link, number, grave_prompt(number), kResolveStep3);
    case kResolveStep2: open_card_choice(duel, p, kChoiceOnePick, number, 0); return kResolveStep3;
    case kResolveStep3: {
      const CardWord picked = resolve_picked(duel);
      if (card_word_index(picked) == 0) return kResolveDone;
      if (number == card::kFallenToHand) {
        loc_grave_to_hand(duel, link, p, picked);
      } else {
        // True puts the card on top of the deck. The other cards pass false, and no shuffle
        // follows for any of them.
        loc_grave_to_deck(duel, p, card_word_handle(picked), number == card::kFallenToDeckTop);
      }
      return kResolveDone;
    }
    default: return kResolveDone;
  }
}

u16 two_grave_cards_to_hand(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    // Fewer than two candidates ends the effect; it doesn't return a single card.
    case kResolveStart: return resolve_candidates(duel, p, card::kFlipReclaimsTwo) < 2 ? kResolveDone : kResolveStep2;
    case kResolveStep2:
      if (resolve_cpu(duel, p)) return kResolveStep4;
      resolve_tell(duel, p, kPickTwoFromGraveyard);
      return kResolveStep3;
    case kResolveStep3: open_card_choice(duel, p, choice_up_to(2), card::kFlipReclaimsTwo, 0); return kResolveStep4;
    case kResolveStep4:
    // Both steps run the same code and return one card each. A human's cards were marked together,
    // so step 4 takes tag 1 and step 5 tag 2; the CPU makes a new pick in each step.
    case kResolveStep5: {
      const int step = resolve_step(duel);
      CardWord card = 0;
      if (resolve_cpu(duel, p)) {
        if (resolve_cpu_pick(duel, p, link_card_index(link))) card = resolve_picked(duel);
      } else {
        card = *choice_entry_by_tag(duel, step == kResolveStep4 ? 1 : 2);
      }
      if (card_word_index(card) != 0) loc_grave_to_hand(duel, link, p, card);
      // Step values fall as the machine advances, so step 4 leads to step 5, and step 5 to a step
      // the default branch ends.
      return static_cast<u16>(step - 1);
    }
    default: return kResolveDone;
  }
}

u16 removed_monsters_to_grave(Duel& duel, ChainLink& link, ChainLink* below) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart:
      if (eff_check_activation_condition(duel, link, below, 0) == 0) return kResolveDone;
      [[fallthrough]];
    case kResolveStep2:
      // Gathers the cards the list will offer; with none left there is nothing to choose.
      if (resolve_candidates(duel, p, card::kBanishedToGrave) == 0) return kResolveDone;
      resolve_tell(duel, p, kPickThreeRemoved);
      return kResolveStep3;
    case kResolveStep3: open_card_choice(duel, p, choice_up_to(3), card::kBanishedToGrave, 0); return kResolveStep4;
    case kResolveStep4:
      for (int tag = 1; tag <= 3; ++tag) {
        const CardWord card = *choice_entry_by_tag(duel, tag);
        // A player may mark fewer than three cards, and an unused tag gives an empty word.
        if (card_word_index(card) == 0) continue;
        // The source word packs the player in bit 0, the location from bit 1 and the card's handle
        // from bit 8; the destination word starts with the same player and location fields.
        evt_post(duel, EVT_MOVE_BY_SERIAL, static_cast<u16>(p | LOC_REMOVED << 1 | card_word_handle(card) << 8),
                 static_cast<u16>(p | LOC_GRAVEYARD << 1 | 0x100), 0);
      }
      return kResolveDone;
    default: return kResolveDone;
  }
}

// Returns the target to the deck, puts the whole hand back one card per call, shuffles, and draws
// as many cards as the hand held.
u16 return_target_then_redraw(Duel& duel, ChainLink& link, ChainLink*) {
  if (link_negated(link)) return kResolveDone;
  const int p = link_player(link);
  switch (resolve_step(duel)) {
    case kResolveStart: {
      const auto target = valid_target(duel, link, 0);
      // The redraw depends on the return: with no valid target, a guard that stops it or a failed
      // return, the hand stays as it is.
      if (!target || eff_guard_card_1201(duel, link, target->player, target->zone) == 0 ||
          zone_return_one_to_deck(duel, link, target->player, target->zone) == 0)
        return kResolveDone;
      set_resolve_flags(duel, 0);
      // Counted once the target has gone back and before the hand is emptied: with 3 cards in
      // hand, 3 are drawn at the end.
      set_resolve_counter(duel, hand_count(duel, p));
      return kResolveStep2;
    }
    case kResolveStep2:
      if (hand_count(duel, p) == 0) return kResolveStep3;
      // Remembers that a card of the opponent's went back, so that step 3 shuffles the opponent's
      // deck too. It is read before the card leaves the hand.
      if (card_word_owner(hand_word(duel, p, 0)) != p) set_resolve_flags(duel, 1);
      loc_hand_to_deck(duel, p, 0, true);
      return kResolveStep2;
    case kResolveStep3:
      // One shuffle after the last card covers the whole hand, and it must come before the draw.
      resolve_shuffle_deck(duel, p);
      if (resolve_flags(duel) == 1) resolve_shuffle_deck(duel, link_opponent(link));
      return kResolveStep4;
    case kResolveStep4: loc_draw(duel, p, resolve_counter(duel)); return kResolveAfterEvents;
    default: return kResolveDone;
  }
}

// Pairs each row's card with the draw function of the same index, so adding or moving rows in
// kDraws needs no change here.
constexpr auto kDrawSlots = row_slots<kDraws.size()>(kDraws, [](auto i) { return &draw<decltype(i)::value>; });

// Some handlers serve several cards and tell them apart by eff_link_number. A new card put on such
// a handler may need its own branch there, for example in grave_prompt.
constexpr auto kOtherSlots = std::to_array<ResolveSlot>({
    {card::kBattleLossSearchAtk1500, &search},
    {card::kFlipTrapFromGrave, &chosen_grave_card_to_hand},
    {card::kHitMakesFoeDiscard, &random_discard},
    {card::kLoweredShufflesDeck, &shuffle_own_deck},
    {card::kFlipReorderTopFive, &order_own_top_cards},
    {card::kMilledReturnsToDeck, &grave_top_to_deck},
    {card::kPay1000RecoverFusionSpell, &fusion_spell_from_grave},
    {card::kDiscardFetchesCopies, &search_own_copies},
    {card::kFlipSpellFromGrave, &chosen_grave_card_to_hand},
    {card::kGraveReturnsToDeckTop, &itself_to_deck},
    {card::kLoweredReturnsHand, &hand_cards_to_deck},
    {card::kPay3000MillExtraDeck, &deck_copies_of_extra_card},
    {card::kFlipMillsFoeFive, &opponent_mills},
    {card::kBattleLossSearchDef1500, &search},
    {card::kFlipHandResetFive, &discard_hands_draw_five},
    {card::kFlipFoeDrawsThree, &opponent_draws_shown},
    {card::kRemoveHandCardThreeTurns, &banish_random_hand_card},
    {card::kDrawThreeDiscardTwo, &draw_three_discard_two},
    {card::kSendAllCopiesToGrave, &every_copy_to_grave},
    {card::kLookOneFoeHandCard, &look_at_hand_card},
    {card::kLookFoeTopFive, &view_opponent_top_cards},
    {card::kDiscardUpToThreeMonsters, &discard_monsters_up_to_three},
    {card::kSearchFusionSummonSpell, &search_fusion_spell},
    {card::kDiscardOnDamage, &random_discard},
    {card::kDrawOneFoeGains1000, &draw_and_give},
    {card::kPay1000DiscardFoeChoice, &discard_or_pick_from_opponent},
    {card::kPay1000FoeDiscardsTwo, &random_then_chosen_discard},
    {card::kShuffleFoeHandCard, &hand_card_to_deck},
    {card::kOneOfFiveFromDeck, &opponent_picks_from_top},
    {card::kSpellFromFoeGrave, &opponent_spell_to_hand},
    {card::kSummonSearchRitualMonster, &search_when_asked},
    {card::kSummonSearchRitualSpell, &search_when_asked},
    {card::kFoeMatchesDiscards, &discard_by_counter},
    {card::kAddThreeNormalsFromGrave, &grave_handles_to_hand},
    {card::kLookRandomFoeHandCard, &roulette_hand_card},
    {card::kHandCardSwap, &exchange_hand_cards},
    {card::kDiscardAndRedrawHands, &discard_hands_draw_as_many},
    {card::kSummonFetchesRam, &search_named_card},
    {card::kFlipBothDiscard, &both_discard_one},
    {card::kCoinTossRefillHand, &coin_for_a_full_hand},
    {card::kRecycleHandRedraw, &return_target_then_redraw},
    {card::kStacksHowlerOnTop, &shown_card_to_deck_top},
    {card::kDiscardReclaimsFallen, &monster_back_at_end_phase},
    {card::kFallenToDeckTop, &lasting_then_grave_pick},
    {card::kFallenToDeckBottom, &lasting_then_grave_pick},
    {card::kDiscardedSpellToDeck, &lasting_then_grave_pick},
    {card::kFallenToHand, &lasting_then_grave_pick},
    {card::kFlipReclaimsTwo, &two_grave_cards_to_hand},
    {card::kBanishedToGrave, &removed_monsters_to_grave},
});

constexpr auto kSlots = join_slots(kDrawSlots, kOtherSlots);

}  // namespace

// The table is a constant with static lifetime, so the span stays valid for the whole run.
std::span<const SlotCallback<ResolveFn>> hand_and_deck_resolve_slots() { return kSlots; }

}  // namespace effects
