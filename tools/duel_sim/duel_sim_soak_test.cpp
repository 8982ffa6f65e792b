// The soak: many seeds of whole duels between decks drawn at random from the
// whole card set, each with its replay checked event by event: between two
// random-legal sides, with a human at the pointer, and with CPU sides.
#include <gtest/gtest.h>

#include <iostream>

#include "tools/duel_sim/duel_sim.h"

namespace duel_sim {
namespace {

constexpr std::uint32_t kCpuSeeds = 300;

void soak(bool pointer0, std::uint32_t seeds, Side side0 = Side::Random, Side side1 = Side::Random) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  options.pointer0 = pointer0;
  RunSummary summary;
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    options.seed = seed;
    for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), seed, side);
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
    summary.add(report);
  }
  std::cout << summary_line(summary) << '\n';
  // A soak in which nothing is ever activated, chained or won by a special
  // win would leave whole families of faults unseen. (The CPU activates
  // nothing of its own yet: its per-card table is not there.)
  if (side0 == Side::Cpu || side1 == Side::Cpu) return;
  EXPECT_GT(summary.counts.activations, 0u);
  EXPECT_GT(summary.counts.chain_links, 0u);
  EXPECT_GT(summary.counts.special_summons, 0u);
  // The sides that build on the five pieces keep them when random-legal.
  if (!pointer0) EXPECT_GT(summary.by_reason[2], 0u);
}

TEST(DuelSimSoak, EverySeedEndsKeepsTheInvariantsAndReplaysToTheSameBoards) { soak(false, 1000); }

// Player 0 played as a human through the pointer alone.
TEST(DuelSimSoak, EveryPointerDuelEndsKeepsTheInvariantsAndReplaysToTheSameBoards) { soak(true, 100); }

TEST(DuelSimSoak, CpuDuelsEndKeepTheInvariantsAndReplay) {
  soak(false, kCpuSeeds, Side::Cpu, Side::Random);
  soak(false, kCpuSeeds / 3, Side::Cpu, Side::Cpu);
}

}  // namespace
}  // namespace duel_sim
