// The win check: whether the board ends the duel, with the special wins
// and the result they give.
#pragma once

#include "engine/state/duel.h"

namespace engine {

int duel_check_win(Duel& duel);
// A duel between two CPU sides in which, for kTurnsWithoutProgress turns, no
// player's life points or deck fell below their lowest is a draw: nobody
// plays it who could change its course, and it would go round for ever. 1
// when it decides so (result written). A duel with a human side, a LAN
// duel and a replay are never decided here.
int duel_check_progress(Duel& duel);
// A replay runs no win check of its own: when it plays the events that end
// the duel, the board stands as it stood at the check, and the same decision
// is taken on it (the special wins' loss flags and the result). A draw the
// board does not show (a duel without progress) is taken from the end event.
void duel_replay_decision(Duel& duel, const DuelEvent& ending);
// The machine that follows the LAN peer's end events takes the special wins'
// loss flags the same way; its result comes with NET_DUEL_END.
void duel_follow_decision(Duel& duel);
int duel_has_ormath_pieces(const Duel& duel, int player);
int duel_has_letter_win(const Duel& duel, int player);

}  // namespace engine
