/*
 * Tests CFileStream against real files in temporary folders, from loading and line reading to
 * scrambling, archive members and path resolution. The usual path is a round trip: content is
 * written through a stream or a folder helper, loaded by a stream, then compared through GetData
 * and GetSize. FileStreamTest gives its tests a folder, Put to write a file and Scrambled to build
 * the scrambled form. The tests after it use a base folder and a current folder, because they load
 * by relative path. Archives are either laid out byte by byte or made by BuildArchive.
 */
#include "platform/files/file_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/files/archive.h"
#include "platform/files/fake/base_folder.h"
#include "platform/files/fake/build_archive.h"
#include "platform/files/scramble.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

class FileStreamTest : public testing::Test {
 protected:
  // Returns the full path so that a call can stand inside OpenAndLoad. EXPECT is used because
  // ASSERT needs a function that returns void.
  std::string Put(const std::string& name, const std::string& content) {
    const std::string path = tmp_.Program(name);
    EXPECT_EQ(CFileStream().WriteToPath(path, content.data(), static_cast<std::uint32_t>(content.size())), 0);
    return path;
  }
  // The tag itself is not scrambled; it goes in front of the scrambled bytes.
  std::string Scrambled(std::string plain) {
    ScrambleBytes(reinterpret_cast<std::uint8_t*>(plain.data()), plain.size());
    return "ZPK1" + plain;
  }
  os::ScopedTempFolder tmp_;
};

TEST_F(FileStreamTest, LoadedContentEndsWithAZeroByte) {
  CFileStream stream;
  ASSERT_EQ(stream.OpenAndLoad(Put("a.txt", "abc")), 0);
  EXPECT_EQ(stream.GetSize(), 3u);
  // Four bytes are compared for three of content, so the closing 0 is checked too.
  EXPECT_EQ(std::memcmp(stream.GetData(), "abc", 4), 0);
  EXPECT_EQ(stream.GetExtension(), "txt");
  EXPECT_EQ(stream.GetFileName(), "a.txt");
  EXPECT_EQ(stream.OpenAndLoad(tmp_.Program("missing")), kStreamNotFound);
  EXPECT_EQ(stream.OpenAndLoad(""), kStreamEmptyPath);
  // The memory-block form of names is no more: such a name is an ordinary file name.
  EXPECT_EQ(stream.OpenAndLoad("!1000,10"), kStreamNotFound);
}

TEST_F(FileStreamTest, ScrambledFilesLoadWithoutTheirTag) {
  CFileStream stream;
  ASSERT_EQ(stream.OpenAndLoad(Put("s.bin", Scrambled("secret"))), 0);
  ASSERT_EQ(stream.GetSize(), 6u);
  EXPECT_EQ(std::memcmp(stream.GetData(), "secret", 7), 0);
  ASSERT_EQ(stream.OpenAndLoad(Put("t.bin", "ZPK1")), 0);
  EXPECT_EQ(stream.GetSize(), 0u);
  // A file of nothing but the tag is loaded yet empty: GetData is not null and points at the
  // closing 0.
  EXPECT_EQ(stream.GetData()[0], 0);
  EXPECT_EQ(stream.Scramble(), 1);  // already in file form
}

TEST_F(FileStreamTest, ScrambleGivesTheFileFormBack) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(UnscrambleByte(ScrambleByte(static_cast<std::uint8_t>(b))), b);
  // Every byte value goes through the round trip, among them 0, which a C string comparison would
  // stop at.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  CFileStream stream;
  ASSERT_EQ(stream.OpenAndLoad(Put("plain", all)), 0);
  ASSERT_EQ(stream.Scramble(), 0);
  // The 256 bytes of content and the 4 of the tag, which counts as content once Scramble has run.
  EXPECT_EQ(stream.GetSize(), 260u);
  EXPECT_EQ(stream.Scramble(), 1);
  ASSERT_EQ(stream.SaveData(tmp_.Program("packed")), 0);
  CFileStream again;
  ASSERT_EQ(again.OpenAndLoad(tmp_.Program("packed")), 0);
  // The second stream recognises the tag in the saved file and hides it again, so 256 bytes come
  // back, not 260.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.GetData()), again.GetSize()), all);
}

