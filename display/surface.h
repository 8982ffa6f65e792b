// The image of the display's own pixel format (or the alpha format that goes
// with it). On this host every surface is a heap buffer with a pitch; its
// drawing operations lock the pixels and hand them, with the source's, to the
// blitter families through the operation table of blit/core.
//
// A surface is also what the platform's image tables hold in their slots
// (CTableImage) and what the software cursor draws and draws onto
// (CCursorImage).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blit/core/colour_convert.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_buffer.h"
#include "blit/core/pixel_format.h"
#include "display/dirty_rect_list.h"
#include "display/draw_context.h"
#include "display/image.h"
#include "platform/files/table_image.h"
#include "platform/input/soft_cursor.h"

class CImage32;

// The software cursor's view of a surface. It stands apart so that its
// DrawOpaque does not join the image's in a surface's overloads; the size is
// the surface's own (CSurface::GetSize answers for both bases).
class CSurfaceCursorFace : public CCursorImage {
 public:
  // The source (a surface) drawn with CImage::DrawOpaque.
  void DrawOpaque(CCursorImage* source, int x, int y) override;
};

class CSurface : public CImage, public CTableImage, public CSurfaceCursorFace {
 public:
  CSurface();
  ~CSurface() override;
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  using CImage::DrawOpaque;

