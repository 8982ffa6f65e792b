// Every card of the card rule table must be seen acting as its text says: a
// deck built around it (its copies and the partners its rules name) is dealt
// to player 0, and duels are played, each with another seed and pair of
// sides (random-legal, a human at the pointer, the CPU), until the card
// acts: a link of it resolves, not negated, and leaves the card in force or
// changes the board (as its row of the outcome table names: one of its moves
// or its life points); or the duel applies one of its rules outside the
// chain (its effect shown). Whatever it does, it never does something its
// row does not name (another amount of life points, another side, the other
// end of the deck, another position), and a card without a row changes no
// life points and moves no card;
// or one of its rules shows on the board (RuleWatch: a
// summon by its own rule, the rules of the cards without a slot that work
// inside the battle, a letter placed face up). An activation only shown (a
// link withdrawn at its cost or targets) is no act. A card still silent after
// its first duels gets more. No card may stay silent: every card's rule can
// be reached in a duel.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "effects/cards/card_rule_table.h"
#include "engine/actions/board_reads.h"
#include "engine/cards/card_names.h"
#include "sim/card_decks.h"
#include "sim/card_outcome_table.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

constexpr int kDuelsPerCard = 24;
// A card still silent after its first duels gets this many more (the
// seldom ones act after up to 150).
constexpr int kMoreDuelsPerSilentCard = 480;
constexpr int kShards = 4;

struct Acting {
  bool any = false;          // by either side
  bool by_player0 = false;   // by the copies of player 0, who holds the deck
};

// engine::card::kLoweredReturnsHand gives back hand cards only where that
// helps its player (a hand past its limit, a deck running out), which its
// duels seldom reach early, when it is turned: its effect counts as acting
// when it resolves, and what it gives back is checked by the effect's own
// tests (a CPU's and a human's).
constexpr engine::CardNumber kSeldomOutcome[] = {engine::card::kLoweredReturnsHand};

bool counts_as_acting(const CardOutcome& outcome) {
  if (std::ranges::find(kSeldomOutcome, outcome.number) != std::end(kSeldomOutcome))
    return outcome.resolved && !outcome.negated;
  return outcome_acts(outcome);
}

Acting acting_in(const SimOptions& base, engine::CardNumber number, std::size_t& duels) {
  SimOptions options = base;
  RuleWatch watch(number);
  options.on_event = [&watch](const engine::Duel& duel, const engine::DuelEvent& event) { watch(duel, event); };
  Acting acting;
  const OutcomeRule* rule = outcome_rule(number);
  options.on_outcome = [&](const CardOutcome& outcome) {
    if (outcome.number != number || !counts_as_acting(outcome)) return;
    const std::string fault = outcome_fault(rule, outcome);
    EXPECT_EQ(fault, "") << "card " << number << " seed " << options.seed << ": " << describe_outcome(outcome);
    // A link that resolved acts when it is seen doing what its text names,
    // or when it puts a rule in force or looks at cards (which show nothing
    // on the board). A rule the duel applies outside the chain acts when
    // shown (a stat change shows nothing on the board either).
    if (rule && outcome.resolved && !outcome.in_force && !outcome.looked && outcome_acts(outcome) &&
        !outcome_shows(*rule, outcome))
      return;
    acting.any = true;
    acting.by_player0 = acting.by_player0 || outcome.player == 0;
  };
  const DuelReport report = run_duel(options);
  ++duels;
  EXPECT_EQ(report.failure, "") << "card " << number << " seed " << options.seed << ", event " << report.failed_event;
  acting.by_player0 = acting.by_player0 || watch.shown_by(0);
  acting.any = acting.any || acting.by_player0 || watch.shown() || !report.failure.empty();  // a failure is reported above
  return acting;
}

// Duels on the deck built around the card, the attempts from `first` on,
// until it acts.
bool acts_within(engine::CardNumber number, int first, int last, std::size_t& duels) {
  SimOptions options;
  options.decks[0] = deck_around(cards(), number);
  for (int attempt = first; attempt < last; ++attempt) {
    const auto& sides = kCardDeckSides[attempt % std::size(kCardDeckSides)];
    options.sides[0] = sides[0];
    options.sides[1] = sides[1];
    options.seed = static_cast<std::uint32_t>(card_number_value(number)) * 100u + static_cast<std::uint32_t>(attempt);
    options.decks[1] = card_deck_mirrored(attempt) ? options.decks[0] : random_deck(cards(), options.seed, 1);
    if (acting_in(options, number, duels).any) return true;
  }
  return false;
}

