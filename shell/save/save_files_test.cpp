// The save files' own operations at the edges: a damaged file of any size is
// kept beside itself without costing memory in proportion to its size.
#include "shell/save/save_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/os/fake/child_process.h"
#include "platform/os/fake/peak_memory.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

constexpr const char* kFileVariable = "ZANTRI_TEST_KEPT_FILE";
constexpr const char* kWayVariable = "ZANTRI_TEST_KEEP_WAY";
constexpr std::uint64_t kBigFile = 300ull << 20;
// What keeping may cost at most, whatever the file's size.
constexpr std::uint64_t kMemoryBound = 16ull << 20;

// A file of `size` bytes that holds a few bytes at its start and its end and
// nothing between (sparse where the file system allows).
void MakeBigFile(const std::string& path, std::uint64_t size) {
  os::File file;
  ASSERT_EQ(file.Open(path, os::FileMode::kWrite), os::FileStatus::kOk);
  ASSERT_TRUE(file.Write("HEAD", 4));
  ASSERT_TRUE(file.Seek(static_cast<std::int64_t>(size) - 4, os::SeekFrom::kBegin));
  ASSERT_TRUE(file.Write("TAIL", 4));
  ASSERT_TRUE(file.Close());
}

std::string Ends(const std::string& path) {
  os::File file;
  if (file.Open(path, os::FileMode::kRead) != os::FileStatus::kOk) return "none";
  char head[4] = {}, tail[4] = {};
  file.Read(head, 4);
  const auto size = file.Size();
  if (!size || *size < 8 || !file.Seek(static_cast<std::int64_t>(*size) - 4, os::SeekFrom::kBegin)) return "short";
  file.Read(tail, 4);
  return std::string(head, 4) + std::string(tail, 4);
}

// A child: keeps the file one way and reports what it cost in memory.
TEST(SaveFilesChild, DISABLED_KeepTheFile) {
  const std::string path = std::getenv(kFileVariable);
  const std::string way = std::getenv(kWayVariable);
  const std::uint64_t before = os::PeakMemoryBytes();
  bool kept = false;
  if (way == "backup") {
    kept = KeepBackupCopy(path) == path + ".bak";
  } else {
    kept = os::CopyFileInPieces(path, path + ".bak");
  }
  const std::uint64_t after = os::PeakMemoryBytes();
  os::ReportToParent((kept ? "kept " : "not kept ") + std::to_string(after - before));
}

TEST(SaveFiles, AFileOfAnySizeIsKeptWithoutItsSizeInMemory) {
  for (const char* way : {"backup", "copy in pieces"}) {
    SCOPED_TRACE(way);
    os::ScopedTempFolder folder;
    const std::string path = folder.Program("system.dat");
    MakeBigFile(path, kBigFile);
    std::string report;
    {
      os::ChildProcess child("SaveFilesChild.DISABLED_KeepTheFile",
                             {std::string(kFileVariable) + "=" + path, std::string(kWayVariable) + "=" + way});
      report = child.ReadLine();
    }
    ASSERT_TRUE(report.starts_with("kept ")) << report;
    EXPECT_LT(std::stoull(report.substr(5)), kMemoryBound) << "bytes of memory the keeping took";
    EXPECT_EQ(os::FileSize(path + ".bak"), kBigFile);
    EXPECT_EQ(Ends(path + ".bak"), "HEADTAIL");
    EXPECT_EQ(Ends(path), "HEADTAIL") << "the file stays in its place";
  }
}

TEST(SaveFiles, BackupsTakeTheFirstFreeNameAndADroppedOneGoesAgain) {
  os::ScopedTempFolder folder;
  const std::string path = folder.Program("deck.vdc");
  EXPECT_FALSE(KeepBackupCopy(path)) << "no file, nothing to keep";
  ASSERT_EQ(WriteSaveFile(path, std::vector<std::uint8_t>{1, 2}), kSaveFileOk);
  EXPECT_EQ(KeepBackupCopy(path), path + ".bak");
  ASSERT_EQ(WriteSaveFile(path, std::vector<std::uint8_t>{3}), kSaveFileOk);
  const auto second = KeepBackupCopy(path);
  EXPECT_EQ(second, path + ".2.bak");
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadSaveFile(path + ".bak", 16, bytes), kSaveFileOk);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2}));
  DropBackupCopy(*second);
  EXPECT_FALSE(os::FileExists(path + ".2.bak"));
  ASSERT_EQ(ReadSaveFile(path, 16, bytes), kSaveFileOk);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3})) << "the file itself stays";
}

}  // namespace
