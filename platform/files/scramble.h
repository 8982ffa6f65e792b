// The scrambled file form: the tag "ZPK1", then every content byte through a
// fixed keyless per-byte transform. The transform is a bijection on bytes:
// scrambled = rotate-left-3(plain XOR 0xA5); the inverse rotates right by 3
// and XORs again. Tools and the loader share these functions.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr char SCRAMBLED_TAG[4] = {'Z', 'P', 'K', '1'};
inline constexpr std::size_t kScrambledTagSize = sizeof(SCRAMBLED_TAG);

constexpr std::uint8_t ScrambleByte(std::uint8_t plain) {
  const auto x = static_cast<std::uint8_t>(plain ^ 0xA5);
  return static_cast<std::uint8_t>((x << 3) | (x >> 5));
}

constexpr std::uint8_t UnscrambleByte(std::uint8_t scrambled) {
  const auto x = static_cast<std::uint8_t>((scrambled >> 3) | (scrambled << 5));
  return static_cast<std::uint8_t>(x ^ 0xA5);
}

// True when the bytes start with the tag.
bool HasScrambledTag(const std::uint8_t* data, std::size_t size);
void ScrambleBytes(std::uint8_t* data, std::size_t size);
void UnscrambleBytes(std::uint8_t* data, std::size_t size);