TEST_F(FileStreamTest, ReadLineEndsLinesAtCrLfOnly) {
  CFileStream stream;
  ASSERT_EQ(stream.OpenAndLoad(Put("l.txt", "a\nb\r\nc")), 0);
  char line[16];
  EXPECT_EQ(stream.ReadLine(line, sizeof(line)), 0);
  EXPECT_STREQ(line, "a\nb");
  EXPECT_EQ(stream.ReadLine(line, sizeof(line)), 0);
  // The last line has no CR LF and still counts as a full line; the next call reports the end.
  EXPECT_STREQ(line, "c");
  EXPECT_EQ(stream.ReadLine(line, sizeof(line)), 1);
  std::string text;
  stream.Rewind();
  EXPECT_EQ(stream.ReadLineString(text), 0);
  EXPECT_EQ(text, "a\nb");
  CFileStream empty;
  EXPECT_EQ(empty.ReadLine(line, sizeof(line)), 3);
  EXPECT_EQ(empty.ReadLineString(text), 3);
}

// Covers both sides of the limit: 300 characters in a buffer of 256 leave 255 and a 0, while "abc"
// fills a buffer of 4 exactly.
TEST_F(FileStreamTest, LongLinesAreCut) {
  CFileStream stream;
  ASSERT_EQ(stream.OpenAndLoad(Put("long.txt", std::string(300, 'x') + "\r\nnext")), 0);
  char line[256];
  EXPECT_EQ(stream.ReadLine(line, sizeof(line)), 2);
  EXPECT_EQ(std::string(line), std::string(255, 'x'));
  char exact[4];
  ASSERT_EQ(stream.OpenAndLoad(Put("fit.txt", "abc\r\n")), 0);
  EXPECT_EQ(stream.ReadLine(exact, sizeof(exact)), 0);
  EXPECT_STREQ(exact, "abc");
}

TEST_F(FileStreamTest, ReadQuoted) {
  CFileStream stream;
  // Holds a text over two lines, one on a single line, the "END" line and one more text behind it.
  ASSERT_EQ(stream.OpenAndLoad(Put("q.txt", "\"one\r\ntwo\"\r\n\"single\"\r\n\"END\"\r\n\"x\"\r\n")), 0);
  char text[64];
  EXPECT_EQ(stream.ReadQuoted(text, sizeof(text)), 0);
  EXPECT_STREQ(text, "one\ntwo");
  EXPECT_EQ(stream.ReadQuoted(text, sizeof(text)), 0);
  EXPECT_STREQ(text, "single");
  // The "END" line gives 1 but is consumed, so the next call reads the "x" after it.
  EXPECT_EQ(stream.ReadQuoted(text, sizeof(text)), 1);
  char tiny[2];
  // The smallest buffer that can hold a character: "x" and its 0 take both bytes.
  EXPECT_EQ(stream.ReadQuoted(tiny, sizeof(tiny)), 0);
  EXPECT_STREQ(tiny, "x");
  ASSERT_EQ(stream.OpenAndLoad(Put("q2.txt", "\"too long for it\"\r\n\"open")), 0);
  // The text that does not fit is consumed as well, which is why the next call starts at the
  // unclosed "open and runs into the end of the data.
  EXPECT_EQ(stream.ReadQuoted(tiny, sizeof(tiny)), 1);
  EXPECT_EQ(stream.ReadQuoted(text, sizeof(text)), 1);  // never closed
}

