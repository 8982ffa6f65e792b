// The soak: many seeds of whole duels, each with its replay checked event
// by event: between two random-legal sides, with a human at the pointer, and
// with CPU sides.
#include <gtest/gtest.h>

#include "tools/duel_sim/duel_sim.h"

namespace duel_sim {
namespace {

constexpr std::uint32_t kCpuSeeds = 300;

void soak(bool pointer0, std::uint32_t seeds, Side side0 = Side::Random, Side side1 = Side::Random) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.decks[0] = options.decks[1] = test_deck(cards());
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  options.pointer0 = pointer0;
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
  }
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
