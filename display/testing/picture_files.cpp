/*
 * Builds bitmap and "zga" files byte by byte in memory. Both makers start from a zeroed buffer,
 * store the header fields at fixed offsets through the little-endian helpers and then add the
 * pixels; the result can be altered at the published offsets and wrapped in a MemoryStream for a
 * reader.
 */
#include "display/testing/picture_files.h"

#include <cstdlib>

#include "platform/files/little_endian.h"
#include "platform/files/lzss.h"

namespace picturetest {

// The four bytes from `at` must already lie inside the vector; it is not grown.
void Put32(Bytes& bytes, std::size_t at, std::uint32_t value) { StoreLe32(bytes.data() + at, value); }

Bytes MakeBmp(const BmpFile& f) {
  const std::uint32_t w = static_cast<std::uint32_t>(f.width);
  const std::uint32_t h = static_cast<std::uint32_t>(std::abs(f.height));
  // Rounds the row's bits up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) /
  // 32 = 4 words, 16 bytes.
  const std::uint32_t stride = (w * f.bits + 31) / 32 * 4;
  const std::uint32_t offset = 54 + 4 * static_cast<std::uint32_t>(f.palette.size());
  Bytes b(offset + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, kBmpPixelOffsetAt, offset);
  Put32(b, kBmpInfoSizeAt, 40);
  Put32(b, kBmpWidthAt, w);
  // The height keeps its sign here, as that marks the row order; sizes use the absolute value.
  Put32(b, kBmpHeightAt, static_cast<std::uint32_t>(f.height));
  StoreLe16(b.data() + kBmpPlanesAt, 1);
  StoreLe16(b.data() + kBmpBitsAt, f.bits);
  Put32(b, 34, stride * h);
  Put32(b, kBmpColorsUsedAt, static_cast<std::uint32_t>(f.palette.size()));
  for (std::size_t i = 0; i < f.palette.size(); ++i) Put32(b, 54 + 4 * i, f.palette[i]);
  for (std::uint32_t y = 0; y < h; ++y) {
    // With a height of 3, picture row 0 is stored as row 2; with -3 it stays row 0.
    const std::uint32_t stored = f.height < 0 ? y : h - 1 - y;
    std::uint8_t* row = b.data() + offset + stored * stride;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t v = f.pixels[y * w + x];
      switch (f.bits) {
        // The leftmost pixel takes the highest bit: x = 9 sets bit 6 of byte 1. Or-ing relies on
        // the buffer starting as zeros.
        case 1: row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = static_cast<std::uint8_t>(v); break;
        case 24:
          row[3 * x] = static_cast<std::uint8_t>(v);
          row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
          break;
        default:
          Put32(b, offset + stored * stride + 4 * x, (v & 0xFFFFFF) | 0x5A000000u);
          break;
      }
    }
  }
  return b;
}

Bytes MakeZga(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels, bool packed) {
  Bytes raw(pixels.size() * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) StoreLe32(raw.data() + 4 * i, pixels[i]);
  const Bytes data = packed ? LzssEncode(raw.data(), raw.size()) : raw;
  Bytes b(kZgaHeaderSize, 0);
  b[0] = 'Z';
  b[1] = 'G';
  b[2] = 'A';
  Put32(b, kZgaWidthAt, static_cast<std::uint32_t>(width));
  Put32(b, kZgaHeightAt, static_cast<std::uint32_t>(height));
  Put32(b, kZgaPackedAt, packed ? 1 : 0);
  // The unpacked length comes from the pixels given, not from width times height; the field after
  // it holds the bytes that really follow, and the two are equal when raw.
  Put32(b, kZgaLengthAt, static_cast<std::uint32_t>(raw.size()));
  Put32(b, 20, static_cast<std::uint32_t>(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

MemoryStream::MemoryStream(const std::uint8_t* data, std::size_t size) : bytes_(data, data + size) {
  // GetSize leaves this byte out, and an empty input still has one byte to point at.
  bytes_.push_back(0);
}

}  // namespace picturetest
