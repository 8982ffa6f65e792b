// Blends by the source's own per-pixel alpha. BlendSrcAlphaBlt draws an
// alpha-format source onto its display companion (the colour moves toward
// the source by the source alpha) or composites it "over" a destination of
// the same alpha format (which takes the combined alpha). Its opacity twin
// (BlitArgs::values[0], low 8 bits) serves only the display companions, with
// the constant-alpha blend's workers. Both answer 0 for a served pair (also
// when clipping leaves nothing) and kBlitUnsupported for any other.
#pragma once

#include "blit/core/operations.h"

namespace blit {

int BlendSrcAlphaBlt(const BlitArgs& args);
int BlendSrcAlphaOpacityBlt(const BlitArgs& args);

}  // namespace blit
