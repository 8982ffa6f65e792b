// The actions offered for the card under the human's pointer while he acts
// in a main phase or the battle phase: which of the action codes the menu may
// show for a hand card, a monster, a spell or trap and a pile, the help hints
// that tell why one is missing, and the small action procedures the menu runs
// for a flip summon, a position change, a spell or trap played from the hand
// and an effect activated from a pile. The rules read the records and the
// card rules only; the screen supplies the place and the card it shows.
#pragma once

#include <functional>

#include "engine/actions/board_words.h"
#include "engine/flow/board_place.h"
#include "engine/state/duel.h"

namespace engine {

// What a pointer menu offers for the card the pointer's sprite shows.
using PointerOffer = std::function<u16(Duel& duel, u16 card_index)>;
// The offer for the pointer's place (a zone or hand card needs a card shown
// by its sprite) becomes the offered set; 1 when it is not empty.
int act_offer_at_pointer(Duel& duel, const PointerOffer& offer);
// The offered set recomputed for the place under the pointer.
void act_refresh_actions(Duel& duel);
// Offers act_actions_at for the pointer's place; 1 when anything is offered.
int act_pointer_actions(Duel& duel);
// The action mask (bit per action code) of the pointer's place for the card
// its sprite shows: what the menu offers the local player there.
u16 act_actions_at(Duel& duel, u16 card_index);
// What the menu offers `actor` for the card at the place, as it would offer
// him at the pointer (the surrender on his deck aside): the one measure of the
// moves a player may make, whether he points or the CPU plays for him. The
// hints go to the local player.
u16 act_actions_for(Duel& duel, int actor, const BoardPlace& place, u16 card_index);
u16 act_hand_card_actions(Duel& duel, int actor, u16 card_index, int player, int hand_index);
u16 act_monster_actions(Duel& duel, int actor, u16 card_index, int player, int zone);
// Whether the effect of the player's own face-up card (a monster, or a
// spell or trap in its zone) may be activated now.
bool act_monster_effect_ready(Duel& duel, u16 card_index, int player, int zone);
// `spell_zone` 0-4, or 5 for the field zone.
u16 act_spell_trap_actions(Duel& duel, int actor, u16 card_index, int player, int spell_zone);

// Piles: the view bit for the graveyards, the removed piles and the local
// player's own extra deck; the effects some cards activate from a pile.
u16 act_pile_view_bit(const Duel& duel, int player, int location);
struct PileEffect {
  CardNumber card_number;
  u16 location;
};
// The packed word of the first pile effect of the location the card rules
// let the player queue now, 0 when none.
PackedTriggerWord act_find_pile_effect(Duel& duel, int player, int location);
u16 act_pile_effect_bit(Duel& duel, int player, int location);

// The action procedures; each ends the chosen action when it is done.
void act_activate_from_pile(Duel& duel, int player, int location);
void act_flip_summon(Duel& duel);
// `code`: 5 to defence position, 6 to attack position.
void act_change_position(Duel& duel, int code);
// Where the activation of a spell or trap played from the hand goes: the
// pending list, onto the chain as an answer to its top link (a response
// resolves before the link it answers), or the pending list as an answer to
// the first collected trigger its condition accepts.
enum class PlayedActivation { Pending, AnswersChain, AnswersTriggers };
// The hand spell or trap of the action, in three ticks: played (face up when
// `activate`), its event played, then its activation added as `to`. 1 when
// it was added.
int act_play_spell_trap(Duel& duel, bool activate, PlayedActivation to = PlayedActivation::Pending);

// The activation tests of the card rules for a card at a place.
int act_can_activate_at(Duel& duel, int player, int zone, u16 card_index);
int act_can_activate_faceup_at(Duel& duel, int player, int zone, u16 card_index, bool by_other_player);
int act_can_activate_hand_at(Duel& duel, int player, int hand_index, u16 card_index);
int act_can_respond_with_zone_card(Duel& duel, ChainLink& below, int activating_player, int zone_player, int zone);
int act_can_respond_with_hand_card(Duel& duel, ChainLink& below, int player, int hand_index);

}  // namespace engine
