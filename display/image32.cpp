/*
 * Puts the image interface over one owned 32-bit bitmap, whose variant is chosen once, at
 * construction. Calls are handed on to the bitmap, so clipping, scaling and most result codes are
 * decided there. The constant-alpha forms are inherited from CImage, which turns the alpha into
 * weights and comes back through the weighted overrides here. Release frees the bitmap's contents
 * but keeps the object, so references from Surface() stay valid for the life of the image.
 */
#include "display/image32.h"

#include "blit/core/cpu_level.h"

namespace {

// Levels not listed, an unknown one included, get the plain variant, so a new level with MMX has
// to be added to the cases to get the other.
std::unique_ptr<CSurface32> MakeSurface32() {
  switch (GetCpuLevel()) {
    case CPU_LEVEL_MMX:
    case CPU_LEVEL_MMX_CMOV: return std::make_unique<CSurface32Mmx>();
    default: return std::make_unique<CSurface32Plain>();
  }
}

}  // namespace

// The pointer is set here and never replaced, which is why the methods below use it without a null
// check.
CImage32::CImage32() : surface_(MakeSurface32()) {}

CImage32::~CImage32() = default;

int CImage32::BltKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->CopyKeyed(src, x, y, srcRect, dstSize, clip);
}

int CImage32::Blt(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->Copy(src, x, y, srcRect, dstSize, clip);
}

int CImage32::BltWeightedKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                               const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->WeightKeyed(src, x, y, dstWeights, srcWeights, srcRect, dstSize, clip);
}

int CImage32::BltWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->Weight(src, x, y, dstWeights, srcWeights, srcRect, dstSize, clip);
}

int CImage32::BltSrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                                  const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->SrcAlphaWeighted(src, x, y, dstWeights, srcWeights, srcRect, dstSize, clip);
}

int CImage32::BltSrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->SrcAlpha(src, x, y, srcRect, dstSize, clip);
}

int CImage32::DrawSrcAlpha(CImage* src, int x, int y, int opacity) {
  const std::uint32_t o = static_cast<std::uint32_t>(opacity);
  // Copies the opacity into three channels: 128 gives 0x808080, with 0x7F7F7F left for the
  // destination. Unlike the constant-alpha path in CImage nothing is masked, so the value must be
  // within 0..255; 256 would spill into the neighbouring channels.
  const std::uint32_t w = o | o << 8 | o << 16;
  return BltSrcAlphaWeighted(src, x, y, 0xFFFFFF - w, w);
}

int CImage32::Mosaic(int step, const Rect* rect) { return surface_->Mosaic(step, rect); }

int CImage32::Invert(const Rect* rect) { return surface_->InvertRgb(rect); }

void CImage32::GetSize(int* w, int* h) const { surface_->GetSize(w, h); }

bool CImage32::IsLoaded() const { return surface_->IsLoaded(); }

bool CImage32::HasAlpha() const { return surface_->HasAlpha(); }

int CImage32::Clear(const Rect* rect) { return surface_->Fill(kDefaultFill, rect); }

// Replaces the choice made in CImage::Draw, and with it the scale: there 255 is already opaque,
// here the bitmap takes opacities up to 256. The inherited DrawAnchored calls Draw virtually and
// so follows this scale too.
int CImage32::Draw(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                   const Rect* clip) {
  return surface_->Draw(src, x, y, opacity, srcRect, dstSize, clip);
}

int CImage32::DrawOpaque(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return surface_->DrawOpaque(src, x, y, srcRect, dstSize, clip);
}

int CImage32::Load(const std::string& fileName, int paletteFlag) { return surface_->Load(fileName, paletteFlag); }

void CImage32::Release() { surface_->Free(); }

// Setting a key from its components needs no pixels and reports 0 whatever the state, unlike
// SetColorKeyAt, which has to read a pixel and fails for a point outside the bitmap.
int CImage32::SetColorKeyRgb(int r, int g, int b) {
  surface_->SetColorKeyRgb(r, g, b);
  return 0;
}

int CImage32::SetColorKeyAt(int x, int y) { return surface_->SetColorKeyAt(x, y); }

int CImage32::Create(int w, int h, bool /*alpha*/) { return surface_->CreateCleared(w, h); }

// Takes the place of the size-only answer in CImage: here a pixel in the key colour gives 0 even
// inside the image.
int CImage32::GetAlpha(int x, int y) { return surface_->GetAlpha(x, y); }

// This and the four methods below are not part of CImage, so a caller needs a CImage32, not just
// an image pointer.
int CImage32::AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect) {
  return surface_->AlphaRamp(src, lo, hi, alphaLo, alphaHi, rect);
}

int CImage32::ScaleAlpha(int a, const Rect* rect) { return surface_->ScaleAlpha(a, rect); }

int CImage32::CopyScaledAlpha(CImage* src, int a, const Rect* rect) {
  return surface_->CopyScaledAlpha(src, a, rect);
}

int CImage32::ScaleBrightness(int a, const Rect* rect) { return surface_->ScaleBrightness(a, rect); }

int CImage32::InvertAlpha(const Rect* rect) { return surface_->InvertAlpha(rect); }
