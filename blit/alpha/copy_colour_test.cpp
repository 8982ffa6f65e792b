/*
 * Sweeps the alpha-keeping colour copy over the four alpha formats with a byte-copy rule, then
 * checks the answer for every format pair and a few single pixels, refusals included.
 */
#include "blit/alpha/copy_colour.h"

#include <gtest/gtest.h>

#include <cstring>

#include "blit/testbench/harness.h"

namespace {

int ExpectedResult(std::int32_t dst, std::int32_t src) {
  // Different formats are refused before alpha is considered, so two unlike formats without alpha
  // also give kBlitUnsupported.
  if (dst != src) return kBlitUnsupported;
  return IsAlphaFormat(dst) ? kBlitDone : blit::kCopyColourNoAlpha;
}

TEST(CopyColourKeepAlpha, EveryAlphaFormatMatchesTheReference) {
  for (std::int32_t f : {PF_RGB565A4, PF_RGB555A4, PF_ARGB8888, PF_ABGR8888}) {
    const int colourBytes = f == PF_RGB565A4 || f == PF_RGB555A4 ? 2 : 3;
    const blittest::PixelRule rule = [colourBytes](std::uint8_t* d, const std::uint8_t* s) {
      // Colour fills the leading bytes of these formats, two or three of them, so copying just
      // those leaves the alpha behind them intact.
      std::memcpy(d, s, colourBytes);
    };
    EXPECT_TRUE(blittest::SweepAgainstReference(blit::CopyColourKeepAlphaBlt, rule, f, f, 7, 200));
  }
}

TEST(CopyColourKeepAlpha, Results) {
  EXPECT_TRUE(blittest::MatchesResultTable(blit::CopyColourKeepAlphaBlt, ExpectedResult));
  EXPECT_EQ(GetBlitOperation(BlitOp::CopyColourKeepAlpha), &blit::CopyColourKeepAlphaBlt);
}

TEST(CopyColourKeepAlpha, WorkedPixels) {
  // A transparent destination stays transparent with the source's colour.
  EXPECT_EQ(blittest::BlitOnePixel(blit::CopyColourKeepAlphaBlt, PF_ARGB8888, PF_ARGB8888, 0x00000000, 0xFF123456),
            0x00123456u);
  // Alpha byte and byte 3 of a 4-bit-alpha destination stay.
  EXPECT_EQ(blittest::BlitOnePixel(blit::CopyColourKeepAlphaBlt, PF_RGB565A4, PF_RGB565A4, 0xAB050000, 0x110FBEEF),
            0xAB05BEEFu);
  // Both refusals below must also leave the destination at 0x1111, besides giving their own
  // answer.
  EXPECT_EQ(blittest::BlitOnePixel(blit::CopyColourKeepAlphaBlt, PF_RGB565, PF_RGB565, 0x1111, 0x2222, {},
                                   blit::kCopyColourNoAlpha),
            0x1111u);
  EXPECT_EQ(blittest::BlitOnePixel(blit::CopyColourKeepAlphaBlt, PF_RGB555A4, PF_RGB565A4, 0x1111, 0x2222, {},
                                   kBlitUnsupported),
            0x1111u);
}

}  // namespace
