// Checks the compiled card tables against every rule that the duel engine,
// the card effects and the save data place on fixed card numbers: that each
// number exists and is the kind of card its rules expect.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/cards/card_db.h"

// One line per broken rule; empty when the tables are sound. Loads each
// language in turn and leaves the last one loaded. Every language must hold
// every game text of English, with its insert marks and well-formed markup.
std::vector<std::string> check_card_rules(CardDatabase& db);

// Every card number given (those that carry per-card rules) has a text of
// its own in English, not the placeholder that only says the duel applies
// its rule; one line per card that still has it. Leaves English loaded.
std::vector<std::string> check_rule_texts(CardDatabase& db, std::span<const std::uint16_t> numbers);

// Text ids the engine, the card effects and the shell show; each must have a
// text in every language.
const std::vector<int>& required_game_text_ids();
