#include "shell/save/data_codec.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Seal(const Bytes& plain) {
  CDataCodec codec;
  Bytes sealed(CDataCodec::SealedSize(plain.size()));
  codec.Encode(plain, sealed);
  return sealed;
}

int Unseal(const Bytes& sealed, Bytes& plain) { return CDataCodec().Decode(sealed, plain); }

Bytes Pattern(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return bytes;
}

TEST(CDataCodec, SealedSizeFollowsTheGroups) {
  struct Case {
    std::size_t plain, sealed;
  };
  for (const Case c : {Case{0, 4}, Case{1, 13}, Case{7, 13}, Case{8, 13}, Case{9, 22}, Case{4496, 5062}}) {
    EXPECT_EQ(CDataCodec::SealedSize(c.plain), c.sealed) << c.plain;
  }
}

TEST(CDataCodec, RoundTripsEverySizeAndContent) {
  for (std::size_t n : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 100u, 4496u}) {
    for (const Bytes& plain : {Bytes(n, 0), Bytes(n, 0xFF), Pattern(n)}) {
      const Bytes sealed = Seal(plain);
      ASSERT_EQ(sealed.size(), CDataCodec::SealedSize(n));
      Bytes back(n, 0xAA);
      ASSERT_EQ(Unseal(sealed, back), CDataCodec::kDecodeOk) << n;
      EXPECT_EQ(back, plain) << n;
    }
  }
}

// The sealed form of a short text, fixed so that a change of the coding
// (which would disown every saved file) can not pass unnoticed.
TEST(CDataCodec, GoldenImageOfAShortText) {
  const Bytes plain = {'Z', 'a', 'n', 't', 'r', 'i', '!', '!', 7};
  // The check value is the standard CRC-32 of the size (09 00 00 00) and the text.
  const Bytes golden = {0x79, 0xF8, 0xAE, 0xD6, 0x84, 0x75, 0x1C, 0x34, 0xE1, 0xE2, 0x2E,
                        0x1D, 0xDE, 0x19, 0xE8, 0x43, 0x2E, 0x29, 0xA4, 0x69, 0x45, 0x7B};
  EXPECT_EQ(Seal(plain), golden);
}

TEST(CDataCodec, EqualGroupsDoNotLookEqualWhenSealed) {
  const Bytes sealed = Seal(Bytes(16, 0));
  EXPECT_FALSE(std::equal(sealed.begin() + 4, sealed.begin() + 13, sealed.begin() + 13));
}

// Every change of a single byte of a sealed image is refused, and the
// output is left alone.
TEST(CDataCodec, EveryChangedByteIsDetected) {
  for (std::size_t n : {1u, 8u, 13u, 4496u}) {
    const Bytes plain = Pattern(n);
    const Bytes sealed = Seal(plain);
    for (std::uint8_t mask : {0x01, 0x80, 0xFF}) {
      for (std::size_t i = 0; i < sealed.size(); ++i) {
        Bytes damaged = sealed;
        damaged[i] ^= mask;
        Bytes out(n, 0x5C);
        ASSERT_NE(Unseal(damaged, out), CDataCodec::kDecodeOk) << "size " << n << " byte " << i;
        ASSERT_EQ(out, Bytes(n, 0x5C));
      }
    }
  }
}

TEST(CDataCodec, CutOrLengthenedImagesAreRefused) {
  const Bytes plain = Pattern(4496);
  const Bytes sealed = Seal(plain);
  Bytes out(plain.size());
  for (std::size_t length = 0; length < sealed.size(); ++length) {
    ASSERT_NE(Unseal(Bytes(sealed.begin(), sealed.begin() + static_cast<std::ptrdiff_t>(length)), out),
              CDataCodec::kDecodeOk)
        << length;
  }
  for (std::size_t extra : {1u, 8u, 9u}) {
    Bytes longer = sealed;
    longer.insert(longer.end(), extra, 0);
    EXPECT_NE(Unseal(longer, out), CDataCodec::kDecodeOk) << extra;
  }
}

TEST(CDataCodec, AnImageDoesNotPassForAnotherPlainSize) {
  // 9 and 16 plain bytes seal to the same size; the check binds the size.
  const Bytes sealed = Seal(Pattern(9));
  Bytes out(16);
  EXPECT_NE(Unseal(sealed, out), CDataCodec::kDecodeOk);
  const Bytes padded = Seal(Bytes(16, 0));
  Bytes nine(9);
  EXPECT_NE(Unseal(padded, nine), CDataCodec::kDecodeOk);
}

}  // namespace
