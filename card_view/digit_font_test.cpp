/*
 * Draws numbers with a made-up strip and reads the back buffer to see which cell landed where.
 * Each cell has its own shade of red, so a pixel's colour names its cell, and black means nothing
 * was drawn. The expected edges follow from the cell size and the spacing. The last test uses the
 * real number font table instead.
 */
#include "card_view/digit_font.h"

#include <gtest/gtest.h>

#include "display/surface.h"
#include "card_view/testing/card_view_harness.h"

namespace duel_screen {
namespace {

// A strip of 12 cells of 10 x 8, cell i filled with the colour (10 + i, 0, 0),
// drawn over a black back buffer.
class DigitFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(harness.Ready());
    ASSERT_EQ(strip.Create(120, 8, false), 0);
    for (int cell = 0; cell < 12; ++cell) {
      const Rect rect{cell * 10, 0, cell * 10 + 10, 8};
      // Starting at 10 keeps cell 0 apart from the black target.
      strip.SetClearColor(MakeColorRef(10 + cell, 0, 0));
      strip.Clear(&rect);
    }
    // No cell has the key colour, so keyed drawing copies all of their pixels.
    strip.SetColorKey(MakeColorRef(255, 0, 255));
    Target().Clear();
  }
  CSurface& Target() { return harness.BackBuffer(); }
  // The cell drawn at (x, y), -1 for none.
  int CellAt(int x, int y) {
    // Undoes the fill: red 17 is cell 7. This holds for opaque draws only, as blending over black
    // darkens the red.
    const ColorRef c = Target().GetPixel(x, y) & 0xFFFFFF;
    return c == 0 ? -1 : static_cast<int>(c & 0xFF) - 10;
  }
  // The first row of column x that holds a cell, -1 for none.
  int TopOf(int x) {
    for (int y = 0; y < 600; ++y)
      if (CellAt(x, y) >= 0) return y;
    return -1;
  }

  testing::CardViewHarness harness;
  CSurface strip;
};

TEST_F(DigitFontTest, ARightAlignedNumberEndsBeforeItsRightEdge) {
  const CDigitFont font(&strip, 12);
  EXPECT_EQ(font.GetCellWidth(), 10);
  EXPECT_EQ(font.GetHeight(), 8);
  // The 7 fills columns 90 to 99 and the plus 80 to 89, so 80 comes back.
  EXPECT_EQ(font.DrawRight(&Target(), 100, 50, 7, true, 0), 80) << "the left x of what was drawn";
  EXPECT_EQ(CellAt(89, 50), CDigitFont::kPlusCell);
  EXPECT_EQ(CellAt(80, 50), CDigitFont::kPlusCell);
  EXPECT_EQ(CellAt(90, 50), 7);
  EXPECT_EQ(CellAt(99, 57), 7);
  EXPECT_EQ(CellAt(100, 50), -1);
  EXPECT_EQ(CellAt(79, 50), -1);
  EXPECT_EQ(CellAt(90, 58), -1);

  Target().Clear();
  // Five characters 12 apart; the 5 fills columns 288 to 297, leaving 298 and 299 blank.
  EXPECT_EQ(font.DrawRight(&Target(), 300, 100, -1205, false, 12), 300 - 5 * 12);
  const int expected[] = {5, 0, 2, 1, CDigitFont::kMinusCell};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CellAt(300 - 12 * i - 12, 100), expected[i]) << i;
  EXPECT_EQ(CellAt(298, 100), -1) << "the spacing leaves gaps";
}

TEST_F(DigitFontTest, WidthsSignsAndCellCounts) {
  const CDigitFont signs(&strip, 12);
  const CDigitFont digits(&strip, 10);
  const CDigitFont unnamed(&strip, 0);
  EXPECT_EQ(unnamed.GetCells(), 10) << "no cell count written: ten cells";
  EXPECT_EQ(digits.GetCellWidth(), 12);
  EXPECT_EQ(signs.GetNumberWidth(1234, false, 0), 40);
  EXPECT_EQ(signs.GetNumberWidth(1234, true, 0), 50);
  EXPECT_EQ(digits.GetNumberWidth(1234, true, 0), 48) << "a strip without a sign";
  EXPECT_EQ(signs.GetNumberWidth(0, false, 7), 7);
  // With ten cells of 12 pixels the strip's 10-pixel colours no longer line up with the cells, so
  // the checks ask only whether something was drawn.
  digits.DrawRight(&Target(), 200, 10, -5, true, 0);
  EXPECT_NE(CellAt(188, 10), -1);
  EXPECT_EQ(CellAt(187, 10), -1) << "no sign cell in a ten-cell strip";
  // Two cells make 20 pixels, so the number runs from 390 to 409, and half the height of 8 puts
  // its top at 296.
  signs.DrawCentered(&Target(), 400, 300, 42, false, 0);
  EXPECT_EQ(CellAt(390, 296), 4);
  EXPECT_EQ(CellAt(409, 303), 2);
  EXPECT_EQ(CellAt(389, 300), -1);
  EXPECT_EQ(CellAt(410, 300), -1);
}

