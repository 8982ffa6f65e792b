/*
 * Tests the alpha ramp at two levels: the 256-entry table by itself, and the blit that looks mask
 * pixels up in it. A second formulation of the ramp rules gives the expected entries, and
 * ReferenceRamp turns it into a pixel rule for the surface sweeps. RampDraws lists the served
 * pairs separately from the worker matrix; one test sweeps those pairs and another requires the
 * remaining ones to leave the destination alone and still answer 0.
 */
#include "blit/alpha/alpha_ramp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blit/testbench/harness.h"

namespace {

using blittest::TestSurface;

// The ramp entry written from the rules, last rule first.
int ReferenceRampEntry(int i, std::int64_t lo, std::int64_t hi, std::int64_t aLo, std::int64_t aHi) {
  // A high below 0 counts as 0, so every entry then takes aHi. Alphas outside a byte keep their
  // low 8 bits here, so 0x1FF gives 255; only the sloped part clamps.
  if (i >= std::max<std::int64_t>(hi, 0)) return static_cast<int>(aHi & 0xFF);
  if (i > lo) {
    // Here lo < i < hi, so the divisor is at least 2. With the widest ramp in kRamps the product
    // passes the 64-bit range from entry 3 on, hence the 128-bit type.
    const __int128 v = aLo + static_cast<__int128>(aHi - aLo) * (i - lo) / (hi - lo);
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
  }
  return static_cast<int>(aLo & 0xFF);
}

bool RampDraws(std::int32_t dst, std::int32_t src) {
  switch (dst) {
    case PF_RGB565A4: return src == PF_RGB565 || src == PF_RGB565A4;
    case PF_RGB555A4: return src == PF_RGB555 || src == PF_RGB555A4;
    case PF_ARGB8888: return src == PF_RGB888 || src == PF_XRGB8888 || src == PF_ARGB8888;
    case PF_ABGR8888: return src == PF_BGR888 || src == PF_XBGR8888 || src == PF_ABGR8888;
    default: return false;
  }
}

// The capture copies the four ramp numbers, so the rule doesn't depend on the caller's array. It
// writes just the alpha byte; colour and, for 4-bit alpha, byte 3 must survive.
blittest::PixelRule ReferenceRamp(std::int32_t dst, std::int32_t src, const int (&v)[4]) {
  return [=](std::uint8_t* d, const std::uint8_t* s) {
    const int alpha = ReferenceRampEntry(blittest::Decode(src, s).b, v[0], v[1], v[2], v[3]);
    if (dst == PF_RGB565A4 || dst == PF_RGB555A4) {
      d[2] = static_cast<std::uint8_t>(alpha >> 4);
    } else {
      d[3] = static_cast<std::uint8_t>(alpha);
    }
  };
}

// Among these, {100, 50} is a step at 50, {-5, 300} has both ends outside the table, and {-20, -3}
// gives 9 everywhere. The last has slope 1 and yields entry i = i despite its extreme ends.
const int kRamps[][4] = {
    {0, 255, 0, 255}, {64, 192, 0, 255}, {0, 3, 10, 0}, {100, 50, 20, 200}, {-5, 300, 255, 0}, {-20, -3, 7, 9},
    {250, 400, 0, 1000}, {0, 0, 0, 0}, {255, 255, 0x1FF, 0x1FF}, {-0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF},
};

TEST(AlphaRamp, BuildsEveryEntryByTheRules) {
  for (const auto& v : kRamps) {
    const blit::AlphaRamp ramp = blit::BuildAlphaRamp(v[0], v[1], v[2], v[3]);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(ramp[i], ReferenceRampEntry(i, v[0], v[1], v[2], v[3])) << v[0] << " " << v[1] << " entry " << i;
    }
  }
}

struct RampEntry {
  int lo, hi, aLo, aHi, entry, value;
};

