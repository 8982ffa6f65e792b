/*
 * Owns the pixels of a 32-bit image and fills them from picture files or "zga" streams. Storage
 * goes through Create, which frees the old pixels first and then sets the block, row table, pixel
 * buffer and drawing context together, so the rest need only test pixels_.valid. Load picks a
 * reader by file name and by useDib_, then sets the key and flags once the pixels are in. That
 * order matters because Create, through Free, clears both flags.
 */
#include "display/surface32.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "display/dib_bitmap.h"
#include "display/image.h"
#include "display/picture.h"
#include "platform/files/file_stream.h"
#include "platform/files/little_endian.h"
#include "platform/files/lzss.h"

namespace {

// The "zga" header: bytes 0-3 and 20-23 are not read.
constexpr std::size_t kZgaHeaderSize = 24;
constexpr std::size_t kZgaWidthAt = 4;
constexpr std::size_t kZgaHeightAt = 8;
constexpr std::size_t kZgaPackedAt = 12;
constexpr std::size_t kZgaLengthAt = 16;

}  // namespace

CSurface32* SurfaceOf32(CImage* image) { return image == nullptr ? nullptr : image->Bitmap32(); }

CSurface32::~CSurface32() { Free(); }

// --- storage ---------------------------------------------------------------

int CSurface32::Create(int w, int h) {
  Free();
  // Beyond INT_MAX / 4 the pitch w * 4 would overflow an int.
  if (w <= 0 || h <= 0 || w > INT_MAX / 4) return 1;
  // Both factors are widened to 64 bits first: w * 4 and h each stay below 2^31, so the product
  // cannot wrap.
  const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(w)} * 4 * static_cast<std::uint32_t>(h);
  if (bytes > SIZE_MAX - 7) return 1;
  // The 7 spare bytes pay for the alignment below, which skips at most 7.
  block_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(bytes) + 7]);
  if (!block_) return 1;
  // The pixels start at the first multiple of 8 in the block.
  const auto address = reinterpret_cast<std::uintptr_t>(block_.get());
  // An address ending in 4 (mod 8) skips 4 bytes; one already aligned gives 8 - 0 = 8, which the
  // outer % 8 turns back into 0.
  auto* bits = block_.get() + ((8 - address % 8) % 8);
  // The row table can throw where the pixel allocation cannot; the catch turns that into code 1
  // and leaves no half-made surface.
  try {
    rows_.resize(static_cast<std::size_t>(h));
  } catch (const std::bad_alloc&) {
    Free();
    return 1;
  }
  auto* row = reinterpret_cast<std::uint32_t*>(bits);
  for (std::uint32_t*& entry : rows_) {
    entry = row;
    row += w;
  }
  pixels_ = PixelBuffer{1, bits, w * 4, Rect{0, 0, w, h}};
  dc_ = MakeDrawContext(pixels_, PF_XRGB8888);
  return 0;
}

int CSurface32::CreateCleared(int w, int h) {
  if (const int r = Create(w, h); r != 0) return r;
  return Fill(kDefaultFill, nullptr);
}

// The key, the fill colour and useDib_ survive, so they hold for whatever pixels are made next.
void CSurface32::Free() {
  block_.reset();
  rows_.clear();
  rows_.shrink_to_fit();
  pixels_ = PixelBuffer{};
  dc_ = CDrawContext{};
  loaded_ = 0;
  hasAlpha_ = 0;
}

int CSurface32::Fill(std::uint32_t colour, const Rect* rect) {
  if (!pixels_.valid) return 1;
  // 0xFFFFFFFF is a marker here, so asking for opaque white writes fillColour_ instead.
  const std::uint32_t value = colour == kDefaultFill ? fillColour_ : colour;
  const Rect r = pixels_.ClipRect(rect);
  if (r.IsEmpty()) return 0;
  for (std::int32_t y = r.top; y < r.bottom; ++y) std::fill(Row(y) + r.left, Row(y) + r.right, value);
  return 0;
}

void CSurface32::GetSize(int* w, int* h) const {
  *w = pixels_.clip.right;
  *h = pixels_.clip.bottom;
}

// --- pixels and keys -------------------------------------------------------