TEST_F(DigitFontTest, AlphaDrawsBlendBelow256) {
  const CDigitFont font(&strip, 12);
  font.DrawRightAlpha(&Target(), 100, 10, 3, 256, false, 0);
  font.DrawRightAlpha(&Target(), 200, 10, 3, 128, false, 0);
  font.DrawCellAlpha(&Target(), 300, 10, CDigitFont::kSeparatorCell, 160, 0);
  const ColorRef opaque = Target().GetPixel(95, 12) & 0xFF;
  const ColorRef half = Target().GetPixel(195, 12) & 0xFF;
  EXPECT_EQ(opaque, 13u);
  // The 3 is red 13, which alpha 128 over black brings to about 6; the bounds leave room for
  // rounding.
  EXPECT_GT(half, 4u);
  EXPECT_LT(half, 9u);
  EXPECT_GT(Target().GetPixel(295, 12) & 0xFF, 0u);
}

// Each character hops one height up and back, then a quarter height, the
// later ones 64 / (n - 1) phases behind.
TEST_F(DigitFontTest, PoppingCharactersHopInOneAfterAnother) {
  const CDigitFont font(&strip, 12);
  struct Case {
    int phase;
    int top;  // of the single digit at y 100; -1 not drawn
  };
  // At 64 the digit is a full 8 pixels up (92), at 160 a quarter of that (98). At phase 1 the rise
  // is below one pixel, and from 192 on the digit rests.
  const Case cases[] = {{0, -1}, {-5, -1}, {64, 92}, {1, 100}, {128 + 32, 98}, {192, 100}, {255, 100}, {300, 100}};
  for (const Case& c : cases) {
    Target().Clear();
    font.DrawPop(&Target(), 100, 100, 7, c.phase, false, 0);
    EXPECT_EQ(TopOf(95), c.top) << "phase " << c.phase;
  }
  // Two characters: the second lags 64 phases and keeps its place.
  Target().Clear();
  font.DrawPop(&Target(), 100, 100, 12, 32, false, 0);
  EXPECT_EQ(CellAt(95, TopOf(95)), 2);
  EXPECT_EQ(TopOf(85), -1) << "not yet";
  Target().Clear();
  // The lag is 64 / (2 - 1), so the second character is at phase 64 of its own hop.
  font.DrawPop(&Target(), 100, 100, 12, 128, false, 0);
  EXPECT_EQ(TopOf(85), 92) << "the first digit at the top of its hop";
  EXPECT_EQ(CellAt(85, 92), 1);
}

TEST_F(DigitFontTest, TheNumberTableIsSharedWhileAnyHolderLives) {
  ASSERT_EQ(CNumberFontTable::HolderCount(), 0);
  {
    CNumberFontTable first;
    CLocalizedImageTable* table = &first.Table();
    EXPECT_EQ(table->GetCount(), 9);
    CNumberFontTable second;
    EXPECT_EQ(&second.Table(), table);
    EXPECT_EQ(CNumberFontTable::HolderCount(), 2);
    CDigitFont stats;
    stats.SetFromTable(first.Table(), kFontStatEqual);
    // Eleven cells have room for the separator but count as having no sign, which takes more than
    // 11.
    EXPECT_EQ(stats.GetCells(), 11);
    CDigitFont loss;
    loss.SetFromTable(first.Table(), kFontLoss);
    EXPECT_EQ(loss.GetCells(), 12);
    EXPECT_GT(loss.GetHeight(), stats.GetHeight()) << "the pop-up numbers are the large ones";
  }
  EXPECT_EQ(CNumberFontTable::HolderCount(), 0);
}

}  // namespace
}  // namespace duel_screen
