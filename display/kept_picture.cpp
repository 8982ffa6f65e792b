#include "display/kept_picture.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows are compared in blocks of this many bytes to find where they differ.
constexpr std::size_t kBlock = 64;

// The first byte in which a and b differ, or n.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last byte in which a and b differ (0 when none does).
std::size_t LastDifferenceEnd(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t end = n;
  while (end >= kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
  while (end > 0 && a[end - 1] == b[end - 1]) --end;
  return end;
}

}  // namespace

bool CKeptPicture::TakeRow(const PixelBuffer& picture, int y, int left, int right, int* first, int* end) {
  const std::size_t offset = static_cast<std::size_t>(left) * m_bytesPerPixel;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * m_bytesPerPixel;
  const std::uint8_t* now = picture.Row(y) + offset;
  std::uint8_t* kept = CopyRow(y) + offset;
  if (std::memcmp(now, kept, bytes) == 0) return false;
  const std::size_t from = FirstDifference(now, kept, bytes);
  const std::size_t to = LastDifferenceEnd(now, kept, bytes);
  const std::size_t pixel = static_cast<std::size_t>(m_bytesPerPixel);
  const std::size_t firstPixel = from / pixel;
  const std::size_t endPixel = (to + pixel - 1) / pixel;
  std::memcpy(kept + firstPixel * pixel, now + firstPixel * pixel, (endPixel - firstPixel) * pixel);
  *first = left + static_cast<int>(firstPixel);
  *end = left + static_cast<int>(endPixel);
  return true;
}

void CKeptPicture::TakeChanges(const PixelBuffer& picture, int w, int h, int bytesPerPixel,
                               std::span<const Rect> where, CDirtyRectList* changed) {
  if (w <= 0 || h <= 0 || bytesPerPixel <= 0) return;
  if (!IsKept() || w != m_width || h != m_height || bytesPerPixel != m_bytesPerPixel) {
    m_width = w;
    m_height = h;
    m_bytesPerPixel = bytesPerPixel;
    m_pitch = static_cast<std::size_t>(w) * bytesPerPixel;
    m_bytes.resize(m_pitch * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) std::memcpy(CopyRow(y), picture.Row(y), m_pitch);
    changed->Add(0, 0, w, h, kDisplayDirtyRects);
    return;
  }
  for (const Rect& area : where) {
    const Rect r = Cut(area);
    if (r.IsEmpty()) continue;
    // Changed rows close together make one rectangle, as wide as all of them.
    bool open = false;
    Rect run{0, 0, 0, 0};
    for (int y = r.top; y < r.bottom; ++y) {
      int first = 0, end = 0;
      if (!TakeRow(picture, y, r.left, r.right, &first, &end)) continue;
      if (open && y - run.bottom > kJoinedRows) {
        changed->Add(run.left, run.top, run.right, run.bottom, kDisplayDirtyRects);
        open = false;
      }
      if (!open) {
        run = Rect{first, y, end, y + 1};
        open = true;
      } else {
        run = Rect{std::min(run.left, first), run.top, std::max(run.right, end), y + 1};
      }
    }
    if (open) changed->Add(run.left, run.top, run.right, run.bottom, kDisplayDirtyRects);
  }
}

Rect CKeptPicture::Cut(const Rect& rect) const {
  return Rect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, m_width),
              std::min(rect.bottom, m_height)};
}

void CKeptPicture::Take(const PixelBuffer& picture, int w, int h, int bytesPerPixel, std::span<const Rect> rects) {
  if (!IsKept() || w != m_width || h != m_height || bytesPerPixel != m_bytesPerPixel) return;
  for (const Rect& rect : rects) {
    const Rect r = Cut(rect);
    if (r.IsEmpty()) continue;
    const std::size_t offset = static_cast<std::size_t>(r.left) * m_bytesPerPixel;
    const std::size_t bytes = static_cast<std::size_t>(r.Width()) * m_bytesPerPixel;
    for (int y = r.top; y < r.bottom; ++y) std::memcpy(CopyRow(y) + offset, picture.Row(y) + offset, bytes);
  }
}

void CKeptPicture::PutBack(const PixelBuffer& picture, const Rect& rect) const {
  if (!IsKept()) return;
  const Rect r = Cut(rect);
  if (r.IsEmpty()) return;
  const std::size_t offset = static_cast<std::size_t>(r.left) * m_bytesPerPixel;
  const std::size_t bytes = static_cast<std::size_t>(r.Width()) * m_bytesPerPixel;
  for (int y = r.top; y < r.bottom; ++y) std::memcpy(picture.Row(y) + offset, CopyRow(y) + offset, bytes);
}

bool CKeptPicture::Matches(const PixelBuffer& picture) const {
  if (!IsKept()) return false;
  for (int y = 0; y < m_height; ++y) {
    if (std::memcmp(picture.Row(y), CopyRow(y), m_pitch) != 0) return false;
  }
  return true;
}
