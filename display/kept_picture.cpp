/*
 * Finds which parts of a picture changed by comparing its rows with stored bytes, and reports them
 * as rectangles. CKeptPicture holds a full copy, which TakeChanges updates as it compares.
 * CShownPicture holds only the pixels of a few rectangles and reads the rest from the CKeptPicture
 * passed in, so its answers follow that copy's present contents. Both share DifferingSpan, which
 * narrows a row to its changed pixels, and AddChangedRows, which joins such rows into rectangles.
 */
#include "display/kept_picture.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows are compared in large blocks, then in small ones within the first
// (or last) large block that differs, to find where they differ with few
// calls and each byte looked at about once.
constexpr std::size_t kLargeBlock = 512;
constexpr std::size_t kBlock = 64;

// The first byte in which a and b differ, or n.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  // With n = 1000 and the first difference at byte 700, the block 0-511 matches and the 488 bytes
  // left do not. The small steps then pass 512 and 576, stop at 640, and the byte loop ends at
  // 700.
  std::size_t i = 0;
  // Large blocks, the last one (or a short row) as long as what is left: a
  // row that did not change is one comparison in most screens.
  while (i < n) {
    const std::size_t length = std::min(kLargeBlock, n - i);
    if (std::memcmp(a + i, b + i, length) != 0) break;
    i += length;
  }
  if (i == n) return n;
  while (i + kBlock <= n && std::memcmp(a + i, b + i, kBlock) == 0) i += kBlock;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// One past the last byte in which a and b differ, at least `from` (where
// they are known to differ).
std::size_t LastDifferenceEnd(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::size_t from) {
  std::size_t end = n;
  // The bound keeps each block compared at or above `from`, so the search stops there even when
  // all the bytes after it match.
  while (end >= from + kLargeBlock && std::memcmp(a + end - kLargeBlock, b + end - kLargeBlock, kLargeBlock) == 0) {
    end -= kLargeBlock;
  }
  while (end >= from + kBlock && std::memcmp(a + end - kBlock, b + end - kBlock, kBlock) == 0) end -= kBlock;
  while (end > from && a[end - 1] == b[end - 1]) --end;
  return end;
}

// Pixels [first, end) of the n-byte rows a and b holding every byte in which
// they differ; false when none does.
bool DifferingSpan(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::size_t pixel, std::size_t* first,
                   std::size_t* end) {
  // Byte positions are rounded outwards to whole pixels: with 2-byte pixels and only byte 5
  // differing, first is 5 / 2 = 2 and end is (6 + 1) / 2 = 3, which is pixel 2 alone.
  const std::size_t from = FirstDifference(a, b, n);
  if (from == n) return false;
  *first = from / pixel;
  *end = (LastDifferenceEnd(a, b, n, from + 1) + pixel - 1) / pixel;
  return true;
}

