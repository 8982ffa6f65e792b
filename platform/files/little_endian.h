// Numbers kept least significant byte first, as the game's files and messages
// store them whatever the machine's own order is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline std::uint16_t LoadLe16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t LoadLe32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLe16(std::uint8_t* p, std::uint16_t value) {
  p[0] = static_cast<std::uint8_t>(value);
  p[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void StoreLe32(std::uint8_t* p, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The same at a byte offset into a buffer; the caller has made sure the
// buffer holds the bytes read or written.
inline std::uint16_t LoadLe16(std::span<const std::uint8_t> bytes, std::size_t at) { return LoadLe16(bytes.data() + at); }
inline std::uint32_t LoadLe32(std::span<const std::uint8_t> bytes, std::size_t at) { return LoadLe32(bytes.data() + at); }
inline void StoreLe16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  StoreLe16(bytes.data() + at, value);
}
inline void StoreLe32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  StoreLe32(bytes.data() + at, value);
}
