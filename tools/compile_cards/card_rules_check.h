// Checks the compiled card tables against every rule that the duel engine,
// the card effects and the save data place on fixed card numbers: that each
// number exists and is the kind of card its rules expect.
#pragma once

#include <string>
#include <vector>

#include "engine/cards/card_db.h"

// One line per broken rule; empty when the tables are sound. Loads each
// language in turn and leaves the last one loaded. Every language must hold
// every game text of English, with its insert marks and well-formed markup,
// and a text for every card that says what the card does.
std::vector<std::string> check_card_rules(CardDatabase& db);

// Text ids the engine, the card effects and the shell show; each must have a
// text in every language.
const std::vector<int>& required_game_text_ids();
