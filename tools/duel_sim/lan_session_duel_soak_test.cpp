/*
 * Plays a hundred duels over real loopback sessions: seeds 1001 to 1050 random-legal against
 * random-legal, 2001 to 2050 CPU against CPU.
 */
#include <gtest/gtest.h>

#include "tools/duel_sim/lan_session_duel.h"

namespace duel_sim {
namespace {

TEST(LanSessionDuelSoak, FiftyDuelsOfRandomSidesOverRealSessionsStayEqual) {
  play_over_sessions(Side::Random, Side::Random, 1001, 50);
}

TEST(LanSessionDuelSoak, FiftyDuelsOfTwoCpuPlayersOverRealSessionsStayEqual) {
  play_over_sessions(Side::Cpu, Side::Cpu, 2001, 50);
}

}  // namespace
}  // namespace duel_sim
