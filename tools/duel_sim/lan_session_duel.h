// Whole LAN duels between two engines over real LAN sessions on the loopback
// network (the transport, the session's framing and the engine's protocol
// together), on random decks, one session pair per seed: both machines must
// play the same events to the same boards and mirrored results, and either
// log must replay to its boards.
#pragma once

#include <cstdint>

#include "sim/lan_duel.h"

namespace duel_sim {

void play_over_sessions(Side side0, Side side1, std::uint32_t first, std::uint32_t count);

}  // namespace duel_sim
