/*
 * Checks the replay format in both directions: writing through SaveArchive must give the golden
 * bytes spelled out here, and reading them must give back header, decks and log. The corruption
 * cases patch or cut the same golden bytes and load them straight into the byte archive, so
 * TransferReplay runs without a file. There a header, slots and log set beforehand must survive
 * each refused read. The last test uses real files and covers the size limits of deck and replay
 * files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;
using engine::DuelEvent;

using ReplayFileTest = SaveFileTest;

// Decks in memory hold card indices and the file holds card numbers, so kIndex34 here appears as
// kNumber34 in the golden bytes. The two decks differ, so that swapped slots or sides show.
const DeckRecord kRecorderDeck = MakeDeck({kIndex34, kIndex2034}, {kIndex14}, {});
const DeckRecord kOtherDeck = MakeDeck({kIndex57}, {}, {kIndex1210});
const DuelEvent kFirstEvent{0x8001, 2, 3, 4};
const DuelEvent kSecondEvent{0x0102, 0xFFFF, 0, 0x1234};

// Recorded from side 1: side 0's deck (the other player's) comes first.
const Bytes kVersion1300 = Golden()
                               .bytes({'Z', 'N', 'R', 0})
                               .stamp(kOwnStamp)
                               .u32(1300)
                               .u32(1)  // local side
                               .u32(0)  // first player
                               .u32(0x12345678)
                               .cards({kNumber57})
                               .cards({})
                               .cards({kNumber1210})
                               .cards({kNumber34, kNumber2034})
                               .cards({kNumber14})
                               .cards({})
                               .u32(2)
                               .u16(0x8001).u16(2).u16(3).u16(4)
                               .u16(0x0102).u16(0xFFFF).u16(0).u16(0x1234);

// The old form: no local side.
const Bytes kVersion1000 = Golden()
                               .bytes({'Z', 'N', 'R', 0})
                               .stamp(kOwnStamp)
                               .u32(1000)
                               .u32(1)  // first player
                               .u32(99)
                               .cards({kNumber34, kNumber2034})
                               .cards({kNumber14})
                               .cards({})
                               .cards({kNumber57})
                               .cards({})
                               .cards({kNumber1210})
                               .u32(0);

TEST_F(ReplayFileTest, Version1300GoldenBytesFromSideOne) {
  slots = {kRecorderDeck, kOtherDeck};
  archive.AppendReplayRecord(kFirstEvent);
  archive.AppendReplayRecord(kSecondEvent);
  // Moves the cursor off the first record, so that a write that rewound it would be noticed below.
  archive.NextReplayRecord();
  const ReplayHeader header{1300, 1, 0, 0x12345678};
  ASSERT_EQ(archive.WriteReplayFile(tmp.Program("duel.vdr"), kOwnStamp, header), 0);
  EXPECT_EQ(FileBytes("duel.vdr"), kVersion1300);
  EXPECT_EQ(archive.ReplayLog().size(), 2u);  // log and cursor untouched
  EXPECT_EQ(*archive.GetReplayRecord(), kSecondEvent);

  // Read back: the recorder's deck into slot 0 again.
  archive.Reset();
  slots = {};
  ReplayHeader read;
  ASSERT_EQ(archive.ReadReplayFile(tmp.Program("duel.vdr"), false, kOwnStamp, read), 0);
  EXPECT_EQ(read, header);
  EXPECT_EQ(slots[0], kRecorderDeck);
  EXPECT_EQ(slots[1], kOtherDeck);
  EXPECT_EQ(archive.ReplayLog(), (std::vector<DuelEvent>{kFirstEvent, kSecondEvent}));
  EXPECT_TRUE(archive.IsPlayback());
  ASSERT_NE(archive.GetReplayRecord(), nullptr);
  EXPECT_EQ(*archive.GetReplayRecord(), kFirstEvent);
  EXPECT_EQ(rules.trims, 0);  // replay decks are not trimmed
}

TEST_F(ReplayFileTest, Version1000HasNoLocalSideAndPlaysFromSideZero) {
  slots = {kRecorderDeck, kOtherDeck};
  ASSERT_EQ(archive.WriteReplayFile(tmp.Program("old.vdr"), kOwnStamp, ReplayHeader{1000, 1, 1, 99}), 0);
  EXPECT_EQ(FileBytes("old.vdr"), kVersion1000);  // the side is not stored, and the decks go as side 0

  slots = {};
  // Starts with side 1, so the 0 expected below must have been set by the read: the file carries
  // no such field.
  ReplayHeader read{0, 1, 0, 0};
  ASSERT_EQ(archive.ReadReplayFile(tmp.Program("old.vdr"), false, kOwnStamp, read), 0);
  EXPECT_EQ(read, (ReplayHeader{1000, 0, 1, 99}));
  EXPECT_EQ(slots[0], kRecorderDeck);
  EXPECT_EQ(slots[1], kOtherDeck);
  EXPECT_TRUE(archive.ReplayLog().empty());
  EXPECT_TRUE(archive.IsReplayAtEnd());
}

TEST_F(ReplayFileTest, WriteRefusesWhatItCouldNotReadBack) {
  // Each header fails one check in TransferReplay: 1301 is above REPLAY_VERSION, and a side or
  // first player of 2 is above 1. WriteReplayFile turns any transfer failure into ERR_BAD_MAGIC.
  for (const ReplayHeader& header : {ReplayHeader{1301, 0, 0, 0}, ReplayHeader{1300, 2, 0, 0},
                                     ReplayHeader{1300, 0, 2, 0}}) {
    EXPECT_EQ(archive.WriteReplayFile(tmp.Program("bad.vdr"), kOwnStamp, header), ERR_BAD_MAGIC);
    Bytes none;
    // WriteFrame saves only after a successful transfer, so there must be no file to load.
    EXPECT_NE(CFileStream().LoadToVector(tmp.Program("bad.vdr"), none), 0);
    EXPECT_TRUE(archive.Archive().GetBytes().empty());
  }
}

TEST_F(ReplayFileTest, AFileCutShortAtAnyByteIsRefusedAndChangesNothing) {
  // The reverse of what a full read gives (recorder's deck in slot 0), so a deck stored too early
  // would show in either slot.
  const DeckSlots before = {kOtherDeck, kRecorderDeck};
  archive.AppendReplayRecord(kSecondEvent);
  for (const Bytes& golden : {kVersion1300, kVersion1000}) {
    // Stops one byte short of the full file, which would be accepted. What each prefix does hold
    // is valid, so the missing bytes are the only reason to refuse it.
    for (std::size_t size = 0; size < golden.size(); ++size) {
      SCOPED_TRACE(size);
      slots = before;
      ReplayHeader header{7, 7, 7, 7};
      LoadBytes(archive.Archive(), Bytes(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(size)));
      EXPECT_EQ(archive.TransferReplay(false, kOwnStamp, header), ERR_TRUNCATED);
      EXPECT_EQ(header, (ReplayHeader{7, 7, 7, 7}));
      EXPECT_EQ(slots, before);
      EXPECT_EQ(archive.ReplayLog(), std::vector<DuelEvent>{kSecondEvent});
    }
  }
}

// kVersion1300 with the bytes from `at` on replaced.
Bytes Patched(std::size_t at, std::initializer_list<std::uint8_t> bytes) {
  Bytes file = kVersion1300;
  // Overwrites in place and does not grow the file, so `at` plus the number of bytes must stay
  // within its 70 bytes.
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
  return file;
}

Bytes WithLogCount(std::uint32_t count) {
  Bytes file = kVersion1300;
  // The log ends the file: a 4-byte count, then two records of 8 bytes. In the 70-byte file the
  // count stands at 70 - 4 - 16 = 50.
  const std::size_t at = file.size() - 4 - 16;
  for (int i = 0; i < 4; ++i) file[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(count >> (8 * i));
  return file;
}

struct CorruptReplay {
  const char* name;
  Bytes file;
  bool allowForeign;
  int result;
};

TEST_F(ReplayFileTest, CorruptReplayFiles) {
  // Magic 4, stamp 8 and four 4-byte values: 4 + 8 + 16 = 28. The deck's main count takes the
  // first two bytes, its first card number the next two.
  const std::size_t side0Deck = 28;
  // Values are stored low byte first: 0x15, 0x05 at offset 12 is 0x0515 = 1301. Local side 0x100
  // has a low byte of 0, so a check of that byte alone would let it pass. An event count of 3
  // needs 24 bytes where 16 are left.
  const CorruptReplay cases[] = {
      {"fourth magic byte not zero", Patched(3, {'1'}), true, ERR_BAD_MAGIC},
      {"other magic", Patched(0, {'Z', 'N', 'Q'}), true, ERR_BAD_MAGIC},
      {"foreign stamp", Patched(11, {0x89}), false, ERR_STAMP_MISMATCH},
      {"version 1301", Patched(12, {0x15, 0x05}), true, ERR_NEWER_VERSION},
      {"version 0xFFFFFFFF", Patched(12, {0xFF, 0xFF, 0xFF, 0xFF}), true, ERR_NEWER_VERSION},
      {"local side 2", Patched(16, {2}), true, ERR_BAD_FIELD},
      {"local side 0x100", Patched(16, {0, 1}), true, ERR_BAD_FIELD},
      {"first player 2", Patched(20, {2}), true, ERR_BAD_FIELD},
      {"unknown card in a deck", Patched(side0Deck + 2, {0xE7, 0x03}), true, ERR_BAD_FIELD},
      {"huge main count", Patched(side0Deck, {0xFF, 0xFF}), true, ERR_TRUNCATED},
      {"event count one too many", WithLogCount(3), true, ERR_TRUNCATED},
      {"event count asking for 16 GB", WithLogCount(0x7FFFFFFF), true, ERR_TRUNCATED},
  };
  const DeckSlots before = {kOtherDeck, kOtherDeck};
  for (const CorruptReplay& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the appended events would pile up from case to case, since a refused read
    // leaves the log as it was.
    archive.Reset();
    archive.AppendReplayRecord(kFirstEvent);
    slots = before;
    ReplayHeader header{7, 7, 7, 7};
    LoadBytes(archive.Archive(), c.file);
    EXPECT_EQ(archive.TransferReplay(c.allowForeign, kOwnStamp, header), c.result);
    EXPECT_EQ(header, (ReplayHeader{7, 7, 7, 7}));
    EXPECT_EQ(slots, before);
    EXPECT_EQ(archive.ReplayLog(), std::vector<DuelEvent>{kFirstEvent});
  }
}

TEST_F(ReplayFileTest, ForeignReplaysPlayWhereAllowedAndANegativeCountIsAnEmptyLog) {
  ReplayHeader header;
  LoadBytes(archive.Archive(), Patched(11, {0x89}));
  EXPECT_EQ(archive.TransferReplay(true, kOwnStamp, header), 0);

  archive.AppendReplayRecord(kFirstEvent);
  // Read as a signed count, 0x80000000 is negative, so TransferReplayLog replaces the log with an
  // empty one. The 16 record bytes that follow are not an error.
  LoadBytes(archive.Archive(), WithLogCount(0x80000000));
  EXPECT_EQ(archive.TransferReplay(false, kOwnStamp, header), 0);
  EXPECT_TRUE(archive.ReplayLog().empty());
}

TEST_F(ReplayFileTest, AFailedReadKeepsPlaybackOffAndTheResult) {
  ReplayHeader header;
  EXPECT_EQ(archive.ReadReplayFile(tmp.Program("none.vdr"), true, kOwnStamp, header), kStreamNotFound);
  // Written past SaveArchive, because WriteReplayFile refuses version 1301.
  ASSERT_EQ(CFileStream().WriteVector(tmp.Program("new.vdr"), Patched(12, {0x15, 0x05})), 0);
  EXPECT_EQ(archive.ReadReplayFile(tmp.Program("new.vdr"), true, kOwnStamp, header), ERR_NEWER_VERSION);
  EXPECT_EQ(archive.LastResult(), ERR_NEWER_VERSION);
  EXPECT_FALSE(archive.IsPlayback());
  // ReadFrame clears the archive after a failure too, which leaves it ready for the next write.
  EXPECT_TRUE(archive.Archive().IsWriting());
  EXPECT_TRUE(archive.Archive().GetBytes().empty());
}

}  // namespace

namespace {

using namespace save_test;

// A file of `size` bytes that takes no room on the disk: zeros past the
// bytes given.
void PutSparseFile(const std::string& hostPath, const Bytes& start, std::uintmax_t size) {
  // The unnamed stream is closed at the end of this statement, so the bytes are in the file before
  // it is resized. An existing file is emptied first.
  std::ofstream(hostPath, std::ios::binary).write(reinterpret_cast<const char*>(start.data()),
                                                  static_cast<std::streamsize>(start.size()));
  std::filesystem::resize_file(hostPath, size);
}

// Deck and replay files larger than their formats can hold are refused by
// their size, before anything is read: a 1.5 GB file costs no memory.
TEST_F(SaveFileTest, FilesLargerThanTheirFormatsCanHoldAreRefusedUnread) {
  slots = {kRecorderDeck, kOtherDeck};
  ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, tmp.Program("full.vdc"), kOwnStamp), 0);
  const Bytes deck = FileBytes("full.vdc");
  archive.AppendReplayRecord(kFirstEvent);
  ASSERT_EQ(archive.WriteReplayFile(tmp.Program("duel.vdr"), kOwnStamp, ReplayHeader{1300, 0, 0, 1}), 0);
  const Bytes replay = FileBytes("duel.vdr");
  // A deck of full lists is the largest a deck file gets.
  DeckRecord full{};
  full.main_count = kMainCardCapacity;
  full.side_count = kSideCardCapacity;
  full.extra_count = kExtraCardCapacity;
  full.main.fill(kIndex34);
  full.side.fill(kIndex57);
  full.extra.fill(kIndex14);
  slots[0] = full;
  ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, tmp.Program("largest.vdc"), kOwnStamp), 0);
  // 8 stamp bytes plus 2 x (3 counts + 110 cards) = 226 give 234.
  EXPECT_EQ(FileBytes("largest.vdc").size(), kDeckFileMaxBytes);

  struct Case {
    const char* name;
    const Bytes& start;
    std::uintmax_t size;
    bool replay;
  };
  // Each file starts with the bytes of a valid one, so only its size can get it refused. The
  // replay with one extra byte would be accepted if it were read, since TransferReplay ignores
  // what follows the log.
  const Case cases[] = {
      {"a deck one byte too large", deck, kDeckFileMaxBytes + 1, false},
      {"a deck of 1.5 GB", deck, std::uintmax_t{1536} << 20, false},
      {"a replay one byte too large", replay, kReplayFileMaxBytes + 1, true},
      {"a replay of 1.5 GB", replay, std::uintmax_t{1536} << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutSparseFile(tmp.Host("big"), c.start, c.size);
    slots = {};
    if (c.replay) {
      ReplayHeader header{};
      EXPECT_EQ(archive.ReadReplayFile(tmp.Program("big"), false, kOwnStamp, header), kStreamSizeError);
    } else {
      EXPECT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, tmp.Program("big"), false, kOwnStamp),
                kStreamSizeError);
    }
    EXPECT_EQ(slots[0], DeckRecord{}) << "nothing was taken";
  }
  // At their largest they are still read.
  EXPECT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, tmp.Program("largest.vdc"), false, kOwnStamp), 0);
  EXPECT_EQ(slots[0], full);
  // Padded with zeros to exactly the limit, which is still allowed. The log count in front of them
  // says 1, so they add no records.
  PutSparseFile(tmp.Host("padded.vdr"), replay, kReplayFileMaxBytes);
  ReplayHeader header{};
  EXPECT_EQ(archive.ReadReplayFile(tmp.Program("padded.vdr"), false, kOwnStamp, header), 0);
  EXPECT_EQ(archive.ReplayLog().size(), 1u);
}

}  // namespace
