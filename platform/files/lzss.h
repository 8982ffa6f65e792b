// LZSS as the archives and the program's own pictures pack data: a 4096-byte
// ring cleared to 0, writing from position 4078; one flag byte per eight
// items, lowest bit first; flag 1 is a literal byte, flag 0 a match of two
// bytes b0, b1: ring position b0 | (b1 & 0xF0) << 4, length (b1 & 0x0F) + 3.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t kLzssRingSize = 4096;
inline constexpr std::size_t kLzssMaxMatch = 18;
inline constexpr std::size_t kLzssMinMatch = 3;
inline constexpr std::size_t kLzssStartPosition = kLzssRingSize - kLzssMaxMatch;

class LzssDecoder {
 public:
  enum Result { kDone = 0, kEmptyOutput = 1, kInputEnded = 2 };

  // Unpacks `inputSize` packed bytes until exactly `outputSize` bytes are
  // written. With `allocate` the output block is made with new[] and stored
  // through `output` (the caller deletes it with delete[]); otherwise
  // *output is the caller's block of outputSize bytes. Never reads past the
  // input: when the items end first, the rest of the output is 0 and
  // kInputEnded is returned.
  Result Decode(const std::uint8_t* input, std::size_t inputSize, std::uint8_t** output, std::size_t outputSize,
                bool allocate);

 private:
  std::array<std::uint8_t, kLzssRingSize + kLzssMaxMatch - 1> ring_{};
};

// The number of bytes the packed items give when unpacked to their end (an
// item cut short by the end of the input gives none), without unpacking.
std::uint64_t LzssUnpackedSize(const std::uint8_t* input, std::size_t inputSize);

// Packs bytes (less than 4 GiB) so that LzssDecoder gives them back.
std::vector<std::uint8_t> LzssEncode(const std::uint8_t* data, std::size_t size);
