// The reference model of the additive and subtractive copies, written from
// the per-pixel rules channel by channel (no packed words, no tables), for
// the tests of the family.
#pragma once

#include <cstdint>

#include "blit/testbench/reference.h"

namespace blittest {

struct AddSubMode {
  bool sub = false;
  bool keyed = false;
  bool alpha = false;
};

// True for the sixteen (destination, source) pairs the operations draw.
bool AddSubDraws(std::int32_t dst, std::int32_t src);
// What every one of the operations answers for a pair: 0, or 2 for two
// different formats that are not served.
int AddSubResult(std::int32_t dst, std::int32_t src);

// The rule of one pixel. `alpha` is the whole argument of the constant-alpha
// forms (only its low byte counts); `key` the source's native key.
PixelRule ReferenceAddSub(std::int32_t dst, std::int32_t src, AddSubMode mode, std::int32_t alpha = 0,
                          std::uint32_t key = 0);

}  // namespace blittest
