// What the effect files share: the tables they read, the way they walk the
// picture, and the view that lets one routine serve an effect over rows and
// its twin over columns. Not for use outside shell/transitions.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "blit/polygon/cos_table.h"
#include "shell/transitions/transition_canvas.h"
#include "shell/transitions/transition_tables.h"

namespace transition {

// The pieces of one effect for 0 < progress < 256 on a picture of positive
// size; the effect's result.
using Pieces = int (*)(TransitionCanvas& canvas);

// Effects 0-35 and 36-82, by id.
extern const Pieces kPiecesFrom0[36];
extern const Pieces kPiecesFrom36[47];

inline std::int64_t Cos(std::int64_t angle) { return CosOfAngle(static_cast<std::int32_t>(angle & 511)); }
inline std::int64_t Sin(std::int64_t angle) { return Cos(angle - 128); }
inline std::int64_t R(std::int64_t i) { return g_TransitionRandomTable[i & 255]; }

// Square roots and the factors built on them are worked out in double and
// then cut to whole pixels.
inline double Sqrt(double x) { return std::sqrt(std::max(x, 0.0)); }
inline std::int64_t Floor(double x) { return static_cast<std::int64_t>(std::floor(x)); }

// Calls f(left, top) for the blocks of bw x bh covering the picture, row by
// row, left to right (the order in which random draws are made).
template <class F>
void ForEachBlock(int w, int h, int bw, int bh, F&& f) {
  for (int top = 0; top < h; top += bh) {
    for (int left = 0; left < w; left += bw) f(left, top);
  }
}

// The canvas, or the canvas with x and y exchanged: an effect written for
// rows (columns) draws its twin over columns (rows) through the exchanged view.
class View {
 public:
  View(TransitionCanvas& canvas, bool exchanged) : m_canvas(canvas), m_exchanged(exchanged) {}

  int W() const { return m_exchanged ? m_canvas.H() : m_canvas.W(); }
  int H() const { return m_exchanged ? m_canvas.W() : m_canvas.H(); }
  int P() const { return m_canvas.P(); }
  // Where the picture's left edge lands on the target, and the target's width.
  int OriginX() const { return m_exchanged ? m_canvas.Args().y : m_canvas.Args().x; }
  int TargetW() const {
    int tw = 0, th = 0;
    m_canvas.Args().target->GetSize(&tw, &th);
    return m_exchanged ? th : tw;
  }

  void Piece(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t dx,
             std::int64_t dy) {
    if (m_exchanged) {
      m_canvas.Piece(top, left, bottom, right, dy, dx);
    } else {
      m_canvas.Piece(left, top, right, bottom, dx, dy);
    }
  }
  void Stretch(const Rect& src, std::int64_t dx, std::int64_t dy, std::int64_t width, std::int64_t height) {
    if (m_exchanged) {
      m_canvas.Stretch(Rect{src.top, src.left, src.bottom, src.right}, dy, dx, height, width);
    } else {
      m_canvas.Stretch(src, dx, dy, width, height);
    }
  }

 private:
  TransitionCanvas& m_canvas;
  bool m_exchanged;
};

}  // namespace transition
