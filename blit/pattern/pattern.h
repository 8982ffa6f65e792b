// The pattern blend: the source blended onto the destination like the
// constant-alpha blend, the alpha of each pixel taken from a 16 x 16 tile of
// weights (BlitArgs::table, 256 bytes row after row) at the source pixel's
// own column and row modulo 16, so the tile is anchored at the source's
// pixel (0, 0) and moves with the picture, not with the destination
// position. An alpha-format source scales the entry by its own alpha.
// Served: equal 16-, 24- and 32-bit display formats and an alpha-format
// source onto its display companion; 0 for those and for other equal
// formats (nothing drawn), kBlitNoPixels for any other pair or a missing
// pattern.
#pragma once

#include "blit/core/operations.h"

namespace blit {

int BlendPatternBlt(const BlitArgs& args);

}  // namespace blit
