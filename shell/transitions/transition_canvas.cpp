/*
 * Carries out the drawing for the effects. Pieces are cut to the picture, moved to the target
 * position and held back while neighbours can still join them, which saves blits for effects that
 * work in single columns or small blocks. One joined piece at most is pending; a piece that does
 * not fit on, a stretch or an explicit Flush sends it out through DrawByBlitMode, so drawing order
 * is kept.
 */
#include "shell/transitions/transition_canvas.h"

#include <algorithm>

namespace {

// Places further than this from the origin lie off every target; skipping
// them keeps every coordinate handed on well inside 32 bits.
constexpr std::int64_t kFarOff = std::int64_t{1} << 30;

bool OnAnyTarget(std::int64_t x, std::int64_t y) { return x > -kFarOff && x < kFarOff && y > -kFarOff && y < kFarOff; }

}  // namespace

int DrawByBlitMode(const TransitionArgs& a, int x, int y, const Rect* srcRect, const Size* dstSize) {
  switch (a.blitMode) {
    case 0: return a.target->Blt(a.image, x, y, srcRect, dstSize, a.clip);
    case 1: return a.target->BltKeyed(a.image, x, y, srcRect, dstSize, a.clip);
    case 2: return a.target->BltSrcAlphaOpacity(a.image, x, y, a.modeParam, srcRect, dstSize, a.clip);
    case 3: return a.target->DrawOpaque(a.image, x, y, srcRect, dstSize, a.clip);
    default: return 0;
  }
}

TransitionCanvas::TransitionCanvas(const TransitionArgs& args) : m_args(args) {
  m_args.image->GetSize(&m_w, &m_h);
  // With negative sizes raised to 0, a test for 0 is enough to detect an empty picture.
  m_w = std::max(m_w, 0);
  m_h = std::max(m_h, 0);
}

void TransitionCanvas::Piece(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                             std::int64_t dx, std::int64_t dy) {
  if (left < 0) {
    // Cutting the left edge moves the destination by the same amount: left -3 with dx 10 becomes
    // left 0 with dx 13, so the remaining pixels keep their place.
    dx -= left;
    left = 0;
  }
  if (top < 0) {
    dy -= top;
    top = 0;
  }
  right = std::min<std::int64_t>(right, m_w);
  bottom = std::min<std::int64_t>(bottom, m_h);
  if (left >= right || top >= bottom) return;
  const std::int64_t x = m_args.x + dx, y = m_args.y + dy;
  if (!OnAnyTarget(x, y)) return;

  const Rect src{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
                 static_cast<std::int32_t>(bottom)};
  const Point dst{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  // Joins only to the right, and only when rows, source columns and target columns all continue
  // without a gap: columns 4 and 5 opened side by side become one blit.
  if (m_pending && src.top == m_src.top && src.bottom == m_src.bottom && src.left == m_src.right &&
      dst.y == m_dst.y && dst.x == m_dst.x + m_src.Width()) {
    m_src.right = src.right;
    return;
  }
  Flush();
  m_pending = true;
  m_src = src;
  m_dst = dst;
}

void TransitionCanvas::Stretch(const Rect& src, std::int64_t dx, std::int64_t dy, std::int64_t width,
                               std::int64_t height) {
  // Unlike a piece, a source reaching outside the picture is dropped whole, since cutting it would
  // change the scale.
  if (src.left < 0 || src.top < 0 || src.right > m_w || src.bottom > m_h || src.IsEmpty()) return;
  if (width <= 0 || height <= 0 || width >= kFarOff || height >= kFarOff) return;
  const std::int64_t x = m_args.x + dx, y = m_args.y + dy;
  if (!OnAnyTarget(x, y)) return;
  Flush();
  const Size size{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  DrawByBlitMode(m_args, static_cast<int>(x), static_cast<int>(y), &src, &size);
}

// Effects that go on to alter the target itself, such as the mosaic, must call this first or the
// pending piece would be drawn over their result.
void TransitionCanvas::Flush() {
  if (!m_pending) return;
  m_pending = false;
  DrawByBlitMode(m_args, m_dst.x, m_dst.y, &m_src, nullptr);
}
