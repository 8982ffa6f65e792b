/*
 * Pins down the save block's byte layout, its seal and the clamping of the CPU level. Most checks
 * start from FreshSealedBlock, change a byte or a field and ask IsSaveBlockValid again. Raw
 * offsets are written out as numbers here, so a field moved by mistake in the header makes a test
 * fail instead of moving the expectation along with it.
 */
#include "shell/save/save_block.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

SaveBlock FreshSealedBlock() {
  SaveBlock block;
  // The filler shows that the reset clears every byte, the reserved ones included.
  block.bytes.fill(0xCC);
  ResetSaveBlock(block);
  SealSaveBlock(block);
  return block;
}

// A fresh block, byte for byte: everything zero except these runs. The
// checksum: the words 0x00FF + 0x0010 + "ZA" 0x415A + "NT" 0x544E + "RI"
// 0x4952 + "01" 0x3130 + 0xFBA5 add up to 0x0CDE, and 0x10000 - 0x0CDE = 0xF322.
TEST(SaveBlock, GoldenBytesOfAFreshSealedBlock) {
  struct Run {
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
  };
  const Run runs[] = {
      {6, {0xFF, 0x00}},                                 // sound volume 255
      {8, {0x10, 0x00}},                                 // colour depth 16
      {4474, {'Z', 'A', 'N', 'T', 'R', 'I', '0', '1'}},  // signature
      {4482, {0xA5, 0xFB}},                              // version 64421
      {4484, {0x22, 0xF3}},                              // checksum
  };
  std::vector<std::uint8_t> golden(kSaveBlockSize, 0);
  for (const Run& run : runs)
    std::copy(run.bytes.begin(), run.bytes.end(), golden.begin() + static_cast<std::ptrdiff_t>(run.offset));

  const SaveBlock block = FreshSealedBlock();
  EXPECT_EQ(std::vector<std::uint8_t>(block.bytes.begin(), block.bytes.end()), golden);
  EXPECT_TRUE(IsSaveBlockValid(block));
}

TEST(SaveBlock, FieldsSitAtTheirOffsets) {
  SaveBlock block;
  block.set_cards_obtained(0x1234);
  block.set_card_count(0, 0x0102);
  block.set_card_count(2047, 0x0304);
  block.set_card_count(2048, 0xFFFF);  // outside the table: ignored
  block.reward_gauge() = 0x41;
  block.cpu_level() = 0x42;
  block.set_result_counts(2, 0xA1B2C3D4);
  block.set_result_counts(3, 0xFFFFFFFF);  // no fourth character
  EXPECT_EQ(block.bytes[10], 0x34);
  EXPECT_EQ(block.bytes[11], 0x12);
  EXPECT_EQ(block.bytes[12], 0x02);
  EXPECT_EQ(block.bytes[12 + 2 * 2047 + 1], 0x03);
  EXPECT_EQ(block.bytes[4108], 0x00);  // reserved after the table
  EXPECT_EQ(block.bytes[4333], 0x41);
  EXPECT_EQ(block.bytes[4339], 0x42);
  // Character 2 starts at 4344 + 2 x 4 = 4352, low byte first; 4356 is where a fourth record would
  // start.
  EXPECT_EQ(block.bytes[4352], 0xD4);
  EXPECT_EQ(block.bytes[4355], 0xA1);
  EXPECT_EQ(block.bytes[4356], 0x00);
  EXPECT_EQ(block.card_count(2048), 0);
}

TEST(SaveBlock, EveryChangedByteUpToTheChecksumInvalidatesTheBlock) {
  const SaveBlock sealed = FreshSealedBlock();
  for (std::size_t i = 0; i < save_field::kChecksum + 2; ++i) {
    SaveBlock block = sealed;
    // Flipping the lowest bit changes its word by 1 or by 256, so the sum can no longer be 0
    // modulo 65536.
    block.bytes[i] ^= 0x01;
    ASSERT_FALSE(IsSaveBlockValid(block)) << i;
  }
  SaveBlock reservedTail = sealed;
  reservedTail.bytes[4486] = 7;  // after the checksum: not covered
  EXPECT_TRUE(IsSaveBlockValid(reservedTail));
}

TEST(SaveBlock, AVersionOffByOneFailsEvenWithAMatchingChecksum) {
  for (int delta : {-1, 1}) {
    SaveBlock block = FreshSealedBlock();
    block.set_u16_at(save_field::kFormatVersion, static_cast<std::uint16_t>(SAVE_VERSION + delta));
    // The checksum moves against the version, so the words still add up to 0 and only the version
    // comparison can refuse the block.
    block.set_u16_at(save_field::kChecksum, static_cast<std::uint16_t>(block.checksum() - delta));
    EXPECT_FALSE(IsSaveBlockValid(block)) << delta;
  }
}

TEST(SaveBlock, TheSignatureIsWrittenButNotCompared) {
  SaveBlock block = FreshSealedBlock();
  block.bytes[save_field::kSignature] = 'X';
  // The signature lies within the summed bytes, so without sealing again the block would fail for
  // its checksum and prove nothing about the signature.
  SealSaveBlock(block);
  EXPECT_TRUE(IsSaveBlockValid(block));
}

TEST(SaveBlock, TheCpuLevelIsClampedIntoTheTablesRange) {
  struct Case {
    std::uint8_t level, fullMode;
    int effective;
  };
  // 200 is -56 as a signed byte and rises to 1. In full mode 9 becomes 11 and drops to 9. The last
  // case shows that any nonzero fullMode counts: 3 + 2 = 5.
  const Case cases[] = {
      {1, 0, 1}, {7, 0, 7}, {0, 0, 1},    {8, 0, 7}, {0xFF, 0, 1}, {200, 0, 1},
      {1, 1, 3}, {7, 1, 9}, {0xFF, 1, 3}, {9, 1, 9}, {3, 5, 5},
  };
  for (const Case& c : cases) {
    SaveBlock block;
    block.cpu_level() = c.level;
    block.full_mode() = c.fullMode;
    EXPECT_EQ(EffectiveCpuLevel(block), c.effective) << int(c.level) << "/" << int(c.fullMode);
  }
}

}  // namespace
