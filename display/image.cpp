/*
 * Supplies the behaviour that image families share. Constant-alpha calls become a pair of
 * per-channel weights and go on to the virtual weighted blits, so a family that implements those
 * gets the alpha forms with them. Draw chooses between the opaque, per-pixel-alpha and keyed paths
 * from the alpha value and the source, and DrawAnchored only moves the corner before calling Draw.
 */
#include "display/image.h"

namespace {

// The weight words of a constant alpha: {destination, source}.
struct AlphaWeights {
  std::uint32_t dst;
  std::uint32_t src;
};

// Multiplying by 0x010101 copies the low byte into three channels, and the destination gets the
// complement, so the two weights of a channel add up to 255: alpha 128 gives 0x808080 for the
// source and 0x7F7F7F for the destination. Higher bits are dropped, so 256 counts as 0.
AlphaWeights WeightsOf(int alpha) {
  const std::uint32_t a = static_cast<std::uint32_t>(alpha) & 0xFF;
  return AlphaWeights{0xFFFFFF - a * 0x010101, a * 0x010101};
}

}  // namespace

int CImage::BltAlphaKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                          const Rect* clip) {
  const AlphaWeights w = WeightsOf(alpha);
  return BltWeightedKeyed(src, x, y, w.dst, w.src, srcRect, dstSize, clip);
}

int CImage::BltAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                     const Rect* clip) {
  const AlphaWeights w = WeightsOf(alpha);
  return BltWeighted(src, x, y, w.dst, w.src, srcRect, dstSize, clip);
}

int CImage::BltSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) {
  const AlphaWeights w = WeightsOf(opacity);
  return BltSrcAlphaWeighted(src, x, y, w.dst, w.src, srcRect, dstSize, clip);
}

int CImage::BltSrcAlphaWeighted(CImage*, int, int, std::uint32_t, std::uint32_t, const Rect*, const Size*,
                                const Rect*) {
  return 0;
}

int CImage::BltSrcAlpha(CImage*, int, int, const Rect*, const Size*, const Rect*) { return 0; }

int CImage::Draw(CImage* src, int x, int y, int alpha, const Rect* srcRect, const Size* dstSize,
                 const Rect* clip) {
  // From 255 up the picture is opaque. This also keeps 256 away from WeightsOf, which would mask
  // it to 0 and make the picture invisible.
  if (alpha > 254) return DrawOpaque(src, x, y, srcRect, dstSize, clip);
  if (src != nullptr && src->HasAlpha()) return BltSrcAlphaOpacity(src, x, y, alpha, srcRect, dstSize, clip);
  return BltAlphaKeyed(src, x, y, alpha, srcRect, dstSize, clip);
}

int CImage::DrawOpaque(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  if (src != nullptr && src->HasAlpha()) return BltSrcAlpha(src, x, y, srcRect, dstSize, clip);
  return BltKeyed(src, x, y, srcRect, dstSize, clip);
}

int CImage::DrawAnchored(CImage* src, int x, int y, int anchor, int alpha) {
  if (src == nullptr) return -1;
  int w = 0, h = 0;
  src->GetSize(&w, &h);
  switch (anchor) {
    // The shift rounds down, so an odd size leaves the extra pixel right of and below the centre:
    // a width of 9 at x = 5 starts at 1 and covers 1 to 9.
    case ANCHOR_CENTRE: return Draw(src, x - (w >> 1), y - (h >> 1), alpha);
    case ANCHOR_TOP_LEFT: return Draw(src, x, y, alpha);
    case ANCHOR_TOP_RIGHT: return Draw(src, x - w, y, alpha);
    case ANCHOR_BOTTOM_LEFT: return Draw(src, x, y - h, alpha);
    case ANCHOR_BOTTOM_RIGHT: return Draw(src, x - w, y - h, alpha);
    default: return -2;
  }
}

int CImage::LoadPair(const std::string&, const std::string&) { return 1; }

int CImage::Create(int, int, bool) { return 1; }

int CImage::GetAlpha(int x, int y) {
  int w = 0, h = 0;
  GetSize(&w, &h);
  return x >= 0 && y >= 0 && x < w && y < h ? 255 : 0;
}
