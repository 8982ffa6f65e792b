// The textured polygon written out plainly for the tests: edge buffers with
// a sentinel, 32-bit 12.20 arithmetic as the rasteriser was first described,
// and per-pixel rules from the test bench's reference decode, encode and
// blend arithmetic (no traits, no tables).
#pragma once

#include <cstdint>

#include "blit/core/operations.h"
#include "blit/testbench/reference.h"

namespace polygontest {

// Draws args as the opaque (keyed = false) or transparent polygon would;
// the result the operation should answer.
int ReferencePolygon(const PolygonArgs& args, bool keyed);

// Whether the two formats form a pair, and whether its transparent form blends.
bool ReferenceIsPair(std::int32_t dst, std::int32_t src);
bool ReferenceBlends(std::int32_t dst, std::int32_t src);

}  // namespace polygontest
