/*
 * Fills the cosine table once, through a function-local static, so repeated calls do nothing more;
 * this unit's own static initialisation calls it too.
 */
#include "blit/polygon/cos_table.h"

#include <cmath>
#include <numbers>

std::int32_t g_CosTable[512];

void BuildCosTable() {
  static const bool built = [] {
    for (int i = 0; i < 512; ++i) {
      g_CosTable[i] = static_cast<std::int32_t>(std::cos(i * std::numbers::pi / 256.0) * 65536.0);
    }
    return true;
  }();
  (void)built;
}

namespace {
// Complete before anything is drawn.
const bool kBuiltAtStart = (BuildCosTable(), true);
}  // namespace