TEST(AlphaRamp, WorkedEntries) {
  // Division truncates toward zero: entry 65 of {64, 192, 0, 255} is 255 * 1 / 128 = 1, and entry
  // 2 of {0, 3, 10, 0} is 10 + (-20 / 3) = 4.
  const RampEntry cases[] = {
      {0, 255, 0, 255, 0, 0},      {0, 255, 0, 255, 77, 77},      {0, 255, 0, 255, 255, 255},
      {64, 192, 0, 255, 64, 0},    {64, 192, 0, 255, 65, 1},      {64, 192, 0, 255, 128, 127},
      {64, 192, 0, 255, 191, 253}, {64, 192, 0, 255, 192, 255},   {0, 3, 10, 0, 0, 10},
      {0, 3, 10, 0, 1, 7},         {0, 3, 10, 0, 2, 4},           {0, 3, 10, 0, 3, 0},
      {100, 50, 20, 200, 49, 20},  {100, 50, 20, 200, 50, 200},   {100, 50, 20, 200, 255, 200},
  };
  for (const RampEntry& c : cases) {
    EXPECT_EQ(blit::BuildAlphaRamp(c.lo, c.hi, c.aLo, c.aHi)[c.entry], c.value)
        << c.lo << " " << c.hi << " " << c.aLo << " " << c.aHi << " entry " << c.entry;
  }
}

TEST(AlphaRamp, EveryPairMatchesTheReference) {
  for (std::int32_t d : blittest::AllTestFormats()) {
    for (std::int32_t s : blittest::AllTestFormats()) {
      if (!RampDraws(d, s)) continue;
      for (const auto& v : kRamps) {
        blittest::OperationExtras extras;
        std::copy(std::begin(v), std::end(v), extras.values);
        EXPECT_TRUE(blittest::SweepAgainstReference(blit::AlphaRampBlt, ReferenceRamp(d, s, v), d, s,
                                                    static_cast<std::uint32_t>(v[0] + v[1]) & 0xFF, 40, extras));
      }
    }
  }
}

TEST(AlphaRamp, AnswersZeroForEveryPairAndDrawsOnlyItsOwn) {
  blittest::OperationExtras extras;
  extras.values[1] = 255, extras.values[3] = 255;
  EXPECT_TRUE(blittest::MatchesResultTable(blit::AlphaRampBlt, [](std::int32_t, std::int32_t) { return 0; }, extras));
  for (std::int32_t d : blittest::AllTestFormats()) {
    for (std::int32_t s : blittest::AllTestFormats()) {
      if (RampDraws(d, s)) continue;
      // The empty rule makes the untouched destination the expected picture, with 0 as the
      // expected answer.
      ASSERT_TRUE(blittest::MatchesReference(blit::AlphaRampBlt, [](std::uint8_t*, const std::uint8_t*) {},
                                             TestSurface(d, 5, 5, 3), TestSurface(s, 4, 4, 2), {}, extras, 0));
    }
  }
  EXPECT_EQ(GetBlitOperation(BlitOp::AlphaRamp), &blit::AlphaRampBlt);
}

TEST(AlphaRamp, IdentityRampCopiesTheMaskLevel) {
  blittest::OperationExtras extras;
  extras.values[1] = 255, extras.values[3] = 255;
  // A grey mask pixel 0x909090 over a white destination.
  EXPECT_EQ(blittest::BlitOnePixel(blit::AlphaRampBlt, PF_ARGB8888, PF_XRGB8888, 0x00FFFFFF, 0x00909090, extras),
            0x90FFFFFFu);
  // Blue 18 of an RGB565 mask is level 144, alpha 9; byte 3 and the colour stay.
  EXPECT_EQ(blittest::BlitOnePixel(blit::AlphaRampBlt, PF_RGB565A4, PF_RGB565, 0x7700ABCD, 0x0012, extras),
            0x7709ABCDu);
  // A pure red mask reads blue 0: alpha ramp[0].
  extras.values[2] = 40;
  // Level 0 takes the alpha at low, now 40, which is the 0x28 in the top byte.
  EXPECT_EQ(blittest::BlitOnePixel(blit::AlphaRampBlt, PF_ABGR8888, PF_BGR888, 0xFF000000, 0x0000FF, extras),
            0x28000000u);
}

}  // namespace
