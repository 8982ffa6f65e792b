// The tables the transition effects read: the cosine table of the polygon
// blitters and a table of random bytes.
#pragma once

#include <cstdint>

// 256 bytes: the low bytes of the first 256 draws of the shell generator
// after seeding it with 0. Building it leaves the generator on that sequence.
extern std::uint8_t g_TransitionRandomTable[256];

// Builds the cosine table and the random table on the first call; later
// calls do nothing. The start-up calls it, and so does every effect that
// reads a table.
void EnsureTransitionTables();
