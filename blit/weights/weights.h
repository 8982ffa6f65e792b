// The two-weight blend and its keyed twin: the source drawn onto the
// destination with one weight for each side (BlitArgs::values[0] the
// source's, values[1] the destination's; the low 8 bits of each count), per
// pixel as weight_pixels.h says. The keyed form leaves every destination
// pixel alone whose source pixel is the source's colour key. Equal formats
// and an alpha-format source onto its display companion are served; 0 for
// those (and for equal formats without colours), kBlitUnsupported otherwise.
#pragma once

#include "blit/core/operations.h"

namespace blit {

int BlendWeightsBlt(const BlitArgs& args);
int BlendWeightsKeyedBlt(const BlitArgs& args);

}  // namespace blit
