// The primitive operations on the board records: card words, placing and
// clearing zones, and the hand, deck, extra deck, graveyard and removed pile.
// They change the board at once and post nothing; event playback calls them.
//
// Player arguments use bit 0. Adds answer false when the card was dropped (no
// card, a token, or a full list): a list is never written past its capacity.
#pragma once

#include <algorithm>
#include <array>

#include "engine/cards/card_names.h"
#include "engine/state/board_basics.h"
#include "engine/state/duel.h"

namespace engine {

// Card words. Whether two card words name the same card: in duels of the old
// version the card indexes decide, otherwise the whole words.
bool card_words_match(const Duel& duel, CardWord a, CardWord b);
void zone_clear_card_marks(Duel& duel, int player, int zone);
// The tokens: made by card effects, they never enter a hand or a pile, never
// count as sent to the graveyard and leave no trigger behind.
inline constexpr std::array<CardNumber, 4> kTokenNumbers = {card::kInsectToken, card::kTidalToken, card::kWallToken,
                                                     card::kSerpentToken};
constexpr bool card_number_is_token(CardNumber number) {
  return std::find(kTokenNumbers.begin(), kTokenNumbers.end(), number) != kTokenNumbers.end();
}
bool card_is_token(const Duel& duel, CardWord card);

// Zones. zone_place_card puts a card with a state into a cleared record, as
// the places below do.
ZoneRecord& zone_place_card(Duel& duel, int player, int zone, CardWord card, u16 state);
void zone_place_monster(Duel& duel, int player, int zone, CardWord card, bool defence, bool face_up);
void zone_clear(Duel& duel, int player, int zone);
void zone_to_grave(Duel& duel, int player, int zone);
void zone_to_removed(Duel& duel, int player, int zone);
void zone_send_to_pile(Duel& duel, int player, int zone, bool to_removed);
// A fusion monster goes to its owner's extra deck, any other card to its
// owner's hand (or deck top).
void zone_return_to_hand(Duel& duel, int player, int zone);
void zone_return_to_deck(Duel& duel, int player, int zone);

// Hand.
bool hand_add(Duel& duel, int player, CardWord card);
void hand_clear_slot(Duel& duel, int player, int index);
void hand_compact(Duel& duel, int player);
int hand_remove_card(Duel& duel, int player, CardWord card);
int hand_find_card(const Duel& duel, int player, CardWord card);
int hand_find_handle(const Duel& duel, int player, CardHandle handle);
int hand_find_number(const Duel& duel, int player, CardNumber card_number);
int hand_find_spell(const Duel& duel, int player);
bool player_hand_is_shown(const Duel& duel, int player);
int hand_shuffle(Duel& duel, int player);

// Deck and extra deck (deck entry 0 is the top).
bool deck_insert_top(Duel& duel, int player, CardWord card);
bool deck_append_bottom(Duel& duel, int player, CardWord card);
bool extra_append(Duel& duel, int player, CardWord card);
int deck_take_at(Duel& duel, int player, int index, CardWord& out);
void deck_draw_to_hand(Duel& duel, int player);
int deck_remove_card(Duel& duel, int player, CardWord card);
int extra_remove_card(Duel& duel, int player, CardWord card);
int deck_find_card(const Duel& duel, int player, u16 card_index, CardWord& out);
int deck_count_number(const Duel& duel, int player, CardNumber card_number);

// Graveyard (oldest first, the last entry is the top) and removed pile. The
// adds go to the card's owner.
bool grave_add(Duel& duel, CardWord card);
bool removed_add(Duel& duel, CardWord card, u16 mark);
int grave_remove_at(Duel& duel, int player, int index);
int grave_take_card(Duel& duel, int player, int index, CardWord& out);
int grave_remove_card(Duel& duel, int player, CardWord card);
int grave_find_card(const Duel& duel, int player, u16 card_index, CardWord& out);
int grave_position_of(const Duel& duel, int player, CardWord card);
int grave_find_handle(const Duel& duel, int player, CardHandle handle);
void grave_move_to_top(Duel& duel, int player, u16 card_index);
void grave_move_handle_to_top(Duel& duel, int player, CardHandle handle);
int grave_count_number(const Duel& duel, int player, CardNumber card_number);
int grave_count_type(const Duel& duel, int player, int type);
int grave_count_monsters(const Duel& duel, int player);
int removed_remove_at(Duel& duel, int player, int index);
int removed_remove_card(Duel& duel, int player, CardWord card);
int removed_count_monsters(const Duel& duel, int player, bool count_hidden);

}  // namespace engine
