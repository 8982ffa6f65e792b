/*
 * Builds a whole LAN duel for each seed of a range, plays it through the given pair function, and
 * then replays the logs of both machines against their own boards.
 */
#include "sim/lan_seeds.h"

#include <gtest/gtest.h>

#include "engine/flow/headless.h"

namespace duel_sim {

LanPairReport lan_pair_in_memory(const SimOptions& options) {
  auto [host_port, joiner_port] = engine::LoopbackLan::make_pair();
  return run_lan_pair(options, *host_port, *joiner_port);
}

void play_lan_seeds(Side side0, Side side1, std::uint32_t first, std::uint32_t count, const PlayLanPair& play) {
  ASSERT_TRUE(load_cards());
  SimOptions options;
  options.sides[0] = side0;
  options.sides[1] = side1;
  options.keep_digests = true;
  options.max_ticks = 20'000'000;
  for (std::uint32_t seed = first; seed < first + count; ++seed) {
    SCOPED_TRACE(seed);
    options.seed = seed;
    for (int side = 0; side < 2; ++side) options.decks[side] = random_deck(cards(), seed, side);
    const LanPairReport pair = play(options);
    // A failed pair ends the whole range, while a failed replay below only marks the test and lets
    // the next seeds run.
    ASSERT_EQ(pair.failure, "") << "host " << report_line(pair.host) << "\njoiner " << report_line(pair.joiner);
    for (const DuelReport* machine : {&pair.host, &pair.joiner}) {
      std::size_t at = 0;
      EXPECT_EQ(check_replay(options, *machine, at), "") << "at " << at;
    }
  }
}

}  // namespace duel_sim
