/*
 * Reads uncompressed Windows bitmaps out of a loaded stream and hands out their pixels as 32-bit
 * words. LoadBmp checks the headers, copies the palette and keeps a pointer to the rows in the
 * stream's data; no pixel is decoded then. Draw and CopyPixels decode later, row by row, through
 * DecodeRow, so they still read the stream's memory. A failed load leaves the picture empty, and
 * GetSize, Draw and CopyPixels then answer 1.
 */
#include "display/picture.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "blit/copy/copy.h"
#include "platform/files/file_stream.h"
#include "platform/files/little_endian.h"
#include "platform/files/paths.h"

namespace {

// The file header: "BM", file size, two reserved words, offset of the pixels.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetAt = 10;
// The smallest information header read here (BITMAPINFOHEADER); later
// versions only add fields after it.
constexpr std::uint32_t kInfoHeaderSize = 40;
// Equals 54, the 14-byte file header and the 40-byte information header, so the fixed fields
// LoadBmp reads lie inside any data this long.
constexpr std::size_t kSmallestBitmap = 0x36;

constexpr std::uint32_t kBiRgb = 0;

// Each depth listed needs its own case in DecodeRow; those up to 8 bits also take the palette path
// in LoadBmp.
bool IsReadDepth(std::uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

// Blue is stored first: the bytes 56 34 12 give 0x123456. The fourth byte of a palette entry or a
// 32-bit pixel is ignored, which keeps alpha 0.
std::uint32_t RgbOfQuad(const std::uint8_t* q) {
  return static_cast<std::uint32_t>(q[2]) << 16 | static_cast<std::uint32_t>(q[1]) << 8 | q[0];
}

const CPictureFactory kDefaultFactory;

}  // namespace

const CPictureFactory* g_PictureFactory = &kDefaultFactory;

bool IsZgaFileName(std::string_view fileName) {
  std::string extension = GetPathExtension(fileName);
  LowerCasePath(extension);
  return extension == "zga";
}

int LoadPictureFile(CFileStream& stream, std::string_view fileName) {
  stream.SetSizeLimit(kMaxPictureFileBytes);
  return stream.OpenAndLoad(fileName);
}

std::unique_ptr<CPicture> CPictureFactory::CreatePicture() const { return std::make_unique<CPicture>(); }

CPicture::~CPicture() { CPicture::Unload(); }

int CPicture::Load(const CFileStream& stream) {
  if (LoadBmp(stream) == 0) return 0;
  if (LoadOle(stream) == 0) return 0;
  if (LoadPlugin(stream) == 0) return 0;
  return 1;
}

int CPicture::LoadOle(const CFileStream&) { return 1; }

int CPicture::LoadPlugin(const CFileStream&) { return 1; }

// Every field is checked before it is used: the headers, the palette and
// every row of pixels must lie inside the data. Compressed bitmaps, 16-bit
// ones and bit-field layouts are not read.
int CPicture::LoadBmp(const CFileStream& stream) {
  // Dropping the old bitmap first means that every early return below leaves nothing loaded, even
  // after an earlier success.
  bitmap_.reset();
  const std::uint8_t* data = stream.GetData();
  const std::uint64_t size = stream.GetSize();
  if (data == nullptr || size < kSmallestBitmap || LoadLe16(data) != 0x4D42) return 1;
  const std::uint8_t* info = data + kFileHeaderSize;
  const std::uint32_t infoSize = LoadLe32(info);
  const std::uint64_t pixelOffset = LoadLe32(data + kPixelOffsetAt);
  if (infoSize < kInfoHeaderSize || kFileHeaderSize + infoSize > size) return 1;
  if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > size) return 1;

  auto b = std::make_unique<Bitmap>();
  b->width = static_cast<std::int32_t>(LoadLe32(info + 4));
  const auto height = static_cast<std::int32_t>(LoadLe32(info + 8));
  const std::uint16_t planes = LoadLe16(info + 12);
  b->bitCount = LoadLe16(info + 14);
  const std::uint32_t compression = LoadLe32(info + 16);
  const std::uint32_t colorsUsed = LoadLe32(info + 32);
  if (b->width <= 0 || b->width > kMaxPictureSide) return 1;
  // The range test also keeps the most negative 32-bit value away from std::abs, whose result
  // would not fit.
  if (height == 0 || height < -kMaxPictureSide || height > kMaxPictureSide) return 1;
  if (planes != 1 || !IsReadDepth(b->bitCount) || compression != kBiRgb) return 1;
  b->topDown = height < 0;
  b->height = std::abs(height);
  // Rows are padded to 4 bytes: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32 = 2 words, 8 bytes.
  const std::uint64_t stride = (static_cast<std::uint64_t>(b->width) * b->bitCount + 31) / 32 * 4;
  b->stride = static_cast<std::uint32_t>(stride);

