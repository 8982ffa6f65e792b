// The slow reference model every blitter is tested against, written straight
// from the pixel rules: per-format decode and encode by switch (not through
// the traits), blends computed directly (not through the tables), and the
// stretch mapping computed per pixel from its closed form (not by stepping).
#pragma once

#include <cstdint>
#include <functional>

#include "blit/core/geometry.h"
#include "blit/core/pixel_traits.h"

namespace blittest {

using blit::Rgba;

// Channels shifted up to 8 bits without filling low bits; a 4-bit alpha
// becomes (byte 2 << 4) & 0xFF; formats without alpha decode alpha 255.
Rgba Decode(std::int32_t format, const std::uint8_t* pixel);
// Top bits of each channel; alpha >> 4 or the byte; pad 0; byte 3 of the
// 16-bit alpha formats not written. Formats without alpha drop it.
void Encode(std::int32_t format, Rgba color, std::uint8_t* pixel);
// The pixel as a little-endian integer of its size.
std::uint32_t ReadRaw(std::int32_t format, const std::uint8_t* pixel);
void WriteRaw(std::int32_t format, std::uint32_t value, std::uint8_t* pixel);
// The bits a colour-key test compares.
std::uint32_t KeyBits(std::int32_t format);

// Blend arithmetic, computed directly.
inline int Mul(int a, int c) { return a * c / 255; }                   // floor(a * c / 255)
inline int MulInv(int k, int j) { return j * (255 - k) / 255; }        // floor(j * (255 - k) / 255)
inline int MulSigned(int a, int d) { return a * d / 255; }             // truncated toward zero
inline int Level(int v, int level) { return v * level / 15; }          // floor(v * level / 15)
inline int AddSat(int a, int b, int max) { return a + b > max ? max : a + b; }
inline int SubSat(int a, int b) { return a - b < 0 ? 0 : a - b; }

// The source pixel (counted from the source rectangle's edge) that
// destination pixel k (counted from the unclipped destination edge) shows
// when `from` pixels are stretched to `to`.
std::int32_t StretchSource(std::int32_t k, std::int32_t from, std::int32_t to);

// The per-pixel rule of an operation on raw pixel memory: rewrite the
// destination pixel from itself and the source pixel.
using PixelRule = std::function<void(std::uint8_t* dst, const std::uint8_t* src)>;
using FillRule = std::function<void(std::uint8_t* dst)>;

}  // namespace blittest
