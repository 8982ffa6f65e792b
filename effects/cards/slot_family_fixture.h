// For the tests of a slot family: the family registers one callback for
// each card whose record in the rule table declares its slot, counted from
// the table, so that a card given a callback of the family is one more on
// both sides.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <span>

#include "effects/cards/card_rule_table.h"
#include "engine/flow/rules_port.h"

namespace effects::testing {

template <class Fn>
void expect_one_for_each_declaring_card(std::span<const SlotCallback<Fn>> family, engine::RuleSlot slot) {
  std::set<u16> cards;
  for (const SlotCallback<Fn>& entry : family) {
    EXPECT_TRUE(cards.insert(entry.card).second) << "card " << entry.card << " twice";
    EXPECT_NE(entry.fn, nullptr);
  }
  std::set<u16> declaring;
  for (const CardRuleRecord& r : card_rule_table().records())
    if (card_rule_declared_slots(static_cast<u16>(r.card_id)) & engine::rule_slot_bit(slot))
      declaring.insert(static_cast<u16>(r.card_id));
  EXPECT_FALSE(declaring.empty());
  EXPECT_EQ(cards, declaring);
}

}  // namespace effects::testing
