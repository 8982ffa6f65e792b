/*
 * Checks that one routine can both write and read a record, in memory, through a file and from
 * input cut short. Transfer stands for such a format routine: the archive's mode alone decides
 * whether the record is stored or filled. The tests write, switch with SetReadMode and run
 * Transfer again on a fresh record.
 */
#include "platform/files/byte_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/fake/temp_folder.h"

namespace {

// One record format: the same routine writes and reads it.
struct Record {
  std::uint8_t kind = 0;
  std::uint32_t serial = 0;
  std::uint16_t count = 0;
  std::int16_t delta = 0;
  std::int32_t score = 0;
  char tag[3] = {};
};

// The field order here is the format: 1 + 4 + 2 + 2 + 4 + 3 = 16 bytes. Each call stands left of
// "&& ok" so that it runs even after a failure; the other way round, later fields would keep their
// old values instead of being read or set to 0.
bool Transfer(ByteArchive& archive, Record& record) {
  bool ok = archive.TransferByte(record.kind);
  ok = archive.TransferDword(record.serial) && ok;
  ok = archive.TransferWord(record.count) && ok;
  ok = archive.TransferWord(record.delta) && ok;
  ok = archive.TransferDword(record.score) && ok;
  for (char& c : record.tag) ok = archive.TransferByte(c) && ok;
  return ok;
}

TEST(ByteArchive, ByteAndDwordMakeFiveLittleEndianBytes) {
  ByteArchive archive;
  std::uint8_t byte = 0xAB;
  std::uint32_t dword = 0x12345678;
  archive.TransferByte(byte);
  archive.TransferDword(dword);
  EXPECT_EQ(archive.GetBytes(), (std::vector<std::uint8_t>{0xAB, 0x78, 0x56, 0x34, 0x12}));
  archive.SetReadMode();
  std::uint8_t byteBack = 0;
  std::uint32_t dwordBack = 0;
  EXPECT_TRUE(archive.TransferByte(byteBack));
  EXPECT_TRUE(archive.TransferDword(dwordBack));
  EXPECT_EQ(byteBack, 0xAB);
  EXPECT_EQ(dwordBack, 0x12345678u);
  EXPECT_FALSE(archive.Overran());
}

TEST(ByteArchive, RecordRoundTripThroughAFile) {
  os::ScopedTempFolder tmp;
  const Record written{7, 0xDEADBEEF, 0xFFFE, -2, -123456, {'a', 'b', 'c'}};
  ByteArchive archive;
  // Transfer takes a record it may change, so the constant original is copied and stays as the
  // reference for the comparison.
  Record copy = written;
  ASSERT_TRUE(Transfer(archive, copy));
  EXPECT_EQ(archive.GetBytes().size(), 16u);
  // Index 5 follows the kind byte (0) and the serial (1 to 4).
  EXPECT_EQ(archive.GetBytes()[5], 0xFE);  // the word, low byte first
  ASSERT_EQ(archive.SaveToFile(tmp.Program("deck.vdc")), 0);
  archive.Clear();

  ByteArchive reader;
  ASSERT_EQ(reader.LoadFromFile(tmp.Program("deck.vdc")), 0);
  EXPECT_TRUE(reader.IsWriting());  // loading changes neither mode nor position
  reader.SetReadMode(0);
  Record read;
  ASSERT_TRUE(Transfer(reader, read));
  EXPECT_EQ(read.kind, written.kind);
  EXPECT_EQ(read.serial, written.serial);
  EXPECT_EQ(read.count, written.count);
  EXPECT_EQ(read.delta, written.delta);
  EXPECT_EQ(read.score, written.score);
  EXPECT_EQ(std::string(read.tag, 3), "abc");
  EXPECT_EQ(reader.GetPosition(), 16u);

  // A missing file leaves the bytes as they were.
  EXPECT_NE(reader.LoadFromFile(tmp.Program("missing.vdc")), 0);
  EXPECT_EQ(reader.GetBytes().size(), 16u);
  reader.Clear();
  EXPECT_TRUE(reader.GetBytes().empty());
  EXPECT_TRUE(reader.IsWriting());
  EXPECT_EQ(reader.GetPosition(), 0u);
}

TEST(ByteArchive, TruncatedInputIsReportedNotRead) {
  Record full{1, 2, 3, 4, 5, {'x', 'y', 'z'}};
  ByteArchive source;
  Transfer(source, full);
  const std::vector<std::uint8_t> bytes = source.GetBytes();
  // Cut after every length: the fields that fit are read, the rest are 0.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    // Starts in write mode, so the loop below can append the cut bytes one by one.
    ByteArchive archive;
    std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    // Build the truncated archive by writing its bytes.
    for (std::uint8_t& b : head) archive.TransferByte(b);
    archive.SetReadMode();
    // The nines differ from both the written values and 0, so a field left untouched would be
    // noticed.
    Record read{9, 9, 9, 9, 9, {'9', '9', '9'}};
    EXPECT_FALSE(Transfer(archive, read)) << cut;
    EXPECT_TRUE(archive.Overran()) << cut;
    EXPECT_LE(archive.GetPosition(), cut) << cut;
    EXPECT_EQ(read.kind, cut >= 1 ? 1 : 0) << cut;
    // The serial takes bytes 1 to 4, so it needs a cut of at least 5. At a cut of 3 it fails and
    // the position stays at 1, where the smaller count then reads the two bytes left.
    EXPECT_EQ(read.serial, cut >= 5 ? 2u : 0u) << cut;
    // Holds at a cut of 12 too: score lacks a byte and fails, and the three tag bytes read its
    // first three bytes, 5, 0 and 0. A score above 65535 in the source record would break this
    // check.
    EXPECT_EQ(read.tag[2], 0) << cut;
  }
  // A position past the end reads nothing either.
  ByteArchive archive;
  archive.SetReadMode(100);
  std::uint8_t b = 5;
  EXPECT_FALSE(archive.TransferByte(b));
  EXPECT_EQ(b, 0);
  archive.SetReadMode(0);
  EXPECT_FALSE(archive.Overran());
}

}  // namespace
