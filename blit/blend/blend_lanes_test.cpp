#include "blit/blend/blend_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "blit/core/mix_ops.h"

namespace {

TEST(BlendLanes, DividingFactorsAreExactOverTheirWholeRanges) {
  for (std::uint32_t w = 0; w < 255; ++w) {
    for (std::uint32_t x = 0; x < 256; ++x) {
      ASSERT_LT(ByteScaleFactor(w), 65536u);
      ASSERT_EQ((x * ByteScaleFactor(w)) >> 16, x * w / 255) << x << " " << w;
    }
  }
  for (std::uint32_t level = 0; level < 16; ++level) {
    for (std::uint32_t c = 0; c < 64; ++c) {
      ASSERT_LT(blit::LevelScaleFactor(level), 65536u);
      ASSERT_EQ((2 * c * blit::LevelScaleFactor(level)) >> 16, c * level / 15) << c << " " << level;
    }
  }
}

#if defined(__SSE2__)

class BlendLaneTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

// Every destination byte, source byte and weight below 255 against the table blend.
TEST_F(BlendLaneTables, BytesMoveAsTheTableMovesThem) {
  for (std::uint32_t w = 0; w < 255; ++w) {
    const __m128i factor = blit::lanes::Set16(ByteScaleFactor(w));
    for (int d = 0; d < 256; ++d) {
      for (int s0 = 0; s0 < 256; s0 += 16) {
        std::uint8_t src[16], out[16];
        for (int i = 0; i < 16; ++i) src[i] = static_cast<std::uint8_t>(s0 + i);
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i moved = blit::lanes::MoveBytesToward(_mm_set1_epi8(static_cast<char>(d)), source, factor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), moved);
        for (int i = 0; i < 16; ++i) {
          ASSERT_EQ(out[i], blit::MixByteToward(static_cast<std::uint8_t>(d), src[i], w))
              << d << " " << +src[i] << " " << w;
        }
      }
    }
  }
}

// Every pair of channel values (each word's channels all take it, cut to
// their widths) at every level, and equal words, against the level tables.
template <class L>
void ExpectLevelWordsMatchTheTables() {
  const auto word = [](std::uint32_t c) {
    const std::uint32_t r = c & ((1u << L::kRedBits) - 1), g = c & ((1u << L::kGreenBits) - 1);
    return static_cast<std::uint16_t>(r << L::kRedShift | g << L::kGreenShift | (c & ((1u << L::kBlueBits) - 1)));
  };
  for (std::uint32_t level = 0; level < 16; ++level) {
    const __m128i sourceFactor = blit::lanes::Set16(blit::LevelScaleFactor(level));
    const __m128i destinationFactor = blit::lanes::Set16(blit::LevelScaleFactor(15 - level));
    for (std::uint32_t cd = 0; cd < 64; ++cd) {
      for (std::uint32_t cs0 = 0; cs0 < 64; cs0 += 8) {
        std::uint16_t d[8], s[8], out[8];
        for (int i = 0; i < 8; ++i) d[i] = word(cd), s[i] = word(cs0 + i);
        s[7] = d[7];                                             // equal words stay
        s[6] = d[6] | (L::kRedShift == 10 ? 0x8000 : 0);  // in 555 they differ in bit 15 alone
        const __m128i mixed = blit::lanes::LevelBlendWords<L>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d)),
                                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)),
                                                              sourceFactor, destinationFactor);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), mixed);
        for (int i = 0; i < 8; ++i) {
          const std::uint16_t expected = d[i] == s[i] ? d[i] : blit::MixLevel16<L>(d[i], s[i], level);
          ASSERT_EQ(out[i], expected) << std::hex << d[i] << " " << s[i] << std::dec << " level " << level;
        }
      }
    }
  }
}

TEST_F(BlendLaneTables, ColourWordsMixAsTheLevelTablesMixThem) {
  ExpectLevelWordsMatchTheTables<blit::Layout565>();
  ExpectLevelWordsMatchTheTables<blit::Layout555>();
}

#endif

}  // namespace
