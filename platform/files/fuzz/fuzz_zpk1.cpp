// Fuzz target: the scrambled "ZPK1" file form, loaded and made again.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/fuzz/fuzz_target.h"
#include "platform/files/scramble.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> block(data, data + size);
  if (!HasScrambledTag(block.data(), block.size())) return 0;
  UnscrambleBytes(block.data() + kScrambledTagSize, block.size() - kScrambledTagSize);
  ScrambleBytes(block.data() + kScrambledTagSize, block.size() - kScrambledTagSize);
  if (std::memcmp(block.data(), data, size) != 0) std::abort();
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  std::vector<std::uint8_t> file = {'Z', 'P', 'K', '1'};
  for (char c : std::string("scrambled save data")) file.push_back(ScrambleByte(static_cast<std::uint8_t>(c)));
  return {file, {'Z', 'P', 'K', '1'}};
}
