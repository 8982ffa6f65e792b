/*
 * Plays one seeded duel between two copies of the test deck and expects a decided result without
 * failure.
 */
#include "tools/duel_sim/duel_sim.h"

#include <gtest/gtest.h>

namespace duel_sim {
namespace {

class DuelSimTest : public ::testing::Test {
 protected:
  DuelSimTest() {
    EXPECT_TRUE(load_cards());
    options.decks[0] = options.decks[1] = test_deck(cards());
  }
  SimOptions options;
};

TEST_F(DuelSimTest, ADuelEndsWithTheInvariantsKept) {
  options.seed = 3;
  const DuelReport report = run_duel(options);
  EXPECT_EQ(report.failure, "");
  EXPECT_NE(report.result, 0);
  EXPECT_GT(report.turns, 0);
  // Equal counts mean no logged event was still waiting at the end.
  EXPECT_EQ(report.events, report.log.size());
}

}  // namespace
}  // namespace duel_sim
