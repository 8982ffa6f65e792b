// Moves between the hand, the deck, the extra deck, the graveyard and the
// removed pile, cards put from a pile straight into a zone, draws, mills and
// discards. Each posts its events; the playback moves the cards.
#pragma once

#include "engine/actions/board_words.h"
#include "engine/state/duel.h"

namespace engine {

// List moves (no triggers).
void loc_hand_to_deck(Duel& duel, int player, int hand_index, bool top);
// 1, or the failed lookup's negative result when the handle is not in the graveyard.
int loc_grave_to_deck(Duel& duel, int player, CardHandle handle, bool top);
void loc_banish_hand_card(Duel& duel, int player, CardWord card, int cause);
// 0 when the card is not in the player's graveyard.
int loc_grave_to_hand(Duel& duel, const ChainLink& link, int player, CardWord card);
int loc_grave_to_hand_shown(Duel& duel, int player, CardWord card);
int loc_grave_to_opponent_hand(Duel& duel, const ChainLink& link, int player, CardWord card);
void loc_banish_grave_card(Duel& duel, int player, CardWord card, int flag);
// The first deck card from the top with exactly this number; 0 when none.
int loc_search_deck_to_hand(Duel& duel, int player, CardNumber card_number);
void zone_place_from_loc(Duel& duel, int player, int location, CardHandle handle, int receiving_player, int zone,
                         bool face_up, bool defence);
// The first deck card of the same name, face up in attack position; 0 when none.
int zone_set_from_deck(Duel& duel, int player, CardNumber card_number, int zone);
// The cards picked first to fifth in the choice list go on top of the deck,
// the one picked first ending on top.
void loc_selected_to_deck_top(Duel& duel, int player);
// Returns the number of copies moved.
int loc_deck_copies_to_removed(Duel& duel, int player, CardNumber card_number, bool all, int flag);
int loc_deck_copies_to_grave(Duel& duel, int player, CardNumber card_number, bool all, int flag);
// The caller has made sure a zone is free; returns the zone played to (-1
// when none was free).
int loc_play_spell_from_hand(Duel& duel, int player, int hand_index, int face);

// Monsters of this ATK or more are taken by card::kPurgeFoeStrongMonsters: from the field and
// the hand when it resolves, and from the draws its link shows afterwards.
inline constexpr int kForcedRevealAtk = 1500;

// Draws and mills.
void loc_draw(Duel& duel, int player, int count);
void loc_draw_cards(Duel& duel, int player, int count, bool reveal);
void loc_mill(Duel& duel, int player, int count, int flag);
void loc_mill_removed(Duel& duel, int player, int count);

// Discards and cards sent from a list to the graveyard.
void loc_discard_hand_card(Duel& duel, int player, int hand_index);
void loc_discard_hand_card_cause(Duel& duel, int player, int hand_index, int cause);
void loc_discard_common(Duel& duel, int player, int hand_index, CardWord card, int cause);
void loc_discard_to_grave(Duel& duel, int player, CardWord card, int cause);
void loc_hand_card_to_grave(Duel& duel, int player, int hand_index, CardWord card, int flag);
void loc_deck_card_to_grave(Duel& duel, int player, int deck_index, int flag);
void loc_extra_card_to_grave(Duel& duel, int player, int extra_index, int flag);
void loc_list_card_to_grave(Duel& duel, int player, int location, int index, CardWord card, int flag);

}  // namespace engine