  // CImage
  std::int32_t GetKind() const override { return IMAGE_KIND_SURFACE; }
  int BltKeyed(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
               const Rect* clip = nullptr) override;
  int Blt(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
          const Rect* clip = nullptr) override;
  int BltAlphaKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                    const Size* dstSize = nullptr, const Rect* clip = nullptr) override;
  int BltWeightedKeyed(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                       const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                       const Rect* clip = nullptr) override;
  int BltAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
               const Rect* clip = nullptr) override;
  int BltWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                  const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr) override;
  int BltSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect = nullptr,
                         const Size* dstSize = nullptr, const Rect* clip = nullptr) override;
  int BltSrcAlphaWeighted(CImage* src, int x, int y, std::uint32_t dstWeights, std::uint32_t srcWeights,
                          const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                          const Rect* clip = nullptr) override;
  int BltSrcAlpha(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr) override;
  int DrawSrcAlpha(CImage* src, int x, int y, int opacity) override;
  int Mosaic(int step, const Rect* rect = nullptr) override;
  int Invert(const Rect* rect = nullptr) override;
  void GetSize(int* w, int* h) const override;
  bool IsLoaded() const override { return !m_fileName.empty(); }
  bool HasAlpha() const override { return m_hasAlpha; }
  int Clear(const Rect* rect = nullptr) override;
  int Load(const std::string& fileName, int flag) override;
  // CTableImage: a load with the flag 0, a creation with alpha for non-zero flags.
  int Load(std::string_view fileName) override { return Load(std::string(fileName), 0); }
  int Create(int w, int h, int flags) override { return Create(w, h, flags != 0); }
  int LoadPair(const std::string& first, const std::string& second) override;
  void Release() override;
  int SetColorKeyRgb(int r, int g, int b) override;
  int SetColorKeyAt(int x, int y) override;
  int Create(int w, int h, bool alpha) override;
  int GetAlpha(int x, int y) override;

  // Operations of the surface family. Weights and colours are 0x00RRGGBB and
  // 0x00BBGGRR words as their blitters take them.
  virtual int SetColorKey(ColorRef color);
  virtual std::uint32_t GetColorKeyNative() const { return m_nativeKey; }
  virtual int BlendKeyed(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                         const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int Blend(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                    const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BlendWeightsKeyed(CImage* src, int x, int y, std::uint32_t srcWeight, std::uint32_t dstWeight,
                                const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                                const Rect* clip = nullptr);
  virtual int BlendWeights(CImage* src, int x, int y, std::uint32_t srcWeight, std::uint32_t dstWeight,
                           const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                           const Rect* clip = nullptr);
  virtual int BlendSrcAlphaOpacityAlias(CImage* src, int x, int y, int opacity, const Rect* srcRect = nullptr,
                                        const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BlendSrcAlpha(CImage* src, int x, int y, const Rect* srcRect = nullptr,
                            const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int BlendSrcAlphaOpacity(CImage* src, int x, int y, int opacity, const Rect* srcRect = nullptr,
                                   const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int AlphaRampRect(CImage* src, int lo, int hi, int alphaLo, int alphaHi, const Rect* rect);
  virtual int AlphaRamp(CImage* src, int lo, int hi, int alphaLo, int alphaHi, int x, int y,
                        const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                        const Rect* clip = nullptr);
  virtual int AddKeyed(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                       const Rect* clip = nullptr);
  virtual int Add(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr);
  virtual int SubKeyed(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                       const Rect* clip = nullptr);
  virtual int Sub(CImage* src, int x, int y, const Rect* srcRect = nullptr, const Size* dstSize = nullptr,
                  const Rect* clip = nullptr);
  virtual int AddAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                       const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int AddKeyedAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                            const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int SubAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                       const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int SubKeyedAlpha(CImage* src, int x, int y, int alpha, const Rect* srcRect = nullptr,
                            const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int CopyColourKeepAlpha(CImage* src, int x, int y, const Rect* srcRect = nullptr,
                                  const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int NullBlt(CImage* src, int x, int y, int value, const Rect* srcRect, const Size* dstSize,
                      const Rect* clip);
  virtual int BlendPattern(CImage* src, int x, int y, const std::uint8_t* pattern, const Rect* srcRect = nullptr,
                           const Size* dstSize = nullptr, const Rect* clip = nullptr);
  virtual int AddFill(ColorRef color, const Rect* rect = nullptr);
  virtual int SubFill(ColorRef color, const Rect* rect = nullptr);
  // Rebuilds the surface after a display-mode change.
  virtual int Restore();
  // Runs after a restore that lost the pixels; 0.
  virtual int OnRestored() { return 0; }
  // Key by position (0, 0), native key 0.
  virtual void ResetColorKey();
  // Loads the pixels of a picture file, in five steps with their codes:
  // the empty name loads nothing (0); a "zga" name (any case) becomes an
  // alpha surface (LoadZga's codes); with the load-as-alpha flag, or on an
  // 8-bit screen, the picture goes through a 32-bit image (its codes; 4 when
  // no storage can be made); otherwise 1 not readable, 2 not a picture,
  // 3 no size, 4 no storage, 5 no drawing context, 6 not drawn, 7 still
  // referenced. A load that fails before the storage is made leaves the
  // surface as it was. The key follows the top-left pixel.
  virtual int LoadFile(const std::string& fileName, int flag);
  virtual int CreateEx(int w, int h, bool alpha, bool displayFormat);

  // A "zga" image in the alpha companion of the display's format: 0; 1 not
  // readable or no pixels, 2 no bitmap of its size, 3 damaged data, 4 no
  // storage.
  int LoadZga(const std::string& fileName);

  // A drawing context over the pixels, held until ReleaseDC; null without
  // pixels or while one is lent.
  CDrawContext* GetDC();
  // 0 when the context was this surface's and is given back, else 1.
  int ReleaseDC(CDrawContext* dc);

  // Copies a 32-bit image into the surface, converting to its format (an
  // image without alpha is taken as opaque): 0, also when the format has no
  // conversion; 1 when the image has no pixels or the surface cannot be locked.
  int BltFromImage32(const CImage32& src, int x, int y, const Rect* srcRect = nullptr,
                     const Size* dstSize = nullptr, const Rect* clip = nullptr);
  // Copies the surface into a 32-bit image; x, y, the size and the clip refer
  // to the image, the source rectangle to the surface. Codes as above.
  int CopyToImage32(CImage32& target, int x, int y, const Rect* srcRect = nullptr,
                    const Size* dstSize = nullptr, const Rect* clip = nullptr);

  // The screen's own surfaces (the display makes them): the primary at
  // w x h (0: the screen size) in the display format, and a back buffer of
  // the primary's size; each reports its creation's result.
  int CreatePrimary(int w, int h);
  int CreateBackBuffer(const CSurface& primary);

  // Scales every colour channel of the rectangle by the level's low byte.
  int Fade(int level, const Rect* rect = nullptr);
  // Texture-maps the source polygon into the destination polygon.
  int BltPolygon(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip, int flag,
                 int count);
  int BltPolygonKeyed(CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip, int flag,
                      int count);
  // Blends the texture-mapped source in with an opacity (low byte; 256 and
  // above draws as BltPolygonKeyed), skipping texels of the source's key.
  int BltPolygonAlpha(CImage* src, int alpha, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                      int flag, int count);

  // 0 when the pixel buffer may be used, 1 when not. Pixels locked from
  // outside count as drawn all over (see DrawCount).
  int Lock();
  int Unlock();
  // Lock for reading (or for drawing that counts itself): 0 or 1 as Lock,
  // nothing counted as drawn.
  int OpenPixels();

  // What has been drawn into the surface, for the display that presents only
  // what changed. The count grows with every drawing into the surface (and
  // every lock, which may be one); while a list is set, each drawing also
  // adds the rectangle it may have changed, cut to the surface: the whole
  // surface where that cannot be told (pixels locked from outside, a drawing
  // context, a polygon). The list is not owned.
  std::uint64_t DrawCount() const { return m_drawCount; }
  void SetDrawRecord(CDirtyRectList* record) { m_drawRecord = record; }
  CDirtyRectList* GetDrawRecord() const { return m_drawRecord; }
  // Where drawing may land until it is set again (null: the whole surface):
  // every drawing is cut to the rectangle (cut to the surface). Answers the
  // rectangle it replaces, to be set back.
  Rect SetClip(const Rect* rect);
  // The colour of the pixel: -1 outside, 0 when the pixels cannot be locked.
  ColorRef GetPixel(int x, int y);
  std::int32_t ColorToNative(ColorRef color) const { return ::ColorToNative(m_format, color); }
  // Repeats the key definition in force, so that a key by position follows new pixels.
  void ApplyColorKey();
  // 1 when the colour has no native form (the previous value stays).
  int SetClearColor(ColorRef color);
  ColorRef GetClearColor() const { return m_clearColor; }
  std::uint32_t GetClearColorNative() const { return m_nativeClear; }
  void SetSystemMemory(bool flag) { m_systemMemory = flag; }
  // Zeroes the fourth byte of every XRGB8888 / XBGR8888 pixel.
  void ClearPadByte();
  // Restores every live surface: those loaded with the restore-first flag, then all.
  static int RestoreAll();

  std::int32_t GetFormat() const { return m_format; }
  const PixelBuffer& GetPixelBuffer() const { return m_pixels; }
  const std::string& GetFileName() const { return m_fileName; }
  void SetKeepContents(bool keep) { m_keepContents = keep; }
  void SetLoadAsAlpha(bool flag) { m_loadAsAlpha = flag; }
  // Test hook: every Lock fails while set.
  void SetLockFailsForTest(bool fails) { m_lockFailsForTest = fails; }
  // Whether the surface lost its pixels to the screen. Heap pixels are never
  // lost on this host; a test marks a surface lost (until it is released).
  bool IsLost() const { return m_lostForTest; }
  void SetLostForTest(bool lost) { m_lostForTest = lost; }

 protected:
  // A heap buffer of the given format; 1 for a format without a buffer layout.
  int CreateSoftware(int w, int h, std::int32_t format);
  SurfaceView View() const;

 private:
  // Steps 3 and 4 of LoadFile: the picture through a 32-bit image, copied in
  // with or without alpha.
  int LoadThroughImage32(const std::string& fileName, bool alpha);
  // Copies a 32-bit image in through the operation table or, for loading,
  // straight through the copy family's transfer.
  int TransferFromImage32(const CImage32& src, bool throughTable, int x, int y, const Rect* srcRect,
                          const Size* dstSize, const Rect* clip);
  // The arguments of a transfer between this surface and a 32-bit image.
  BlitArgs Image32Args(const CImage32& image, bool toImage, int x, int y, const Rect* srcRect,
                       const Size* dstSize, const Rect* clip) const;
  // Counts a drawing into the rectangle (null: the whole surface) and
  // records it, cut to the surface.
  void NoteDrawn(const Rect* rect);
  // Locks this surface, then the source (which must be a surface), runs, and
  // unlocks both; 1 when either cannot be locked. `drawn` is what the run
  // may change of this surface (null: all of it).
  int WithLockedPair(CImage* src, const Rect* drawn,
                     const std::function<int(const SurfaceView&, const SurfaceView&)>& run);
  int RunTwoSurface(BlitOp op, CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                    const Rect* clip, std::int32_t value0 = 0, std::int32_t value1 = 0, std::int32_t value2 = 0,
                    std::int32_t value3 = 0, const std::uint8_t* table = nullptr);
  int RunFill(FillOp op, const Rect* rect, std::int32_t value);
  int RunPolygon(PolygonOp op, CImage* src, const Point* srcPoints, const Point* dstPoints, const Rect* clip,
                 int flag, int count, int alpha = 0);
  bool FitsPrimary(std::int32_t primary) const;
  // The pixels, row by row without the pitch's padding.
  std::vector<std::uint8_t> PixelBytes() const;
  // Step 3 of Restore: the pixels copied into the new format; false when a
  // copy failed.
  bool RestoreKeepingContents();

  // A surface that keeps its contents and went into a format with fewer
  // colour bits keeps its pixels as they were, with a digest of what the
  // narrower format made of them: as long as nothing was drawn since, the
  // next restore starts from these, so a round trip through 16 bits gives
  // back the very same picture.
  struct KeptOriginal {
    std::int32_t format = PF_NONE;
    std::vector<std::uint8_t> pixels;
    std::uint64_t narrowedDigest = 0;
  };

  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<std::uint8_t[], FreeBytes> m_buffer;
  KeptOriginal m_keptOriginal;
  PixelBuffer m_pixels;
  bool m_eightBitCopy = false;
  int m_width = 0;
  int m_height = 0;
  std::string m_fileName;
  int m_restoreFirst = 0;
  bool m_keyByPosition = true;
  ColorRef m_keyColor = 0;
  int m_keyX = 0;
  int m_keyY = 0;
  std::uint32_t m_nativeKey = 0;
  bool m_systemMemory = true;
  ColorRef m_clearColor = 0;
  std::uint32_t m_nativeClear = 0;
  std::int32_t m_format = PF_NONE;
  bool m_hasAlpha = false;
  bool m_loadAsAlpha = false;
  bool m_keepContents = false;
  bool m_displayFormat = false;
  bool m_lockFailsForTest = false;
  bool m_lostForTest = false;
  CDrawContext m_dc;
  bool m_dcLent = false;
  std::uint64_t m_drawCount = 0;
  CDirtyRectList* m_drawRecord = nullptr;
};

// A surface its owner draws only when what it shows changes: after a mode
// change rebuilt it without its pixels, TakeLostPixels answers true once, and
// the owner draws it again.
class CRedrawnSurface : public CSurface {
 public:
  bool TakeLostPixels() {
    const bool lost = m_lostPixels;
    m_lostPixels = false;
    return lost;
  }
  int OnRestored() override {
    m_lostPixels = true;
    return 0;
  }

 private:
  bool m_lostPixels = false;
};

// The primary format of the calling thread's display, PF_NONE without one.
std::int32_t ThreadPrimaryFormat();
