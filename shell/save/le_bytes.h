// Little-endian fields at fixed offsets of a byte buffer: the save files keep
// their numbers in this order whatever the machine's own order is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/files/little_endian.h"

namespace save_bytes {

inline std::uint16_t GetU16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return LoadLe16(bytes.data() + offset);
}

inline std::uint32_t GetU32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return LoadLe32(bytes.data() + offset);
}

inline void PutU16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
  StoreLe16(bytes.data() + offset, value);
}

inline void PutU32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  StoreLe32(bytes.data() + offset, value);
}

}  // namespace save_bytes
