// The fade: every colour channel of a rectangle (null: the clip rectangle)
// scaled towards black by the level's low byte (FillArgs::value). The 16-bit
// formats go through the 16-step level tables at level >> 4, the others
// through the brightness workers. Formats without colours are left alone; 0.
#pragma once

#include <cstdint>

#include "blit/core/operations.h"

namespace blit {

int FadeFill(const FillArgs& args);

// One 16-bit pixel through the level table of (level & 0xFF) >> 4.
void FadePixel565(std::uint8_t* pixel, std::int32_t level);
void FadePixel555(std::uint8_t* pixel, std::int32_t level);

}  // namespace blit
