// How the summon and the battle ask the players: the duel message with a
// dialog, the yes/no request, the pointer on the board and the screen's
// confirm and cancel commands.
#pragma once

#include "engine/state/duel.h"

namespace engine {

enum DialogKind : int {
  DLG_OK = 0,
  DLG_YES_NO = 1,
  DLG_CARD_CHOICE_VALUE = 3,
  DLG_TWO_CARD_CHOICE = 6,
  DLG_COIN_CALL = 7,
};

inline constexpr int REQ_YES_NO = 13;
inline constexpr int REQ_BATTLE = 14;

// Sets the duel message and requests a dialog; the answer arrives in
// DuelRecords.ui_answer.
void ask_player(Duel& duel, u32 text_id, int dialog_kind, u32 value = 0);
u16 player_answer(const Duel& duel);

// Posts the yes/no request about a card to the player; the answer is
// request_answer once the request step has run it.
void post_yes_no(Duel& duel, int player, u16 card_number);
u16 request_answer(const Duel& duel);

// The monster zone under the pointer (any face and position): false when
// the pointer rests on no monster.
bool pointed_monster(const Duel& duel, int& player, int& zone);
// The hand card under the pointer: its index, or -1.
int pointed_hand_card(const Duel& duel, int player);
// Keeps the focused card highlighted and answers whether the confirm
// command was given.
bool take_confirm(Duel& duel);
bool cancel_pressed(const Duel& duel);

}  // namespace engine
