// The engine's short names of the fixed-width integers. They stand in its
// lowest part, the card database, so that the card names and the board's
// packed values below it and above it share them.
#pragma once

#include <cstdint>

namespace engine {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i16 = std::int16_t;

}  // namespace engine
