// The board place the human points at, read each frame from the card sprite
// under the pointer or the board under it, and the field cursor: the place
// the engine puts the pointer on (keyboard moves, a request that starts on
// the hand, the end of a dialog), with the glide of the on-screen pointer to
// that place's screen position.
#pragma once

#include "engine/flow/board_place.h"
#include "engine/state/duel.h"

namespace engine {

// The one form the pointer and the cursor use: a zone as the monster row
// (0, 0-4), the spell row (5, 0-4) or the field zone (10, 0), whichever of
// its (location, index) spellings it is given in; a pile with index 0; a
// hand card as it is.
BoardPlace board_place(int player, int location, int index);
BoardPlace board_place_of_word(LocationWord word);

// The per-frame read: the input of the frame (ScreenPort::read_player_input)
// gives the pointer place (the focused sprite's place, else the board place
// under the pointer; neither leaves the place as it was), the on-sprite
// flag, and the screen command flags. Always 0.
int duel_read_input(Duel& duel);
// The screen command flags of one frame's input.
u32 duel_input_commands(const PlayerInput& input);
// Adds to an input the actions and buttons that give the screen command
// flags (bit 8 through the cancel action).
void input_press_commands(PlayerInput& input, u32 commands);

// The pointer as the last read left it.
BoardPlace pointer_place(const Duel& duel);
// The position word of the focused card sprite, -1 without one.
int ui_hovered_sprite_pos(const Duel& duel);
bool ui_pointer_on_sprite(const Duel& duel);
// The card index the focused sprite shows, 0 without one.
u16 ui_hovered_sprite_card(const Duel& duel);
// Whether the cursor layer follows the keys (the mouse was not used since).
bool duel_cursor_keyboard_mode(const Duel& duel);

// Stores the place (as board_place writes it) as the cursor place, then
// glides the pointer there.
void duel_set_pointer_location(Duel& duel, int player, int location, int index);
// Glides the on-screen pointer to a place unless the mouse is in use.
void duel_move_field_cursor(Duel& duel, int player, int location, int index);

// Where the pointer sits on a hand card, from the hand slot's position: up
// and left on the local player's hand, down and right on the opponent's.
struct ScreenOffset {
  int dx = 0;
  int dy = 0;
};
ScreenOffset duel_hand_cursor_offset(const Duel& duel, int player);
// The index of the target location (hand, row, pile) whose screen x is
// nearest the source place's, the lowest on a tie: 0 for a pile, the field
// zone or an empty hand; the source index when both are one location.
int duel_cursor_nearest_index(const Duel& duel, int from_player, int from_location, int from_index, int to_player,
                              int to_location);

}  // namespace engine