// Adds to `changed` the rows of r for which `rowChanged(y, &first, &end)`
// answers true, changed rows close together joined into one rectangle as
// wide as all of them.
template <class RowChanged>
void AddChangedRows(const Rect& r, RowChanged rowChanged, CDirtyRectList* changed) {
  bool open = false;
  Rect run{0, 0, 0, 0};
  for (int y = r.top; y < r.bottom; ++y) {
    int first = 0, end = 0;
    if (!rowChanged(y, &first, &end)) continue;
    // run.bottom is one past the last changed row, so the difference counts the unchanged rows
    // between. After a change in row 10 bottom is 11: a change in row 19 leaves 8 rows between and
    // joins, one in row 20 leaves 9 and starts a new rectangle.
    if (open && y - run.bottom > CKeptPicture::kJoinedRows) {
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
  // The loop adds a run only when a later one begins, so the last one is still open here.
  if (open) changed->Add(run.left, run.top, run.right, run.bottom, kDisplayDirtyRects);
}

}  // namespace

bool CKeptPicture::TakeRow(const PixelBuffer& picture, int y, int left, int right, int* first, int* end) {
  const std::size_t offset = static_cast<std::size_t>(left) * m_bytesPerPixel;
  const std::size_t bytes = static_cast<std::size_t>(right - left) * m_bytesPerPixel;
  const std::uint8_t* now = picture.Row(y) + offset;
  std::uint8_t* kept = CopyRow(y) + offset;
  const std::size_t pixel = static_cast<std::size_t>(m_bytesPerPixel);
  std::size_t firstPixel = 0, endPixel = 0;
  if (!DifferingSpan(now, kept, bytes, pixel, &firstPixel, &endPixel)) return false;
  // Bytes outside the span are already equal, so copying the span alone makes the kept row match
  // the picture.
  std::memcpy(kept + firstPixel * pixel, now + firstPixel * pixel, (endPixel - firstPixel) * pixel);
  *first = left + static_cast<int>(firstPixel);
  *end = left + static_cast<int>(endPixel);
  return true;
}

void CKeptPicture::TakeChanges(const PixelBuffer& picture, int w, int h, int bytesPerPixel,
                               std::span<const Rect> where, CDirtyRectList* changed) {
  if (w <= 0 || h <= 0 || bytesPerPixel <= 0) return;
  // Forget empties the bytes but leaves the sizes, so IsKept has to be tested besides them.
  if (!IsKept() || w != m_width || h != m_height || bytesPerPixel != m_bytesPerPixel) {
    m_width = w;
    m_height = h;
    m_bytesPerPixel = bytesPerPixel;
    // The copy's rows are packed without padding, whatever the distance between the picture's own
    // rows.
    m_pitch = static_cast<std::size_t>(w) * bytesPerPixel;
    m_bytes.resize(m_pitch * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) std::memcpy(CopyRow(y), picture.Row(y), m_pitch);
    changed->Add(0, 0, w, h, kDisplayDirtyRects);
    return;
  }
  // The rectangles may overlap: a row's changes go into the copy as they are found, so a second
  // rectangle over the same pixels finds them equal and does not report them again.
  for (const Rect& area : where) {
    const Rect r = Cut(area);
    if (r.IsEmpty()) continue;
    AddChangedRows(
        r, [&](int y, int* first, int* end) { return TakeRow(picture, y, r.left, r.right, first, end); }, changed);
  }
}

Rect CKeptPicture::Cut(const Rect& rect) const {
  return Intersect(rect, Rect{0, 0, m_width, m_height});
}

void CKeptPicture::PutBack(const PixelBuffer& picture, const Rect& rect) const {
  if (!IsKept()) return;
  // Cutting first keeps the offsets and row numbers below inside the copy, even for a rectangle
  // that reaches past its edges.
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

// --- what the screen shows ---------------------------------------------------

void CShownPicture::Forget() {
  m_known = false;
  m_rects.clear();
  m_starts.clear();
  m_pixels.clear();
}

void CShownPicture::ShownRow(const CKeptPicture& kept, int y, int left, int right, std::uint8_t* row) const {
  const std::size_t pixel = static_cast<std::size_t>(m_bytesPerPixel);
  // The row starts as the kept copy, and the held pixels are then laid over it where a rectangle
  // crosses it. Overlapping rectangles agree, since Take reads them all from one picture.
  std::memcpy(row, kept.CopyRow(y) + static_cast<std::size_t>(left) * pixel,
              static_cast<std::size_t>(right - left) * pixel);
  for (std::size_t i = 0; i < m_rects.size(); ++i) {
    const Rect& h = m_rects[i];
    const int from = std::max(left, h.left), to = std::min(right, h.right);
    if (y < h.top || y >= h.bottom || from >= to) continue;
    // Held pixels are packed by the rectangle's own width. For one 4 pixels wide with left = 10,
    // column 12 in its third row lies 2 * 4 + 2 = 10 pixels after its start.
    const std::uint8_t* held = m_pixels.data() + m_starts[i] +
                               (static_cast<std::size_t>(y - h.top) * h.Width() + (from - h.left)) * pixel;
    std::memcpy(row + static_cast<std::size_t>(from - left) * pixel, held, static_cast<std::size_t>(to - from) * pixel);
  }
}

void CShownPicture::AddDifferences(const CKeptPicture& kept, const PixelBuffer& picture, std::span<const Rect> where,
                                   CDirtyRectList* changed) const {
  // Adds nothing when the shown state is unknown, so an empty result does not mean that the screen
  // is up to date; IsKnown tells the two apart.
  if (!m_known || !kept.IsKept() || kept.BytesPerPixel() != m_bytesPerPixel) return;
  const std::size_t pixel = static_cast<std::size_t>(m_bytesPerPixel);
  for (const Rect& area : where) {
    const Rect r = kept.Cut(area);
    if (r.IsEmpty()) continue;
    // m_row is scratch space that const methods write to, so two threads cannot use one object at
    // the same time, even through const calls.
    m_row.resize(static_cast<std::size_t>(r.Width()) * pixel);
    AddChangedRows(
        r,
        [&](int y, int* first, int* end) {
          // Unlike TakeRow, this only compares: the shown state stays as it was until Take is
          // called.
          ShownRow(kept, y, r.left, r.right, m_row.data());
          std::size_t from = 0, to = 0;
          if (!DifferingSpan(picture.Row(y) + r.left * pixel, m_row.data(), m_row.size(), pixel, &from, &to)) {
            return false;
          }
          *first = r.left + static_cast<int>(from);
          *end = r.left + static_cast<int>(to);
          return true;
        },
        changed);
  }
}

void CShownPicture::Take(const CKeptPicture& kept, const PixelBuffer& picture, std::span<const Rect> hooksDrew) {
  // Rectangles held from the present before must go first, or ShownRow would lay their old pixels
  // over the new copy. Without a kept copy the state then stays unknown.
  Forget();
  if (!kept.IsKept()) return;
  m_known = true;
  m_bytesPerPixel = kept.BytesPerPixel();
  const std::size_t pixel = static_cast<std::size_t>(m_bytesPerPixel);
  for (const Rect& rect : hooksDrew) {
    const Rect r = kept.Cut(rect);
    if (r.IsEmpty()) continue;
    m_rects.push_back(r);
    // Noted before the pixels are appended, so it is the byte where this rectangle begins: after a
    // first one of 4 x 3 pixels at 2 bytes each, the second starts at 24.
    m_starts.push_back(m_pixels.size());
    const std::size_t bytes = static_cast<std::size_t>(r.Width()) * pixel;
    for (int y = r.top; y < r.bottom; ++y) {
      const std::uint8_t* from = picture.Row(y) + static_cast<std::size_t>(r.left) * pixel;
      m_pixels.insert(m_pixels.end(), from, from + bytes);
    }
  }
}

bool CShownPicture::Matches(const CKeptPicture& kept, const PixelBuffer& picture) const {
  if (!m_known || !kept.IsKept()) return false;
  const std::size_t bytes = static_cast<std::size_t>(kept.Width()) * m_bytesPerPixel;
  m_row.resize(bytes);
  for (int y = 0; y < kept.Height(); ++y) {
    // Each full row is rebuilt from the copy and the held pixels, so a change outside any recorded
    // rectangle is found as well.
    ShownRow(kept, y, 0, kept.Width(), m_row.data());
    if (std::memcmp(picture.Row(y), m_row.data(), bytes) != 0) return false;
  }
  return true;
}
