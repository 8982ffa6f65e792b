// A copy of the back buffer as the display last presented it, before the
// frame hooks drew over it. The next frame is compared with it, so that only
// the rectangles that changed go to the screen; and the pointer and whatever
// else the hooks drew is taken off the back buffer with it, so that a screen
// whose picture stays the same can leave the back buffer as it is.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "blit/core/geometry.h"
#include "blit/core/pixel_buffer.h"
#include "display/dirty_rect_list.h"

class CKeptPicture {
 public:
  // Unchanged rows between two changed ones that still join them into one
  // rectangle: a few rows more to send cost less than another rectangle.
  static constexpr int kJoinedRows = 8;

  bool IsKept() const { return !m_bytes.empty(); }
  // The next comparison finds the whole picture changed.
  void Forget() { m_bytes.clear(); }

  // Compares the picture (w x h pixels of `bytesPerPixel` bytes) with the
  // copy inside the rectangles `where`, takes what changed into the copy,
  // and adds the rectangles that changed to `changed`. Without a copy of
  // that size the whole picture is taken, and all of it changed.
  void TakeChanges(const PixelBuffer& picture, int w, int h, int bytesPerPixel, std::span<const Rect> where,
                   CDirtyRectList* changed);
  // Copies the rectangle of the copy back into the picture.
  void PutBack(const PixelBuffer& picture, const Rect& rect) const;
  // Whether the picture holds the copy everywhere (the debug builds' check
  // that every drawing was recorded).
  bool Matches(const PixelBuffer& picture) const;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int BytesPerPixel() const { return m_bytesPerPixel; }
  const std::uint8_t* CopyRow(int y) const { return m_bytes.data() + static_cast<std::size_t>(y) * m_pitch; }
  // The rectangle cut to the copy.
  Rect Cut(const Rect& rect) const;

 private:
  // Compares one row's pixels [left, right) and takes the changed span into
  // the copy; false when the row is the same, else its first and last + 1
  // changed pixel.
  bool TakeRow(const PixelBuffer& picture, int y, int left, int right, int* first, int* end);
  std::uint8_t* CopyRow(int y) { return m_bytes.data() + static_cast<std::size_t>(y) * m_pitch; }

  std::vector<std::uint8_t> m_bytes;
  int m_width = 0;
  int m_height = 0;
  int m_bytesPerPixel = 0;
  std::size_t m_pitch = 0;
};

// What the screen shows after a present of the kept picture: the kept copy,
// except in the few rectangles where the frame hooks drew over it (the
// pointer), whose pixels as shown are held here. No second copy of the whole
// picture is needed to find what the hooks changed on the screen.
class CShownPicture {
 public:
  bool IsKnown() const { return m_known; }
  // The next present sends the whole picture.
  void Forget();

  // Adds to `changed` the rows of the rectangles `where` in which the picture
  // differs from what the screen shows.
  void AddDifferences(const CKeptPicture& kept, const PixelBuffer& picture, std::span<const Rect> where,
                      CDirtyRectList* changed) const;
  // The screen now shows the picture: the kept copy everywhere but in the
  // rectangles `hooksDrew`, where the picture's own pixels are held.
  void Take(const CKeptPicture& kept, const PixelBuffer& picture, std::span<const Rect> hooksDrew);
  // Whether the picture is what the screen shows everywhere (the debug
  // builds' check that every drawing was recorded).
  bool Matches(const CKeptPicture& kept, const PixelBuffer& picture) const;

 private:
  // Pixels [left, right) of row y as the screen shows them, into `row`.
  void ShownRow(const CKeptPicture& kept, int y, int left, int right, std::uint8_t* row) const;

  bool m_known = false;
  int m_bytesPerPixel = 0;
  // The hooks' rectangles and their pixels, row after row, one after another.
  std::vector<Rect> m_rects;
  std::vector<std::size_t> m_starts;
  std::vector<std::uint8_t> m_pixels;
  mutable std::vector<std::uint8_t> m_row;
};
