// Reference forms of the format-converting copy and of the clear: the
// conversion of every accepted format pair, the pair matrix with its result
// codes, and slow operations that can stand in the operation table so that
// code above the blitters can be tested before (or without) the fast ones.
#pragma once

#include <cstdint>

#include "blit/core/operations.h"
#include "blit/testbench/reference.h"

namespace blittest {

// What the copy answers for a pair: 0 (drawn, or a source format that draws
// nothing) or 2 (refused).
int ReferenceBltResult(std::int32_t dst, std::int32_t src);
// True when the copy converts pixels for the pair.
bool ReferenceBltDraws(std::int32_t dst, std::int32_t src);
// The pixel conversion of an accepted pair.
PixelRule ReferenceConvert(std::int32_t dst, std::int32_t src);
// Writes the native clear value into one pixel (byte 3 of the 16-bit alpha formats untouched).
FillRule ReferenceClearPixel(std::int32_t format, std::uint32_t nativeValue);

int ReferenceBltOperation(const BlitArgs& args);
int ReferenceClearOperation(const FillArgs& args);

// Enters the two reference operations into the operation table.
void InstallReferenceBlitters();

}  // namespace blittest
