// The response window the collected triggers open: each player in turn,
// the one who posted first, is asked whether he activates a card in answer
// (a human by a yes/no question and then the pointer, a CPU side through
// its hook, the LAN peer over the network); a side with nothing that fits
// passes at once. Also the local human's answer when the LAN peer's window
// or chain asks him.
#pragma once

#include <functional>
#include <string>

#include "effects/rules/rule_table.h"
#include "engine/actions/action_menu.h"

namespace effects {

// Whether the card may answer a trigger of that kind for the player.
int eff_card_fits_trigger(const Duel& duel, int player, u16 card_index, int trigger_code);
// Each place whose card may answer a collected trigger for the player, in
// order: zones 0-9 of both players, then, for the turn player, the spells
// and traps of his hand. `visit` answers true to stop.
void eff_for_each_trigger_answer(Duel& duel, int player,
                                 const std::function<bool(const engine::ChosenAction&)>& visit);
// Whether some card of the player fits a collected trigger.
int eff_player_can_answer_triggers(Duel& duel, int player);
// The action mask the pointer menu offers for a place during a response to
// the triggers: activate for a card that may answer, the look at a pile.
u16 eff_response_actions_at(Duel& duel, int pointer_player, int location, int index);
// The window's question: what the newest trigger was, then whether to respond.
std::string eff_response_prompt(const Duel& duel);

// One step of the window per call; 1 when it is over (response word bit 14
// tells whether a response was added).
int chain_response_window(Duel& duel);
// One step of the local human's answer to the peer's window or chain link;
// 1 when the answer has been sent.
int eff_remote_response_ask(Duel& duel);

}  // namespace effects
