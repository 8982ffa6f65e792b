// Effects 0-35: mirrors, bulges, jitter, dissolves, growing squares, combs,
// torn wipes, waves, discs and growing grids.
#include "platform/app/random.h"
#include "shell/transitions/transition_effects.h"

namespace transition {
namespace {

// 0, 1: every column drawn at its mirrored place.
int MirrorColumns(TransitionCanvas& c) {
  for (int col = 0; col < c.W(); ++col) c.Piece(col, 0, col + 1, c.H(), c.W() - 1 - col, 0);
  return 0;
}

// 2: every row drawn at its mirrored place.
int MirrorRows(TransitionCanvas& c) {
  for (int row = 0; row < c.H(); ++row) c.Piece(0, row, c.W(), row + 1, 0, c.H() - 1 - row);
  return 0;
}

// 3 (rows), 4 (columns): each line stretched about its middle by a factor that
// is largest for the middle lines and shrinks to 1 as the progress grows.
int Bulge(View v) {
  const int w = v.W(), h = v.H();
  for (int r = 0; r < h; ++r) {
    const double f = 1.0 + 2.0 * static_cast<double>(Cos(r * 256 / h - 128)) * (256 - v.P()) / 256.0 / 65536.0;
    const auto width = static_cast<std::int64_t>(f * w);
    const auto shift = static_cast<std::int64_t>((f - 1.0) * (w / 2));
    v.Stretch(Rect{0, r, w, r + 1}, -shift, r, width, 1);
  }
  return 0;
}

// 5: every row moved sideways by a random amount below 256 - p, centred.
int RowJitter(TransitionCanvas& c) {
  const int range = 256 - c.P();
  for (int row = 0; row < c.H(); ++row) {
    c.Piece(0, row, c.W(), row + 1, ShellRand() % range - range / 2, row);
  }
  return 0;
}

// 6: 4 x 2 cells that, while the progress is below a random threshold, show
// pixels from a little right of and below their own place.
int JitteredCells(TransitionCanvas& c) {
  const int w = c.W(), h = c.H(), p = c.P();
  const int reach = p <= 127 ? 10 : p <= 199 ? 6 : p <= 229 ? 4 : 2;
  ForEachBlock(w, h, 4, 2, [&](int left, int top) {
    if (p < (ShellRand() & 255)) {
      int mx = ShellRand() % reach;
      int my = ShellRand() % reach;
      if (left + mx + std::min(4, w - left) > w) mx = 0;
      if (top + my + std::min(2, h - top) > h) my = 0;
      c.Piece(left + mx, top + my, left + mx + 4, top + my + 2, left, top);
    } else {
      c.Piece(left, top, left + 4, top + 2, left, top);
    }
  });
  return 0;
}

// 7-11: 4 x 2 cells drawn when their threshold reaches a random byte; the
// threshold favours one side of the picture in 8-11.
template <class Threshold>
int Dissolve(TransitionCanvas& c, Threshold threshold) {
  ForEachBlock(c.W(), c.H(), 4, 2, [&](int left, int top) {
    if (threshold(left, top) >= (ShellRand() & 255)) c.Piece(left, top, left + 4, top + 2, left, top);
  });
  return 0;
}

int DissolveEverywhere(TransitionCanvas& c) {
  return Dissolve(c, [p = c.P()](int, int) { return p; });
}
int DissolveFromTop(TransitionCanvas& c) {
  return Dissolve(c, [&](int, int r) { return (c.H() - r - 1) * 256 / c.H() + 2 * c.P() - 256; });
}
int DissolveFromBottom(TransitionCanvas& c) {
  return Dissolve(c, [&](int, int r) { return r * 256 / c.H() + 2 * c.P() - 256; });
}
int DissolveFromLeft(TransitionCanvas& c) {
  return Dissolve(c, [&](int col, int) { return (c.W() - col - 1) * 256 / c.W() + 2 * c.P() - 256; });
}
int DissolveFromRight(TransitionCanvas& c) {
  return Dissolve(c, [&](int col, int) { return col * 256 / c.W() + 2 * c.P() - 256; });
}

// 12-16: a square growing from the centre or from a corner.
int SquareSide(const TransitionCanvas& c) { return c.P() * std::max(c.W(), c.H()) >> 8; }

int CentreSquare(TransitionCanvas& c) {
  const int s = SquareSide(c);
  const int left = std::max(0, (c.W() >> 1) - (s >> 1)), top = std::max(0, (c.H() >> 1) - (s >> 1));
  c.Piece(left, top, left + s, top + s, left, top);
  return 0;
}

template <bool Right, bool Bottom>
int CornerSquare(TransitionCanvas& c) {
  const int s = SquareSide(c);
  const int left = Right ? c.W() - s : 0, top = Bottom ? c.H() - s : 0;
  c.Piece(left, top, left + s, top + s, left, top);
  return 0;
}

// The leading n pixels of line r, and the trailing n.
void Leading(View& v, int r, std::int64_t n) { v.Piece(0, r, std::min<std::int64_t>(n, v.W()), r + 1, 0, r); }
void Trailing(View& v, int r, std::int64_t n) { v.Piece(v.W() - n, r, v.W(), r + 1, v.W() - n, r); }

// 17 (rows), 18 (columns): even lines grow from their start, odd ones from their end.
int Comb(View v) {
  const std::int64_t e = std::int64_t{v.P()} * v.W() >> 8;
  for (int r = 0; r < v.H(); ++r) {
    if (r % 2 == 0) {
      Leading(v, r, e);
    } else {
      Trailing(v, r, e + 1);
    }
  }
  return 0;
}

// 19 (rows), 20 (columns): lines 0 and 2 of every four comb in during the
// first half, lines 1 and 3 during the second.
int TwoPhaseComb(View v) {
  const std::int64_t e = std::int64_t{v.P()} * v.W() >> 7;
  const std::int64_t f = std::int64_t{v.P() - 128} * v.W() >> 7;
  for (int r = 0; r < v.H(); ++r) {
    switch (r % 4) {
      case 0: Leading(v, r, e); break;
      case 2: Trailing(v, r, e + 1); break;
      case 1:
        if (v.P() > 128) Leading(v, r, f);
        break;
      default:
        if (v.P() > 128) Trailing(v, r, f + 1);
        break;
    }
  }
  return 0;
}

// 21: 2 x 2 cells drawn as a random ring grows out of the centre.
int CircularDissolve(TransitionCanvas& c) {
  const int w = c.W(), h = c.H();
  const int reach = c.P() * (w + h) >> 8;
  ForEachBlock(w, h, 2, 2, [&](int left, int top) {
    const double dx = 2.0 * left - w, dy = 2.0 * top - h;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (reach - distance >= (ShellRand() & 255)) c.Piece(left, top, left + 2, top + 2, left, top);
  });
  return 0;
}

// 22, 23: a wipe whose edge is six rows thrown sideways.
void TornEdgeShifts(int w, int shifts[6]) {
  const int values[6] = {-(w / 9), w / 9, -(2 * w / 9), 2 * w / 9, -(w / 3), w / 3};
  std::copy(values, values + 6, shifts);
}

int TornWipeDown(TransitionCanvas& c) {
  const int w = c.W(), h = c.H(), s = c.P() * h >> 8;
  int shifts[6];
  TornEdgeShifts(w, shifts);
  c.Piece(0, 0, w, s, 0, 0);
  for (int k = 0; k < 6 && s + k < h; ++k) c.Piece(0, s + k, w, s + k + 1, shifts[k], s + k);
  return 0;
}

int TornWipeUp(TransitionCanvas& c) {
  const int w = c.W(), h = c.H(), s = c.P() * h >> 8;
  int shifts[6];
  TornEdgeShifts(w, shifts);
  c.Piece(0, h - s, w, h, 0, h - s);
  for (int k = 0; k < 6 && h - s - 1 - k >= 0; ++k) {
    const int row = h - s - 1 - k;
    c.Piece(0, row, w, row + 1, shifts[k], row);
  }
  return 0;
}

// 24-27: rows swayed sideways by a cosine wave that flattens out.
template <int Amplitude, class Angle>
int Wave(TransitionCanvas& c, Angle angle) {
  for (int row = 0; row < c.H(); ++row) {
    c.Piece(0, row, c.W(), row + 1, Cos(angle(row)) * (255 - c.P()) * Amplitude >> 16, row);
  }
  return 0;
}

// 28, 29: a half disc growing from the middle of the top (bottom) edge.
std::int64_t HalfDiscTurn(const TransitionCanvas& c) {
  const double w = c.W(), h = c.H();
  return c.P() * Floor(2.0 * Sqrt(h * h + w * w / 4.0));
}

// The centred span of the given width on row r.
void CentredSpan(TransitionCanvas& c, int r, std::int64_t width) {
  const std::int64_t left = std::max<std::int64_t>(0, (c.W() / 2) - width / 2);
  c.Piece(left, r, left + width, r + 1, left, r);
}

int HalfDiscFromTop(TransitionCanvas& c) {
  const std::int64_t turn = HalfDiscTurn(c);
  if (turn < 512) return 0;
  const double d = static_cast<double>(turn >> 8);
  for (std::int64_t r = 0; r < (turn >> 9) && r < c.H(); ++r) {
    CentredSpan(c, static_cast<int>(r), Floor(2.0 * Sqrt(d * d / 4.0 - static_cast<double>(r * r))));
  }
  return 0;
}

int HalfDiscFromBottom(TransitionCanvas& c) {
  const std::int64_t turn = HalfDiscTurn(c);
  if (turn < 512) return 0;
  const double d = static_cast<double>(turn >> 8);
  for (std::int64_t k = 1; k < (turn >> 9) && k <= c.H(); ++k) {
    CentredSpan(c, static_cast<int>(c.H() - k), Floor(2.0 * Sqrt(d * d / 4.0 - static_cast<double>(k * k))));
  }
  return 0;
}

// Calls f(row, k) for the rows r of a disc of diameter d centred on the
// picture's middle row, with k = r - h / 2.
template <class F>
void DiscRows(const TransitionCanvas& c, std::int64_t d, F&& f) {
  const std::int64_t middle = c.H() / 2;
  const std::int64_t first = std::max<std::int64_t>(0, middle - d / 2);
  const std::int64_t end = std::min<std::int64_t>(c.H(), middle + d / 2);
  for (std::int64_t r = first; r < end; ++r) f(static_cast<int>(r), r - middle);
}

// 30, 31: a half disc growing from the middle of the left (right) edge.
template <bool FromRight>
int HalfDiscFromSide(TransitionCanvas& c) {
  const double w = c.W(), h = c.H();
  const std::int64_t d = c.P() * Floor(2.0 * Sqrt(w * w + h * h / 4.0)) >> 8;
  const double quarter = static_cast<double>(d) * static_cast<double>(d) / 4.0;
  DiscRows(c, d, [&](int r, std::int64_t k) {
    const std::int64_t width = std::min<std::int64_t>(c.W(), Floor(Sqrt(quarter - static_cast<double>(k * k))));
    const std::int64_t left = FromRight ? c.W() - width : 0;
    c.Piece(left, r, left + width, r + 1, left, r);
  });
  return 0;
}

// 32: a disc growing from the centre.
int Disc(TransitionCanvas& c) {
  const std::int64_t d = std::int64_t{c.P()} * (c.W() + c.H()) >> 8;
  const double quarter = static_cast<double>(d) * static_cast<double>(d) / 4.0;
  DiscRows(c, d, [&](int r, std::int64_t k) {
    CentredSpan(c, r, Floor(2.0 * Sqrt(quarter - static_cast<double>(k * k))));
  });
  return 0;
}

// 33-35: squares growing at every point of a grid.
template <int Grid, int Shift>
int GrowingSquares(TransitionCanvas& c) {
  const int side = c.P() >> Shift;
  if (side == 0) return 0;
  ForEachBlock(c.W(), c.H(), Grid, Grid, [&](int left, int top) {
    c.Piece(left, top, left + side, top + side, left, top);
  });
  return 0;
}

}  // namespace

const Pieces kPiecesFrom0[36] = {
    MirrorColumns,
    MirrorColumns,
    MirrorRows,
    [](TransitionCanvas& c) { return Bulge(View(c, false)); },
    [](TransitionCanvas& c) { return Bulge(View(c, true)); },
    RowJitter,
    JitteredCells,
    DissolveEverywhere,
    DissolveFromTop,
    DissolveFromBottom,
    DissolveFromLeft,
    DissolveFromRight,
    CentreSquare,
    CornerSquare<false, false>,
    CornerSquare<true, false>,
    CornerSquare<false, true>,
    CornerSquare<true, true>,
    [](TransitionCanvas& c) { return Comb(View(c, false)); },
    [](TransitionCanvas& c) { return Comb(View(c, true)); },
    [](TransitionCanvas& c) { return TwoPhaseComb(View(c, false)); },
    [](TransitionCanvas& c) { return TwoPhaseComb(View(c, true)); },
    CircularDissolve,
    TornWipeDown,
    TornWipeUp,
    [](TransitionCanvas& c) { return Wave<2>(c, [](int r) { return r; }); },
    [](TransitionCanvas& c) { return Wave<2>(c, [](int r) { return r + 256; }); },
    [](TransitionCanvas& c) { return Wave<1>(c, [](int r) { return (r & 63) * 8; }); },
    [](TransitionCanvas& c) { return Wave<1>(c, [](int r) { return r * 8 - 256; }); },
    HalfDiscFromTop,
    HalfDiscFromBottom,
    HalfDiscFromSide<false>,
    HalfDiscFromSide<true>,
    Disc,
    GrowingSquares<4, 6>,
    GrowingSquares<8, 5>,
    GrowingSquares<16, 4>,
};

}  // namespace transition
