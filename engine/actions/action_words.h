// The words of the action a player chose (DuelState's action words): the
// action codes, the chosen card and its place, the running action's step and
// the menu's own step.
#pragma once

#include "engine/state/duel.h"

namespace engine {

enum ActionCode : int {
  ACT_SUMMON = 0,
  ACT_FLIP_SUMMON = 1,
  ACT_ATTACK = 2,
  ACT_ACTIVATE = 3,
  ACT_SET = 4,
  ACT_TO_DEFENCE = 5,
  ACT_TO_ATTACK = 6,
  ACT_NEXT_STEP = 7,  // the running turn step's sub-step goes on by one
  ACT_SURRENDER = 8,
  ACT_NOTHING = 9,
  ACT_OWN_SUMMON = 10,  // by the monster's own condition, face up
  ACT_OWN_SET = 11,     // by the monster's own condition, in defence position
  ACT_VIEW_PILE = 12,
};
constexpr u16 action_bit(int code) { return static_cast<u16>(1u << code); }

// The chosen action's card: its index as the sprite showed it, its place and
// its handle when chosen (DuelState's action words).
struct ChosenAction {
  u16 card_index = 0;
  int player = 0;
  int location = 0;
  int index = 0;
  CardHandle handle = 0;
};
ChosenAction chosen_action(const Duel& duel);
void record_chosen_action(Duel& duel, const ChosenAction& chosen);
// The selected action code (action_mask bits 3-6).
int action_code(const Duel& duel);
// The running action's step (high byte of the step word), and the end of the
// running action: the chosen bit and the step cleared.
int action_step(const Duel& duel);
void set_action_step(Duel& duel, int step);
// The menu's own step (low byte of the step word).
int menu_step(const Duel& duel);
void set_menu_step(Duel& duel, int step);
void action_end(Duel& duel);
// Whether the card recorded for the action still lies at its place (a card
// from a pile is not checked).
bool chosen_card_still_there(const Duel& duel);

}  // namespace engine
