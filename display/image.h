// The image interface shared by all drawing: every picture and every buffer
// drawn into is a CImage. Each blit names its source `src`, places the
// source's top-left corner at (x, y), and takes an optional source rectangle
// (null: the whole source), destination size (null: no scaling) and clip
// rectangle (null: the whole destination).
//
// Results shared by every blit and fill: 0 done (also when clipping leaves
// nothing); 1 no pixels, a failed lock or an operation the family does not
// offer; 2 the destination format or the format pair has no worker.
#pragma once

#include <cstdint>
#include <string>

#include "blit/core/geometry.h"

enum ImageKind : std::int32_t {
  IMAGE_KIND_NONE = 0,
  IMAGE_KIND_ARGB32 = 2,
  IMAGE_KIND_SURFACE = 3,
};

// Where DrawAnchored places the picture relative to (x, y).
enum ImageAnchor : std::int32_t {
  ANCHOR_CENTRE = 0,
  ANCHOR_TOP_LEFT = 1,
  ANCHOR_TOP_RIGHT = 2,
  ANCHOR_BOTTOM_LEFT = 3,
  ANCHOR_BOTTOM_RIGHT = 4,
};

class CSurface32;

class CImage {
 public:
  CImage() = default;
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;
  virtual ~CImage() = default;

  virtual std::int32_t GetKind() const { return IMAGE_KIND_NONE; }
  // The 32-bit bitmap behind an image of kind IMAGE_KIND_ARGB32; null for
  // any other (SurfaceOf32, surface32.h).
  virtual CSurface32* Bitmap32() { return nullptr; }

  // Copy skipping source pixels equal to the source's colour key.
  virtual int BltKeyed(CImage* src, int x, int y, const Rect* srcRect = nullptr,
                       const Size* dstSize = nullptr, const Rect* clip = nullptr) = 0;
  // Opaque copy with pixel-format conversion.
  virtual int Blt(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr) = 0;
  // Constant alpha (its low byte) through the weighted blend, key skipped.
  virtual int BltAlphaKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                            const Size* dstSize = nullptr, const Rect* clip = nullptr);
  // Each channel = dst * wd + src * ws, one 8-bit weight per channel (255 = 1).
  virtual int BltWeightedKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                               const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                               const Rect* clip = nullptr) = 0;
  virtual int BltAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                       const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BltWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                          const Rect* clip = nullptr) = 0;
  // Per-pixel alpha of the source, scaled by a constant opacity.
  virtual int BltSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect = nullptr,
                                 const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BltSrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights,
                                  std::uint32_t srcWeights, const Rect* srcRect = nullptr,
                                  const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BltSrcAlpha(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                          const Rect* clip = nullptr);
  virtual int DrawSrcAlpha(CImage* src, int x, int y, int opacity) = 0;
  virtual int Mosaic(int step, const Rect* rect = nullptr) = 0;
  virtual int Invert(const Rect* rect = nullptr) = 0;
  virtual void GetSize(int* w, int* h) const = 0;
  // True when the image came from a file.
  virtual bool IsLoaded() const = 0;
  virtual bool HasAlpha() const { return false; }
  // Fills with the clear colour.
  virtual int Clear(const Rect* rect = nullptr) = 0;
  // Keyed copy, constant-alpha blend or per-pixel-alpha blend, chosen by the
  // alpha given and the source's HasAlpha.
  virtual int Draw(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                   const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int DrawOpaque(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                         const Rect* clip = nullptr);
  // Draw with the picture placed by an ImageAnchor; -1 for a null source,
  // -2 for an unknown anchor.
  virtual int DrawAnchored(CImage* src, int x, int y, int anchor, int alpha);
  virtual int Load(const std::string& fileName, int flag) = 0;
  virtual int LoadPair(const std::string& first, const std::string& second);
  // Frees pixels and device objects.
  virtual void Release() = 0;
  virtual int SetColorKeyRgb(int r, int g, int b) = 0;
  // The key becomes the pixel at (x, y).
  virtual int SetColorKeyAt(int x, int y) = 0;
  virtual int Create(int w, int h, bool alpha);
  // 255 inside the size GetSize reports, 0 outside.
  virtual int GetAlpha(int x, int y);
};
