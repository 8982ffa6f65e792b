// The 32-bit bitmap behind every CImage32: pixels are little-endian words
// 0xAARRGGBB (bytes blue, green, red, alpha) in rows packed top row first,
// the block 8-byte aligned. The alpha byte means something only while the
// has-alpha flag is set. It loads "zga" images and picture files, and keeps a
// drawing context over its pixels when it is made for drawing (SetUseDibSection),
// as text images are.
//
// The drawing operations between two 32-bit images come in a plain and an
// MMX-level variant, CSurface32Plain and CSurface32Mmx, which the image
// chooses by the processor level. Until their blitters are built every one
// of them answers 1.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "blit/core/pixel_buffer.h"
#include "display/blit32.h"
#include "display/draw_context.h"

class CImage;
class CFileStream;

// The colour -1 of Fill: the default fill colour.
inline constexpr std::uint32_t kDefaultFill = 0xFFFFFFFFu;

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

  // Operations of the 32-bit blitters; each answers 1 until they are built.
  virtual int CopyKeyed(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int Copy(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int WeightKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int Weight(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                     const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int SrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                               const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int SrcAlpha(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip);
  // Opacity 0..256.
  virtual int Draw(CImage* src, int x, int y, int opacity, const Rect* srcRect, const Size* dstSize,
                   const Rect* clip);
  virtual int DrawOpaque(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize, const Rect* clip);
  virtual int AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect);
  virtual int CopyScaledAlpha(CImage* src, int a, const Rect* rect);
  virtual int Mosaic(int step, const Rect* rect);
  virtual int InvertRgb(const Rect* rect);
  virtual int ScaleBrightness(int a, const Rect* rect);
  virtual int ScaleAlpha(int a, const Rect* rect);
  virtual int InvertAlpha(const Rect* rect);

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

class CSurface32Plain : public CSurface32 {};
class CSurface32Mmx : public CSurface32 {};
