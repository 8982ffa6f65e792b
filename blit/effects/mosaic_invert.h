// Mosaic and invert: two in-place changes of one surface's rectangle (null:
// the clip rectangle), cut to the clip rectangle first.
//
// Mosaic (FillArgs::value: the block size) lays square blocks from the
// clipped rectangle's top-left corner, the last ones of a row or column as
// large as what remains, and gives every pixel of a block the block's
// top-left pixel: the whole pixel, alpha included, except byte 3 of the
// 4-bit-alpha formats. A block size of 0 or less is refused with 1.
//
// Invert flips the colour bits (RGB555: bit 15 kept; padded formats: byte 3
// kept); the 4-bit-alpha formats flip their whole colour word and become
// opaque (alpha 15), the 8-bit-alpha formats become fully transparent.
//
// Formats without colours change nothing; both answer 0.
#pragma once

#include "blit/core/operations.h"

namespace blit {

int MosaicFill(const FillArgs& args);
int InvertFill(const FillArgs& args);

}  // namespace blit
