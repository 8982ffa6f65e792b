// The one table of cosines every rotating routine uses. Angles are in 1/512
// of a turn (128 a quarter turn), positive clockwise on the screen; only the
// low nine bits count. Values are 16.16 fixed point (65536 = 1.0).
#pragma once

#include <cstdint>

// Entry i = 65536 * cos(2 * pi * i / 512), truncated toward zero.
extern std::int32_t g_CosTable[512];

// Fills g_CosTable on the first call; later calls only test a flag. The
// program's start-up calls it, and so does every user before its first read.
void BuildCosTable();

inline std::int32_t CosOfAngle(std::int32_t angle) { return g_CosTable[angle & 511]; }
inline std::int32_t SinOfAngle(std::int32_t angle) { return g_CosTable[(angle - 128) & 511]; }
