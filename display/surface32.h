// The 32-bit bitmap behind every CImage32: pixels are little-endian words
// 0xAARRGGBB (bytes blue, green, red, alpha) in rows packed top row first,
// the block 8-byte aligned. The alpha byte means something only while the
// has-alpha flag is set. It loads "zga" images and picture files, and keeps a
// drawing context over its pixels when it is made for drawing (SetUseDibSection),
// as text images are.
//
// The drawing operations between two 32-bit images (and the colour add and
// subtract) come in a plain and an MMX-level variant, CSurface32Plain and
// CSurface32Mmx, which the image chooses by the processor level; both are
// CSurface32Blitters over the policy of their formulas. Everything else is
// shared. No two operations may run at once: the blit set-up lives in the
// destination and some tables are kept between calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blit/core/pixel_buffer.h"
#include "display/blit32.h"
#include "display/draw_context.h"

class CFileStream;
class CImage;
class CSurface32;

// The colour -1 of Fill: the default fill colour.
inline constexpr std::uint32_t kDefaultFill = 0xFFFFFFFFu;

// The bitmap of a 32-bit image (CImage::Bitmap32); null for any other image
// or none.
CSurface32* SurfaceOf32(CImage* image);

class CSurface32 {
 public:
  CSurface32() = default;
  CSurface32(const CSurface32&) = delete;
  CSurface32& operator=(const CSurface32&) = delete;
  virtual ~CSurface32();

  // Loads a picture: a name whose extension is "zga" (any case) is read as a
  // "zga" image with alpha, anything else as a picture file without it. The
  // key becomes the top-left pixel. 0; 1 not readable, 2 no bitmap of that
  // size, 3 damaged data, 4 a picture that cannot be drawn. The palette flag
  // has no effect on this host.
  virtual int Load(const std::string& fileName, int paletteFlag);

  // --- drawing from another 32-bit image ---------------------------------
  // Each takes a source image of kind IMAGE_KIND_ARGB32 placed at (x, y), a
  // source rectangle (null: the whole source; cut to the source's bounds), a
  // destination size (null or the rectangle's own size: no scaling) and a
  // clip (null: the bounds; always cut to them). 0, also when nothing is
  // drawn; 1 without pixels or without a 32-bit source. The keyed forms skip
  // source pixels equal to the source's colour key (alpha byte 0 included).
  // The plain and MMX-level variants implement them (see blit32_pixels.h for
  // the formulas); the mirrored forms read the source from right to left.
  virtual int CopyKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int Copy(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int AverageKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                           const Rect* clip) = 0;
  virtual int Average(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  // The weight words are 0x00RRGGBB, one weight 0..255 per colour.
  virtual int WeightKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int Weight(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                     const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int AddKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int Add(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int SubKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int Sub(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int CopyNoAlphaKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) = 0;
  virtual int CopyNoAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                          const Rect* clip) = 0;
  virtual int SrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                               const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int SrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int CopyKeepAlphaKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                 const Rect* clip) = 0;
  virtual int CopyKeepAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) = 0;

