// A board for the filter tests on the real card tables, and the filters of
// the family by card number.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "effects/filters/target_filters.h"
#include "engine/state/board_fixture.h"

namespace effects::testing {

using namespace engine;
using namespace engine::testing;

inline TargetFilterFn filter_of(CardNumber number) {
  for (const SlotCallback<TargetFilterFn>& entry : filter_slots())
    if (entry.card == number) return entry.fn;
  ADD_FAILURE() << "no filter for card " << number;
  return nullptr;
}

// One question to a filter: card, position, answer.
struct FilterCase {
  CardNumber card;
  int player;
  int zone;
  int accepts;
};

class FilterTest : public BoardTest {
 protected:
  // A link of the card activated by player 0: from his hand unless a zone is
  // given.
  ChainLink link_of(CardNumber number, int zone = LOC_HAND) const {
    ChainLink link{};
    link.card = index_of(number);
    link_set_location(link, 0, zone);
    return link;
  }
  int ask(const ChainLink& link, ZoneRef position) {
    const TargetFilterFn filter = filter_of(card_number_of(duel, link.card));
    return filter ? filter(duel, link, position) : -1;
  }
  // Each case asked with a link of its card from player 0's hand, changed
  // by `adjust` when given.
  void expect_cases(std::initializer_list<FilterCase> cases,
                    const std::function<void(ChainLink&)>& adjust = nullptr) {
    for (const FilterCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << "card " << c.card << " at " << c.player << "/" << c.zone);
      ChainLink link = link_of(c.card);
      if (adjust) adjust(link);
      EXPECT_EQ(ask(link, make_zone_ref(c.player, c.zone)) != 0, c.accepts != 0);
    }
  }
};

}  // namespace effects::testing