  if (b->bitCount <= 8) {
    const std::uint32_t capacity = 1u << b->bitCount;
    // A count of 0 stands for the full palette, so an 8-bit file then needs 256 entries, 1024
    // bytes. With a smaller count the other entries stay 0, and a pixel that names one decodes to
    // black.
    const std::uint32_t count = colorsUsed == 0 ? capacity : colorsUsed;
    if (count > capacity) return 1;
    const std::uint64_t paletteAt = kFileHeaderSize + infoSize;
    if (paletteAt + std::uint64_t{count} * 4 > size) return 1;
    for (std::uint32_t i = 0; i < count; ++i) b->palette[i] = RgbOfQuad(data + paletteAt + i * 4);
  }
  if (pixelOffset + stride * static_cast<std::uint64_t>(b->height) > size) return 1;
  b->bits = data + pixelOffset;
  bitmap_ = std::move(b);
  return 0;
}

int CPicture::GetSize(int* w, int* h) const {
  if (!bitmap_) return 1;
  *w = bitmap_->width;
  *h = bitmap_->height;
  return 0;
}

void CPicture::DecodeRow(std::int32_t y, std::uint32_t* out) const {
  const Bitmap& b = *bitmap_;
  // Bottom-up files store the last row first: with height 3, row 0 is stored row 2. Neither y nor
  // the presence of a bitmap is checked here; the callers see to both.
  const std::int32_t stored = b.topDown ? y : b.height - 1 - y;
  const std::uint8_t* row = b.bits + static_cast<std::size_t>(stored) * b.stride;
  const std::int32_t w = b.width;
  switch (b.bitCount) {
    case 24:
      for (std::int32_t x = 0; x < w; ++x, row += 3) out[x] = RgbOfQuad(row);
      break;
    case 32:
      for (std::int32_t x = 0; x < w; ++x, row += 4) out[x] = RgbOfQuad(row);
      break;
    case 8:
      for (std::int32_t x = 0; x < w; ++x) out[x] = b.palette[row[x]];
      break;
    case 4:
      // The high nibble is the left pixel: x = 8 reads the top half of byte 4.
      for (std::int32_t x = 0; x < w; ++x) out[x] = b.palette[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 15];
      break;
    case 1:
      // The highest bit is the leftmost pixel: x = 8 reads bit 7 of byte 1.
      for (std::int32_t x = 0; x < w; ++x) out[x] = b.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    default:  // never loaded
      std::memset(out, 0, static_cast<std::size_t>(w) * 4);
      break;
  }
}

int CPicture::CopyPixels(std::uint32_t* destination, std::int32_t pitch) const {
  if (!bitmap_) return 1;
  if (bitmap_->bitCount != 24) return 3;
  auto* row = reinterpret_cast<std::uint8_t*>(destination);
  for (std::int32_t y = 0; y < bitmap_->height; ++y, row += pitch) {
    DecodeRow(y, reinterpret_cast<std::uint32_t*>(row));
  }
  return 0;
}

int CPicture::Draw(CDrawContext& dc) const {
  if (!bitmap_ || !dc.pixels.valid) return 1;
  const std::int32_t w = bitmap_->width;
  const std::int32_t h = bitmap_->height;
  const Rect picture{0, 0, w, h};
  const Rect clip = dc.pixels.ClipRect(&dc.clip);
  // A 32-bit context that holds the whole picture takes the rows as they are
  // decoded; any other goes through the format-converting copy.
  if (dc.format == PF_XRGB8888 && clip.left <= 0 && clip.top <= 0 && clip.right >= w && clip.bottom >= h) {
    // Whole rows are written without clipping, which is why the condition above demands that the
    // clip contain the picture.
    for (std::int32_t y = 0; y < h; ++y) DecodeRow(y, reinterpret_cast<std::uint32_t*>(dc.pixels.Row(y)));
    return 0;
  }
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (std::int32_t y = 0; y < h; ++y) DecodeRow(y, pixels.data() + static_cast<std::size_t>(y) * w);
  const PixelBuffer source{1, reinterpret_cast<std::uint8_t*>(pixels.data()), w * 4, picture};
  BlitArgs args;
  args.dst = dc.View();
  args.src = SurfaceView{source, PF_XRGB8888, 0, 0};
  args.clip = &clip;
  return blit::CopyBlt(args) == kBlitDone ? 0 : 1;
}

int CPicture::Unload() {
  bitmap_.reset();
  return 0;
}
