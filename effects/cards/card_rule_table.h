// The card rule table of the game's cards: which of the five slots each card
// number fills, with the callbacks the slot families (effects/filters, ...)
// register for them. A declared slot whose family has not written the card's
// callback yet holds a stand-in that leaves the card without that part.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

inline constexpr int kCardRuleCount = 443;

// The 443 records of the game's cards, sorted by card number.
const RuleTable& card_rule_table();

}  // namespace effects
