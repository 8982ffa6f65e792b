// The constant-alpha blend and its keyed twin (values[0]: the alpha, of
// which the low 8 bits count). Equal formats and an alpha-format source onto
// its display companion; 0 for those (and for equal formats without a worker),
// 2 for any other pair.
#pragma once

#include "blit/core/operations.h"

namespace blit {

int BlendBlt(const BlitArgs& args);
int BlendKeyedBlt(const BlitArgs& args);

}  // namespace blit
