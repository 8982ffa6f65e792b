/*
 * Draws the polygons a second time in a plain, pixel-by-pixel way, as a reference for tests.
 * ReferencePolygon checks the format pair, chooses a copying, keyed or blending rule and passes it
 * to Scan, which follows a left and a right chain of edges down the rows and calls the rule once
 * for each pixel of a span. RandomQuads makes convex quads to draw, while ForEachTexel lists the
 * texels that the library's own ScanPolygon chooses.
 */
#include "blit/polygon/polygon_reference.h"

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "blit/testbench/reference_ops.h"

namespace polygontest {

namespace {

using blittest::PixelRule;
using blittest::Rgba;

// One edge in the order the chain is walked, so y0 is above y1 on the destination. The same record
// holds the matching pair of source points, where no such order applies.
struct Edge {
  std::int32_t x0, y0, x1, y1;
};

// Position and texel of an edge on the current row, with their steps per row, in fixed point with
// 20 fraction bits. The 11 bits left beside the sign limit coordinates and their differences to
// -2048..2047.
struct EdgeState {
  std::int32_t x, u, v, dx, du, dv;
};

bool IsColour(std::int32_t f) { return (f >= PF_RGB565 && f <= PF_XBGR8888) || (f >= PF_RGB565A4 && f <= PF_ABGR8888); }

// Channel c (0 red, 1 green, 2 blue) of a 16-bit word: shift and width.
int Shift16(bool is565, int c) { return c == 0 ? (is565 ? 11 : 10) : c == 1 ? 5 : 0; }
int Bits16(bool is565, int c) { return c == 1 && is565 ? 6 : 5; }

// The transparent polygon's blend for an alpha source on its display companion. Channels are taken
// from the same place in both pixels, so it holds only for formats with matching channel order.
PixelRule BlendRule(std::int32_t dst, std::int32_t src) {
  if (src == PF_RGB565A4 || src == PF_RGB555A4) {
    const bool is565 = src == PF_RGB565A4;
    return [is565](std::uint8_t* d, const std::uint8_t* s) {
      const int a = s[2] & 15;
      const int dw = d[0] | d[1] << 8, sw = s[0] | s[1] << 8;
      int out = 0;
      for (int c = 0; c < 3; ++c) {
        const int mask = (1 << Bits16(is565, c)) - 1, shift = Shift16(is565, c);
        // The shift binds tighter than the mask: for 0xBEEF in 565, red is 23, green 55 and blue
        // 15.
        const int dc = dw >> shift & mask, sc = sw >> shift & mask;
        out |= (blittest::Level(dc, 15 - a) + blittest::Level(sc, a)) << shift;
      }
      d[0] = static_cast<std::uint8_t>(out), d[1] = static_cast<std::uint8_t>(out >> 8);
    };
  }
  const int bytes = BytesPerPixel(dst);
  return [bytes](std::uint8_t* d, const std::uint8_t* s) {
    const int a = s[3];
    for (int i = 0; i < 3; ++i) d[i] = static_cast<std::uint8_t>(d[i] + blittest::MulSigned(a, s[i] - d[i]));
    // The fourth byte is cleared even where the texel's alpha is 0 and the colour stays.
    if (bytes == 4) d[3] = 0;
  };
}

// The key is compared in the source's own format, before conversion, and only in the bits from
// KeyBits, so the remaining bits of either value cannot spoil a match.
PixelRule KeyedRule(std::int32_t dst, std::int32_t src, std::uint32_t key) {
  const PixelRule copy = blittest::ReferenceConvert(dst, src);
  const std::uint32_t bits = blittest::KeyBits(src);
  return [copy, bits, key, src](std::uint8_t* d, const std::uint8_t* s) {
    if ((blittest::ReadRaw(src, s) & bits) != (key & bits)) copy(d, s);
  };
}

// The alpha quad's rule, by destination: a 16-bit colour mixed at a level
// (from its own format skipping texels equal to the pixel), a 4-bit alpha
// pixel's colour as the weighted sum of the widened channels, and the bytes of
// the 24- and 32-bit formats moved toward the texel's (pad 0, alpha 255). The
// weight is the opacity A, scaled by the texel's alpha where it has one.
PixelRule QuadAlphaRule(std::int32_t dst, std::int32_t src, std::uint32_t key, int A) {
  const std::uint32_t bits = blittest::KeyBits(src);
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    if ((blittest::ReadRaw(src, s) & bits) == (key & bits)) return;
    const bool srcA4 = src == PF_RGB565A4 || src == PF_RGB555A4;
    const bool srcA8 = src == PF_ARGB8888 || src == PF_ABGR8888;
    if (dst == PF_RGB565 || dst == PF_RGB555) {
      const bool is565 = dst == PF_RGB565;
      const int dw = d[0] | d[1] << 8, sw = s[0] | s[1] << 8;
      // Applies only within one format; an alpha texel of the same colour still goes through the
      // mix.
      if (dst == src && dw == sw) return;
      // A 4-bit alpha is widened by 16, so 15 becomes 240 and not 255, before it scales the
      // opacity. The shift then turns 0..255 into a level of 0..15; 128 gives 8.
      const int level = (srcA4 ? blittest::Mul(A, 16 * (s[2] & 15)) : A) >> 4;
      int out = 0;
      for (int c = 0; c < 3; ++c) {
        const int mask = (1 << Bits16(is565, c)) - 1, shift = Shift16(is565, c);
        out |= (blittest::Level(dw >> shift & mask, 15 - level) + blittest::Level(sw >> shift & mask, level)) << shift;
      }
      d[0] = static_cast<std::uint8_t>(out), d[1] = static_cast<std::uint8_t>(out >> 8);
    } else if (dst == PF_RGB565A4 || dst == PF_RGB555A4) {
      const int e = srcA4 ? blittest::Mul(16 * (s[2] & 15), A) : A;
      const Rgba sc = blittest::Decode(src, s), dc = blittest::Decode(dst, d);
      auto mix = [e](int sv, int dv) { return static_cast<std::uint8_t>(blittest::Mul(e, sv) + blittest::MulInv(e, dv)); };
      // Encode gets a copy of the pixel because it is handed an alpha of 0, which must not reach
      // the destination; only the two colour bytes are taken back.
      std::uint8_t out[4] = {d[0], d[1], d[2], d[3]};
      blittest::Encode(dst, Rgba{mix(sc.r, dc.r), mix(sc.g, dc.g), mix(sc.b, dc.b), 0}, out);
      d[0] = out[0], d[1] = out[1];  // the colour word only
    } else {
      const int e = srcA8 ? blittest::Mul(s[3], A) : A;
      const Rgba sc = blittest::Decode(src, s);
      Rgba dc = blittest::Decode(dst, d);
      auto toward = [e](int dv, int sv) { return static_cast<std::uint8_t>(dv + blittest::MulSigned(e, sv - dv)); };
      dc = Rgba{toward(dc.r, sc.r), toward(dc.g, sc.g), toward(dc.b, sc.b), 255};
      blittest::Encode(dst, dc, d);
    }
  };
}

// The chain from vertex `from` to vertex `to` in direction dir, as edge
// buffers of (edges + 1) records, the last repeating the one before.
void BuildChain(const Point* dstPts, const Point* srcPts, int n, int from, int to, int dir, std::vector<Edge>* dstEdges,
                std::vector<Edge>* srcEdges) {
  // Needs from != to, since the last record is repeated below and an empty chain has none.
  for (int a = from; a != to;) {
    // Wraps in both directions: from vertex 0 with dir = -1 and n = 4, -1 % 4 is -1, and adding 4
    // gives vertex 3.
    const int b = ((a + dir) % n + n) % n;
    dstEdges->push_back({dstPts[a].x, dstPts[a].y, dstPts[b].x, dstPts[b].y});
    srcEdges->push_back({srcPts[a].x, srcPts[a].y, srcPts[b].x, srcPts[b].y});
    a = b;
  }
  // The extra record lets the next-edge index rest on a valid entry after the last edge has begun.
  // Its y0 is then already passed, so it does not start again.
  dstEdges->push_back(dstEdges->back());
  srcEdges->push_back(srcEdges->back());
}

EdgeState SetUp(const Edge& d, const Edge& s, int f) {
  const int dy = d.y1 - d.y0;
  EdgeState e;
  e.x = (d.x0 << 20) + 0x80000;
  e.dx = ((d.x1 - d.x0) << 20) / dy;
  e.u = (s.x0 << 20) + 0x80000;
  e.v = (s.y0 << 20) + 0x80000;
  e.du = ((s.x1 - s.x0) << 20) / (dy + f);
  e.dv = ((s.y1 - s.y0) << 20) / (dy + f);
  return e;
}

void Scan(const PolygonArgs& args, const Rect& clip, const PixelRule& rule) {
  const Point* v = args.dstPoints;
  const Point* s = args.srcPoints;
  const int n = args.count;
  const int f = (args.flag & 0xFF) != 0 ? 1 : 0;
  const int dstBytes = BytesPerPixel(args.dst.format), srcBytes = BytesPerPixel(args.src.format);

  int T = 0, B = 0;
  for (int i = 1; i < n; ++i) {
    // T is the topmost vertex, the leftmost of equals; B is the bottommost, the rightmost of
    // equals. The handling of flat edges below relies on these ties.
    if (v[i].y < v[T].y || (v[i].y == v[T].y && v[i].x < v[T].x)) T = i;
    if (v[i].y > v[B].y || (v[i].y == v[B].y && v[i].x > v[B].x)) B = i;
  }
  const Point& prev = v[(T - 1 + n) % n];
  const Point& next = v[(T + 1) % n];
  // The sign tells on which side the next vertex leaves the top. For T = (0, 0), next = (10, 0)
  // and prev = (0, 10) it is -100, so the right chain runs forward through the points.
  const int cross = (next.y - v[T].y) * (prev.x - v[T].x) - (prev.y - v[T].y) * (next.x - v[T].x);
  const int rdir = cross <= 0 ? 1 : -1, ldir = -rdir;
  int rstart = T;
  // With a flat top the right chain starts at the far end of that edge, and with a flat bottom the
  // left chain stops at its near end, so neither chain contains the flat edge.
  if (v[(T + rdir + n) % n].y == v[T].y) rstart = (T + rdir + n) % n;
  int lend = B;
  if (v[(B - ldir + n) % n].y == v[B].y) lend = (B - ldir + n) % n;

  std::vector<Edge> chainDst[2], chainSrc[2];  // 0 left, 1 right
  BuildChain(v, s, n, T, lend, ldir, &chainDst[0], &chainSrc[0]);
  BuildChain(v, s, n, rstart, B, rdir, &chainDst[1], &chainSrc[1]);

  if (clip.bottom - 1 < v[T].y || v[B].y < clip.top) return;
  int first = v[T].y;
  const int last = v[B].y < clip.bottom - 1 ? v[B].y : clip.bottom - 1;
  EdgeState state[2];
  int nextEdge[2] = {0, 0};
  if (v[T].y < clip.top) {
    first = clip.top;
    // The edges are set up for the row just above the clip, because the loop's ordinary step then
    // carries them to the first visible row. With y0 = -5 and clip.top = 0, k is 4 and the loop
    // adds the fifth step.
    const int Z = clip.top - 1;
    for (int c = 0; c < 2; ++c) {
      const int e = static_cast<int>(chainDst[c].size()) - 1;
      // The last real edge is the default when no earlier one covers row Z.
      int cur = e - 1;
      for (int i = 0; i <= e - 2; ++i) {
        if (chainDst[c][i].y0 <= Z && Z < chainDst[c][i].y1) {
          cur = i;
          break;
        }
      }
      state[c] = SetUp(chainDst[c][cur], chainSrc[c][cur], f);
      const int k = Z - chainDst[c][cur].y0;
      state[c].x += k * state[c].dx, state[c].u += k * state[c].du, state[c].v += k * state[c].dv;
      nextEdge[c] = cur + 1;
    }
  }
  for (int row = first; row <= last; ++row) {
    for (int c = 0; c < 2; ++c) {
      // At a vertex the new edge starts from its exact end point, which drops the rounding error
      // gathered along the old one.
      if (chainDst[c][nextEdge[c]].y0 == row) {
        state[c] = SetUp(chainDst[c][nextEdge[c]], chainSrc[c][nextEdge[c]], f);
        if (nextEdge[c] + 1 < static_cast<int>(chainDst[c].size())) ++nextEdge[c];
      } else {
        state[c].x += state[c].dx, state[c].v += state[c].dv, state[c].u += state[c].du;
      }
    }
    const EdgeState& L = state[0];
    const EdgeState& R = state[1];
    const int xl = L.x >> 20, xr = R.x >> 20;
    if (xr < xl) continue;
    int du = 0, dv = 0;
    // A span includes both ends, so without the flag the divisor is one less than the number of
    // pixels, and a span of one pixel would divide by 0. From x = 10 to 14 the divisor is 4, or 5
    // with the flag.
    if (xr != xl) {
      const int m = xr - xl + f;
      du = (((R.u >> 20) - (L.u >> 20)) << 20) / m;
      dv = (((R.v >> 20) - (L.v >> 20)) << 20) / m;
    }
    // The centres of the first and last visible pixel columns, to compare with edges that carry
    // the same half.
    const int cl = (clip.left << 20) + 0x80000, cr = (clip.right << 20) - 0x80000;
    if (cr < L.x || R.x < cl) continue;
    int start = xl, end = xr, uAcc = 0, vAcc = 0;
    if (L.x < cl) {
      start = clip.left;
      // Counts whole steps from the exact edge, not from xl: with L.x = -2.25 and clip.left = 0
      // the distance 2.75 gives k = 2, although xl is -3.
      const int k = (cl - L.x) >> 20;
      uAcc = k * du;
      vAcc = k * dv;
    }
    if (R.x > cr) end = clip.right - 1;
    for (int x = start; x <= end; ++x) {
      // The edge texel and the offset are cut to whole numbers separately, so 3.75 plus 0.5 gives
      // texel 3, not 4.
      const int col = (L.u >> 20) + (uAcc >> 20), texRow = (L.v >> 20) + (vAcc >> 20);
      rule(args.dst.pixels.Row(row) + x * dstBytes, args.src.pixels.Row(texRow) + col * srcBytes);
      vAcc += dv;
      uAcc += du;
    }
  }
}

}  // namespace

