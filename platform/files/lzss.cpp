#include "platform/files/lzss.h"

#include <algorithm>
#include <cstring>

namespace {

// Walks the packed items in order: literal(byte) and match(ring position,
// length) each answer whether to go on. The walk stops at the end of the
// input, also inside an item.
template <class Literal, class Match>
void WalkLzssItems(const std::uint8_t* input, std::size_t inputSize, Literal&& literal, Match&& match) {
  std::size_t in = 0;
  unsigned flags = 0;
  int flagsLeft = 0;
  for (;;) {
    if (flagsLeft == 0) {
      if (in >= inputSize) return;
      flags = input[in++];
      flagsLeft = 8;
    }
    const bool isLiteral = flags & 1;
    flags >>= 1;
    --flagsLeft;
    if (isLiteral) {
      if (in >= inputSize || !literal(input[in++])) return;
      continue;
    }
    if (in + 2 > inputSize) return;
    const std::size_t b0 = input[in];
    const std::size_t b1 = input[in + 1];
    in += 2;
    if (!match(b0 | ((b1 & 0xF0) << 4), (b1 & 0x0F) + kLzssMinMatch)) return;
  }
}

}  // namespace

LzssDecoder::Result LzssDecoder::Decode(const std::uint8_t* input, std::size_t inputSize, std::uint8_t** output,
                                        std::size_t outputSize, bool allocate) {
  if (outputSize == 0) return kEmptyOutput;
  if (allocate) *output = new std::uint8_t[outputSize];
  std::uint8_t* out = *output;
  ring_.fill(0);
  std::size_t r = kLzssStartPosition;
  std::size_t written = 0;
  auto put = [&](std::uint8_t byte) {
    out[written++] = byte;
    ring_[r] = byte;
    r = (r + 1) % kLzssRingSize;
  };
  WalkLzssItems(
      input, inputSize,
      [&](std::uint8_t byte) {
        put(byte);
        return written < outputSize;
      },
      [&](std::size_t position, std::size_t length) {
        for (std::size_t i = 0; i < length && written < outputSize; ++i) put(ring_[(position + i) % kLzssRingSize]);
        return written < outputSize;
      });
  if (written == outputSize) return kDone;
  std::memset(out + written, 0, outputSize - written);
  return kInputEnded;
}

std::uint64_t LzssUnpackedSize(const std::uint8_t* input, std::size_t inputSize) {
  std::uint64_t total = 0;
  WalkLzssItems(
      input, inputSize,
      [&](std::uint8_t) {
        ++total;
        return true;
      },
      [&](std::size_t, std::size_t length) {
        total += length;
        return true;
      });
  return total;
}

namespace {

constexpr std::size_t kHashSize = 1 << 14;
constexpr int kMaxChain = 256;

std::size_t Hash3(const std::uint8_t* p) {
  return ((static_cast<std::size_t>(p[0]) << 10) ^ (static_cast<std::size_t>(p[1]) << 5) ^ p[2]) & (kHashSize - 1);
}

}  // namespace

std::vector<std::uint8_t> LzssEncode(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  out.reserve(size + size / 8 + 1);
  // Matches refer back at most one ring length into what was written; the
  // ring position of input position p is (4078 + p) mod 4096. The chain
  // links live in a ring as well: a walk stops before it reaches a position
  // more than a ring length back, whose link a newer position has replaced.
  // Positions are 32-bit (no archive member reaches 4 GiB), which keeps the
  // tables small enough to stay in the allocator's warm memory.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  std::vector<std::uint32_t> head(kHashSize, kNone);
  std::vector<std::uint32_t> previous(kLzssRingSize, kNone);
  std::size_t flagIndex = 0;
  int itemCount = 8;
  auto startItem = [&](bool literal) {
    if (itemCount == 8) {
      flagIndex = out.size();
      out.push_back(0);
      itemCount = 0;
    }
    if (literal) out[flagIndex] |= static_cast<std::uint8_t>(1u << itemCount);
    ++itemCount;
  };
  auto insert = [&](std::size_t p) {
    if (p + kLzssMinMatch > size) return;
    const std::size_t h = Hash3(data + p);
    previous[p % kLzssRingSize] = head[h];
    head[h] = static_cast<std::uint32_t>(p);
  };
  std::size_t p = 0;
  while (p < size) {
    std::size_t bestLength = 0;
    std::size_t bestFrom = 0;
    if (p + kLzssMinMatch <= size) {
      const std::size_t limit = std::min(kLzssMaxMatch, size - p);
      std::uint32_t candidate = head[Hash3(data + p)];
      for (int chain = 0; candidate != kNone && chain < kMaxChain;
           ++chain, candidate = previous[candidate % kLzssRingSize]) {
        const auto from = static_cast<std::size_t>(candidate);
        if (p - from > kLzssRingSize) break;
        std::size_t length = 0;
        while (length < limit && data[from + length] == data[p + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestFrom = from;
          if (length == limit) break;
        }
      }
    }
    if (bestLength >= kLzssMinMatch) {
      startItem(false);
      const std::size_t position = (kLzssStartPosition + bestFrom) % kLzssRingSize;
      out.push_back(static_cast<std::uint8_t>(position & 0xFF));
      out.push_back(static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (bestLength - kLzssMinMatch)));
      for (std::size_t i = 0; i < bestLength; ++i) insert(p + i);
      p += bestLength;
    } else {
      startItem(true);
      out.push_back(data[p]);
      insert(p);
      ++p;
    }
  }
  return out;
}
