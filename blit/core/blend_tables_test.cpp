/*
 * Checks the blend tables against exact identities, hand-computed entries and the bounds that
 * blending relies on. The fixture builds the tables once, and the tests then only read them, so
 * their order does not matter.
 */
#include "blit/core/blend_tables.h"

#include <gtest/gtest.h>

namespace {

class BlendTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(BlendTables, MulTablesHaveTheirIdentities) {
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(g_MulTable[255][c], c);
    EXPECT_EQ(g_MulTable[c][0], 0);
    EXPECT_EQ(g_MulInvTable[0][c], c);
    EXPECT_EQ(g_MulInvTable[255][c], 0);
  }
  EXPECT_EQ(g_MulTable[128][255], 128);
  EXPECT_EQ(g_MulTable[1][254], 0);
  // The product is floored, not rounded: 20000 / 255 is about 78.4. In the next check the row 55
  // weighs the value by 200, and 40000 / 255 = 156.8 gives 156.
  EXPECT_EQ(g_MulTable[100][200], 78);  // floor(20000 / 255)
  EXPECT_EQ(g_MulInvTable[55][200], 156);
}

TEST_F(BlendTables, SignedTableTruncatesTowardZero) {
  EXPECT_EQ(static_cast<std::uint8_t>(MulSigned(255, -255)), 1);  // -255 mod 256
  EXPECT_EQ(MulSigned(128, -255), -128);
  EXPECT_EQ(MulSigned(128, 1), 0);
  EXPECT_EQ(MulSigned(128, -1), 0);
  EXPECT_EQ(MulSigned(100, 3), 1);
  // -300 / 255 must give -1; a floor would give -2 and make the steps up and down unequal.
  EXPECT_EQ(MulSigned(100, -3), -1);
  for (int d = -255; d <= 255; ++d) {
    EXPECT_EQ(static_cast<std::uint8_t>(MulSigned(255, d)), static_cast<std::uint8_t>(d));
    EXPECT_EQ(MulSigned(0, d), 0);
  }
  // Adding the entry to the destination byte lands between the two values.
  for (int w : {1, 77, 128, 254}) {
    for (int dst : {0, 13, 200, 255}) {
      for (int src : {0, 13, 200, 255}) {
        // The cast brings the sum back to a byte. For w = 128, dst = 200, src = 13 the entry is
        // -93 and the result 107.
        const int result = static_cast<std::uint8_t>(dst + MulSigned(w, src - dst));
        EXPECT_GE(result, std::min(dst, src));
        EXPECT_LE(result, std::max(dst, src));
      }
    }
  }
}

TEST_F(BlendTables, LevelTablesScaleEachChannel) {
  // ASSERT stops at the first wrong pixel instead of reporting up to 65536 of them.
  for (int p = 0; p < 65536; ++p) {
    ASSERT_EQ(g_Level565Table[15][p], p);
    ASSERT_EQ(g_Level565Table[0][p], 0);
    ASSERT_EQ(g_Level555Table[15][p], p & 0x7FFF);
    ASSERT_EQ(g_Level555Table[7][p], g_Level555Table[7][p ^ 0x8000]);
  }
  EXPECT_EQ(g_Level565Table[7][0xFFFF], (14 << 11) | (29 << 5) | 14);
  // A level-8 blend of white onto black: red 16, green 33, blue 16.
  EXPECT_EQ(g_Level565Table[7][0x0000] + g_Level565Table[8][0xFFFF], 0x8430);
  EXPECT_EQ(g_Level555Table[15][0xFFFF], 0x7FFF);
  EXPECT_EQ(g_Level555Table[15][0x8000], 0);
}

TEST_F(BlendTables, ComplementaryLevelsNeverCarry) {
  for (int level = 0; level < 16; ++level) {
    for (int p : {0xFFFF, 0xF81F, 0x07E0, 0x1234}) {
      const int sum = g_Level565Table[15 - level][p] + g_Level565Table[level][0xFFFF];
      EXPECT_LE(sum, 0xFFFF);
      // The top field would come out one too high if green carried into it. With p = 0xFFFF and
      // level 7, red is 16 + 14 = 30 and green 33 + 29 = 62, both within their fields.
      EXPECT_EQ(sum >> 11, ((p >> 11) * (15 - level) / 15) + 31 * level / 15);
    }
  }
}

}  // namespace
