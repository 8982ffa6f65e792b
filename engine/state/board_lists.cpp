/*
 * Moves cards between the zones and each player's hand, deck, extra deck, graveyard and removed
 * list, and searches and counts those lists. Each list is a fixed array whose first `count`
 * entries are packed; entry 0 is the top of the deck, while the last entry is the top of the
 * graveyard. Searches give an index or -1, and the removers take that result directly because they
 * reject -1. A card leaving a zone is first added to its destination, then the zone's links and
 * record are cleared, since the record is where its card word is read from.
 */
#include "engine/state/board_lists.h"

#include <algorithm>
#include <utility>

#include "engine/state/card_kinds.h"
#include "engine/state/duel_random.h"
#include "engine/state/flags.h"
#include "engine/state/zone_links.h"

namespace engine {

namespace {

// One list of a PlayerBlock with its count.
template <std::size_t N>
struct List {
  // References into the PlayerBlock, so an edit through this view changes the duel's own list and
  // count.
  std::array<CardWord, N>& items;
  u8& count;

  // A full list refuses the card and stays as it was. `at` is not checked: it must lie between 0
  // and count.
  bool insert(int at, CardWord card) {
    if (count >= N) return false;
    // Source and target overlap, so the copy runs from the end. With 3 cards and `at` 0, entries
    // 2, 1, 0 go to 3, 2, 1; copying forward would overwrite entries not yet moved.
    std::copy_backward(items.begin() + at, items.begin() + count, items.begin() + count + 1);
    items[at] = card;
    ++count;
    return true;
  }
  bool append(CardWord card) { return insert(count, card); }
  int remove_at(int index) {
    // The -1 of a failed search ends here, so callers need no test of their own.
    if (index < 0 || index >= count) return 0;
    // Closes the gap and keeps the order. With 5 cards and index 1, entries 2-4 move to 1-3; slot
    // 4 keeps its old word but is now outside the count.
    std::copy(items.begin() + index + 1, items.begin() + count, items.begin() + index);
    --count;
    return 1;
  }
};

template <std::size_t N>
List<N> list(std::array<CardWord, N>& items, u8& count) {
  return {items, count};
}

auto hand(Duel& d, int p) { return list(d.rec.player(p).hand, d.rec.player(p).hand_count); }
// The deck's count is one of the figures the progress watch follows.
auto deck(Duel& d, int p) {
  // Called before the edit, and even when the edit is then refused. duel_check_progress skips its
  // look while the figures serial stands still, so a deck count written around this helper could
  // go unnoticed.
  d.figures_edited();
  return list(d.rec.player(p).deck, d.rec.player(p).deck_count);
}
auto extra(Duel& d, int p) { return list(d.rec.player(p).extra_deck, d.rec.player(p).extra_deck_count); }
auto grave(Duel& d, int p) { return list(d.rec.player(p).graveyard, d.rec.player(p).graveyard_count); }

template <std::size_t N, typename Pred>
int find_first(const std::array<CardWord, N>& items, int count, Pred pred) {
  for (int i = 0; i < count; ++i)
    if (pred(items[i])) return i;
  return -1;
}

template <std::size_t N, typename Pred>
int find_last(const std::array<CardWord, N>& items, int count, Pred pred) {
  // Walks from the end, so in the graveyard the newest match is found first.
  for (int i = count - 1; i >= 0; --i)
    if (pred(items[i])) return i;
  return -1;
}

template <std::size_t N, typename Pred>
int count_if(const std::array<CardWord, N>& items, int count, Pred pred) {
  // Stops at the count, because slots past it may still hold words of removed cards.
  return static_cast<int>(std::count_if(items.begin(), items.begin() + count, pred));
}

// A word with index 0 is no card, and a token exists only on the field. The adders of the hand,
// graveyard and removed list refuse both; those of the deck and extra deck do not ask.
bool droppable(const Duel& duel, CardWord card) { return card_word_index(card) == 0 || card_is_token(duel, card); }

bool is_fusion(const Duel& duel, CardWord card) { return card_is_fusion_monster(duel, card_word_index(card)); }

// Moves entry `from` to the top (last) position of the graveyard.
void grave_lift(Duel& duel, int player, int from) {
  PlayerBlock& pb = duel.rec.player(player);
  if (from < 0 || from >= pb.graveyard_count) return;
  // Saved first, because the shift overwrites its slot. With A B C D and `from` 1, C and D move
  // down and B goes to entry 3; the count does not change.
  const CardWord card = pb.graveyard[from];
  std::copy(pb.graveyard.begin() + from + 1, pb.graveyard.begin() + pb.graveyard_count, pb.graveyard.begin() + from);
  pb.graveyard[pb.graveyard_count - 1] = card;
}

// zone_clear resets only the zone's own record, so links to the position need the separate call.
// The card word is gone afterwards: read it before.
void clear_zone_and_links(Duel& duel, int player, int zone) {
  zone_remove_links_to_position(duel, player, zone);
  zone_clear(duel, player, zone);
}

}  // namespace

// Up to kOldDuelVersion any two copies of a card match, and a search takes the first it meets.
// Above it the whole word must be equal, so even a differing summon mark makes two words unequal.
bool card_words_match(const Duel& duel, CardWord a, CardWord b) {
  if (duel.rec.setup.version <= kOldDuelVersion) return card_word_index(a) == card_word_index(b);
  return a == b;
}

// The moves out of a zone below carry the card word along as it is, so marks that must not travel
// are cleared before the move.
void zone_clear_card_marks(Duel& duel, int player, int zone) {
  CardWord& card = zone_record(duel, player, zone).card;
  card = card_word_clear_marks(card);
}

bool card_is_token(const Duel& duel, CardWord card) { return card_number_is_token(card_word_number(duel, card)); }

ZoneRecord& zone_place_card(Duel& duel, int player, int zone, CardWord card, u16 state) {
  ZoneRecord& z = zone_record(duel, player, zone);
  // Resets the whole record, so no flag of an earlier occupant survives; the fields and flags must
  // be set after this.
  z = ZoneRecord{};
  z.card = card;
  z.placement_serial = duel.rec.state.placement_counter++;
  z.state = state;
  // A card owned by player 0 and placed on player 1's side gets this flag.
  if (card_word_owner(card) != (player & 1)) z.zone_flags |= zone_flag::kControlledByOpponentOfOwner;
  return z;
}

void zone_place_monster(Duel& duel, int player, int zone, CardWord card, bool defence, bool face_up) {
  ZoneRecord& z = zone_place_card(duel, player, zone, card,
                                  static_cast<u16>((defence ? zone_state::kDefence : 0) |
                                                   (face_up ? zone_state::kFaceUp : 0) | zone_state::kUseFlag));
  // Added after zone_place_card, which would have wiped it.
  z.zone_flags |= zone_flag::kPositionLockedThisTurn;
  // The attacked bit belongs to the zone, not the card. Placing in zone 2 clears bit 2, so the
  // newcomer does not inherit the attack of a monster that stood there before.
  duel.rec.player(player).attacked_mask &= static_cast<u16>(~(1u << zone));
}

void zone_clear(Duel& duel, int player, int zone) { zone_record(duel, player, zone) = ZoneRecord{}; }

// The card goes to its owner's graveyard, whoever held the zone. A token is refused by grave_add
// and simply vanishes when the zone is cleared.
void zone_to_grave(Duel& duel, int player, int zone) {
  grave_add(duel, zone_record(duel, player, zone).card);
  clear_zone_and_links(duel, player, zone);
}

void zone_to_removed(Duel& duel, int player, int zone) {
  removed_add(duel, zone_record(duel, player, zone).card, 0);
  clear_zone_and_links(duel, player, zone);
}

void zone_send_to_pile(Duel& duel, int player, int zone, bool to_removed) {
  if (to_removed) {
    zone_to_removed(duel, player, zone);
  } else {
    zone_to_grave(duel, player, zone);
  }
}

void zone_return_to_hand(Duel& duel, int player, int zone) {
  // A copy, taken before the record is cleared. `player` names only the side of the zone; the card
  // goes back to its owner.
  const CardWord card = zone_record(duel, player, zone).card;
  if (is_fusion(duel, card)) {
    extra_append(duel, card_word_owner(card), card);
  } else {
    hand_add(duel, card_word_owner(card), card);
  }
  clear_zone_and_links(duel, player, zone);
}

void zone_return_to_deck(Duel& duel, int player, int zone) {
  const CardWord card = zone_record(duel, player, zone).card;
  // deck_insert_top tests neither fusions nor tokens, unlike hand_add, so both are sorted out
  // here.
  if (is_fusion(duel, card)) {
    extra_append(duel, card_word_owner(card), card);
  } else if (!card_is_token(duel, card)) {  // a token vanishes as it does on the way to a hand or pile
    deck_insert_top(duel, card_word_owner(card), card);
  }
  clear_zone_and_links(duel, player, zone);
}

// `player` counts only for ordinary cards: a fusion monster goes to its owner's extra deck, and
// true then does not mean that the hand grew.
bool hand_add(Duel& duel, int player, CardWord card) {
  if (droppable(duel, card)) return false;
  if (is_fusion(duel, card)) return extra_append(duel, card_word_owner(card), card);
  return hand(duel, player).append(card);
}

// Empties the slot without moving the others, so indexes into the hand stay valid until
// hand_compact runs. Until then hand_count still includes the slot.
void hand_clear_slot(Duel& duel, int player, int index) {
  PlayerBlock& pb = duel.rec.player(player);
  if (index >= 0 && index < pb.hand_count) pb.hand[index] &= ~card_word_bits::kIndexMask;
}

void hand_compact(Duel& duel, int player) {
  PlayerBlock& pb = duel.rec.player(player);
  // Keeps the order of the remaining cards: A, empty, B, empty, C becomes A, B, C with a count of
  // 3.
  const auto end = std::remove_if(pb.hand.begin(), pb.hand.begin() + pb.hand_count,
                                  [](CardWord w) { return card_word_index(w) == 0; });
  pb.hand_count = static_cast<u8>(end - pb.hand.begin());
}

int hand_remove_card(Duel& duel, int player, CardWord card) {
  return hand(duel, player).remove_at(hand_find_card(duel, player, card));
}

int hand_find_card(const Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  return find_first(pb.hand, pb.hand_count, [&](CardWord w) { return card_words_match(duel, w, card); });
}

int hand_find_handle(const Duel& duel, int player, CardHandle handle) {
  const PlayerBlock& pb = duel.rec.player(player);
  return find_first(pb.hand, pb.hand_count, [&](CardWord w) { return card_word_handle(w) == handle; });
}

int hand_find_number(const Duel& duel, int player, CardNumber card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  return find_first(pb.hand, pb.hand_count, [&](CardWord w) {
    // Skips emptied slots, which would otherwise be looked up as cards with index 0.
    return card_word_index(w) != 0 && card_word_number(duel, w) == card_number;
  });
}

int hand_find_spell(const Duel& duel, int player) {
  const PlayerBlock& pb = duel.rec.player(player);
  return find_first(pb.hand, pb.hand_count,
                    [&](CardWord w) { return card_type(duel, card_word_index(w)) == kTypeSpell; });
}

bool player_hand_is_shown(const Duel& duel, int player) {
  return player_status(duel, player, turn_status::kHandShown);
}

// Returns 0 with the order untouched and no random number drawn when the hand is shown or has
// fewer than two cards.
int hand_shuffle(Duel& duel, int player) {
  PlayerBlock& pb = duel.rec.player(player);
  if (player_hand_is_shown(duel, player) || pb.hand_count < 2) return 0;
  // Each round swaps a random one of the first n cards into place n - 1, which is then final. A
  // hand of 5 takes four draws, with n = 5, 4, 3, 2.
  for (int n = pb.hand_count; n >= 2; --n) std::swap(pb.hand[duel_rand_below(duel.rec, n)], pb.hand[n - 1]);
  return 1;
}

bool deck_insert_top(Duel& duel, int player, CardWord card) { return deck(duel, player).insert(0, card); }
bool deck_append_bottom(Duel& duel, int player, CardWord card) { return deck(duel, player).append(card); }
bool extra_append(Duel& duel, int player, CardWord card) { return extra(duel, player).append(card); }

int deck_take_at(Duel& duel, int player, int index, CardWord& out) {
  PlayerBlock& pb = duel.rec.player(player);
  // Checked here as well as in remove_at, because the entry is read first. `out` is written only
  // on success.
  if (index < 0 || index >= pb.deck_count) return 0;
  out = pb.deck[index];
  return deck(duel, player).remove_at(index);
}

// With an empty deck nothing happens, and no loss flag is set here.
void deck_draw_to_hand(Duel& duel, int player) {
  CardWord card = 0;
  // A card the hand cannot take stays on top of the deck.
  if (deck_take_at(duel, player, 0, card) && !hand_add(duel, player, card)) deck_insert_top(duel, player, card);
}

int deck_remove_card(Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  return deck(duel, player).remove_at(
      find_first(pb.deck, pb.deck_count, [&](CardWord w) { return card_words_match(duel, w, card); }));
}

int extra_remove_card(Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  return extra(duel, player).remove_at(
      find_first(pb.extra_deck, pb.extra_deck_count, [&](CardWord w) { return card_words_match(duel, w, card); }));
}

// Only copies the topmost match to `out`; the card stays in the deck.
int deck_find_card(const Duel& duel, int player, u16 card_index, CardWord& out) {
  const PlayerBlock& pb = duel.rec.player(player);
  const int i = find_first(pb.deck, pb.deck_count, [&](CardWord w) { return card_word_index(w) == card_index; });
  if (i < 0) return 0;
  out = pb.deck[i];
  return 1;
}

int deck_count_number(const Duel& duel, int player, CardNumber card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  return count_if(pb.deck, pb.deck_count, [&](CardWord w) { return card_word_number(duel, w) == card_number; });
}

bool grave_add(Duel& duel, CardWord card) {
  if (droppable(duel, card)) return false;
  return grave(duel, card_word_owner(card)).append(card);
}

// The mark shares its card's index in a second array, so every edit of this list must treat both
// arrays alike. That is why it does not go through List.
bool removed_add(Duel& duel, CardWord card, u16 mark) {
  if (droppable(duel, card)) return false;
  PlayerBlock& pb = duel.rec.player(card_word_owner(card));
  if (pb.removed_count >= kRemovedCapacity) return false;
  pb.removed[pb.removed_count] = card;
  pb.removed_marks[pb.removed_count] = mark;
  ++pb.removed_count;
  return true;
}

int grave_remove_at(Duel& duel, int player, int index) { return grave(duel, player).remove_at(index); }

int grave_take_card(Duel& duel, int player, int index, CardWord& out) {
  PlayerBlock& pb = duel.rec.player(player);
  if (index < 0 || index >= pb.graveyard_count) return 0;
  out = pb.graveyard[index];
  return grave_remove_at(duel, player, index);
}

int grave_remove_card(Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  // Searches from the top, so where copies match by index alone the newest one leaves.
  return grave_remove_at(duel, player, find_last(pb.graveyard, pb.graveyard_count, [&](CardWord w) {
                           return card_words_match(duel, w, card);
                         }));
}

int grave_find_card(const Duel& duel, int player, u16 card_index, CardWord& out) {
  const PlayerBlock& pb = duel.rec.player(player);
  const int i =
      find_last(pb.graveyard, pb.graveyard_count, [&](CardWord w) { return card_word_index(w) == card_index; });
  if (i < 0) return 0;
  out = pb.graveyard[i];
  return 1;
}

// Counts from 1 at the oldest card; a failed search's -1 becomes 0. The third-oldest card gives 3.
int grave_position_of(const Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  return 1 + find_first(pb.graveyard, pb.graveyard_count, [&](CardWord w) { return card_words_match(duel, w, card); });
}

int grave_find_handle(const Duel& duel, int player, CardHandle handle) {
  const PlayerBlock& pb = duel.rec.player(player);
  return find_first(pb.graveyard, pb.graveyard_count, [&](CardWord w) { return card_word_handle(w) == handle; });
}

// Lifts the newest copy of the card; without one, grave_lift gets -1 and does nothing.
void grave_move_to_top(Duel& duel, int player, u16 card_index) {
  const PlayerBlock& pb = duel.rec.player(player);
  grave_lift(duel, player,
             find_last(pb.graveyard, pb.graveyard_count, [&](CardWord w) { return card_word_index(w) == card_index; }));
}

void grave_move_handle_to_top(Duel& duel, int player, CardHandle handle) {
  grave_lift(duel, player, grave_find_handle(duel, player, handle));
}

int grave_count_number(const Duel& duel, int player, CardNumber card_number) {
  const PlayerBlock& pb = duel.rec.player(player);
  return count_if(pb.graveyard, pb.graveyard_count, [&](CardWord w) { return card_word_number(duel, w) == card_number; });
}

// Compares one exact type. Monsters are spread over types 1-20, so counting them all takes
// grave_count_monsters.
int grave_count_type(const Duel& duel, int player, int type) {
  const PlayerBlock& pb = duel.rec.player(player);
  return count_if(pb.graveyard, pb.graveyard_count,
                  [&](CardWord w) { return card_type(duel, card_word_index(w)) == type; });
}

int grave_count_monsters(const Duel& duel, int player) {
  const PlayerBlock& pb = duel.rec.player(player);
  return count_if(pb.graveyard, pb.graveyard_count,
                  [&](CardWord w) { return card_is_monster_type(card_type(duel, card_word_index(w))); });
}

int removed_remove_at(Duel& duel, int player, int index) {
  PlayerBlock& pb = duel.rec.player(player);
  if (index < 0 || index >= pb.removed_count) return 0;
  std::copy(pb.removed.begin() + index + 1, pb.removed.begin() + pb.removed_count, pb.removed.begin() + index);
  // The marks shift by the same step, or later cards would take on their neighbour's mark.
  std::copy(pb.removed_marks.begin() + index + 1, pb.removed_marks.begin() + pb.removed_count,
            pb.removed_marks.begin() + index);
  --pb.removed_count;
  return 1;
}

int removed_remove_card(Duel& duel, int player, CardWord card) {
  const PlayerBlock& pb = duel.rec.player(player);
  return removed_remove_at(duel, player, find_first(pb.removed, pb.removed_count, [&](CardWord w) {
                             return card_words_match(duel, w, card);
                           }));
}

// With three face-up monsters, one face-up trap and two face-down cards, this gives 3, or 5 with
// `count_hidden`.
int removed_count_monsters(const Duel& duel, int player, bool count_hidden) {
  const PlayerBlock& pb = duel.rec.player(player);
  int count = 0;
  for (int i = 0; i < pb.removed_count; ++i) {
    // Only the low byte of the mark tells face-down; the high byte is ignored.
    if ((pb.removed_marks[i] & 0xFF) == removed_mark::kFaceDown) {
      // A face-down card is counted, or left out, without looking at its type.
      count += count_hidden;
    } else {
      count += card_type(duel, card_word_index(pb.removed[i])) < kTypeTrap;
    }
  }
  return count;
}

}  // namespace engine
