// The CPU player's answers to the questions the engine puts to a side: the
// upkeep it gives a monster for, its call of a coin, whether its monster
// attacks the player directly past his monsters, the monster type it
// declares and its yes or no to a card's question. They read the duel and
// change nothing.
#pragma once

#include "engine/state/duel.h"

namespace effects {

using engine::Duel;
using engine::CardNumber;
using engine::u16;

// The monster the player tributes to keep its face-up card in `zone` in its
// standby phase: a zone ref, or -1 to let the card go.
int cpu_upkeep_tribute(Duel& duel, int player, int zone);
// The player's call of the coin its attacker in `zone` tosses: 0 heads,
// 1 tails.
int cpu_call_coin(Duel& duel, int player, int zone);
// Whether the player's monster in `zone`, whose rule lets it attack the
// player past his monsters, does so.
bool cpu_attacks_directly(Duel& duel, int player, int zone);
// The monster type the player declares for the card: the type less one, or
// -1 for none.
int cpu_declare_type(Duel& duel, int player, u16 card_index);
// The player's answer to the question about the card: true for yes.
bool cpu_answer_yes_no(Duel& duel, int player, CardNumber card_number);

}  // namespace effects
