#include "sim/lan_duel.h"

#include <gtest/gtest.h>

#include "sim/lan_seeds.h"

namespace duel_sim {
namespace {

// Whole duels between two engines over the in-memory pair.
constexpr auto over_memory = lan_pair_in_memory;

TEST(LanDuelTest, TwoEnginesOverTheInMemoryPairPlayOneDuelAndStayEqual) {
  play_lan_seeds(Side::Random, Side::Random, 1, 50, over_memory);
}

// In this duel the defender's card resolves on the defender's machine and
// restarts the battle, a request the turn player's machine runs.
TEST(LanDuelTest, ABattleRestartedByTheDefendersCardKeepsTheLink) {
  play_lan_seeds(Side::Random, Side::Random, 54, 1, over_memory);
}

TEST(LanDuelTest, TwoCpuPlayersOverTheInMemoryPairStayEqual) { play_lan_seeds(Side::Cpu, Side::Cpu, 101, 50, over_memory); }

TEST(LanDuelTest, TheCpuPlayerAgainstARandomSideStaysEqual) {
  play_lan_seeds(Side::Random, Side::Cpu, 201, 25, over_memory);
}

}  // namespace
}  // namespace duel_sim