  virtual int CopyKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                const Rect* clip) = 0;
  virtual int CopyMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                           const Rect* clip) = 0;
  virtual int AverageKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                   const Rect* clip) = 0;
  virtual int AverageMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                              const Rect* clip) = 0;
  virtual int WeightKeyedMirrored(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                                  const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int WeightMirrored(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                             const Rect* srcRect, const Size* dstSize, const Rect* clip) = 0;
  virtual int AddKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) = 0;
  virtual int AddMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                          const Rect* clip) = 0;
  virtual int SubKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) = 0;
  virtual int SubMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                          const Rect* clip) = 0;
  virtual int CopyNoAlphaKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                       const Rect* clip) = 0;
  virtual int CopyNoAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                  const Rect* clip) = 0;
  virtual int SrcAlphaWeightedMirrored(CImage* src, int x, int y, std::uint32_t dstWeights,
                                       std::uint32_t srcWeights, const Rect* srcRect, const Size* dstSize,
                                       const Rect* clip) = 0;
  virtual int SrcAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) = 0;
  virtual int CopyKeepAlphaKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                         const Rect* clip) = 0;
  virtual int CopyKeepAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                    const Rect* clip) = 0;

  // Opacity 0..256 (clamped): 0 draws nothing, 256 is DrawOpaque, anything
  // between blends by it, through the source's alpha when it has alpha
  // (SrcAlphaWeighted), else keyed (WeightKeyed).
  virtual int Draw(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                   const Rect* clip);
  // SrcAlpha for a source with alpha, else CopyKeyed.
  virtual int DrawOpaque(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip);

  // --- per-pixel alpha from another image of the same size -----------------
  // Over the rectangle (null: all; cut to the bounds), each pixel keeps its
  // colours and takes as alpha the ramp entry of the blue byte of the source
  // pixel at the same place: aLo up to lo, aHi from hi, a straight line
  // between. 0; 1 without pixels or for a source of another size.
  virtual int AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect);
  // Each pixel becomes the source pixel at the same place with its alpha
  // scaled by a / 256 (a clamped to 0..256). 0; 1 as AlphaRamp.
  virtual int CopyScaledAlpha(CImage* src, int a, const Rect* rect);

  // --- quads ----------------------------------------------------------------
  // Corners are given top-left, top-right, bottom-left, bottom-right; each
  // destination corner takes the source point of the same index. Direction
  // 0 maps a source rectangle onto a destination quad (the right edge reaches
  // the right corners' source points), 1 a source quad onto a destination
  // rectangle. Quads with a corner beyond +-2047 draw nothing, and so do
  // source reads outside the source's bounds. 0; 1 without pixels or source.
  virtual int MapQuadKeyed(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                           int direction);
  // The source points are the rectangle's corner pixels (null: the whole
  // source); direction 0.
  virtual int MapRectToQuadKeyed(CImage* src, const Rect* srcRect, const Point* dstPoints, const Rect* clip);
  // The destination points are the rectangle's corner pixels (null: the
  // whole destination); direction 1.
  virtual int MapQuadToRectKeyed(CImage* src, const Point* srcPoints, const Rect* dstRect, const Rect* clip);
  virtual int MapQuad(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip, int direction);
  virtual int MapRectToQuad(CImage* src, const Rect* srcRect, const Point* dstPoints, const Rect* clip);
  virtual int MapQuadToRect(CImage* src, const Point* srcPoints, const Rect* dstRect, const Rect* clip);
  // The source rectangle (null: the whole source) scaled by scale / 65536,
  // its top-left corner at (x, y), turned by angle (1/512 turns, positive
  // counter-clockwise on the screen) about an anchor of the scaled rectangle
  // (RotateAnchor: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right,
  // 4 centre; others draw nothing), through MapRectToQuad(Keyed).
  virtual int RotateScaleKeyed(CImage* src, const Rect* srcRect, int x, int y, int angle, int scale, int anchor,
                               const Rect* clip);
  virtual int RotateScale(CImage* src, const Rect* srcRect, int x, int y, int angle, int scale, int anchor,
                          const Rect* clip);

  virtual bool HasAlpha() const { return hasAlpha_; }
  // The flag itself, through which the text renderer sets it.
  virtual std::uint8_t* AlphaFlag() { return &hasAlpha_; }
  // With has-alpha, the alpha byte; without, 0 for a pixel equal to the key
  // and 255 for any other. 0 outside.
  virtual int GetAlpha(int x, int y) const;

  // Draws nothing: 0.
  virtual int DisplaceStub(CImage* src, const DisplaceOffset* const* map, int x, int y, const Rect* srcRect,
                           const Rect* clip);
  // Copies the source (a 32-bit image) with each pixel taken from the place
  // its map entry moves it to (Displace32): 0; 1 without pixels or source.
  virtual int Displace(CImage* src, const DisplaceOffset* const* map, int x, int y, const Rect* srcRect,
                       const Rect* clip);

  // --- effects on a rectangle of this image ---------------------------------
  // Rectangles are null (the whole image) or cut to the bounds. These answer
  // 1 without pixels unless said otherwise.
  // Add or Sub of the colour 0x00RRGGBB (as the source) to every pixel:
  // 0; 1 for an inverted rectangle or nothing left.
  virtual int AddColour(std::uint32_t colour, const Rect* rect) = 0;
  virtual int SubColour(std::uint32_t colour, const Rect* rect) = 0;
  // Each colour the weighted sum (4 centre, 1 each side, the missing side's
  // weight on the other) of its 5-bit tops; the top row stays, the bottom
  // row copies the blurred row above. 0; 1 nothing left, 2 narrower or lower
  // than 4 pixels. Alpha bytes are kept.
  virtual int Blur(const Rect* rect);
  // Blocks of step x step pixels from the rectangle's top-left corner, each
  // its top-left pixel: 0; -2 for a step below 1.
  virtual int Mosaic(int step, const Rect* rect);
  virtual int InvertRgb(const Rect* rect);
  // Colours scaled by a / 256 (a clamped to 0..256), alpha 0.
  virtual int ScaleBrightness(int a, const Rect* rect);
  // Alpha scaled by a / 256 (a clamped to 0..256), colours kept; 256 returns
  // at once.
  virtual int ScaleAlpha(int a, const Rect* rect);
  virtual int InvertAlpha(const Rect* rect);

  // w x h pixels, uninitialised: 0, or 1 for a size that is not positive or
  // no memory (the surface is then empty).
  int Create(int w, int h);
  // Create, then every pixel 0.
  int CreateCleared(int w, int h);
  void Free();
  // Colour -1 is the default fill colour (0). The rectangle (null: all) is
  // cut to the bounds. 0, or 1 without pixels.
  int Fill(std::uint32_t colour, const Rect* rect);

  // The key is a colour 0x00RRGGBB; a pixel matches it only with alpha 0.
  void SetColorKeyRgb(int r, int g, int b);
  // The key becomes the pixel's colour: 0, or 1 outside the bounds.
  int SetColorKeyAt(int x, int y);
  std::uint32_t GetColorKey() const { return key_; }
  // The pixel, 0 outside.
  std::uint32_t GetPixel(int x, int y) const;
  // 0, 0 without pixels.
  void GetSize(int* w, int* h) const;
  std::uint32_t* GetBits() const { return reinterpret_cast<std::uint32_t*>(pixels_.bits); }
  std::uint32_t* Row(int y) const { return rows_[static_cast<std::size_t>(y)]; }
  const PixelBuffer& GetPixelBuffer() const { return pixels_; }
  bool IsLoaded() const { return loaded_ != 0; }
  // Every alpha byte 0.
  void ClearAlphaBytes();

  // Pixels made afterwards carry a drawing context.
  void SetUseDibSection(bool flag) { useDib_ = flag; }
  // The drawing context (PF_XRGB8888) of a surface made for drawing; null
  // otherwise or without pixels.
  CDrawContext* GetDC() { return useDib_ && pixels_.valid ? &dc_ : nullptr; }

  // Reads a "zga" image from the stream's data: 0; 2 no bitmap of that size,
  // 3 a short or lying header, short raw data or packed data that does not
  // unpack to exactly the pixels.
  int ReadZga(const CFileStream& stream);
  int LoadZga(const std::string& fileName);
  // A picture file through CPicture into the pixels: 0; 1 not a picture,
  // 2 no size, 3 no bitmap of that size, 4 not drawable.
  int LoadPicture(const std::string& fileName);

 protected:
  // Written by the blitters' set-up and read by their workers; two blits
  // into one surface never run at once.
  Blit32Setup setup_;

 private:
  int LoadFromDib(const std::string& fileName);

  std::unique_ptr<std::uint8_t[]> block_;
  PixelBuffer pixels_;
  std::vector<std::uint32_t*> rows_;
  std::uint32_t key_ = 0;
  std::uint32_t fillColour_ = 0;
  bool useDib_ = false;
  CDrawContext dc_;
  std::uint8_t loaded_ = 0;
  std::uint8_t hasAlpha_ = 0;
};

