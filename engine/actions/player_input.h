// How the summon and the battle ask the players: a game text with a dialog,
// and the board place under the pointer.
#pragma once

#include "engine/flow/duel_message.h"
#include "engine/flow/field_cursor.h"
#include "engine/flow/player_requests.h"
#include "engine/flow/screen_commands.h"
#include "engine/state/duel.h"

namespace engine {

// Sets the game text as the duel message with a dialog of the kind; the
// answer arrives in DuelRecords.ui_answer.
inline void ask_player(Duel& duel, u32 text_id, int dialog_kind, u32 value = 0) {
  duel_ask(duel, TextId{text_id}, dialog_kind, value);
}
// The answer of the last yes/no request.
inline u16 request_answer(const Duel& duel) { return duel.rec.state.request.result[0]; }

// The monster zone under the pointer when the pointer rests on a monster of
// either side: false when it does not.
bool pointed_monster(const Duel& duel, int& player, int& zone);
// The index of the player's hand card under the pointer, or -1.
int pointed_hand_card(const Duel& duel, int player);
// The confirm command, with the focused card kept highlighted.
inline bool take_confirm(Duel& duel) { return req_take_confirm(duel) != 0; }

}  // namespace engine
