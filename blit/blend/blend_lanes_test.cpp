#include "blit/blend/blend_lanes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "blit/core/cpu_level.h"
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

// The register steps of a row of one format, in each instruction set the
// processor has.
template <class T>
using Steps = std::int32_t (*)(std::uint8_t*, const std::uint8_t*, std::int32_t, std::uint32_t);
template <class T>
std::vector<std::pair<const char*, Steps<T>>> StepsOf() {
  std::vector<std::pair<const char*, Steps<T>>> steps = {{"SSE2", blit::blend_lanes::sse2::BlendSteps<T, T>}};
  if (CpuHasAvx2()) steps.push_back({"AVX2", blit::blend_lanes::avx2::BlendSteps<T, T>});
  return steps;
}

// Every destination byte, source byte and weight below 255 against the table
// blend: a row of 3-byte pixels whose bytes hold every pair of values.
TEST_F(BlendLaneTables, BytesMoveAsTheTableMovesThem) {
  constexpr std::int32_t kPixels = 65536;
  std::vector<std::uint8_t> dst(3 * kPixels), src(3 * kPixels), out;
  for (std::size_t k = 0; k < dst.size(); ++k) {
    dst[k] = static_cast<std::uint8_t>((k % 65536) >> 8);
    src[k] = static_cast<std::uint8_t>(k);
  }
  for (const auto& [set, steps] : StepsOf<blit::Rgb888>()) {
    for (std::uint32_t w = 0; w < 255; ++w) {
      out = dst;
      ASSERT_EQ(steps(out.data(), src.data(), kPixels, w), kPixels) << set;
      for (std::size_t k = 0; k < out.size(); ++k) {
        ASSERT_EQ(out[k], blit::MixByteToward(dst[k], src[k], w)) << set << " " << +dst[k] << " " << +src[k] << " " << w;
      }
    }
  }
}

// Every colour byte at every level against the brightness table, into
// another row and in place, with byte 3 ended as each kind of format ends it.
template <class T>
void ExpectFadeMatchesTheTable() {
  using Fade = std::int32_t (*)(std::uint8_t*, const std::uint8_t*, std::int32_t, std::uint32_t);
  std::vector<std::pair<const char*, Fade>> sets = {{"SSE2", blit::blend_lanes::sse2::FadeSteps<T>}};
  if (CpuHasAvx2()) sets.push_back({"AVX2", blit::blend_lanes::avx2::FadeSteps<T>});
  constexpr std::int32_t kPixels = 256;
  std::vector<std::uint8_t> src(4 * kPixels), out(src.size()), inPlace;
  for (std::size_t k = 0; k < src.size(); ++k) src[k] = static_cast<std::uint8_t>(k % 4 == 3 ? 0x5A : k / 4 + k % 4);
  for (const auto& [set, fade] : sets) {
    for (std::uint32_t level = 0; level < 256; ++level) {
      inPlace = src;
      ASSERT_EQ(fade(out.data(), src.data(), kPixels, level), kPixels) << set;
      ASSERT_EQ(fade(inPlace.data(), inPlace.data(), kPixels, level), kPixels) << set;
      ASSERT_EQ(out, inPlace) << set << " level " << level;
      for (std::size_t k = 0; k < out.size(); ++k) {
        const std::uint8_t expected = k % 4 != 3 ? g_MulTable[level][src[k]] : T::kAlphaBits == 8 ? 255 : 0;
        ASSERT_EQ(out[k], expected) << set << " byte " << k << " level " << level;
      }
    }
  }
}

TEST_F(BlendLaneTables, FadedBytesAreTheTableBrightness) {
  ExpectFadeMatchesTheTable<blit::Xrgb8888>();
  ExpectFadeMatchesTheTable<blit::Argb8888>();
}

// Every pair of channel values (each word's channels all take it, cut to
// their widths) at every level, and equal words, against the level tables.
template <class T>
void ExpectLevelWordsMatchTheTables() {
  using L = typename T::Colour16;
  const auto word = [](std::uint32_t c) {
    const std::uint32_t r = c & ((1u << L::kRedBits) - 1), g = c & ((1u << L::kGreenBits) - 1);
    return static_cast<std::uint16_t>(r << L::kRedShift | g << L::kGreenShift | (c & ((1u << L::kBlueBits) - 1)));
  };
  std::vector<std::uint16_t> d, s;
  for (std::uint32_t cd = 0; cd < 64; ++cd) {
    for (std::uint32_t cs = 0; cs < 64; ++cs) d.push_back(word(cd)), s.push_back(word(cs));
    d.push_back(word(cd)), s.push_back(word(cd));                                         // equal words stay
    d.push_back(word(cd)), s.push_back(word(cd) | (L::kRedShift == 10 ? 0x8000 : 0));  // in 555 they differ in bit 15 alone
  }
  const auto width = static_cast<std::int32_t>(d.size());  // 64 * 66, whole steps of every width
  for (const auto& [set, steps] : StepsOf<T>()) {
    for (std::uint32_t level = 0; level < 16; ++level) {
      std::vector<std::uint16_t> out = d;
      ASSERT_EQ(steps(reinterpret_cast<std::uint8_t*>(out.data()), reinterpret_cast<const std::uint8_t*>(s.data()),
                      width, level << 4),
                width);
      for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint16_t expected = d[i] == s[i] ? d[i] : blit::MixLevel16<L>(d[i], s[i], level);
        ASSERT_EQ(out[i], expected) << set << " " << std::hex << d[i] << " " << s[i] << std::dec << " level " << level;
      }
    }
  }
}

TEST_F(BlendLaneTables, ColourWordsMixAsTheLevelTablesMixThem) {
  ExpectLevelWordsMatchTheTables<blit::Rgb565>();
  ExpectLevelWordsMatchTheTables<blit::Rgb555>();
}

#endif

}  // namespace
