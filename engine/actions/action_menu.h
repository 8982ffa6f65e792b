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

#include "engine/actions/action_words.h"
#include "engine/actions/pointer_actions.h"
#include "engine/flow/field_cursor.h"
#include "engine/state/duel.h"

namespace engine {

// The order in which the menu offers and cycles the codes.
inline constexpr std::array<u8, 13> kActionMenuOrder = {2, 10, 11, 3, 0, 1, 4, 5, 6, 7, 12, 8, 9};

// The pointer driver of the human's main phases and of his attacker choice:
// 1 while the pointer rests on a card sprite. Recomputes the offered actions
// when the pointer moved or none are offered, and runs the menu, which marks
// a chosen action for the action step.
int act_run_pointer_menu(Duel& duel);
// One frame of a pointer menu: -1 when the pointer rests on no card sprite
// or the escape command is given (the menu closes), 1 when an action has
// just been chosen, else 0. The offer is recomputed when the pointer moved
// or nothing is offered.
int act_pointer_menu_frame(Duel& duel, const PointerOffer& offer);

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
