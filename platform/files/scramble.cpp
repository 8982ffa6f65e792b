/*
 * Recognises the scrambled form by its tag and converts buffers in place, one byte at a time, so
 * their length never changes.
 */
#include "platform/files/scramble.h"

#include <cstring>

bool HasScrambledTag(const std::uint8_t* data, std::size_t size) {
  return data && size >= kScrambledTagSize && std::memcmp(data, SCRAMBLED_TAG, kScrambledTagSize) == 0;
}

void ScrambleBytes(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = ScrambleByte(data[i]);
}

void UnscrambleBytes(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) data[i] = UnscrambleByte(data[i]);
}