bool ReferenceIsPair(std::int32_t dst, std::int32_t src) {
  if (!IsColour(dst) || !IsColour(src)) return false;
  if (dst == src) return true;
  switch (dst) {
    case PF_RGB565: return src == PF_RGB565A4;
    case PF_RGB555: return src == PF_RGB555A4;
    case PF_RGB888:
    case PF_XRGB8888: return src == PF_ARGB8888;
    case PF_BGR888:
    case PF_XBGR8888: return src == PF_ABGR8888;
    case PF_RGB565A4: return src == PF_RGB565;
    case PF_RGB555A4: return src == PF_RGB555;
    case PF_ARGB8888:
    case PF_ABGR8888: return src >= PF_RGB888 && src <= PF_XBGR8888;
    default: return false;
  }
}

// Formats from PF_RGB565A4 up count as alpha sources here. Drawn into their own format they are
// keyed instead of blended.
bool ReferenceBlends(std::int32_t dst, std::int32_t src) {
  return ReferenceIsPair(dst, src) && dst != src && src >= PF_RGB565A4;
}

// Draws candidates until count of them are convex. The same seed repeats the quads only with the
// same standard library, as the standard does not fix the algorithm of
// std::uniform_int_distribution.
std::vector<RandomQuad> RandomQuads(std::uint32_t seed, int count, Rect area, Size source) {
  std::mt19937 random(seed);
  auto range = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::vector<RandomQuad> quads;
  while (static_cast<int>(quads.size()) < count) {
    RandomQuad q;
    const int cx = range(area.left, area.right), cy = range(area.top, area.bottom);
    const int radius = range(2, 40), turn = range(0, 359);
    for (int i = 0; i < 4; ++i) {
      // Corners are 90 degrees apart and each shifts by up to 30, so neighbours stay at least 30
      // degrees apart and keep their order round the centre.
      const double a = (turn + i * 90 + range(-30, 30)) * std::numbers::pi / 180;
      const double r = radius * (0.6 + 0.4 * range(0, 100) / 100.0);
      q.dst.push_back({cx + static_cast<int>(r * std::cos(a)), cy + static_cast<int>(r * std::sin(a))});
      q.src.push_back({range(0, source.width - 1), range(0, source.height - 1)});
    }
    int sign = 0;
    bool convex = true;
    for (int i = 0; i < 4 && convex; ++i) {
      const Point &a = q.dst[i], &b = q.dst[(i + 1) % 4], &c = q.dst[(i + 2) % 4];
      const int cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      const int turnSign = cross > 0 ? 1 : cross < 0 ? -1 : 0;
      // All four turns must have one sign. A turn of 0, from corners in line or fallen together
      // after truncation, rejects the quad.
      convex = turnSign != 0 && (sign == 0 || turnSign == sign);
      sign = turnSign;
    }
    if (!convex) continue;
    // Bit 8 is set at random too: only the low byte counts as the flag, so 0x100 must act like 0.
    q.flag = range(0, 1) | range(0, 1) << 8;
    quads.push_back(q);
  }
  return quads;
}

