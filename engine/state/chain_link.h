// One link of a chain; it travels raw inside LAN messages, so its byte layout
// is a wire format.
#pragma once

#include <array>
#include <cstddef>

#include "engine/state/card_word.h"

namespace engine {

struct ChainLink {
  u16 card;
  u16 source;
  u16 info;
  std::array<u16, 5> targets;
  u32 data;
};
static_assert(sizeof(ChainLink) == 20);
static_assert(offsetof(ChainLink, targets) == 6);
static_assert(offsetof(ChainLink, data) == 16);

}  // namespace engine
