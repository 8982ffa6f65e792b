// The outcome table's judgement of single effects, on outcomes as the duels
// report them: what agrees with a card's text and what says something else.
#include <gtest/gtest.h>

#include "sim/card_outcome_table.h"

namespace duel_sim {
namespace {

constexpr int kLocDeck = 13;
constexpr int kLocHand = 11;
constexpr int kLocGrave = 14;

CardSpot in_deck(int side, int index, int count) {
  return {.side = static_cast<std::int8_t>(side), .location = kLocDeck, .index = static_cast<std::uint8_t>(index),
          .count = static_cast<std::uint8_t>(count)};
}
CardSpot in(int side, int location) { return {.side = static_cast<std::int8_t>(side), .location = static_cast<std::int8_t>(location)}; }
CardSpot in_monster_zone(int side, bool face_up, bool defence) {
  return {.side = static_cast<std::int8_t>(side), .location = 0, .face_up = face_up, .defence = defence};
}

CardOutcome outcome(engine::u16 number, int player, std::array<int, 2> life, std::vector<CardMove> moves,
                    std::array<int, 2> life_after = {4000, 4000}) {
  CardOutcome o;
  o.number = number;
  o.player = o.side = player;
  o.resolved = o.changed = true;
  o.life = life;
  o.life_after = life_after;
  o.moves = std::move(moves);
  return o;
}

TEST(CardOutcomeTable, JudgesEachEffectByWhatTheTextNames) {
  struct Case {
    const char* what;
    CardOutcome seen;
    bool fault;
    bool shows;
  };
  const Case cases[] = {
      {"496: a hand card under the deck", outcome(496, 1, {0, 0}, {{1, 1, in(1, kLocHand), in_deck(1, 9, 10)}}), false, true},
      {"496: a hand card on top of the deck", outcome(496, 1, {0, 0}, {{1, 1, in(1, kLocHand), in_deck(1, 0, 10)}}), true,
       false},
      {"496: the deck's only card is its bottom too", outcome(496, 0, {0, 0}, {{1, 0, in(0, kLocHand), in_deck(0, 0, 1)}}),
       false, false},
      {"338: 500 to its player", outcome(338, 1, {0, 500}, {}), false, true},
      {"338: 500 to the opponent", outcome(338, 1, {500, 0}, {}), true, false},
      {"337: 200 to the player named, either of them", outcome(337, 0, {0, 200}, {}), false, true},
      {"343: 500 damage, cut short at 0", outcome(343, 0, {0, -300}, {}, {4000, 0}), false, true},
      {"343: 300 damage with life points left", outcome(343, 0, {0, -300}, {}), true, false},
      {"1149: the monsters go to the hand", outcome(1149, 0, {0, 0}, {{1, 1, in_monster_zone(1, true, false), in(1, kLocHand)}}),
       false, true},
      {"1163: summoned face up from the deck",
       outcome(1163, 0, {0, 0}, {{1, 0, in_deck(0, 3, 20), in_monster_zone(0, true, true)}}), true, false},
      {"1163: summoned face down in defence",
       outcome(1163, 0, {0, 0}, {{1, 0, in_deck(0, 3, 20), in_monster_zone(0, false, true)}}), false, true},
      {"47: a graveyard card moved is no deck search", outcome(47, 0, {0, 0}, {{1, 0, in(0, kLocGrave), in(0, kLocHand)}}),
       false, false},
  };
  for (const Case& c : cases) {
    const OutcomeRule* rule = outcome_rule(c.seen.number);
    ASSERT_NE(rule, nullptr) << c.what;
    EXPECT_EQ(!outcome_fault(*rule, c.seen).empty(), c.fault) << c.what << ": " << outcome_fault(*rule, c.seen);
    EXPECT_EQ(outcome_shows(*rule, c.seen), c.shows) << c.what;
  }
}

}  // namespace
}  // namespace duel_sim
