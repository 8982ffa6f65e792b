// The card rule table of the game's cards: which of the five slots each card
// number fills, with the callbacks the slot families (effects/filters, ...)
// register for them, one for every declared slot.
#pragma once

#include "effects/rules/rule_table.h"

namespace effects {

// A record per card with a rule, sorted by card number.
const RuleTable& card_rule_table();
// The slots the table declares for a card number: bit n for slot n (as
// engine::rule_slot_bit); 0 for a card without a record.
int card_rule_declared_slots(CardNumber card_number);

}  // namespace effects
