// The one way every transition effect draws: pieces of the picture (source
// rectangles) placed on the target by the blit mode. Pieces are cut to the
// picture here, so no effect can read outside it however far its arithmetic
// throws a piece; the target's own clipping takes care of the destination.
//
// Pieces that continue one another along a row (same rows of the picture,
// next columns, next place on the target) are drawn as one: every blit mode
// works pixel by pixel, so the picture is the same, and dissolves and ordered
// patterns at 800 x 600 need a fraction of the calls.
#pragma once

#include <cstdint>

#include "blit/core/geometry.h"
#include "display/image.h"

struct TransitionArgs {
  CImage* target = nullptr;
  CImage* image = nullptr;
  int x = 0;
  int y = 0;
  int progress = 0;
  int blitMode = 0;
  int modeParam = 0;
  const Rect* clip = nullptr;
};

// Draws one source rectangle of the picture at (x, y) of the target by the
// blit mode, stretched to dstSize when it is not null. 0 for a mode that
// draws nothing.
int DrawByBlitMode(const TransitionArgs& a, int x, int y, const Rect* srcRect, const Size* dstSize);

class TransitionCanvas {
 public:
  explicit TransitionCanvas(const TransitionArgs& args);
  ~TransitionCanvas() { Flush(); }
  TransitionCanvas(const TransitionCanvas&) = delete;
  TransitionCanvas& operator=(const TransitionCanvas&) = delete;

  const TransitionArgs& Args() const { return m_args; }
  int W() const { return m_w; }
  int H() const { return m_h; }
  int P() const { return m_args.progress; }

  // The picture's rectangle {left, top, right, bottom} drawn with its top-left
  // corner at (X + dx, Y + dy): cut to the picture (a cut at the left or top
  // moves the place with it), nothing when nothing is left.
  void Piece(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, std::int64_t dx,
             std::int64_t dy);
  // A piece stretched to width x height at (X + dx, Y + dy); nothing unless
  // the rectangle lies inside the picture and both sides are positive.
  void Stretch(const Rect& src, std::int64_t dx, std::int64_t dy, std::int64_t width, std::int64_t height);
  // The whole picture at (X, Y).
  void Whole() { Piece(0, 0, m_w, m_h, 0, 0); }
  // Draws the piece still held for joining.
  void Flush();

 private:
  TransitionArgs m_args;
  int m_w = 0;
  int m_h = 0;
  bool m_pending = false;
  Rect m_src;   // the held piece
  Point m_dst;  // its place on the target
};
