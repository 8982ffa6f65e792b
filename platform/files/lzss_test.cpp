#include "platform/files/lzss.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Decode(const Bytes& packed, std::size_t outputSize, LzssDecoder::Result* result = nullptr) {
  Bytes out(outputSize, 0xEE);
  std::uint8_t* p = out.data();
  LzssDecoder decoder;
  const auto r = decoder.Decode(packed.data(), packed.size(), &p, outputSize, false);
  if (result) *result = r;
  return out;
}

// Match item bytes for a ring position and a length.
std::uint8_t MatchLow(unsigned position) { return static_cast<std::uint8_t>(position & 0xFF); }
std::uint8_t MatchHigh(unsigned position, unsigned length) {
  return static_cast<std::uint8_t>(((position >> 4) & 0xF0) | (length - 3));
}

TEST(Lzss, EightLiterals) {
  EXPECT_EQ(Decode({0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(Lzss, MatchReadsBytesWrittenEarlierFromTheStartPosition) {
  // Three literals land at 4078..4080; a match at 4078 of six bytes overlaps itself.
  const Bytes packed = {0x07, 'a', 'b', 'c', MatchLow(4078), MatchHigh(4078, 6)};
  EXPECT_EQ(Decode(packed, 9), (Bytes{'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}));
}

TEST(Lzss, UnwrittenPositionsReadAsZero) {
  const Bytes packed = {0x02, MatchLow(100), MatchHigh(100, 3), 'x'};
  EXPECT_EQ(Decode(packed, 4), (Bytes{0, 0, 0, 'x'}));
}

TEST(Lzss, StopsInsideAMatchAtTheOutputSize) {
  const Bytes packed = {0x01, 'z', MatchLow(4078), MatchHigh(4078, 18)};
  LzssDecoder::Result result;
  EXPECT_EQ(Decode(packed, 5, &result), (Bytes{'z', 'z', 'z', 'z', 'z'}));
  EXPECT_EQ(result, LzssDecoder::kDone);
}

TEST(Lzss, EmptyOutputAndEarlyEnd) {
  LzssDecoder decoder;
  std::uint8_t* none = nullptr;
  EXPECT_EQ(decoder.Decode(nullptr, 0, &none, 0, true), LzssDecoder::kEmptyOutput);
  LzssDecoder::Result result;
  // A match item cut after its first byte: the rest is zeros and the decoder says so.
  EXPECT_EQ(Decode({0x01, 'q', 0x10}, 4, &result), (Bytes{'q', 0, 0, 0}));
  EXPECT_EQ(result, LzssDecoder::kInputEnded);
}

TEST(Lzss, UnpackedSizeCountsWholeItemsOnly) {
  const std::uint8_t m0 = MatchLow(4078), m1 = MatchHigh(4078, 18);
  struct Case {
    Bytes packed;
    std::uint64_t size;
  } cases[] = {
      {{}, 0},
      {{0xFF}, 0},                  // a flag byte without items
      {{0x01, 'z', m0, m1}, 19},    // a literal and a match of 18
      {{0x01, 'z', m0}, 1},         // the match cut after its first byte
      {{0xFF, 1, 2, 3}, 3},         // three of eight literals
      {{0x00, m0, m1, m0, m1}, 36}, // a match longer than any output asked of it
  };
  for (const Case& c : cases) EXPECT_EQ(LzssUnpackedSize(c.packed.data(), c.packed.size()), c.size);
}

TEST(Lzss, AllocatesWhenAsked) {
  const Bytes packed = {0x03, 'h', 'i'};
  std::uint8_t* out = nullptr;
  LzssDecoder decoder;
  ASSERT_EQ(decoder.Decode(packed.data(), packed.size(), &out, 2, true), LzssDecoder::kDone);
  EXPECT_EQ(out[0], 'h');
  EXPECT_EQ(out[1], 'i');
  delete[] out;
}

TEST(Lzss, EncoderRoundTrips) {
  std::mt19937 random(1234);
  std::vector<Bytes> inputs = {{}, {7}, Bytes(10000, 0), Bytes(5000, 'a')};
  for (int round = 0; round < 40; ++round) {
    Bytes data(random() % 20000);
    const unsigned alphabet = 1 + random() % 255;  // small alphabets give long matches
    for (auto& b : data) b = static_cast<std::uint8_t>(random() % alphabet);
    inputs.push_back(std::move(data));
  }
  Bytes text;
  for (int i = 0; i < 3000; ++i) text.push_back(static_cast<std::uint8_t>("layout line\r\n"[i % 13] + (i % 97 == 0)));
  inputs.push_back(text);
  for (const Bytes& input : inputs) {
    const Bytes packed = LzssEncode(input.data(), input.size());
    if (input.empty()) continue;
    LzssDecoder::Result result;
    EXPECT_EQ(Decode(packed, input.size(), &result), input);
    EXPECT_EQ(result, LzssDecoder::kDone);
    EXPECT_EQ(LzssUnpackedSize(packed.data(), packed.size()), input.size());
  }
  EXPECT_LT(LzssEncode(text.data(), text.size()).size(), text.size() / 4);
}

}  // namespace
