// Taking cards off the field: the send pipeline with its filter, the marking
// of the cards that must follow a leaving card, the leave effects and the
// dependents sent along, and the destroy, banish, return and tribute forms
// built on it; and the monsters destroyed in battle, played from their
// battle copies.
//
// Results are 1 (or the mask of the cards that left) when done, 0 when
// refused; refusals are silent and post nothing.
#pragma once

#include "engine/actions/board_words.h"
#include "engine/state/duel.h"

namespace engine {

// The pipeline.
bool zone_send_allowed(const Duel& duel, const ChainLink& link, int player, int zone, bool destroy);
ZoneMask zone_send_filter(const Duel& duel, const ChainLink& link, ZoneMask mask, bool destroy);
void zone_mark_leaving(Duel& duel, int player, int zone, bool destroy, u16 source_card);
ZoneMask zone_send_mask(Duel& duel, const ChainLink& link, ZoneMask mask, int destination, SendFlags flags);
int zone_send_card(Duel& duel, int player, int zone, int destination, SendFlags flags, u16 source_card);
// `z` is the record the card leaves (a zone or a battle copy) at (player, zone).
void zone_send_dependents(Duel& duel, const ZoneRecord& z, int player, int zone, SendFlags flags);
void zone_queue_leave_effects(Duel& duel, LeaveWord leave, const ZoneRecord& z);

// The forms of the pipeline.
ZoneMask zone_destroy_mask(Duel& duel, const ChainLink& link, ZoneMask mask);
int zone_destroy_one(Duel& duel, const ChainLink& link, int player, int zone);
int zone_destroy_one_ex(Duel& duel, const ChainLink& link, int player, int zone);
ZoneMask zone_destroy_mask_as(Duel& duel, int side, u16 source_card, ZoneMask mask);
int zone_destroy_one_as(Duel& duel, int player, int zone, int side_flip, u16 source_card);
int zone_banish_one(Duel& duel, const ChainLink& link, int player, int zone, SendFlags flags);
int zone_banish_one_as(Duel& duel, int player, int zone, SendFlags flags);
int zone_return_one_to_hand(Duel& duel, const ChainLink& link, int player, int zone);
ZoneMask zone_return_mask_to_hand(Duel& duel, const ChainLink& link, ZoneMask mask);
int zone_return_one_to_hand_as(Duel& duel, int player, int zone, int side_flip, u16 source_card);
int zone_return_one_to_deck(Duel& duel, const ChainLink& link, int player, int zone);
ZoneMask zone_return_mask_to_deck(Duel& duel, const ChainLink& link, ZoneMask mask);
int zone_return_one_to_opponent_deck(Duel& duel, const ChainLink& link, int player, int zone);
int zone_tribute_one(Duel& duel, int player, int zone);
int zone_send_one_to_grave(Duel& duel, const ChainLink& link, int player, int zone);
int zone_send_one_to_grave_marked(Duel& duel, int player, int zone);
int zone_send_one_to_grave_as(Duel& duel, int player, int zone, int side_flip, u16 source_card);
int zone_send_one_to_list(Duel& duel, const ChainLink& link, int player, int zone, int receiving_player,
                          int destination);

// The LeaveWord of the card of a zone record that leaves the player's zone:
// its handle, place and position, the marks given (destroyed, in battle,
// extra cause, face up), the side of the cause and the destination.
LeaveWord leave_word_of(const ZoneRecord& z, int player, int zone, u32 marks, int cause_side, int destination);

// Battle copies: `which` 0 the attacker, 1 the defender.
int zone_destroy_battle_copy(Duel& duel, const ChainLink& link, int which);
int zone_banish_battle_copy(Duel& duel, const ChainLink& link, int which, SendFlags flags);
// A destroyed monster's battle copy goes to its graveyard: `zone` is where it
// stood (its dependents are found there), `side` its battle side (0 the
// attacker, 1 the defender), which the event carries.
void battle_destroy_copy(Duel& duel, int player, int zone, int side, const ZoneRecord& copy, int flag, u32 data);

}  // namespace engine
