// The image of kind IMAGE_KIND_ARGB32: the image interface over an owned
// 32-bit bitmap (CSurface32). Pictures decoded for conversion and all text
// rendering go through it; a surface takes its pixels with
// CSurface::BltFromImage32. Operations between two 32-bit images and the
// effects on one reach the bitmap's blitters.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/image.h"
#include "display/surface32.h"

class CImage32 : public CImage {
 public:
  // The bitmap's variant follows the processor level: plain without MMX,
  // the MMX-level one with it.
  CImage32();
  ~CImage32() override;

  std::int32_t GetKind() const override { return IMAGE_KIND_ARGB32; }
  CSurface32* Bitmap32() override { return surface_.get(); }
  int BltKeyed(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
               const Rect* clip = nullptr) override;
  int Blt(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
          const Rect* clip = nullptr) override;
  int BltWeightedKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                       const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                       const Rect* clip = nullptr) override;
  int BltWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                  const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr) override;
  int BltSrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                          const Rect* clip = nullptr) override;
  int BltSrcAlpha(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr) override;
  // The whole source blended by its alpha at an opacity 0..255.
  int DrawSrcAlpha(CImage* src, int x, int y, int opacity) override;
  int Mosaic(int step, const Rect* rect = nullptr) override;
  int Invert(const Rect* rect = nullptr) override;
  void GetSize(int* w, int* h) const override;
  bool IsLoaded() const override;
  bool HasAlpha() const override;
  // Every pixel of the rectangle 0.
  int Clear(const Rect* rect = nullptr) override;
  // Opacity 0..256 (256 opaque).
  int Draw(CImage* src, int x, int y, int opacity, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
           const Rect* clip = nullptr) override;
  int DrawOpaque(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                 const Rect* clip = nullptr) override;
  int Load(const std::string& fileName, int paletteFlag) override;
  void Release() override;
  int SetColorKeyRgb(int r, int g, int b) override;
  int SetColorKeyAt(int x, int y) override;
  // Every 32-bit image can carry alpha: the flag is not used.
  int Create(int w, int h, bool alpha) override;
  int GetAlpha(int x, int y) override;

  // Operations on the alpha channel.
  virtual int AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect);
  virtual int ScaleAlpha(int a, const Rect* rect);
  virtual int CopyScaledAlpha(CImage* src, int a, const Rect* rect);
  virtual int ScaleBrightness(int a, const Rect* rect);
  virtual int InvertAlpha(const Rect* rect);

  CSurface32& Surface() { return *surface_; }
  const CSurface32& Surface() const { return *surface_; }

 private:
  std::unique_ptr<CSurface32> surface_;
};
