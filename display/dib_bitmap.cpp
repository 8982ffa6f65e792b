/*
 * Keeps one block of pixels and a drawing context over it, and fills them from a picture file.
 * Create frees the old pair before it checks anything, so a failed call leaves the bitmap empty.
 * Load reads the picture and its size before it calls Create, so results 1 and 2 leave an earlier
 * bitmap in place.
 */
#include "display/dib_bitmap.h"

#include <new>

#include "display/picture.h"
#include "platform/files/file_stream.h"

namespace {

std::int32_t FormatOfDepth(std::int32_t bpp) {
  switch (bpp) {
    case 8: return PF_PAL8;
    case 16: return PF_RGB555;
    case 24: return PF_RGB888;
    case 32: return PF_XRGB8888;
    default: return PF_NONE;
  }
}

}  // namespace

CDibBitmap::~CDibBitmap() { Free(); }

int CDibBitmap::Create(std::int32_t w, std::int32_t h, std::int32_t bpp) {
  Free();
  const std::int32_t format = FormatOfDepth(bpp);
  if (format == PF_NONE || w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return 1;
  // Rows are rounded up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes.
  const std::int32_t pitch = (w * bpp + 31) / 32 * 4;
  block_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h)]);
  if (!block_) return 1;
  dc_ = MakeDrawContext(PixelBuffer{1, block_.get(), pitch, Rect{0, 0, w, h}}, format);
  return 0;
}

int CDibBitmap::Free() {
  block_.reset();
  // The context points into the block, so both go together.
  dc_ = CDrawContext{};
  return 0;
}

int CDibBitmap::GetSize(int* w, int* h) const {
  if (!dc_.pixels.valid) return 1;
  *w = dc_.pixels.clip.right;
  *h = dc_.pixels.clip.bottom;
  return 0;
}

int CDibBitmap::Load(const std::string& fileName, std::int32_t bpp) {
  CFileStream stream;
  std::unique_ptr<CPicture> picture = g_PictureFactory->CreatePicture();
  if (LoadPictureFile(stream, fileName) != kStreamOk || picture->Load(stream) != 0) return 1;
  int w = 0, h = 0;
  if (picture->GetSize(&w, &h) != 0) return 2;
  if (Create(w, h, bpp) != 0) return 3;
  // A picture that refuses the direct copy is drawn through the context instead.
  if (bpp == 32 && picture->CopyPixels(reinterpret_cast<std::uint32_t*>(GetBits()), GetPitch()) == 0) return 0;
  return picture->Draw(dc_) == 0 ? 0 : 4;
}
