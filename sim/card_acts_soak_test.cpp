// Every card of the card rule table must be seen acting: a deck built around
// it (its copies and the partners its rules name) is dealt to player 0, and
// duels are played until its activation or effect shows, each with another
// seed and pair of sides (random-legal, a human at the pointer, the CPU).
// The cards that never act are listed; only those whose situation is truly
// rare may stay silent, each with its reason below.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "effects/cards/card_rule_table.h"
#include "engine/actions/board_reads.h"
#include "sim/card_decks.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

struct RareCard {
  engine::u16 number;
  const char* reason;
};
constexpr RareCard kRareCards[] = {
    // Summoned only by their own rule, whose pieces seldom meet.
    {55, "special summoned only by tributing card 277 equipped with card 71 carrying 2 counters, one a turn"},
    {56, "special summoned only by tributing card 277 equipped with card 71 carrying 4 counters, one a turn"},
    {66, "special summoned only by tributing card 277 equipped with card 71 carrying 6 counters, one a turn"},
    {71, "played from the hand only as the equip of its player's card 277 while his normal summon is unused"},
    {1514, "special summoned only by removing three beast monsters of its player's graveyard from play"},
    {1520, "acts only after its own summon without a tribute, which the sides seldom choose"},
    // No slot: the rule works inside the battle or the summon and shows no
    // activation of its own.
    {1251, "no slot: it is not destroyed in battle with a monster of 1900 ATK or more"},
    {1326, "no slot: its protection holds only while field card 333 is in force"},
    {1329, "no slot: its protection holds only while field card 333 is in force"},
    {1336, "no slot: it attacks twice in a battle phase"},
    {1341, "no slot: its attack deals piercing damage"},
    {1515, "no slot: special summoned only by removing two radiant monsters of the graveyard from play"},
    {1516, "no slot: special summoned only by removing an aqua monster of the graveyard from play"},
    {1541, "a letter card: never played, only placed face up by card 1528"},
    {1542, "a letter card: never played, only placed face up by card 1528"},
    {1543, "a letter card: never played, only placed face up by card 1528"},
    {1544, "a letter card: never played, only placed face up by card 1528"},
    // Answers to the opponent's rare moves.
    {680, "answers the opponent's normal or flip summon of a monster with 500 DEF or less"},
    {681, "answers the opponent's normal or flip summon of a monster with 500 ATK or less"},
    {689, "answers only the opponent's cards that look for set traps, while a trap of its player is their aim"},
    {1021, "answers only the opponent's activation of card 1008"},
    {1031, "answers the opponent's summon, tributing another monster of its player"},
    {1073, "turns an opponent's targeting spell aside while another monster could be its target"},
    {1137, "answers only the activation of a field spell"},
    {1138, "answers only the activation of a continuous spell"},
    {1141, "acts only when the opponent draws outside his draw phase"},
    {1149, "answers only the opponent returning a monster of its player to the hand"},
    {1247, "answers only the opponent's cards that act on one player's hand, deck or life points"},
    {1428, "needs an attack on a monster of its player while his card 1405 stands beside it"},
    {1525, "tributes itself only in the opponent's turn, when he activates a spell"},
    // Boards that seldom come together.
    {101, "flip effect: needs a trap in its player's graveyard when it is flipped"},
    {401, "takes card 1003 back from the graveyard only once a copy has been used there"},
    {416, "asked only of a human, in his standby phase, with two face-up monsters of 1000 ATK or less"},
    {496, "acts only when, face up, it is changed from attack to defence position"},
    {582, "flip effect: needs the opponent's face-up card 347"},
    {652, "destroys face-up serpent monsters only"},
    {660, "tributes an umbral monster of 1000 ATK or less for the opponent's monsters of 1500 ATK or more"},
    {1037, "destroys face-up beast monsters only"},
    {1244, "not in the CPU's table; a random side seldom targets with it"},
    {1314, "acts on its player's face-up undead monsters only"},
    {1318, "needs a pyre monster in the deck one level above the tributed monster"},
    {1510, "needs a monster special summoned by a card effect on the field"},
    {1549, "needs five monsters of its player removed from play face up"},
};

constexpr int kDuelsPerCard = 24;
constexpr int kShards = 4;

const char* rare_reason(engine::u16 number) {
  for (const RareCard& rare : kRareCards)
    if (rare.number == number) return rare.reason;
  return nullptr;
}

void cards_act(int shard) {
  ASSERT_TRUE(load_cards());
  const auto records = effects::card_rule_table().records();
  std::vector<engine::u16> silent;
  std::size_t duels = 0;
  for (std::size_t r = static_cast<std::size_t>(shard); r < records.size(); r += kShards) {
    const auto number = static_cast<engine::u16>(records[r].card_id);
    if (cards().number_to_index(number) == 0 || engine::card_number_is_token(number)) continue;  // no deck holds tokens
    SimOptions options;
    options.decks[0] = deck_around(cards(), number);
    bool acted = false;
    for (int attempt = 0; attempt < kDuelsPerCard && !acted; ++attempt) {
      const auto& sides = kCardDeckSides[attempt % std::size(kCardDeckSides)];
      options.sides[0] = sides[0];
      options.sides[1] = sides[1];
      options.seed = static_cast<std::uint32_t>(number) * 100u + static_cast<std::uint32_t>(attempt);
      options.decks[1] = card_deck_mirrored(attempt) ? options.decks[0] : random_deck(cards(), options.seed, 1);
      SlotCoverage coverage;
      options.coverage = &coverage;
      const DuelReport report = run_duel(options);
      ++duels;
      ASSERT_EQ(report.failure, "") << "card " << number << " seed " << options.seed << ", event " << report.failed_event;
      acted = card_acted(report, number) || coverage.cards[number].resolutions > 0;
    }
    if (!acted) silent.push_back(number);
  }
  std::string list;
  for (engine::u16 number : silent) {
    list += " " + std::to_string(number);
    EXPECT_NE(rare_reason(number), nullptr) << "card " << number << " never acted in " << kDuelsPerCard << " duels";
  }
  std::cout << "duels " << duels << "; cards that never acted:" << list << '\n';
}

// The faults that hid these cards were mended, and card 1524's deck brings
// the fusions whose materials it takes back: each must be seen acting.
TEST(CardsAct, TheRareTableNamesOnlyRuleCardsAndNoneThatMustAct) {
  for (const RareCard& rare : kRareCards) {
    EXPECT_GE(effects::card_rule_table().find_number(rare.number), 0) << "card " << rare.number;
    EXPECT_NE(std::string(rare.reason), "") << "card " << rare.number;
  }
  for (const engine::u16 number : {57, 950, 1064, 1161, 1241, 1524, 1901})
    EXPECT_EQ(rare_reason(number), nullptr) << "card " << number;
}

TEST(CardsAct, FirstQuarter) { cards_act(0); }
TEST(CardsAct, SecondQuarter) { cards_act(1); }
TEST(CardsAct, ThirdQuarter) { cards_act(2); }
TEST(CardsAct, FourthQuarter) { cards_act(3); }

}  // namespace
}  // namespace duel_sim
