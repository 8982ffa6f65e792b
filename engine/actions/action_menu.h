// The human's commands and action menu: each tick the screen command flags
// move the field cursor, send the LAN quick messages or jump to a pile; the
// action menu offers the actions allowed for the card under the pointer in a
// fixed order, lets the player cycle through them and confirm one, and the
// action step executes the chosen action. The menu is drawn as the pointer's
// action icon.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/actions/pointer_actions.h"
#include "engine/flow/field_cursor.h"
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

// The order in which the menu offers and cycles the codes.
inline constexpr std::array<u8, 13> kActionMenuOrder = {2, 10, 11, 3, 0, 1, 4, 5, 6, 7, 12, 8, 9};

// The chosen action's card: its index as the sprite showed it, its place and
// its handle when chosen (DuelState's action words).
struct ChosenAction {
  u16 card = 0;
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

// The screen-command step, each tick while no dialog is busy.
int duel_screen_commands(Duel& duel);

// The pointer place kept for the menu, and whether the pointer has left it.
void req_save_pointer(Duel& duel);
bool req_pointer_moved(const Duel& duel);
// One frame of the menu over the offered set (action_choice word 0); 1 when
// an action has just been chosen.
int req_update_action_menu(Duel& duel);
// The action step of the running state: runs the action marked for
// execution until it ends; 0 without one.
int duel_run_action_menu(Duel& duel);
// Runs the selected action (one step of it when it takes several).
void req_execute_action(Duel& duel);
// The pointer's action icon for a code (the look at a pile shows none).
void duel_show_action_menu(Duel& duel, int code);
void duel_hide_action_menu(Duel& duel);
// The end, cancel or cycle command (bits 1, 8 or 10).
bool duel_cancel_pressed(const Duel& duel);

// The action mask a place offers during a response.
using PlaceOffer = std::function<u16(Duel& duel, int player, int location, int index)>;
// The places of the board whose cards `offer` lets respond (the activate
// bit): the zones that hold a card, the hand cards and the piles of both
// sides. Asking shows no help hint.
std::vector<BoardPlace> responding_places(Duel& duel, const PlaceOffer& offer);
// One frame of a local human's answer to a question whether he responds:
// `ask` puts the yes/no question; on yes the screen is told that the duel
// waits for his response, with the places that may respond, and the pointer
// menu offers `offer` at the pointer until he chooses a card (recorded as
// the chosen action; a look at a pile opens it and goes on pointing) or
// gives the end command (back to the question); either ends the wait.
// `step` (0 at the start) is kept by the caller between frames.
enum class HumanAnswer { Deciding, Declined, Chosen };
HumanAnswer human_response_frame(Duel& duel, int& step, const std::function<void(Duel&)>& ask,
                                 const PlaceOffer& offer);
// The question whether to respond to the link: text 8 for a spell or trap,
// 7 for a monster, with the card's name.
void chain_ask_about_link(Duel& duel, const ChainLink& below);
// A local human's answer to a chain link: the yes/no question, then the menu
// over the cards that may respond; 0 while he decides, 1 when he chose a
// card (recorded as the chosen action), -1 when he does not respond.
int chain_ask_response(Duel& duel, int player, const ChainLink& below);
// The action mask offered for a place during a response to `below`.
u16 chain_response_candidate(Duel& duel, ChainLink& below, int player, int location, int index);

struct FlowSteps;
// The pointer's entries of the flow's step table: the input read, the
// screen commands, the action step, the pointer menu and the human's chain
// response.
void fill_pointer_steps(FlowSteps& steps);

}  // namespace engine
