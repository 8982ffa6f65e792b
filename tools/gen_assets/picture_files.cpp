/*
 * Turns RGBA pictures in memory into the bytes of the two picture files and back, and prepares
 * pixels for the bitmap form, which has no alpha. FlattenOpaque and ApplyColorKey change the image
 * in place and belong before EncodeBmp24; after ApplyColorKey the transparent pixels reach the
 * bitmap as the key colour. The bitmap's bytes and the 16-bit colours of the key check come out of
 * the same blitter conversion. The readers compare the sizes in a header with the limits and the
 * bytes at hand, and return nothing on a mismatch.
 */
#include "tools/gen_assets/picture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "blit/core/colour_convert.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_format.h"
#include "platform/files/little_endian.h"
#include "platform/files/lzss.h"

namespace {

// Largest width or height the readers accept. It also bounds the sizes computed from them: 16384 x
// 16384 x 4 is 2^30, which fits a 32-bit length.
constexpr std::uint32_t kMaxSide = 16384;

// Rounds three bytes per pixel up to a multiple of 4: width 2 gives (6 + 3) & ~3 = 8, width 4
// gives 12 with no padding.
std::size_t BmpRowBytes(int width) { return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3}; }

// The picture converted into `format` by the blitters' format-converting
// copy, rows from the top with the given pitch, into `bits`.
void ConvertInto(const RgbaImage& image, std::int32_t format, std::uint8_t* bits, std::size_t pitch) {
  BlitArgs args;
  args.src.pixels = image.View();
  args.src.format = PF_ARGB8888;
  args.dst.pixels.valid = 1;
  // The memory stays the caller's and must hold image.height rows of `pitch` bytes in the target
  // format.
  args.dst.pixels.bits = bits;
  args.dst.pixels.pitch = static_cast<std::int32_t>(pitch);
  args.dst.pixels.clip = {0, 0, image.width, image.height};
  args.dst.format = format;
  RunBlitOperation(BlitOp::Blt, args);
}

std::string Hex(std::uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

ColorRef ToColorRef(std::uint32_t rgb) { return MakeColorRef(rgb >> 16, rgb >> 8, rgb); }

std::string At(std::string_view label, int x, int y) {
  return std::string(label) + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// The first visible pixel whose 16-bit form equals the key's, or false.
bool FindReducedKey(const RgbaImage& image, std::uint32_t keyRgb, std::int32_t format, int* fx, int* fy) {
  // Two bytes per pixel and no row padding; the lookup in the loop counts on the same pitch.
  const std::size_t pitch = static_cast<std::size_t>(image.width) * 2;
  std::vector<std::uint8_t> reduced(pitch * static_cast<std::size_t>(image.height));
  ConvertInto(image, format, reduced.data(), pitch);
  // The key is reduced to the same format as the picture, so the comparison is between two 16-bit
  // values of one layout.
  const auto key = static_cast<std::uint16_t>(ColorToNative(format, ToColorRef(keyRgb)));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Pixels already cut away hold the key colour themselves and would match at once, so alpha 0
      // is passed over.
      if (AlphaOf(image.At(x, y)) == 0) continue;
      if (LoadLe16(&reduced[y * pitch + static_cast<std::size_t>(x) * 2]) == key) {
        *fx = x;
        *fy = y;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const RgbaImage& image) {
  const std::size_t rowBytes = BmpRowBytes(image.width);
  const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(image.height);
  // Zero-filled, so header fields that are not set below read 0, as does row padding that the
  // conversion leaves alone.
  std::vector<std::uint8_t> out(kBmpHeaderSize + pixelBytes, 0);
  std::uint8_t* h = out.data();
  h[0] = 'B';
  h[1] = 'M';
  StoreLe32(h + 2, static_cast<std::uint32_t>(out.size()));  // file size
  StoreLe32(h + 10, kBmpHeaderSize);                          // offset of the pixels
  StoreLe32(h + 14, 40);                                      // info header size
  StoreLe32(h + 18, static_cast<std::uint32_t>(image.width));
  StoreLe32(h + 22, static_cast<std::uint32_t>(image.height));  // positive: bottom-up
  StoreLe16(h + 26, 1);                                          // planes
  StoreLe16(h + 28, 24);                                         // bits per pixel
  StoreLe32(h + 30, 0);                                          // BI_RGB
  StoreLe32(h + 34, static_cast<std::uint32_t>(pixelBytes));
  // Converted top row first, then the rows turned upside down in place.
  ConvertInto(image, PF_RGB888, out.data() + kBmpHeaderSize, rowBytes);
  // Swaps rows pairwise from the outside in: of 3 rows, 0 and 2 change places and 1 stays. A
  // single row needs no swap.
  for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(out.begin() + static_cast<std::ptrdiff_t>(kBmpHeaderSize + top * rowBytes),
                     out.begin() + static_cast<std::ptrdiff_t>(kBmpHeaderSize + (top + 1) * rowBytes),
                     out.begin() + static_cast<std::ptrdiff_t>(kBmpHeaderSize + bottom * rowBytes));
  }
  return out;
}

std::vector<std::uint8_t> EncodeZga(const RgbaImage& image) {
  const std::size_t length = image.pixels.size() * 4;
  std::vector<std::uint8_t> raw(length);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) StoreLe32(&raw[i * 4], image.pixels[i]);
  std::vector<std::uint8_t> packed = LzssEncode(raw.data(), raw.size());
  // A tie stays raw, since packing must be strictly smaller to be used. The flag at byte 12 tells
  // the reader which form follows.
  const bool pack = packed.size() < raw.size();
  const std::vector<std::uint8_t>& stored = pack ? packed : raw;
  std::vector<std::uint8_t> out(kZgaHeaderSize + stored.size(), 0);
  // Four bytes take in the literal's closing zero, which is the signature's last byte.
  std::memcpy(out.data(), "ZGA", 4);
  StoreLe32(&out[4], static_cast<std::uint32_t>(image.width));
  StoreLe32(&out[8], static_cast<std::uint32_t>(image.height));
  StoreLe32(&out[12], pack ? 1 : 0);
  StoreLe32(&out[16], static_cast<std::uint32_t>(length));
  StoreLe32(&out[20], static_cast<std::uint32_t>(stored.size()));
  std::memcpy(out.data() + kZgaHeaderSize, stored.data(), stored.size());
  return out;
}

void FlattenOpaque(RgbaImage& image) {
  for (std::uint32_t& p : image.pixels) {
    const std::uint32_t a = AlphaOf(p);
    // Black adds nothing to the sum, so each channel is only scaled by alpha; the 127 rounds to
    // the nearest value. 200 at alpha 128 gives (25600 + 127) / 255 = 100.
    auto over = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    p = Argb(255, over((p >> 16) & 0xFF), over((p >> 8) & 0xFF), over(p & 0xFF));
  }
}

// Works in two passes: the first cuts alpha and finds exact key colours, the second finds colours
// that become the key only in 16 bits. The first pass writes as it goes, so after a false return
// the image may be partly converted.
bool ApplyColorKey(RgbaImage& image, std::uint32_t keyRgb, std::string_view label, std::string* error) {
  // With the top byte cleared, storing the key in a pixel also sets its alpha to 0.
  keyRgb &= 0xFFFFFF;
  if (image.pixels.empty() || AlphaOf(image.At(0, 0)) >= 128) {
    *error = std::string(label) + ": the top-left pixel must be transparent: the game takes the key from it";
    return false;
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t& p = image.At(x, y);
      if (AlphaOf(p) < 128) {
        p = keyRgb;  // alpha 0
        continue;
      }
      p |= 0xFF000000u;
      if (RgbOf(p) == keyRgb) {
        *error = At(label, x, y) + " has the key colour " + Hex(keyRgb) + " and would vanish";
        return false;
      }
    }
  }
  struct Reduction {
    std::int32_t format;
    const char* name;
  };
  // Must follow the cut: by now alpha is 0 or 255, and FindReducedKey skips the zeros. A pixel
  // that meets the key in both formats is reported for RGB565, the first one tried.
  for (const Reduction reduction : {Reduction{PF_RGB565, "RGB565"}, Reduction{PF_RGB555, "RGB555"}}) {
    int x = 0;
    int y = 0;
    if (FindReducedKey(image, keyRgb, reduction.format, &x, &y)) {
      *error = At(label, x, y) + " " + Hex(RgbOf(image.At(x, y))) + " equals the key " + Hex(keyRgb) +
               " on a 16-bit screen (" + reduction.name + ") and would vanish there";
      return false;
    }
  }
  return true;
}