namespace blit32 {
struct PlainPolicy;
struct MmxPolicy;
}  // namespace blit32

// The operations whose formulas differ between the variants, over the
// policy that gives those formulas (blit32_pixels.h).
template <class Policy>
class CSurface32Blitters : public CSurface32 {
 public:
  int CopyKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int Copy(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int AverageKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int Average(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int WeightKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights, const Rect* srcRect,
                  const Size* dstSize, const Rect* clip) override;
  int Weight(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights, const Rect* srcRect,
             const Size* dstSize, const Rect* clip) override;
  int AddKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int Add(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int SubKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int Sub(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int CopyNoAlphaKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) override;
  int CopyNoAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int SrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                       const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int SrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int CopyKeepAlphaKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                         const Rect* clip) override;
  int CopyKeepAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;

  int CopyKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                        const Rect* clip) override;
  int CopyMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int AverageKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                           const Rect* clip) override;
  int AverageMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                      const Rect* clip) override;
  int WeightKeyedMirrored(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int WeightMirrored(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                     const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int AddKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) override;
  int AddMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int SubKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) override;
  int SubMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int CopyNoAlphaKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                               const Rect* clip) override;
  int CopyNoAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                          const Rect* clip) override;
  int SrcAlphaWeightedMirrored(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                               const Rect* srcRect, const Size* dstSize, const Rect* clip) override;
  int SrcAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                       const Rect* clip) override;
  int CopyKeepAlphaKeyedMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                 const Rect* clip) override;
  int CopyKeepAlphaMirrored(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                            const Rect* clip) override;

  int AddColour(std::uint32_t colour, const Rect* rect) override;
  int SubColour(std::uint32_t colour, const Rect* rect) override;

 private:
  // Sets up the blit into setup_ and draws it with op.
  template <bool Mirrored, bool Keyed, class Op>
  int Blit(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip, const Op& op);
  template <class Op>
  int ApplyColour(std::uint32_t colour, const Rect* rect, const Op& op);
};

extern template class CSurface32Blitters<blit32::PlainPolicy>;
extern template class CSurface32Blitters<blit32::MmxPolicy>;

class CSurface32Plain final : public CSurface32Blitters<blit32::PlainPolicy> {};
class CSurface32Mmx final : public CSurface32Blitters<blit32::MmxPolicy> {};
