// Small picture files made in memory for the tests and fuzz targets of the
// picture readers: bitmaps of every depth the readers take, "zga" images raw
// or packed, and a stream over bytes that never were a file.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files/file_stream.h"

namespace picturetest {

using Bytes = std::vector<std::uint8_t>;

struct BmpFile {
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: rows stored top-down
  std::uint16_t bits = 24;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  // Top row first: 0x00RRGGBB colours at 24 and 32 bits, palette indices below.
  std::vector<std::uint32_t> pixels;
};

// A 14-byte file header, a 40-byte information header, the palette and the
// rows padded to four bytes. At 32 bits the fourth byte of each pixel is 0x5A,
// which readers must ignore.
Bytes MakeBmp(const BmpFile& file);

// Offsets of the fields a test may lie about.
inline constexpr std::size_t kBmpPixelOffsetAt = 10;
inline constexpr std::size_t kBmpInfoSizeAt = 14;
inline constexpr std::size_t kBmpWidthAt = 18;
inline constexpr std::size_t kBmpHeightAt = 22;
inline constexpr std::size_t kBmpPlanesAt = 26;
inline constexpr std::size_t kBmpBitsAt = 28;
inline constexpr std::size_t kBmpCompressionAt = 30;
inline constexpr std::size_t kBmpColorsUsedAt = 46;

// "ZGA\0", width, height, packed flag, w x h x 4, the stored length, then
// the pixels (0xAARRGGBB words, top row first) raw or LZSS-packed.
Bytes MakeZga(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& pixels, bool packed);

inline constexpr std::size_t kZgaWidthAt = 4;
inline constexpr std::size_t kZgaHeightAt = 8;
inline constexpr std::size_t kZgaPackedAt = 12;
inline constexpr std::size_t kZgaLengthAt = 16;
inline constexpr std::size_t kZgaHeaderSize = 24;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value);

// A stream whose loaded content is the given bytes.
class MemoryStream : public CFileStream {
 public:
  MemoryStream(const std::uint8_t* data, std::size_t size);
  explicit MemoryStream(const Bytes& bytes) : MemoryStream(bytes.data(), bytes.size()) {}
  const std::uint8_t* GetData() const override { return bytes_.data(); }
  std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(bytes_.size() - 1); }

 private:
  Bytes bytes_;  // followed by a 0 byte, as loaded content is
};

}  // namespace picturetest
