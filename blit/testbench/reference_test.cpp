/*
 * Checks the reference model itself, since the blitter tests rely on its answers. Conversions and
 * stretch mappings are held against values worked out by hand, and the pair matrix against the
 * operation's results. The core's traits and loops are then swept against the model, and a worker
 * with a planted stray write shows that the harness can fail.
 */
#include <gtest/gtest.h>

#include "blit/core/blit_loops.h"
#include "blit/core/pixel_traits.h"
#include "blit/testbench/harness.h"
#include "blit/testbench/reference_ops.h"

namespace blittest {
namespace {

TEST(Reference, ConvertsTheAwkwardPairs) {
  std::uint8_t s[4] = {0xFF, 0xFF, 0x0F, 0x77};
  std::uint8_t d[4] = {0, 0, 0, 0x99};
  ReferenceConvert(PF_RGB888, PF_RGB565)(d, s);
  // The word 0xFFFF has full fields, and the low bits stay empty: 31 << 3 = 248 and 63 << 2 = 252.
  EXPECT_EQ(d[0], 248);
  EXPECT_EQ(d[1], 252);
  EXPECT_EQ(d[2], 248);
  ReferenceConvert(PF_ARGB8888, PF_RGB565A4)(d, s);
  EXPECT_EQ(d[3], 240);
  const std::uint8_t argb[4] = {1, 2, 3, 239};
  std::uint8_t a4[4] = {0, 0, 0, 0x99};
  ReferenceConvert(PF_RGB555A4, PF_ARGB8888)(a4, argb);
  // Alpha 239 is cut, not rounded: 239 >> 4 = 14.
  EXPECT_EQ(a4[2], 14);
  EXPECT_EQ(a4[3], 0x99);  // byte 3 never written
  const std::uint8_t high555[2] = {0x00, 0x80};
  ReferenceConvert(PF_RGB555A4, PF_RGB555)(a4, high555);
  EXPECT_EQ(a4[1], 0x80);  // the word as it is, bit 15 included
  EXPECT_EQ(a4[2], 15);
  std::uint8_t w565[2];
  ReferenceConvert(PF_RGB565, PF_RGB555)(w565, high555);
  EXPECT_EQ(w565[0] | w565[1] << 8, 0);  // bit 15 drops out
}

TEST(Reference, StretchSourceMatchesTheWorkedExamples) {
  auto columns = [](int from, int to) {
    std::vector<int> out;
    for (int k = 0; k < to; ++k) out.push_back(StretchSource(k, from, to));
    return out;
  };
  EXPECT_EQ(columns(3, 5), (std::vector<int>{0, 1, 1, 2, 2}));
  // The remainder of 10 / 4 is 2, so column k is (10k + 1) / 4: 0, 11 / 4 = 2, 21 / 4 = 5 and 31 /
  // 4 = 7.
  EXPECT_EQ(columns(10, 4), (std::vector<int>{0, 2, 5, 7}));
  EXPECT_EQ(columns(4, 10), (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 3, 3, 3}));
}

TEST(Reference, CopyMatrixResults) {
  EXPECT_TRUE(MatchesResultTable(ReferenceBltOperation, ReferenceBltResult));
  EXPECT_EQ(ReferenceBltResult(PF_ARGB8888, PF_RGB565), kBlitUnsupported);
  EXPECT_EQ(ReferenceBltResult(PF_RGB565A4, PF_RGB555), kBlitUnsupported);
  EXPECT_EQ(ReferenceBltResult(PF_ARGB8888, PF_BGR888), kBlitDone);
  EXPECT_EQ(ReferenceBltResult(PF_RGB565, PF_PAL8), kBlitDone);
  EXPECT_FALSE(ReferenceBltDraws(PF_RGB565, PF_UNRECOGNISED));
  EXPECT_EQ(ReferenceBltResult(PF_UNRECOGNISED, PF_RGB565), kBlitUnsupported);
}

// The core's traits, set-up and walks, put together as a plain converting
// copy, agree with the reference everywhere: this is the shape every worker
// of the families takes.
TEST(Reference, TraitsWorkersAgreeWithTheReferenceOverSweeps) {
  int pairs = 0;
  blit::ForEachColourFormat([&](auto d) {
    blit::ForEachColourFormat([&](auto s) {
      using D = decltype(d);
      using S = decltype(s);
      if (!ReferenceBltDraws(D::kFormat, S::kFormat) || D::kFormat == S::kFormat) return;
      // These pairs copy bit 15 and set alpha 15 directly, which a decode and encode through the
      // traits would not reproduce for every word.
      if (AlphaCompanion(S::kFormat) == D::kFormat && S::kBytes == 2) return;  // word kept as it is
      const BlitUnderTest worker = [](const BlitArgs& a) {
        return blit::RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                                   [](std::uint8_t* dp, const std::uint8_t* sp) {
                                     D::Store(dp, D::Encode(S::Decode(S::Load(sp))));
                                   });
      };
      // The seed comes from the two format codes, so a failing pair repeats with the same cases.
      EXPECT_TRUE(SweepAgainstReference(worker, ReferenceConvert(D::kFormat, S::kFormat), D::kFormat, S::kFormat,
                                        static_cast<std::uint32_t>(D::kFormat * 16 + S::kFormat), 60));
      ++pairs;
    });
  });
  // The count guards against the filters above silently dropping pairs. It is made up of 54 pairs
  // into the six opaque formats, 12 between different alpha formats and 6 from opaque formats into
  // the 8-bit alpha ones.
  EXPECT_EQ(pairs, 72);
}

TEST(Reference, CatchesWritesOutsideTheRectangle) {
  const BlitUnderTest overrunning = [](const BlitArgs& a) {
    const int r = ReferenceBltOperation(a);
    // Flips a bit in the first padding byte after the last row's pixels, byte 32 of a 44-byte row.
    // The pixels themselves stay right, so only the comparison of the padding can notice.
    a.dst.pixels.Row(a.dst.pixels.clip.bottom - 1)[a.dst.pixels.clip.right * 4] ^= 1;
    return r;
  };
  const TestSurface dst(PF_XRGB8888, 8, 4), src(PF_XRGB8888, 8, 4, 2);
  EXPECT_FALSE(MatchesReference(overrunning, ReferenceConvert(PF_XRGB8888, PF_XRGB8888), dst, src, BlitCase{}));
}

}  // namespace
}  // namespace blittest