std::uint32_t CSurface32::GetPixel(int x, int y) const {
  const Rect& b = pixels_.clip;
  if (!pixels_.valid || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
  return Row(y)[x];
}

void CSurface32::SetColorKeyRgb(int r, int g, int b) {
  key_ = static_cast<std::uint32_t>(r & 0xFF) << 16 | static_cast<std::uint32_t>(g & 0xFF) << 8 |
         static_cast<std::uint32_t>(b & 0xFF);
}

int CSurface32::SetColorKeyAt(int x, int y) {
  const Rect& b = pixels_.clip;
  if (!pixels_.valid || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 1;
  // The alpha byte is dropped from the key, yet GetAlpha compares whole words: a pixel 0xFF102030
  // gives the key 0x00102030 and does not match it itself.
  key_ = Row(y)[x] & 0x00FFFFFFu;
  return 0;
}

int CSurface32::GetAlpha(int x, int y) const {
  const Rect& b = pixels_.clip;
  if (!pixels_.valid || x < b.left || x >= b.right || y < b.top || y >= b.bottom) return 0;
  const std::uint32_t pixel = Row(y)[x];
  if (hasAlpha_) return static_cast<int>(pixel >> 24);
  return pixel == key_ ? 0 : 255;
}

void CSurface32::ClearAlphaBytes() {
  if (!pixels_.valid) return;
  // One run over all pixels is enough because the pitch is exactly w * 4, with no padding between
  // rows.
  const std::size_t count = static_cast<std::size_t>(pixels_.clip.right) * static_cast<std::size_t>(pixels_.clip.bottom);
  std::uint32_t* p = GetBits();
  for (std::size_t i = 0; i < count; ++i) p[i] &= 0x00FFFFFFu;
}

// --- loading ---------------------------------------------------------------

int CSurface32::Load(const std::string& fileName, int /*paletteFlag*/) {
  // Old pixels go before the file is opened, so a failed load leaves the surface empty, though
  // with its former key.
  Free();
  if (IsZgaFileName(fileName)) {
    const int r = LoadZga(fileName);
    if (r == 0) {
      SetColorKeyAt(0, 0);
      loaded_ = 1;
      // LoadZga does not mark the surface as having alpha; a caller that uses it or ReadZga
      // directly gets the flag still 0.
      hasAlpha_ = 1;
    }
    return r;
  }
  if (useDib_) {
    const int r = LoadPicture(fileName);
    if (r == 0) {
      SetColorKeyAt(0, 0);
      loaded_ = 1;
    }
    return r;
  }
  return LoadFromDib(fileName);
}

int CSurface32::LoadFromDib(const std::string& fileName) {
  CDibBitmap dib;
  if (dib.Load(fileName, 32) != 0) return 1;
  int w = 0, h = 0;
  if (dib.GetSize(&w, &h) != 0) return 2;
  if (Create(w, h) != 0 || dib.GetBits() == nullptr) {
    Free();
    return 3;
  }
  // A 32-bit bitmap's rows are packed as these are.
  std::memcpy(GetBits(), dib.GetBits(), static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
  // Keyed comparison takes the whole word, so a leftover fourth byte would keep pixels from
  // matching the key.
  ClearAlphaBytes();
  loaded_ = 1;
  SetColorKeyAt(0, 0);
  return 0;
}

// Sets neither the key nor the loaded flag; Load does both afterwards. Failures 1 and 2 come
// before Create and leave existing pixels alone.
int CSurface32::LoadPicture(const std::string& fileName) {
  CFileStream stream;
  std::unique_ptr<CPicture> picture = g_PictureFactory->CreatePicture();
  if (LoadPictureFile(stream, fileName) != kStreamOk || picture->Load(stream) != 0) return 1;
  int w = 0, h = 0;
  if (picture->GetSize(&w, &h) != 0) return 2;
  if (Create(w, h) != 0) return 3;
  // A direct copy of the pixels is tried first; drawing through the context is the fallback.
  if (picture->CopyPixels(GetBits(), pixels_.pitch) == 0) return 0;
  if (picture->Draw(dc_) != 0) {
    Free();
    return 4;
  }
  ClearAlphaBytes();
  return 0;
}

int CSurface32::LoadZga(const std::string& fileName) {
  CFileStream stream;
  if (LoadPictureFile(stream, fileName) != kStreamOk) return 1;
  return ReadZga(stream);
}

// Every size is checked before anything is made: the length field must be
// exactly the pixels' size, raw data must hold them all and packed data must
// unpack to exactly that many bytes.
int CSurface32::ReadZga(const CFileStream& stream) {
  Free();
  const std::uint8_t* data = stream.GetData();
  const std::size_t size = stream.GetSize();
  if (data == nullptr || size < kZgaHeaderSize) return 3;
  // Read as signed, a field with its top bit set becomes negative and is refused below.
  const auto w = static_cast<std::int32_t>(LoadLe32(data + kZgaWidthAt));
  const auto h = static_cast<std::int32_t>(LoadLe32(data + kZgaHeightAt));
  const bool packed = LoadLe32(data + kZgaPackedAt) != 0;
  const std::uint64_t length = LoadLe32(data + kZgaLengthAt);
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return 2;
  const std::uint64_t bytes = std::uint64_t{static_cast<std::uint32_t>(w)} * static_cast<std::uint32_t>(h) * 4;
  // For 2 x 3 pixels the field must say 24. Both sides are 64-bit, so a huge size cannot wrap into
  // a match.
  if (length != bytes) return 3;
  const std::uint8_t* payload = data + kZgaHeaderSize;
  const std::size_t payloadSize = size - kZgaHeaderSize;
  // Raw data may be longer than the pixels; the excess is ignored. Packed data is measured before
  // storage is made.
  if (packed ? LzssUnpackedSize(payload, payloadSize) != bytes : payloadSize < bytes) return 3;
  if (Create(w, h) != 0) return 2;
  if (!packed) {
    std::memcpy(GetBits(), payload, static_cast<std::size_t>(bytes));
    return 0;
  }
  LzssDecoder decoder;
  std::uint8_t* out = pixels_.bits;
  if (decoder.Decode(payload, payloadSize, &out, static_cast<std::size_t>(bytes), false) != LzssDecoder::kDone) {
    // A decode that stops early may have written part of the pixels, so they are dropped.
    Free();
    return 3;
  }
  return 0;
}

// --- displacement ----------------------------------------------------------

int CSurface32::DisplaceStub(CImage*, const DisplaceOffset* const*, int, int, const Rect*, const Rect*) { return 0; }

int CSurface32::Displace(CImage* src, const DisplaceOffset* const* map, int x, int y, const Rect* srcRect,
                         const Rect* clip) {
  const CSurface32* source = SurfaceOf32(src);
  // SurfaceOf32 answers null for a missing image as well as for one of another kind, so both end
  // here with 1.
  if (!pixels_.valid || source == nullptr || !source->pixels_.valid || map == nullptr) return 1;
  return Displace32(pixels_, source->pixels_, map, x, y, srcRect, clip);
}
