// Picture files other than "zga" images, decoded from a file already loaded
// by CFileStream (which finds archive members and unpacks them). The host has
// no system picture loader and no image plug-ins, so the only kind read is
// the Windows bitmap: BI_RGB at 1, 4, 8, 24 and 32 bits, bottom-up or
// top-down. Its pixels come out as 0x00RRGGBB words (alpha 0), top row first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "display/draw_context.h"

class CFileStream;

// The largest width and height a picture file may give: the most the game
// draws of a picture on its 800 x 600 screen, with room for the panels that
// slide in from beyond its edges (the tallest picture it ships, a LAN panel,
// is 990 pixels high; the widest, a strip of dice, 960 pixels wide).
inline constexpr std::int32_t kMaxPictureSide = 1024;
// The largest picture file read: the largest picture at 32 bits a pixel with
// room for its headers and palette (a bitmap's, or a "zga" image's), about
// 4 MiB, three times the largest picture the game ships; a larger file is
// refused unread.
inline constexpr std::uint32_t kMaxPictureFileBytes =
    4u * static_cast<std::uint32_t>(kMaxPictureSide) * static_cast<std::uint32_t>(kMaxPictureSide) + 4096;

// Loads a picture file into the stream within that bound: the stream's code.
int LoadPictureFile(CFileStream& stream, std::string_view fileName);

// True for a name whose extension is "zga" in any case: the program's own
// images with alpha, which the 32-bit images read themselves.
bool IsZgaFileName(std::string_view fileName);

class CPicture {
 public:
  CPicture() = default;
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;
  virtual ~CPicture();

  // The first loader that accepts the stream's data wins: 0, or 1 when none
  // does. The picture points into the stream's data, which must outlive it.
  virtual int Load(const CFileStream& stream);
  // Width and height: 0, or 1 when nothing is loaded.
  virtual int GetSize(int* w, int* h) const;
  // Draws the whole picture at (0, 0) at its own size, clipped to the
  // context: 0 drawn, 1 nothing loaded or a context format without a
  // conversion.
  virtual int Draw(CDrawContext& dc) const;
  // Writes the pixels as 0x00RRGGBB words, top row first, rows `pitch` bytes
  // apart: 0; 1 no bitmap loaded, 3 a depth other than 24 bits (the caller
  // then draws the picture instead). Compressed bitmaps (2) are never loaded.
  virtual int CopyPixels(std::uint32_t* destination, std::int32_t pitch) const;
  // Forgets the picture: 0 (1 would mean that it is still referenced
  // elsewhere, which a bitmap never is).
  virtual int Unload();
  // The bitmap loader: 0 when the data is an uncompressed bitmap of a depth
  // read here whose headers, palette and rows all lie inside it, else 1 with
  // nothing loaded.
  virtual int LoadBmp(const CFileStream& stream);
  // Pictures for a system picture loader and for image plug-ins: neither
  // exists on this host, so both answer 1.
  virtual int LoadOle(const CFileStream& stream);
  virtual int LoadPlugin(const CFileStream& stream);

  // Decodes top-down row y into `width` words.
  void DecodeRow(std::int32_t y, std::uint32_t* out) const;

 private:
  struct Bitmap {
    const std::uint8_t* bits = nullptr;  // first stored row
    std::int32_t width = 0;
    std::int32_t height = 0;             // always positive
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t stride = 0;            // bytes per stored row
    std::array<std::uint32_t, 256> palette{};  // 0x00RRGGBB; unused entries 0
  };
  std::unique_ptr<Bitmap> bitmap_;
};

// Makes the pictures the loaders use. One instance stands for the whole
// program; g_PictureFactory names it.
class CPictureFactory {
 public:
  virtual ~CPictureFactory() = default;
  // A new, empty picture.
  virtual std::unique_ptr<CPicture> CreatePicture() const;
};

extern const CPictureFactory* g_PictureFactory;
