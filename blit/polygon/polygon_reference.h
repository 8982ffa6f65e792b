// The textured polygon written out plainly for the tests: edge buffers with
// a sentinel, 32-bit 12.20 arithmetic as the rasteriser was first described,
// and per-pixel rules from the test bench's reference decode, encode and
// blend arithmetic (no traits, no tables).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "blit/core/operations.h"
#include "blit/polygon/scan_convert.h"
#include "blit/testbench/reference.h"

namespace polygontest {

enum class PolygonMode { Opaque, Keyed, Alpha };

// Draws args as the opaque, transparent or translucent polygon (the alpha
// quad, with opacity args.alpha) would; the result the operation should answer.
int ReferencePolygon(const PolygonArgs& args, PolygonMode mode);

// Whether the two formats form a pair, and whether its transparent form blends.
bool ReferenceIsPair(std::int32_t dst, std::int32_t src);
bool ReferenceBlends(std::int32_t dst, std::int32_t src);

// Seeded strictly convex quadrilaterals (every turn the same way) with
// centres inside `area`, source points inside a source of size `source`, and
// flags 0, 1, 0x100 or 0x101.
struct RandomQuad {
  std::vector<Point> dst, src;
  int flag = 0;
};
std::vector<RandomQuad> RandomQuads(std::uint32_t seed, int count, Rect area, Size source);

// Calls fn(x, row, texel) for every pixel the scan conversion draws.
void ForEachTexel(const blit::PolygonShape& shape, const std::function<void(int x, int row, Point texel)>& fn);

}  // namespace polygontest
