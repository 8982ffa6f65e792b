// The colour copy that keeps alpha: the colour of each source pixel written
// into a destination of the same alpha format while every destination pixel
// keeps its alpha (and, in the 4-bit-alpha formats, byte 3). Placement,
// clipping and stretching are those of the copy. Answers 0 (drawn, or
// nothing left after clipping), kBlitUnsupported for two different formats
// and kCopyColourNoAlpha for two equal formats without alpha.
#pragma once

#include "blit/core/operations.h"

namespace blit {

inline constexpr int kCopyColourNoAlpha = 3;

int CopyColourKeepAlphaBlt(const BlitArgs& args);

}  // namespace blit
