// Effects 36-82: blinds, slanted stripes, ordered patterns, the cross-fade,
// blocks flying in, scattering and turning, falling cells, settling blocks,
// mosaic, inversion, staggered strips and stretched-edge wipes.
#include "blit/polygon/rotate_scale.h"
#include "shell/transitions/transition_effects.h"

namespace transition {
namespace {

// 36-43, in the column form (the row form is the exchanged view): column c
// opens when the progress's step reaches its place in a band of 2^Bits.
template <int Bits, bool Reversed>
int Blinds(View v) {
  constexpr int kMask = (1 << Bits) - 1;
  const int step = v.P() >> (8 - Bits);
  for (int col = 0; col < v.W(); ++col) {
    const int place = Reversed ? kMask - (col & kMask) : (col & kMask);
    if (step >= place) v.Piece(col, 0, col + 1, v.H(), col, 0);
  }
  return 0;
}

// 44, 45: spans of every row opening on a grid that slants one pixel a row.
template <int Period, int Shift>
int SlantedStripes(TransitionCanvas& c) {
  const int width = c.P() >> Shift;
  if (width == 0) return 0;
  for (int row = 0; row < c.H(); ++row) {
    for (int left = -(row % (Period - 1)); left < c.W(); left += Period) {
      c.Piece(left, row, left + width, row + 1, left, row);
    }
  }
  return 0;
}

// 46-53: blocks of Size x Size drawn in the order of a 4 x 4 table.
using OrderTable = int[4][4];
constexpr OrderTable kSpiralIn = {{0, 1, 2, 3}, {11, 12, 13, 4}, {10, 15, 14, 5}, {9, 8, 7, 6}};
constexpr OrderTable kSpiralOut = {{6, 7, 8, 9}, {5, 0, 1, 10}, {4, 3, 2, 11}, {15, 14, 13, 12}};

template <int Size, const OrderTable& Order>
int OrderedBlocks(TransitionCanvas& c) {
  const int step = c.P() >> 4;
  ForEachBlock(c.W(), c.H(), Size, Size, [&](int left, int top) {
    if (step >= Order[(top / Size) & 3][(left / Size) & 3]) c.Piece(left, top, left + Size, top + Size, left, top);
  });
  return 0;
}

// 54: the whole picture blended in with the progress as its alpha.
int CrossFade(TransitionCanvas& c) {
  const TransitionArgs& a = c.Args();
  const int p = c.P();
  switch (a.blitMode) {
    case 0: a.target->BltAlpha(a.image, a.x, a.y, p, nullptr, nullptr, a.clip); return 0;
    case 1: a.target->BltAlphaKeyed(a.image, a.x, a.y, p, nullptr, nullptr, a.clip); return 0;
    case 2: a.target->BltSrcAlphaOpacity(a.image, a.x, a.y, p, nullptr, nullptr, a.clip); return 0;
    case 3: a.target->Draw(a.image, a.x, a.y, p, nullptr, nullptr, a.clip); return 0;
    default: return -1;
  }
}

// The distance the flying blocks still have to go, and the angle they have
// still to turn (one whole turn at progress 0).
std::int64_t Travel(const TransitionCanvas& c) {
  const std::int64_t sum = c.W() + c.H();
  return sum - (c.P() * sum >> 8);
}
std::int64_t Turn(const TransitionCanvas& c) { return 2 * (256 - c.P()); }

// The block's offset from the picture's centre.
struct Offset {
  std::int64_t u;
  std::int64_t v;
};
Offset FromCentre(const TransitionCanvas& c, int left, int top) { return {left - c.W() / 2, top - c.H() / 2}; }

// The same direction at length 256 (unchanged at the centre itself).
Offset UnitDirection(Offset o) {
  const std::int64_t t = Floor(Sqrt(static_cast<double>(o.u * o.u + o.v * o.v)));
  if (t == 0) return o;
  return {o.u * 256 / t, o.v * 256 / t};
}

// 55: 4 x 2 blocks coming in from below right by random distances.
int BlocksFlyingIn(TransitionCanvas& c) {
  const std::int64_t travel = Travel(c);
  ForEachBlock(c.W(), c.H(), 4, 2, [&](int left, int top) {
    c.Piece(left, top, left + 4, top + 2, left + (travel * R(left + top) >> 8),
            top + (travel * R(left + top + 1) >> 8));
  });
  return 0;
}

// 56-58: blocks flying in from every direction out of the centre by random
// distances; 58 swings them on the way.
template <int BlockW, bool Swing>
int BlockScatter(TransitionCanvas& c) {
  const std::int64_t travel = Travel(c);
  const std::int64_t swingX = Cos(-2 * c.P()), swingY = Cos(-2 * c.P() - 128);
  ForEachBlock(c.W(), c.H(), BlockW, 2, [&](int left, int top) {
    const std::int64_t band = top / 2;
    const Offset unit = UnitDirection(FromCentre(c, left, top));
    std::int64_t dx = R(left + 26 * band) * unit.u * travel >> 16;
    std::int64_t dy = R(left + 1 + 38 * band) * unit.v * travel >> 16;
    if (Swing) {
      dx = dx * swingX >> 16;
      dy = dy * swingY >> 16;
    }
    c.Piece(left, top, left + BlockW, top + 2, left + dx, top + dy);
  });
  return 0;
}

// 59: 4 x 2 blocks coming in from the centre's directions, swinging, without chance.
int SwingingBlocks(TransitionCanvas& c) {
  const std::int64_t travel = Travel(c), turn = Turn(c);
  ForEachBlock(c.W(), c.H(), 4, 2, [&](int left, int top) {
    Offset o = FromCentre(c, left, top);
    const std::int64_t t = Floor(Sqrt(static_cast<double>(o.u * o.u + o.v * o.v)));
    if (t != 0) o = {(Sin(turn) * o.u * 256 >> 16) / t, (Cos(turn) * o.v * 256 >> 16) / t};
    c.Piece(left, top, left + 4, top + 2, left + (o.u * travel >> 8), top + (o.v * travel >> 8));
  });
  return 0;
}

// 60: 4 x 2 blocks pushed out along both axes and swung back.
int StretchedBlocks(TransitionCanvas& c) {
  const auto travel = static_cast<std::int32_t>(Travel(c));
  const std::int64_t turn = Turn(c);
  // The products fit 32 bits for any picture narrower and lower than 32768.
  const auto fits = [](std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  ForEachBlock(c.W(), c.H(), 4, 2, [&](int left, int top) {
    const std::int64_t bx = Cos(turn / 4) * (left - c.W() / 2), by = Sin(turn) * (top - c.H() / 2);
    const std::int64_t dx = fits(bx) ? MulDiv(travel, static_cast<std::int32_t>(bx), 1 << 24) : 0;
    const std::int64_t dy = fits(by) ? MulDiv(travel, static_cast<std::int32_t>(by), 1 << 24) : 0;
    c.Piece(left, top, left + 4, top + 2, left + dx, top + dy);
  });
  return 0;
}

// Where a block lands when its place is turned by `turn` about the centre.
Point Turned(const TransitionCanvas& c, Offset o, std::int64_t turn) {
  const std::int64_t cs = Cos(turn), sn = Sin(turn);
  return {static_cast<std::int32_t>(c.W() / 2 + (o.u * cs >> 16) - (o.v * sn >> 16)),
          static_cast<std::int32_t>(c.H() / 2 + (o.v * cs >> 16) + (o.u * sn >> 16))};
}

// 61-63: the blocks' places turned about the centre (the blocks stay upright).
template <int Size>
int TurningBlocks(TransitionCanvas& c) {
  const std::int64_t turn = Turn(c);
  ForEachBlock(c.W(), c.H(), Size, Size, [&](int left, int top) {
    const Point at = Turned(c, FromCentre(c, left, top), turn);
    c.Piece(left, top, left + Size, top + Size, at.x, at.y);
  });
  return 0;
}

// 64: 4 x 4 blocks turning about the centre and scattered outward as they go.
int TurningScatter(TransitionCanvas& c) {
  const std::int64_t travel = Travel(c), turn = Turn(c);
  ForEachBlock(c.W(), c.H(), 4, 4, [&](int left, int top) {
    const std::int64_t band = top / 4;
    const Offset o = FromCentre(c, left, top);
    const Offset unit = UnitDirection(o);
    const Point at = Turned(c, o, turn);
    const std::int64_t dx = (R(left + 52 * band) * unit.u * travel >> 16) * Cos(turn) >> 16;
    const std::int64_t dy = (R(left + 1 + 76 * band) * unit.v * travel >> 16) * Sin(turn) >> 16;
    c.Piece(left, top, left + 4, top + 4, at.x + dx, at.y + dy);
  });
  return 0;
}

// 65, 66: cells that drop in from their own top, each late by a random amount.
// A cell is hidden while its lateness q is at most Hidden and whole from Whole on.
template <int Size, int Hidden, int Whole, int Shift>
int FallingCells(TransitionCanvas& c) {
  ForEachBlock(c.W(), c.H(), Size, Size, [&](int left, int top) {
    const int i = left / Size, j = top / Size;
    const std::int64_t q = c.P() + R(Size == 8 ? 104 * j + i : 208 * j + 2 * i) / 2;
    if (q <= Hidden) return;
    const std::int64_t rows = q >= Whole ? Size : (q >> Shift) - Size;
    c.Piece(left, top, left + Size, top + rows, left, top + Size - rows);
  });
  return 0;
}

// 67: 4 x 4 blocks jittering less and less around their places.
int SettlingJitter(TransitionCanvas& c) {
  const std::int64_t k = (c.P() >> 1) + 1;
  ForEachBlock(c.W(), c.H(), 4, 4, [&](int left, int top) {
    const int i = left / 4, j = top / 4;
    c.Piece(left, top, left + 4, top + 4, left + (R(13 * j + i) - 128) / k, top + (R(19 * j + i) - 128) / k);
  });
  return 0;
}

// 68: 4 x 4 blocks falling into their places from above.
int SettlingFall(TransitionCanvas& c) {
  const std::int64_t f = 256 - c.P();
  ForEachBlock(c.W(), c.H(), 4, 4, [&](int left, int top) {
    const int i = left / 4, j = top / 4;
    c.Piece(left, top, left + 4, top + 4, left + (f * (R(13 * j + i) - 128) >> 11), top + (f * R(19 * j + i) >> 11));
  });
  return 0;
}

// The place of the whole picture on the target, within the clip.
Rect DrawnArea(const TransitionCanvas& c) {
  const TransitionArgs& a = c.Args();
  Rect area{a.x, a.y, a.x + c.W(), a.y + c.H()};
  if (a.clip != nullptr) {
    area = Rect{std::max(area.left, a.clip->left), std::max(area.top, a.clip->top),
                std::min(area.right, a.clip->right), std::min(area.bottom, a.clip->bottom)};
  }
  return area;
}

// 69: the picture, then a mosaic over it whose blocks shrink to single pixels.
int MosaicFade(TransitionCanvas& c) {
  c.Whole();
  c.Flush();
  const Rect area = DrawnArea(c);
  if (!area.IsEmpty()) c.Args().target->Mosaic(((255 - c.P()) >> 2) + 1, &area);
  return 0;
}

// 70: the picture in negative.
int Inverted(TransitionCanvas& c) {
  c.Whole();
  c.Flush();
  const Rect area = DrawnArea(c);
  if (!area.IsEmpty()) c.Args().target->Invert(&area);
  return 0;
}

// 71-78, in the column form: strips of Width columns open one after the
// other, each a step behind the one before.
template <int Width, bool FromEnd>
int StaggeredStrips(View v) {
  const int w = v.W();
  const int strips = (w + Width + 1) / Width;
  const std::int64_t opened = std::int64_t{v.P()} * (Width + strips) / 256;
  for (int i = 0; i < strips && i < opened; ++i) {
    const std::int64_t count = std::min<std::int64_t>(Width, opened - i);
    const std::int64_t left = FromEnd ? w - std::int64_t{i} * Width - count : std::int64_t{i} * Width;
    v.Piece(left, 0, left + count, v.H(), left, 0);
  }
  return 0;
}

// 79-82, in the column form: the picture's end grows in place while the
// column next to it is stretched over the rest of the target on that side.
int StretchedEdgeFromEnd(View v) {
  const int w = v.W(), h = v.H();
  const std::int64_t e = std::int64_t{v.P()} * w / 256;
  v.Piece(w - e, 0, w, h, w - e, 0);
  const auto edge = static_cast<std::int32_t>(w - e - 1);
  v.Stretch(Rect{edge, 0, edge + 1, h}, -v.OriginX(), 0, v.OriginX() + w - e, h);
  return 0;
}

int StretchedEdgeFromStart(View v) {
  const int w = v.W(), h = v.H();
  const std::int64_t e = std::int64_t{v.P()} * w / 256;
  v.Piece(0, 0, e, h, 0, 0);
  const auto edge = static_cast<std::int32_t>(e);
  v.Stretch(Rect{edge, 0, edge + 1, h}, e, 0, v.TargetW() - (v.OriginX() + e), h);
  return 0;
}

template <int (*Effect)(View), bool Exchanged>
int InView(TransitionCanvas& c) {
  return Effect(View(c, Exchanged));
}

}  // namespace

const Pieces kPiecesFrom36[47] = {
    InView<Blinds<3, false>, false>,
    InView<Blinds<3, true>, false>,
    InView<Blinds<4, false>, false>,
    InView<Blinds<4, true>, false>,
    InView<Blinds<3, false>, true>,
    InView<Blinds<3, true>, true>,
    InView<Blinds<4, false>, true>,
    InView<Blinds<4, true>, true>,
    SlantedStripes<8, 5>,
    SlantedStripes<16, 4>,
    OrderedBlocks<1, kSpiralIn>,
    OrderedBlocks<1, kSpiralOut>,
    OrderedBlocks<2, kSpiralIn>,
    OrderedBlocks<2, kSpiralOut>,
    OrderedBlocks<4, kSpiralIn>,
    OrderedBlocks<4, kSpiralOut>,
    OrderedBlocks<8, kSpiralIn>,
    OrderedBlocks<8, kSpiralOut>,
    CrossFade,
    BlocksFlyingIn,
    BlockScatter<4, false>,
    BlockScatter<2, false>,
    BlockScatter<4, true>,
    SwingingBlocks,
    StretchedBlocks,
    TurningBlocks<2>,
    TurningBlocks<4>,
    TurningBlocks<8>,
    TurningScatter,
    FallingCells<8, 143, 272, 4>,
    FallingCells<16, 135, 264, 3>,
    SettlingJitter,
    SettlingFall,
    MosaicFade,
    Inverted,
    InView<StaggeredStrips<16, false>, false>,
    InView<StaggeredStrips<16, true>, false>,
    InView<StaggeredStrips<8, false>, false>,
    InView<StaggeredStrips<8, true>, false>,
    InView<StaggeredStrips<16, false>, true>,
    InView<StaggeredStrips<16, true>, true>,
    InView<StaggeredStrips<8, false>, true>,
    InView<StaggeredStrips<8, true>, true>,
    InView<StretchedEdgeFromEnd, false>,
    InView<StretchedEdgeFromStart, false>,
    InView<StretchedEdgeFromEnd, true>,
    InView<StretchedEdgeFromStart, true>,
};

}  // namespace transition