void ForEachTexel(const blit::PolygonShape& shape, const std::function<void(int x, int row, Point texel)>& fn) {
  blit::ScanPolygon(shape, [&](const blit::PolygonSpan& s) {
    // The sums are 64 bits wide, and the loop includes s.end.
    std::int64_t u = s.uAcc, v = s.vAcc;
    for (int x = s.start; x <= s.end; ++x, u += s.du, v += s.dv) {
      fn(x, s.row,
         Point{s.texelU + static_cast<int>(blit::WholeOf(u)), s.texelV + static_cast<int>(blit::WholeOf(v))});
    }
  });
}

// Does not check the points, so the caller must pass a convex polygon with some height and source
// points inside the source.
int ReferencePolygon(const PolygonArgs& args, PolygonMode mode) {
  const std::int32_t dst = args.dst.format, src = args.src.format;
  // Comes before the rule is chosen, as the alpha rule would see only the low byte.
  if (mode == PolygonMode::Alpha && args.alpha >= 256) mode = PolygonMode::Keyed;
  if (!ReferenceIsPair(dst, src)) return dst == src ? kBlitDone : kBlitUnsupported;
  const Rect clip = args.dst.pixels.ClipRect(args.clip);
  PixelRule rule = blittest::ReferenceConvert(dst, src);
  if (mode == PolygonMode::Keyed) {
    rule = ReferenceBlends(dst, src) ? BlendRule(dst, src) : KeyedRule(dst, src, args.src.colorKey);
  } else if (mode == PolygonMode::Alpha) {
    rule = QuadAlphaRule(dst, src, args.src.colorKey, args.alpha & 0xFF);
  }
  Scan(args, clip, rule);
  return kBlitDone;
}

}  // namespace polygontest
