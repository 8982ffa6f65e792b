// The soak: many seeds of whole duels, each with its replay checked event
// by event.
#include <gtest/gtest.h>

#include "tools/duel_sim/duel_sim.h"

namespace duel_sim {
namespace {

constexpr std::uint32_t kSeeds = 1000;

TEST(DuelSimSoak, EverySeedEndsKeepsTheInvariantsAndReplaysToTheSameBoards) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.decks[0] = options.decks[1] = test_deck(cards());
  options.keep_digests = true;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    options.seed = seed;
    const DuelReport report = run_duel(options);
    ASSERT_EQ(report.failure, "") << "seed " << seed << ", event " << report.failed_event;
    std::size_t at = 0;
    ASSERT_EQ(check_replay(options, report, at), "") << "seed " << seed << ", event " << at;
  }
}

}  // namespace
}  // namespace duel_sim
