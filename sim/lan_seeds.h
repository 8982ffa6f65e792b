// For the tests of LAN duels: whole duels on random decks over a range of
// seeds, each side played as asked, both machines checked against each other
// and either log replayed to its machine's boards.
#pragma once

#include <cstdint>
#include <functional>

#include "sim/lan_duel.h"

namespace duel_sim {

// Plays the pair of machines of one duel over ports of its own.
using PlayLanPair = std::function<LanPairReport(const SimOptions&)>;

// The pair over the in-memory session.
LanPairReport lan_pair_in_memory(const SimOptions& options);

void play_lan_seeds(Side side0, Side side1, std::uint32_t first, std::uint32_t count, const PlayLanPair& play);

}  // namespace duel_sim
