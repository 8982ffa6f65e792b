// Additive and subtractive fills: a constant colour (FillArgs::value,
// 0x00BBGGRR) added to or subtracted from every pixel of a rectangle (null:
// the clip rectangle), each channel saturating on its own (at its maximum,
// at 0). RGB555 keeps bit 15; the padded 32-bit formats add (subtract) the
// colour's top byte to their fourth byte modulo 256, so a top byte of 0
// leaves it alone. PF_PAL8 and the alpha formats are left unchanged; 0.
#pragma once

#include <cstdint>

#include "blit/core/operations.h"

namespace blit {

int AddFill(const FillArgs& args);
int SubFill(const FillArgs& args);

// The colour in a format's pixel layout as the fills add it: the 16-bit
// word, the three bytes in pixel order, or (32-bit) the colour bytes in
// pixel order with the colour's top byte as the fourth.
std::uint32_t FillColourNative(std::int32_t format, std::uint32_t color);

}  // namespace blit
