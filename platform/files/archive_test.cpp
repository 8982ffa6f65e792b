/*
 * These tests drive the archive code mostly through CFileStream, the way a caller opens a path:
 * BuildArchive makes the bytes, Write puts them in a temporary folder as D.dat, and Load asks for
 * D\member. They check which of several sources answers a path, that a bad index counts as no
 * archive while a bad member counts as damage, and that reads end at the member's own bytes. The
 * name transform and the binary search are tested directly, without files.
 */
#include "platform/files/archive.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/files/fake/build_archive.h"
#include "platform/files/file_stream.h"
#include "platform/files/lzss.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

using test_archive::BuildArchive;
using test_archive::Bytes;
using test_archive::PutU32;

class ArchiveTest : public testing::Test {
 protected:
  // Makes the parent folder first, so a nested path such as game\data\x.txt can be written at
  // once. A failed ASSERT here leaves only Write; the calling test runs on.
  void Write(const std::string& relative, const Bytes& bytes) {
    const std::string path = tmp_.Program(relative);
    std::string folder = path.substr(0, path.rfind('\\'));
    ASSERT_TRUE(os::CreateFolder(folder));
    ASSERT_TRUE(os::WriteFileAtomically(path, bytes));
  }
  void Write(const std::string& relative, const std::string& text) { Write(relative, Bytes(text.begin(), text.end())); }
  // A failure comes back as its code in angle brackets, "<1>" for code 1, so one string comparison
  // covers both content and errors. Test contents must therefore not look like "<1>".
  std::string Load(const std::string& relative, int* result = nullptr) {
    CFileStream stream;
    const int r = stream.OpenAndLoad(tmp_.Program(relative));
    if (result) *result = r;
    if (r != 0) return "<" + std::to_string(r) + ">";
    return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize());
  }

  os::ScopedTempFolder tmp_;
};

TEST(ArchiveNames, TransformIsABijectionKeepingOnlyZero) {
  std::vector<bool> seen(256, false);
  for (int b = 0; b < 256; ++b) {
    const auto stored = ArchiveStoredNameByte(static_cast<std::uint8_t>(b));
    EXPECT_EQ(stored == 0, b == 0);
    EXPECT_EQ(ArchiveNameByte(stored), b);
    // With 256 inputs and no stored value seen twice, the 256 results fill the whole byte range.
    EXPECT_FALSE(seen[stored]);
    seen[stored] = true;
  }
}

TEST_F(ArchiveTest, MembersAreFoundWithoutCaseAndWithEitherSlash) {
  // Names go in as lower case because BuildArchive does not fold them; the mixed case is all on
  // the lookup side.
  Write("Data.dat", BuildArchive({{"cards\\a.bin", "card a"}, {"x.txt", "text x"}}));
  EXPECT_EQ(Load("data\\Cards\\A.BIN"), "card a");
  EXPECT_EQ(Load("Data/X.txt"), "text x");
  EXPECT_EQ(Load("Data\\missing.txt"), "<1>");
}

TEST_F(ArchiveTest, PlainFilesWinAndTheSearchWalksUp) {
  Write("game\\data.dat", BuildArchive({{"cards\\deep\\a.bin", "from data.dat"}, {"x.txt", "archived"}}));
  Write("game\\data\\x.txt", "plain");
  EXPECT_EQ(Load("game\\data\\x.txt"), "plain");
  // Two levels up: game\data\cards\deep\a.bin is member cards\deep\a.bin of game\data.dat.
  EXPECT_EQ(Load("game\\data\\cards\\deep\\a.bin"), "from data.dat");
  // A nearer archive is tried first.
  Write("game\\data\\cards.dat", BuildArchive({{"deep\\a.bin", "from cards.dat"}}));
  // The load before this one ran while cards.dat did not exist, so a miss must not be remembered
  // for later searches.
  EXPECT_EQ(Load("game\\data\\cards\\deep\\a.bin"), "from cards.dat");
}

TEST_F(ArchiveTest, ArchivesWithoutTheSignatureAreSkipped) {
  Write("top.dat", BuildArchive({{"mid\\f.txt", "top"}}));
  Bytes bad = BuildArchive({{"f.txt", "mid"}});
  // One wrong signature byte makes top\mid.dat no archive at all. The search goes on to top.dat,
  // where the same file is named mid\f.txt.
  bad[0] = 'X';
  Write("top\\mid.dat", bad);
  EXPECT_EQ(Load("top\\mid\\f.txt"), "top");
}

TEST_F(ArchiveTest, OneAndTwoEntries) {
  Write("one.dat", BuildArchive({{"only", "1"}}));
  Write("two.dat", BuildArchive({{"a", "A"}, {"b", "B"}}));
  // Just the 12-byte header with a count of 0, so the search has no entry to look at.
  Write("none.dat", BuildArchive({}));
  EXPECT_EQ(Load("one\\only"), "1");
  EXPECT_EQ(Load("one\\other"), "<1>");
  EXPECT_EQ(Load("two\\a"), "A");
  EXPECT_EQ(Load("two\\b"), "B");
  EXPECT_EQ(Load("none\\a"), "<1>");
}

