// The soak: many seeds of whole duels between decks drawn at random from the
// whole card set, each with its replay checked event by event: between two
// random-legal sides, with a human at the pointer, and with CPU sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>

#include "effects/cards/card_rule_table.h"
#include "effects/cpu/summon_procedure_cards.h"
#include "engine/actions/board_reads.h"
#include "sim/card_decks.h"
#include "sim/duel_sim.h"

namespace duel_sim {
namespace {

// The CPU's soak: seeds 1-500 CPU against CPU and 501-1000 CPU against a
// random-legal side.
constexpr std::uint32_t kCpuSeeds = 500;

struct SoakRun {
  SlotCoverage coverage;
  std::set<engine::CardNumber> dealt;  // card numbers in the decks played
};

void soak(bool pointer0, std::uint32_t seeds, Side side0 = Side::Random, Side side1 = Side::Random,
          std::uint32_t first_seed = 1, SoakRun* run = nullptr) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  options.pointer0 = pointer0;
  if (run) options.coverage = &run->coverage;
  RunSummary summary;
  for (std::uint32_t seed = first_seed; seed < first_seed + seeds; ++seed) {
    options.seed = seed;
    for (int side = 0; side < 2; ++side) {
      options.decks[side] = random_deck(cards(), seed, side);
      if (!run) continue;
      const engine::DeckSlot& deck = options.decks[side];
      for (int i = 0; i < deck.main_count; ++i) run->dealt.insert(cards().index_to_number(deck.main[static_cast<std::size_t>(i)]));
      for (int i = 0; i < deck.extra_count; ++i)
        run->dealt.insert(cards().index_to_number(deck.extra[static_cast<std::size_t>(i)]));
    }
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    summary.add(report);
  }
  std::cout << summary_line(summary) << '\n';
  // A soak in which nothing is ever activated, chained or won by a special
  // win would leave whole families of faults unseen.
  EXPECT_GT(summary.counts.activations, 0u);
  EXPECT_GT(summary.counts.chain_links, 0u);
  EXPECT_GT(summary.counts.special_summons, 0u);
  if (side0 == Side::Cpu || side1 == Side::Cpu) return;
  // The sides that build on the five pieces keep them when random-legal.
  if (!pointer0) {
    EXPECT_GT(summary.by_reason[2], 0u);
  }
}

TEST(DuelSimSoak, EverySeedEndsKeepsTheInvariantsAndReplaysToTheSameBoards) { soak(false, 1000); }

// Player 0 played as a human through the pointer alone.
TEST(DuelSimSoak, EveryPointerDuelEndsKeepsTheInvariantsAndReplaysToTheSameBoards) { soak(true, 100); }

// A card added after the dealt indexes joins no random deck (which keeps
// the seeded duels as they are): CPU sides play the decks built around it,
// against each other and against a random-legal side, each duel checked as
// the soak checks its own.
constexpr std::uint32_t kDuelsAroundAnAddedCard = 8;

void play_around(engine::CardNumber number, SoakRun& run, std::uint32_t duels = kDuelsAroundAnAddedCard) {
  SimOptions options;
  options.keep_digests = true;
  options.decks[0] = options.decks[1] = deck_around(cards(), number);
  for (std::uint32_t seed = 1; seed <= duels; ++seed) {
    options.seed = static_cast<std::uint32_t>(card_number_value(number)) * 100u + seed;
    options.sides[0] = Side::Cpu;
    options.sides[1] = seed % 2 == 0 ? Side::Cpu : Side::Random;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "card " << number << " seed " << options.seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "card " << number << " seed " << options.seed << ", event " << at;
  }
  const engine::u16 index = cards().number_to_index(number);
  const engine::DeckSlot& deck = options.decks[0];
  if (std::find(deck.main.begin(), deck.main.begin() + deck.main_count, index) != deck.main.begin() + deck.main_count ||
      std::find(deck.extra.begin(), deck.extra.begin() + deck.extra_count, index) != deck.extra.begin() + deck.extra_count)
    run.dealt.insert(number);
}

// A thousand seeds with CPU sides, on decks that together hold every card
// with a rule record (tokens, which no deck holds, aside; a card added after
// the dealt indexes is played on the decks built around it): every duel
// ends, keeps the invariants and replays. The records whose resolution these
// duels never reached are each run on a busy board by the resolve
// families' own test (Steps.EveryMachineEndsOnABusyBoard).
TEST(DuelSimSoak, CpuDuelsEndKeepTheInvariantsAndReplay) {
  SoakRun run;
  soak(false, kCpuSeeds, Side::Cpu, Side::Cpu, 1, &run);
  soak(false, kCpuSeeds, Side::Cpu, Side::Random, kCpuSeeds + 1, &run);
  for (const effects::CardRuleRecord& record : effects::card_rule_table().records()) {
    const engine::CardNumber number = record.card_id;
    const engine::u16 index = cards().number_to_index(number);
    if (index == 0 || engine::card_number_is_token(number)) continue;
    if (index >= kDealtIndexesEnd) play_around(number, run);
    EXPECT_TRUE(run.dealt.count(number)) << "card " << number << " was in no deck";
  }
  const std::vector<engine::CardNumber> never = unresolved_records(run.coverage);
  std::cout << "rule records never resolved in the CPU soak: " << never.size() << '\n';
  EXPECT_LT(never.size(), effects::card_rule_table().records().size());
}

// The monsters summoned by a procedure of their own: CPU sides play the decks
// built around each, against each other and against a random-legal side, and
// every move they make (run_duel checks each) is one the rules offer a player
// at that moment. (The tool run of five thousand duels around each is in the
// README.)
TEST(DuelSimSoak, CpuSidesSummonByTheirOwnProceduresOnlyAsAPlayerMay) {
  ASSERT_TRUE(load_cards());
  constexpr std::uint32_t kDuelsAroundEach = 150;
  SoakRun run;
  for (const engine::CardNumber number : effects::testing::kCardsWithOwnSummonProcedure) {
    play_around(number, run, kDuelsAroundEach);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(run.dealt.count(number)) << "card " << number << " was in no deck";
  }
}

// A thousand seeds of CPU against CPU around one whose duel went round for
// ever (2015113): every duel ends, with a result, and replays. (The tool run
// of twenty thousand such seeds is in the README.)
TEST(DuelSimSoak, EveryDuelOfTwoCpuSidesEndsWithAResult) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.sides[0] = options.sides[1] = Side::Cpu;
  options.keep_digests = true;
  const DeckPools pools = deck_pools(cards());
  RunSummary summary;
  for (std::uint32_t seed = 2015001; seed <= 2016000; ++seed) {
    options.seed = seed;
    for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), pools, seed, side);
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    ASSERT_NE(report.result, engine::DUEL_RESULT_NONE) << "seed " << seed;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    summary.add(report);
  }
  std::cout << summary_line(summary) << '\n';
  EXPECT_GT(summary.by_reason[4], 0u);  // seed 2015113 went round without progress
}

}  // namespace
}  // namespace duel_sim
