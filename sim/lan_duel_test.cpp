#include "sim/lan_duel.h"

#include <gtest/gtest.h>

#include "engine/flow/headless.h"
#include "sim/lan_seeds.h"

namespace duel_sim {
namespace {

// Whole duels between two engines over the in-memory pair.
LanPairReport over_memory(const SimOptions& options) {
  auto [host_port, joiner_port] = engine::LoopbackLan::make_pair();
  return run_lan_pair(options, *host_port, *joiner_port);
}

TEST(LanDuelTest, TwoEnginesOverTheInMemoryPairPlayOneDuelAndStayEqual) {
  play_lan_seeds(Side::Random, Side::Random, 1, 50, over_memory);
}

TEST(LanDuelTest, TwoCpuPlayersOverTheInMemoryPairStayEqual) { play_lan_seeds(Side::Cpu, Side::Cpu, 101, 50, over_memory); }

TEST(LanDuelTest, TheCpuPlayerAgainstARandomSideStaysEqual) {
  play_lan_seeds(Side::Random, Side::Cpu, 201, 25, over_memory);
}

}  // namespace
}  // namespace duel_sim
