// Reference forms of the blends, the keyed variants and the fade, written
// from the pixel rules with the arithmetic computed directly (no tables).
#pragma once

#include <cstdint>

#include "blit/testbench/reference.h"
#include "blit/testbench/test_surface.h"

namespace blittest {

// A 16-bit colour word with each channel field scaled by level / 15, floored.
std::uint32_t ReferenceLevelWord(std::int32_t format, std::uint32_t word, int level);
// d moved toward s by weight w / 255, truncated toward d.
std::uint8_t ReferenceDifference(std::uint8_t d, std::uint8_t s, int w);

// The constant-alpha blend of a supported pair (alpha: its low 8 bits count).
PixelRule ReferenceBlendRule(std::int32_t dst, std::int32_t src, int alpha);
// `rule`, except where the source pixel's key bits equal the key's.
PixelRule ReferenceKeyedRule(const PixelRule& rule, std::int32_t srcFormat, std::uint32_t key);
// The fade of one pixel at a level (its low 8 bits count).
FillRule ReferenceFadePixel(std::int32_t format, int level);

// A source for keyed sweeps (19 x 11): seeded pixels, every third one given
// the key's bits (its other bits kept) and every seventh one, in 4-byte
// formats, the key with its top byte set, which only a 32-bit key test tells
// apart. The key (native form, top byte 0) goes to *key.
TestSurface KeyedTestSource(std::int32_t format, std::uint32_t seed, std::uint32_t* key);

}  // namespace blittest
