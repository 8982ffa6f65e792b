// The picture files the game reads: 24-bit bitmaps for opaque and keyed
// pictures, "zga" files for pictures with alpha, and the colour key rules of
// keyed pictures.
//
// Bitmap: "BM" file header (14 bytes), 40-byte info header, no colour table,
// rows bottom-up, three bytes blue, green, red per pixel, each row padded to
// a multiple of 4 bytes.
// zga: "ZGA\0", width, height, packed flag (1: LZSS), unpacked length
// (w * h * 4), stored length, then the pixels from the top row, four bytes
// blue, green, red, alpha (straight alpha, 255 opaque); packed when that is
// smaller. All numbers are 32-bit little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/rgba_image.h"

inline constexpr std::uint32_t kDefaultKeyRgb = 0xFF00FF;  // 0xRRGGBB
inline constexpr std::size_t kBmpHeaderSize = 54;
inline constexpr std::size_t kZgaHeaderSize = 24;

// Alpha dropped; colours converted to the bitmap's layout by the blitters.
std::vector<std::uint8_t> EncodeBmp24(const RgbaImage& image);
std::vector<std::uint8_t> EncodeZga(const RgbaImage& image);

// Opaque pictures: every pixel laid over black, alpha 255.
void FlattenOpaque(RgbaImage& image);

// Keyed pictures: alpha cut at half, hard edges; transparent pixels become
// the key colour (alpha 0 in the image), the others keep their colour with
// alpha 255. Refused, with the pixel in the message: a top-left pixel that is
// not transparent (the loader takes the key from it), and a visible pixel
// equal to the key, also after reduction to RGB565 or RGB555, where it would
// vanish on a 16-bit screen.
bool ApplyColorKey(RgbaImage& image, std::uint32_t keyRgb, std::string_view label, std::string* error);

// Readers of the two forms as the writers make them (24-bit bitmaps, either
// row order; zga raw or packed), for the contact sheet and the tests. A
// bitmap's alpha is 255. Nothing for anything else or a damaged file.
std::optional<RgbaImage> DecodeBmp24(const std::vector<std::uint8_t>& bytes);
std::optional<RgbaImage> DecodeZga(const std::vector<std::uint8_t>& bytes);