void cards_act(int shard) {
  ASSERT_TRUE(load_cards());
  const auto records = effects::card_rule_table().records();
  std::vector<engine::CardNumber> silent;
  std::size_t duels = 0;
  std::string late;
  for (std::size_t r = static_cast<std::size_t>(shard); r < records.size(); r += kShards) {
    const engine::CardNumber number = records[r].card_id;
    if (cards().number_to_index(number) == 0 || engine::card_number_is_token(number)) continue;  // no deck holds tokens
    if (acts_within(number, 0, kDuelsPerCard, duels)) continue;
    if (acts_within(number, kDuelsPerCard, kDuelsPerCard + kMoreDuelsPerSilentCard, duels)) {
      late += " " + std::to_string(engine::card_number_value(number));
      continue;
    }
    silent.push_back(number);
  }
  std::string list;
  for (engine::CardNumber number : silent) {
    list += " " + std::to_string(engine::card_number_value(number));
    ADD_FAILURE() << "card " << number << " never acted in " << kDuelsPerCard + kMoreDuelsPerSilentCard << " duels";
  }
  std::cout << "duels " << duels << "; cards that acted only after their first " << kDuelsPerCard
            << " duels:" << late << "; cards that never acted:" << list << '\n';
}

TEST(CardsAct, FirstQuarter) { cards_act(0); }
TEST(CardsAct, SecondQuarter) { cards_act(1); }
TEST(CardsAct, ThirdQuarter) { cards_act(2); }
TEST(CardsAct, FourthQuarter) { cards_act(3); }

// The cards no side could activate until their rule was mended, each seen
// acting in the duels on its deck with a side of each kind holding it. The
// random-legal side summons, sets, plays spells and traps, attacks and
// answers, but never special summons from the hand nor changes a battle
// position: the cards its moves cannot bring to act are seen acting
// against it instead.
struct MendedCard {
  engine::CardNumber number;
  const char* mended;
  bool random_side_uses_it;
};
constexpr MendedCard kMendedCards[] = {
    {engine::card::kRedirectsToWeaver, "its answer to the opponent's attack was refused outside its player's main phase", true},
    {engine::card::kLockAndWeaken700, "a monster in no activation route: its rule is a continuous trap's", true},
    {engine::card::kGraveSummonOffer, "its offer was queued only by a summon without a tribute, which its level never took", false},
    {engine::card::kLoweredReturnsHand, "a spell whose only trigger is a face-up monster's change of position", false},
    {engine::card::kTributeNegateSummon, "the summon's response window asked about it without the summon it answers", true},
};
constexpr int kMendedDuels = 3000;

TEST(CardsAct, EachMendedCardActsWithRandomPointerAndCpuSides) {
  ASSERT_TRUE(load_cards());
  std::size_t duels = 0;
  for (const MendedCard& card : kMendedCards) {
    for (const Side kind : {Side::Random, Side::Pointer, Side::Cpu}) {
      const bool holds = kind != Side::Random || card.random_side_uses_it;
      // The pairs of sides with that kind holding the deck (player 0), or
      // else facing it (player 1).
      std::vector<std::size_t> pairs;
      for (std::size_t i = 0; i < std::size(kCardDeckSides); ++i)
        if (kCardDeckSides[i][holds ? 0 : 1] == kind) pairs.push_back(i);
      SimOptions options;
      options.decks[0] = deck_around(cards(), card.number);
      bool acted = false;
      for (int attempt = 0; attempt < kMendedDuels && !acted; ++attempt) {
        const std::size_t pair = pairs[static_cast<std::size_t>(attempt) % pairs.size()];
        options.sides[0] = kCardDeckSides[pair][0];
        options.sides[1] = kCardDeckSides[pair][1];
        options.seed = 7000000u + static_cast<std::uint32_t>(card_number_value(card.number)) * 1000u + static_cast<std::uint32_t>(attempt);
        options.decks[1] = card_deck_mirrored(attempt) ? options.decks[0] : random_deck(cards(), options.seed, 1);
        acted = acting_in(options, card.number, duels).by_player0;
      }
      EXPECT_TRUE(acted) << "card " << card.number << " (" << card.mended << ") never acted in " << kMendedDuels
                         << " duels with a side of kind " << static_cast<int>(kind) << (holds ? " holding it" : " facing it");
    }
  }
  std::cout << "duels " << duels << '\n';
}

}  // namespace
}  // namespace duel_sim
