// For the tests of a slot family: the family registers one callback for
// each card whose record in the rule table declares its slot, counted from
// the table, so that a card given a callback of the family is one more on
// both sides; and that record's slot holds the callback.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <span>

#include "effects/cards/card_rule_table.h"
#include "engine/flow/rules_port.h"

namespace effects::testing {

// Every slot of the kind a card declares holds the callback its family
// registered for that card, and no other record holds one of the family.
template <class Fn>
void expect_family_fills(std::span<const SlotCallback<Fn>> family, Fn CardRuleRecord::*slot, engine::RuleSlot kind) {
  SCOPED_TRACE(::testing::Message() << "slot " << kind);
  EXPECT_FALSE(family.empty());
  std::map<CardNumber, Fn> callbacks;
  for (const auto& entry : family) {
    EXPECT_TRUE(callbacks.emplace(entry.card, entry.fn).second) << "card " << entry.card << " registered twice";
    EXPECT_NE(entry.fn, nullptr) << "card " << entry.card;
  }
  for (const CardRuleRecord& r : card_rule_table().records()) {
    const auto number = r.card_id;
    const bool declared = card_rule_declared_slots(number) & engine::rule_slot_bit(kind);
    const auto it = callbacks.find(number);
    if (!declared) {
      EXPECT_EQ(r.*slot, nullptr) << "card " << number << " fills a slot it does not declare";
      EXPECT_EQ(it, callbacks.end()) << "card " << number << " has a callback for a slot it does not declare";
      continue;
    }
    ASSERT_NE(it, callbacks.end()) << "card " << number << " declares a slot its family does not fill";
    EXPECT_EQ(r.*slot, it->second) << "card " << number;
    callbacks.erase(it);
  }
  for (const auto& [number, fn] : callbacks) ADD_FAILURE() << "card " << number << " has no record";
}

}  // namespace effects::testing
