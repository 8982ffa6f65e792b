/*
 * Turns the two deck slots into a duel's piles of card words, orders those piles by the duel's own
 * random numbers and gives serials to cards made later. Loading sets the player's next-serial
 * counter, which the making of new cards then carries on, so it has to come first. The duel
 * version picks between two schemes for both serials and shuffling. The number of random draws
 * matters as much as their results, since every draw moves the duel's shared generator on.
 */
#include "engine/state/deck.h"

#include <algorithm>
#include <utility>

#include "engine/state/board_queries.h"
#include "engine/state/card_rules.h"
#include "engine/state/duel_random.h"

namespace engine {

namespace {

// Deals `count` entries of `slot_list` into `list`, returning the new length.
template <std::size_t N, std::size_t M>
u8 deal_list(const Duel& duel, int player, const std::array<u16, N>& slot_list, int count,
             std::array<CardWord, M>& list, int& serial) {
  const bool with_serials = duel.rec.setup.version > kOldDuelVersion;
  const int limit = std::min<int>({count, static_cast<int>(N), static_cast<int>(M)});
  list.fill(0);
  int dealt = 0;
  for (int i = 0; i < limit; ++i) {
    const u16 index = slot_list[i];
    // The range test comes before the lookup, and a skipped entry leaves no gap in the list.
    if (index == 0 || index > card_word_bits::kIndexMask || duel.facts().index_to_number(index) == kNoCardNumber)
      continue;
    list[dealt++] = make_card_word(index, player, with_serials ? serial % 128 : 0);
    // Moves on only for a dealt card and is shared by both calls: 40 main cards take 1-40, so the
    // extra deck begins at 41.
    if (with_serials) ++serial;
  }
  return static_cast<u8>(dealt);
}

}  // namespace

void deck_load(Duel& duel, int player) {
  PlayerBlock& pb = duel.rec.player(player);
  const int slot = (player & 1) == duel.rec.local_player() ? 0 : 1;
  const DeckSlot& deck = duel.rec.decks[slot];
  int serial = 1;
  duel.figures_edited();
  pb.deck_count = deal_list(duel, player & 1, deck.main, deck.main_count, pb.deck, serial);
  pb.extra_deck_count = deal_list(duel, player & 1, deck.extra, deck.extra_count, pb.extra_deck, serial);
  pb.next_card_serial = static_cast<u16>(serial);
}

void deck_shuffle(Duel& duel, int player, int rounds) {
  PlayerBlock& pb = duel.rec.player(player);
  const int count = pb.deck_count;
  if (count == 0) return;
  if (duel.rec.setup.version > kOldDuelVersion) {
    // Running down to i = 0 swaps nothing there but still draws once; stopping at 1 would shift
    // all later random results.
    for (int i = count - 1; i >= 0; --i) {
      const int j = duel_rand_below(duel.rec, i + 1);
      std::swap(pb.deck[i], pb.deck[j]);
    }
    return;
  }
  for (int k = 0; k < rounds * count; ++k) {
    const int i = duel_rand_below(duel.rec, count);
    const int j = duel_rand_below(duel.rec, count);
    std::swap(pb.deck[i], pb.deck[j]);
  }
  if (duel.rec.is_cpu(player)) {
    // The five pieces are kept near the top of the CPU's deck in old duels;
    // these always work on player 1's deck.
    for (const u16 number : kPieceCards) deck_move_number_near_top(duel, 1, number, 20);
  }
}

void deck_move_number_near_top(Duel& duel, int player, u16 card_number, int depth) {
  PlayerBlock& pb = duel.rec.player(player);
  const int count = pb.deck_count;
  if (count == 0) return;
  for (int i = 0; i < count; ++i) {
    if (duel.facts().index_to_number(card_word_index(pb.deck[i])) != card_number) continue;
    // The smaller bound keeps j inside the deck: depth 20 in a deck of 12 draws below 12.
    const int j = duel_rand_below(duel.rec, std::min(depth, count));
    std::swap(pb.deck[i], pb.deck[j]);
    return;
  }
}

CardWord card_with_new_serial(Duel& duel, int player, CardWord card) {
  constexpr int kSerials = 128;  // 7 bits; serial 0 is no instance's
  u16& next = duel.rec.player(player).next_card_serial;
  const auto with_serial = [&](int serial) {
    return (card & ~card_word_bits::kSerialMask) | (static_cast<u32>(serial) << card_word_bits::kSerialShift);
  };
  const int first = next % kSerials;
  if (duel.rec.setup.version > kOldDuelVersion) {
    for (int step = 0; step < kSerials; ++step) {
      const int serial = (first + step) % kSerials;
      if (serial == 0 || duel_find_card_by_handle(duel, card_word_handle(with_serial(serial))) != kCardNotFound) continue;
      // The counter is kept unreduced: from 128, with 1-43 held, step 44 gives serial 44 and
      // leaves 173.
      next = static_cast<u16>(next + step + 1);
      return with_serial(serial);
    }
  }
  ++next;
  return with_serial(first);
}

}  // namespace engine
