/*
 * Plays seeds 1 to 5 over real loopback sessions, both sides random-legal.
 */
#include <gtest/gtest.h>

#include "tools/duel_sim/lan_session_duel.h"

namespace duel_sim {
namespace {

TEST(LanSessionDuel, TwoEnginesOverRealSessionsPlayOneDuelAndStayEqual) { play_over_sessions(Side::Random, Side::Random, 1, 5); }

}  // namespace
}  // namespace duel_sim
