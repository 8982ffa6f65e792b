// Links filled for a card at a place, as the card rules' activation tests
// take them: a card in a zone or in the hand, a link answering another, a
// card placed by its player.
#pragma once

#include "engine/state/board_lists.h"
#include "engine/state/board_queries.h"
#include "engine/state/chain_link.h"
#include "engine/state/duel.h"

namespace engine {

// Fills the link for the card at a zone (the other source bits kept), as
// activated by `activating_player`.
inline void fill_zone_link(const Duel& duel, ChainLink& link, int activating_player, int zone_player, int zone) {
  const CardWord card = zone_record(duel, zone_player, zone).card;
  link.card = card_word_index(card);
  link_set_location(link, zone_player, zone);
  link_set_bit(link.source, chain_source::kOtherActs, (activating_player & 1) != (zone_player & 1));
  link_set_handle(link, card_word_handle(card));
}

inline void fill_hand_link(const Duel& duel, ChainLink& link, int player, int hand_index) {
  const CardWord* card = loc_get_card_ptr(duel, player, LOC_HAND, hand_index);
  link.card = card ? card_word_index(*card) : 0;
  link_set_location(link, player, LOC_HAND);
  link_set_handle(link, card ? card_word_handle(*card) : 0);
}

// A fresh link answering the below link: its trigger type and data.
inline ChainLink answering_link(const ChainLink& below) {
  ChainLink link{};
  link_set_trigger_type(link, link_trigger_type(below));
  link.data = below.data;
  return link;
}

// A fresh link of a card at a place of the player, activated by him.
inline ChainLink placed_link(u16 card_index, int player, int location, CardHandle handle) {
  ChainLink link{};
  link.card = card_index;
  link_set_location(link, player, location);
  link_set_handle(link, handle);
  return link;
}

}  // namespace engine
