/*
 * Checks the word-at-once channel arithmetic against the same sums done one channel at a time. The
 * byte forms run over each pair of byte values, and the 16-bit forms over each destination word
 * with 24 sources. The two-pixel forms are compared only with the one-pixel forms, so their result
 * rests on the test before them. The table weighting has fixed expected values and needs the blend
 * tables built first.
 */
#include "blit/core/channel_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "blit/core/pixel_traits.h"

namespace {

using blit::Layout555;
using blit::Layout565;

int Channel(std::uint32_t w, int shift, int bits) { return static_cast<int>(w >> shift & ((1u << bits) - 1)); }

// The saturating add or subtract of two 16-bit colour words, channel by channel.
template <class L>
std::uint32_t Direct16(std::uint32_t d, std::uint32_t s, bool sub) {
  std::uint32_t out = 0;
  const int shifts[3] = {L::kRedShift, L::kGreenShift, 0};
  const int bits[3] = {L::kRedBits, L::kGreenBits, L::kBlueBits};
  for (int i = 0; i < 3; ++i) {
    const int a = Channel(d, shifts[i], bits[i]), b = Channel(s, shifts[i], bits[i]);
    // Signed ints let a difference fall below 0 before it is clamped; in a 5-bit channel 20 + 15 =
    // 35 stops at 31.
    const int v = sub ? std::max(a - b, 0) : std::min(a + b, (1 << bits[i]) - 1);
    out |= static_cast<std::uint32_t>(v) << shifts[i];
  }
  return out;
}

TEST(ChannelOps, BytesSaturateAndTheFourthByteWraps) {
  for (std::uint32_t a = 0; a < 256; ++a) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      // The same pair in every lane, and the swapped pair in the next.
      const std::uint32_t d = a | b << 8 | a << 16 | b << 24, s = b | a << 8 | b << 16 | a << 24;
      // Bytes 0 and 2 combine a with b, bytes 1 and 3 combine b with a, so neighbouring lanes
      // borrow differently: a = 200 and b = 10 subtract to 190, 0, 190 and, wrapped, 66 from the
      // low byte up.
      const std::uint32_t add = std::min(a + b, 255u), sub = a > b ? a - b : 0, rsub = b > a ? b - a : 0;
      ASSERT_EQ(blit::AddSatBytes(d, s), add | add << 8 | add << 16 | ((b + a) & 255) << 24) << a << " " << b;
      ASSERT_EQ(blit::SubSatBytes(d, s), sub | rsub << 8 | sub << 16 | ((b - a) & 255) << 24) << a << " " << b;
    }
  }
}

TEST(ChannelOps, SixteenBitWordsSaturatePerChannel) {
  std::mt19937 random(7);
  for (std::uint32_t d = 0; d < 65536; ++d) {
    for (int k = 0; k < 24; ++k) {
      // The first four sources are edge cases: zero, all bits, the word itself (every difference
      // 0) and its complement (every channel sum exactly full, with no carry). The other 20 come
      // from a fixed seed, so a failure repeats.
      const std::uint32_t s = k < 4 ? (k == 0 ? 0 : k == 1 ? 0xFFFF : k == 2 ? d : d ^ 0xFFFF) : random() & 0xFFFF;
      ASSERT_EQ(blit::AddSat565(d, s), Direct16<Layout565>(d, s, false)) << d << " " << s;
      ASSERT_EQ(blit::SubSat565(d, s), Direct16<Layout565>(d, s, true)) << d << " " << s;
      ASSERT_EQ(blit::AddSat555Channels(d, s), Direct16<Layout555>(d, s, false)) << d << " " << s;
      ASSERT_EQ(blit::SubSat555Channels(d, s), Direct16<Layout555>(d, s, true)) << d << " " << s;
    }
  }
}

TEST(ChannelOps, TwoPixelWordsAreTwoSinglePixels) {
  std::mt19937 random(8);
  for (int i = 0; i < 200000; ++i) {
    const std::uint32_t d = random(), s = random();
    // Each half goes through the one-pixel form alone, so a carry or borrow leaking from the low
    // pixel into the high one would show.
    auto both = [&](auto one) { return one(d & 0xFFFF, s & 0xFFFF) | one(d >> 16, s >> 16) << 16; };
    ASSERT_EQ(blit::AddSat565x2(d, s), both(blit::AddSat565));
    ASSERT_EQ(blit::SubSat565x2(d, s), both(blit::SubSat565));
    ASSERT_EQ(blit::AddSat555Channelsx2(d, s), both(blit::AddSat555Channels));
    ASSERT_EQ(blit::SubSat555Channelsx2(d, s), both(blit::SubSat555Channels));
  }
}

TEST(ChannelOps, WeightingThroughTheTables) {
  BuildBlendTables();
  // From the low byte up, 50, 100 and 255 at weight 128 become 25, 50 and 128; the top byte 0x77
  // is dropped.
  EXPECT_EQ(blit::ScaleBytes(g_MulTable[128], 0x77FF6432), 0x00803219u);
  EXPECT_EQ(blit::ScaleBytes(g_MulTable[255], 0x12345678), 0x00345678u);
  // A full 5-bit channel at 128: 128 * 248 / 255 = 124, narrowed to 15.
  EXPECT_EQ(blit::ScaleColour16<Layout565>(g_MulTable[128], 0xF800), 15u << 11);
  EXPECT_EQ(blit::ScaleColour16<Layout565>(g_MulTable[255], 0xFFFF), 0xFFFFu);
  EXPECT_EQ(blit::ScaleColour16<Layout555>(g_MulTable[255], 0xFFFF), 0x7FFFu);
  EXPECT_EQ(blit::ScaleColour16<Layout555>(g_MulTable[0], 0x7FFF), 0u);
}

}  // namespace