TEST_F(ArchiveTest, PackedAndScrambledMembersLoadPlain) {
  const std::string text(5000, 'r');
  Write("pk.dat", BuildArchive({{"big.txt", text, true}, {"s.bin", std::string("ZPK1") + char(0x2D), false}}));
  EXPECT_EQ(Load("pk\\big.txt"), text);
  // The archive stores these 5 bytes as they are, yet 1 byte is loaded: the stream layer drops the
  // 4-byte mark and treats the rest as scrambled content.
  EXPECT_EQ(Load("pk\\s.bin").size(), 1u);
}

TEST_F(ArchiveTest, DamagedArchivesAreNotFoundOrDamaged) {
  Bytes countTooLarge = BuildArchive({{"a", "A"}});
  PutU32(countTooLarge, 8, 0xFFFFFFFF);
  Bytes nameWithoutEnd = BuildArchive({{"a", "A"}});
  // These are stored bytes, and the transform maps no other byte to 0, so the plain name has no
  // end within its 256 bytes either.
  std::memset(nameWithoutEnd.data() + kArchiveHeaderSize, 'x', kArchiveNameSize);
  Bytes offsetPastEnd = BuildArchive({{"a", "A"}});
  // The file is 12 + 268 + 1 = 281 bytes long, so a member at 1000 lies outside it.
  PutU32(offsetPastEnd, kArchiveHeaderSize + 256, 1000);
  Bytes sizeImpossible = BuildArchive({{"a", "AAAA", true}});
  PutU32(sizeImpossible, kArchiveHeaderSize + 260, 0x7FFFFFFF);
  // Ten bytes hold the signature but only half of the count.
  const Bytes truncated(countTooLarge.begin(), countTooLarge.begin() + 10);
  for (const Bytes& archive : {countTooLarge, nameWithoutEnd, offsetPastEnd, sizeImpossible, truncated}) {
    // A new folder for each archive gives each d.dat its own path. Directories already read are
    // kept, so rewriting one path could be answered from the previous archive.
    os::ScopedTempFolder tmp;
    ASSERT_TRUE(os::WriteFileAtomically(tmp.Program("d.dat"), archive));
    CFileStream stream;
    EXPECT_EQ(stream.OpenAndLoad(tmp.Program("d\\a")), kStreamNotFound);
  }
  // A packed member whose items end before its size: damaged, not a crash.
  Bytes shortStream = BuildArchive({{"a", std::string(100, 'a'), true}});
  // The items unpack to 100 bytes. A claim of 130 is still possible for the stored length, so the
  // index is accepted and the fault shows only while unpacking.
  PutU32(shortStream, kArchiveHeaderSize + 260, 130);
  Write("s.dat", shortStream);
  int result = 0;
  Load("s\\a", &result);
  EXPECT_EQ(result, kStreamDamaged);
}

TEST_F(ArchiveTest, MemberReadsStayInsideTheMember) {
  Write("m.dat", BuildArchive({{"a", "first"}, {"b", "second"}}));
  CFileStream stream;
  ASSERT_EQ(stream.Open(tmp_.Program("m\\a"), "rb"), 0);
  char buffer[32] = {};
  // The bytes of "second" follow directly in the file, so a read of 32 that ignored the member's
  // size would run into them.
  EXPECT_EQ(stream.Read(buffer, sizeof(buffer)), 5u);
  EXPECT_STREQ(buffer, "first");
  EXPECT_EQ(stream.Tell(), 5);
  EXPECT_EQ(stream.Read(buffer, 1), 0u);
  // Seeks from the current position: 5 - 2 = 3, which leaves the 2 bytes the next read gets.
  EXPECT_EQ(stream.Seek(-2), 0);
  EXPECT_EQ(stream.Read(buffer, 8), 2u);
  // Writing modes still open the archive for reading only.
  ASSERT_EQ(stream.Open(tmp_.Program("m\\b"), "r+b"), 0);
  EXPECT_EQ(stream.WriteText("x"), 1);
}

TEST(ArchiveIndex, BinarySearchFindsEveryEntry) {
  ArchiveDirectory directory;
  // The names n100 to n136 have equal length, so counting order is also the sorted order the
  // binary search needs.
  for (int i = 0; i < 37; ++i) directory.entries.push_back({"n" + std::to_string(100 + i), 0, 0, 0});
  for (const auto& entry : directory.entries) EXPECT_EQ(FindArchiveEntry(directory, entry.name), &entry);
  EXPECT_EQ(FindArchiveEntry(directory, "n099"), nullptr);
  EXPECT_EQ(FindArchiveEntry(directory, "zzz"), nullptr);
}

}  // namespace
