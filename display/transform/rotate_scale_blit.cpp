/*
 * Settles the source rectangle, has RotateScaleQuad turn it into source and destination corners,
 * and returns what the destination's BltPolygon answers for them.
 */
#include "display/transform/rotate_scale_blit.h"

#include "blit/core/operations.h"

int BltRotateScale(CSurface& dst, CImage* src, std::int32_t x, std::int32_t y, std::int32_t angle,
                   std::int32_t scale, std::int32_t anchor, const Rect* srcRect, const Rect* clip) {
  Rect rect;
  if (srcRect != nullptr) {
    // With srcRect given, src is not looked at here, so a null one goes on to BltPolygon.
    rect = *srcRect;
  } else if (src == nullptr) {
    return kBlitNoPixels;
  } else if (src->GetKind() == IMAGE_KIND_SURFACE) {
    rect = static_cast<CSurface*>(src)->GetPixelBuffer().clip;
  } else {
    int w = 0, h = 0;
    src->GetSize(&w, &h);
    rect = Rect{0, 0, w, h};
  }
  RotatedQuad quad;
  if (!RotateScaleQuad(rect, x, y, angle, scale, anchor, &quad)) return kBlitDone;
  return dst.BltPolygon(src, quad.src, quad.dst, clip, 0, 4);
}
