#include "tools/duel_sim/lan_duel.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_flow.h"
#include "engine/flow/headless.h"

namespace duel_sim {
namespace {

using namespace engine;

class LanDuelTest : public ::testing::Test {
 protected:
  LanDuelTest() {
    EXPECT_TRUE(load_cards());
    options.decks[0] = options.decks[1] = test_deck(cards());
    options.keep_digests = true;
  }
  SimOptions options;
};

TEST_F(LanDuelTest, TwoEnginesOverTheInMemoryPairPlayOneDuelAndStayEqual) {
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE(seed);
    options.seed = seed;
    options.decks[0] = random_deck(cards(), seed, 0);
    options.decks[1] = random_deck(cards(), seed, 1);
    auto [host_port, joiner_port] = LoopbackLan::make_pair();
    const LanPairReport pair = run_lan_pair(options, *host_port, *joiner_port);
    ASSERT_EQ(pair.failure, "") << "host " << report_line(pair.host) << "\njoiner " << report_line(pair.joiner);
    std::size_t at = 0;
    EXPECT_EQ(check_replay(options, pair.host, at), "") << "at " << at;
  }
}

}  // namespace
}  // namespace duel_sim