TEST_F(FileStreamTest, MemoryReads) {
  CFileStream stream;
  char out[8] = {};
  // From memory the results are codes, not byte counts: 2 for nothing loaded, 0 for a full read, 1
  // for a short one or the end.
  EXPECT_EQ(stream.Read(out, 1), 2u);
  ASSERT_EQ(stream.OpenAndLoad(Put("m", "12345")), 0);
  EXPECT_EQ(stream.Read(out, 2), 0u);
  EXPECT_EQ(stream.Read(out, 8), 1u);  // only the 3 left are copied
  EXPECT_EQ(std::string(out, 3), "345");
  EXPECT_EQ(stream.Read(out, 1), 1u);
}

TEST_F(FileStreamTest, WritingTruncatesOrCreates) {
  CFileStream stream;
  const std::string path = Put("w.bin", "long old content");
  ASSERT_EQ(stream.WriteVector(path, {1, 2}), 0);
  // The 16 bytes of old content are gone; the new file is not laid over the start of the old one.
  EXPECT_EQ(os::FileSize(path), 2u);
  ASSERT_EQ(stream.WriteLines(tmp_.Program("lines.txt"), {"a\r\n", "b"}), 0);
  ASSERT_EQ(stream.OpenAndLoad(tmp_.Program("lines.txt")), 0);
  // Building the string without a length relies on the 0 byte after loaded content. The text shows
  // that WriteLines puts nothing between its entries.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData())), "a\r\nb");
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(stream.LoadToVector(path, bytes), 0);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));
  // A write creates a missing file but no missing folder.
  EXPECT_NE(stream.WriteToPath(tmp_.Program("no\\such\\folder\\x"), "x", 1), 0);
  EXPECT_EQ(stream.DeleteFile(path), 0);
  EXPECT_EQ(stream.DeleteFile(path), 1);
  EXPECT_EQ(stream.DeleteFile(""), -1);
}

TEST_F(FileStreamTest, OpenFileWritesText) {
  CFileStream stream;
  EXPECT_EQ(stream.WriteText("x"), -1);
  ASSERT_EQ(stream.Open(tmp_.Program("t.txt"), "w"), 0);
  EXPECT_EQ(stream.WriteText("hello"), 0);
  // Tell follows writing too; a plain file starts at offset 0, so the result is the file position
  // itself.
  EXPECT_EQ(stream.Tell(), 5);
  EXPECT_EQ(stream.Close(), 0);
  EXPECT_EQ(os::FileSize(tmp_.Program("t.txt")), 5u);
}

TEST_F(FileStreamTest, TempFileOfAnArchiveMemberIsDeletedWithTheStream) {
  // A one-member archive "arc.dat": the bytes are made by hand here.
  std::string archive = "BRUMZANT";
  // The member count as four bytes, lowest first; the explicit length keeps the zero bytes.
  archive += std::string("\x01\x00\x00\x00", 4);
  std::string name(256, '\0');
  name[0] = static_cast<char>(ArchiveStoredNameByte('m'));
  archive += name;
  // The content starts after the 12-byte head and one record of 268, at 280. The two equal sizes
  // of 4 mark it as not packed.
  const std::uint32_t fields[3] = {12 + 268, 4, 4};
  archive += std::string(reinterpret_cast<const char*>(fields), 12);
  archive += "data";
  Put("arc.dat", archive);
  std::string tempPath;
  {
    CFileStream stream;
    ASSERT_EQ(stream.OpenAndLoad(tmp_.Program("arc\\m")), 0);
    ASSERT_EQ(stream.MakeTempFile(), 0);
    tempPath = stream.GetPath();
    // The stream now names the temporary file, so callers that need a real path can use GetPath.
    EXPECT_NE(tempPath, tmp_.Program("arc\\m"));
    EXPECT_EQ(os::FileSize(tempPath), 4u);
  }
  // Checked outside the block, since the stream's destructor is what deletes the file.
  EXPECT_FALSE(os::FileExists(tempPath));
  // A plain file keeps its own path.
  CFileStream plain;
  const std::string path = Put("p", "x");
  ASSERT_EQ(plain.OpenAndLoad(path), 0);
  // For a plain file this only closes the stream. It must not mark the file as temporary, or the
  // user's own file would be deleted with the stream.
  EXPECT_EQ(plain.MakeTempFile(), 0);
  EXPECT_EQ(plain.GetPath(), path);
  EXPECT_TRUE(os::FileExists(path));
  CFileStream unnamed;
  EXPECT_EQ(unnamed.MakeTempFile(), 1);
}

