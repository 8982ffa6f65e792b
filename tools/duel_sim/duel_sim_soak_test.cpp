// The soak: many seeds of whole duels, each with its replay checked event
// by event.
#include <gtest/gtest.h>

#include "tools/duel_sim/duel_sim.h"

namespace duel_sim {
namespace {

constexpr std::uint32_t kSeeds = 1000;
constexpr std::uint32_t kCpuSeeds = 300;

void soak(Side side0, Side side1, std::uint32_t seeds) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.decks[0] = options.decks[1] = test_deck(cards());
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
  }
}

TEST(DuelSimSoak, EverySeedEndsKeepsTheInvariantsAndReplaysToTheSameBoards) {
  soak(Side::Random, Side::Random, kSeeds);
}

TEST(DuelSimSoak, CpuDuelsEndKeepTheInvariantsAndReplay) {
  soak(Side::Cpu, Side::Random, kCpuSeeds);
  soak(Side::Cpu, Side::Cpu, kCpuSeeds / 3);
}

}  // namespace
}  // namespace duel_sim
