// Draws from the duel's own random generator (duel_generator.h) the way the
// duel's version asks for.
#pragma once

#include "engine/state/duel_generator.h"

namespace engine {

struct DuelRecords;

// A number in 0..n-1 from the duel's generator; 0 for n <= 0 (no draw made).
int duel_rand_below(DuelRecords& rec, int n);

}  // namespace engine