// A head load gives the content's first bytes, whatever form the file has:
// plain, scrambled, or a member of an archive, stored or packed.
TEST(FileStreamHead, GivesTheFirstBytesOfEveryFormOfFile) {
  ScopedBaseFolder folders;
  // The long run of one letter gives the packed member far fewer bytes than its content, so it
  // takes the LZSS path.
  const std::string long_text(5000, 'x');
  const std::string content = "head of the content " + long_text;
  std::string scrambled = content;
  ScrambleBytes(reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size());
  folders.Put("Vask/plain.txt", content);
  folders.Put("Vask/scrambled.txt", "ZPK1" + scrambled);
  const auto archive = test_archive::BuildArchive({{"packed.txt", content, true}, {"stored.txt", content, false}});
  folders.Put("Vask/pack.dat", std::string(archive.begin(), archive.end()));
  for (const char* path : {"Vask/plain.txt", "Vask/scrambled.txt", "Vask/pack/packed.txt", "Vask/pack/stored.txt"}) {
    // Zero must give loaded but empty content, and 4 equals the length of the tag. 12 makes the
    // loader fetch 16 bytes and drop the last 4 when there is no tag. 100000 is past the end and
    // gives the whole 5020 bytes.
    for (const std::uint32_t head : {0u, 1u, 4u, 12u, 100000u}) {
      CFileStream stream;
      ASSERT_EQ(stream.LoadHead(path, head), kStreamOk) << path << " " << head;
      const std::size_t expected = std::min<std::size_t>(head, content.size());
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()),
                content.substr(0, expected))
          << path << " " << head;
      EXPECT_EQ(stream.GetData()[stream.GetSize()], 0) << "followed by a zero byte";
    }
  }
}

TEST(FileStreamPaths, RelativePathsNameFilesUnderTheBaseDirectory) {
  ScopedBaseFolder folders;
  // The same relative path exists in both folders with different text, so the content loaded shows
  // which folder was used.
  folders.Put("Vask/y/list.txt", "from the data folder");
  folders.PutInCurrentFolder("Vask/y/list.txt", "from the current folder");
  const auto archive = test_archive::BuildArchive({{"inner.txt", "packed member", true}});
  folders.Put("Vask/pack.dat", std::string(archive.begin(), archive.end()));

  // Slashes, backslashes and a leading "./" have to resolve to one and the same path.
  for (const char* path : {"Vask/y/list.txt", "Vask\\y\\list.txt", "./Vask/y/list.txt"}) {
    CFileStream stream;
    ASSERT_EQ(stream.OpenAndLoad(path), kStreamOk) << path;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()), "from the data folder")
        << path;
    EXPECT_EQ(stream.GetPath(), folders.data().Program("Vask\\y\\list.txt")) << "the path as resolved";
  }
  CFileStream opened;
  ASSERT_EQ(opened.Open("Vask/y/list.txt", "rb"), kStreamOk);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(CFileStream().LoadToVector("Vask/pack/inner.txt", bytes), kStreamOk) << "an archive member";
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "packed member");

  ASSERT_EQ(CFileStream().WriteLines("Vask/written.txt", {"a", "b"}), 0);
  EXPECT_TRUE(os::FileExists(folders.data().Program("Vask\\written.txt")));
  // os::FileExists gets the relative path as it is, without NormalizePath, so it looks in the
  // current folder.
  EXPECT_FALSE(os::FileExists("Vask/written.txt")) << "nothing written to the current folder";
  // Deleting resolves the path as writing does; 0 means the file under the base directory was
  // found and removed.
  EXPECT_EQ(CFileStream().DeleteFile("Vask/written.txt"), 0);
}

}  // namespace
