// The tests asked before an activation is offered, a triggered effect is
// queued or a player may respond to a chain link: where a card may be
// activated from, spell speed and phase timing, one activation per place
// inside a chain, life-point costs, name sealing and continuous negation;
// then the card's own condition. They tell the local player why his card
// cannot be activated through help hints, and change nothing but the hint
// and the link they are handed.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

// Help hints of the activation tests.
enum ActivationHint : int {
  HINT_OWN_CARD = 4,
  HINT_FUSION_CONDITION = 14,
  HINT_SEALED = 16,
  HINT_BLOCKED_BY_CARD = 20,
  HINT_RESTRICTED_STEP = 21,
  HINT_WRONG_TIMING = 22,
  HINT_LIFE_POINTS = 23,
};

// Life points that cost machines charge besides eff_life_point_cost; each
// card's condition asks for more than the amount.
inline constexpr int kFlipDrainCost = 2000;       // the flip drain's optional payment
inline constexpr int kPassControlCost = 500;      // handing over the brewer that drains its controller
inline constexpr int kReviveNextTurnCost = 1000;  // the weaver's revival in its next standby phase
inline constexpr int kEquipReturnCost = 500;      // the equip spells that return from the graveyard for it

int eff_spell_speed(const Duel& duel, u16 card_index);
int eff_life_point_cost(const Duel& duel, int player, u16 card_index);
// 1 when a link of the chain or the pending list comes from the place (for
// locations 5-10 only links of the card's own activation count).
int eff_location_in_chain(const Duel& duel, int player, int location);

int eff_check_timing(Duel& duel, ChainLink& link, ChainLink* below);
int eff_check_cost_and_condition(Duel& duel, ChainLink& link, ChainLink* below);
// The card itself, from the hand or a face-down set position.
int eff_can_activate_card(Duel& duel, ChainLink& link, ChainLink* below);
// An effect of a face-up card on the field.
int eff_can_activate_faceup(Duel& duel, ChainLink& link, ChainLink* below);

// The same on the link filled for a board or hand card.
int eff_can_activate_zone_card(Duel& duel, ChainLink& link, int activating_player, int zone_player, int zone);
int eff_can_activate_hand_card(Duel& duel, ChainLink& link, int player, int hand_index);
int eff_can_respond_with_zone_card(Duel& duel, ChainLink& below, int activating_player, int zone_player, int zone);
int eff_can_respond_with_hand_card(Duel& duel, ChainLink& below, int player, int hand_index);
int eff_can_activate_faceup_at(Duel& duel, int player, int zone, u16 card_index);
int eff_can_activate_at(Duel& duel, int player, int zone, u16 card_index);
int eff_can_activate_hand_at(Duel& duel, int player, int hand_index, u16 card_index);

// Whether a triggered effect may be queued.
int eff_can_chain_trigger(Duel& duel, u32 packed_word, CardHandle handle, u32 data);
// Whether the player has a card that may answer the below link.
int eff_player_can_respond(Duel& duel, ChainLink& below, int player);
// Whether the hand holds `count` cards fit to be discarded as a cost.
int eff_hand_has_cost_cards(const Duel& duel, int player, int count, u16 excluded_index, bool monsters_only,
                            bool spells_only);
// Slot 2 for a new position of the link, never its first target.
int eff_can_retarget(Duel& duel, const ChainLink* link, int player, int zone);

}  // namespace effects