std::optional<RgbaImage> DecodeBmp24(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kBmpHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t offset = LoadLe32(&bytes[10]);
  const std::uint32_t width = LoadLe32(&bytes[18]);
  const auto height = static_cast<std::int32_t>(LoadLe32(&bytes[22]));
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits. It becomes 2^31 rows and fails the limit below.
  const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
  if (LoadLe16(&bytes[28]) != 24 || LoadLe32(&bytes[30]) != 0 || width == 0 || width > kMaxSide || rows == 0 ||
      rows > kMaxSide) {
    return std::nullopt;
  }
  const std::size_t rowBytes = BmpRowBytes(static_cast<int>(width));
  // The offset is tested first so that the subtraction cannot wrap. Only whole rows count: 35
  // bytes left at 12 per row make 2, too few for 3 rows.
  if (offset > bytes.size() || (bytes.size() - offset) / rowBytes < rows) return std::nullopt;
  RgbaImage image(static_cast<int>(width), static_cast<int>(rows));
  for (std::uint32_t y = 0; y < rows; ++y) {
    // A positive height means the bottom row is stored first: of 3 rows, y = 0 reads stored row 2.
    // A negative height is read in order.
    const std::uint32_t stored = height > 0 ? rows - 1 - y : y;
    const std::uint8_t* row = &bytes[offset + stored * rowBytes];
    for (std::uint32_t x = 0; x < width; ++x) {
      image.At(static_cast<int>(x), static_cast<int>(y)) = Argb(255, row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
  }
  return image;
}

std::optional<RgbaImage> DecodeZga(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kZgaHeaderSize) return std::nullopt;
  const std::uint32_t width = LoadLe32(&bytes[4]);
  const std::uint32_t height = LoadLe32(&bytes[8]);
  const bool packed = LoadLe32(&bytes[12]) != 0;
  const std::uint32_t length = LoadLe32(&bytes[16]);
  // The product is taken in 64 bits, so large sides cannot wrap round to a matching length.
  // Passing it also gives `raw` four bytes for each pixel, which the last loop relies on.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      static_cast<std::uint64_t>(width) * height * 4 != length) {
    return std::nullopt;
  }
  const std::uint8_t* data = bytes.data() + kZgaHeaderSize;
  const std::size_t available = bytes.size() - kZgaHeaderSize;
  std::vector<std::uint8_t> raw(length);
  if (packed) {
    std::uint8_t* out = raw.data();
    if (LzssDecoder().Decode(data, available, &out, length, false) != LzssDecoder::kDone) return std::nullopt;
  } else {
    // Too few bytes are refused; bytes beyond the length are ignored.
    if (available < length) return std::nullopt;
    std::memcpy(raw.data(), data, length);
  }
  RgbaImage image(static_cast<int>(width), static_cast<int>(height));
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = LoadLe32(&raw[i * 4]);
  return image;
}
