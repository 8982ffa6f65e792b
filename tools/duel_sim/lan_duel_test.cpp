#include "tools/duel_sim/lan_duel.h"

#include <gtest/gtest.h>

#include "engine/flow/duel_flow.h"
#include "engine/flow/headless.h"

namespace duel_sim {
namespace {

using namespace engine;

// Whole duels between two engines over the in-memory pair, on random decks,
// each side played as `sides` says: both machines must play the same events
// to the same boards and mirrored results, and either log must replay to its
// machine's boards.
void play_pairs(Side side0, Side side1, std::uint32_t first, std::uint32_t count) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE(seed);
    options.seed = seed;
    for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), seed, side);
    auto [host_port, joiner_port] = LoopbackLan::make_pair();
    const LanPairReport pair = run_lan_pair(options, *host_port, *joiner_port);
    ASSERT_EQ(pair.failure, "") << "host " << report_line(pair.host) << "\njoiner " << report_line(pair.joiner);
    for (const DuelReport* machine : {&pair.host, &pair.joiner}) {
      std::size_t at = 0;
      EXPECT_EQ(check_replay(options, *machine, at), "") << "at " << at;
    }
  }
}

TEST(LanDuelTest, TwoEnginesOverTheInMemoryPairPlayOneDuelAndStayEqual) { play_pairs(Side::Random, Side::Random, 1, 50); }

TEST(LanDuelTest, TwoCpuPlayersOverTheInMemoryPairStayEqual) { play_pairs(Side::Cpu, Side::Cpu, 101, 50); }

TEST(LanDuelTest, TheCpuPlayerAgainstARandomSideStaysEqual) { play_pairs(Side::Random, Side::Cpu, 201, 25); }

}  // namespace
}  // namespace duel_sim
