// Every file the game reads is read within the most its format can hold: one
// byte beyond that bound is refused unread, or only the bound is read, and
// neither costs memory or time in proportion to the file. The files here are
// sparse: each is a gigabyte or more on the disk's books and nothing in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/picture.h"
#include "engine/cards/card_files.h"
#include "engine/state/card_db_lookup.h"
#include "platform/files/file_stream.h"
#include "platform/files/image_table.h"
#include "platform/files/paths.h"
#include "platform/files/resource_table.h"
#include "platform/os/fake/child_process.h"
#include "platform/os/fake/peak_memory.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"
#include "platform/os/settings_store.h"
#include "shell/language/language.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_notices.h"
#include "shell/save/system_file.h"

namespace {

namespace fs = std::filesystem;

// A file of `size` bytes that begins with `head` (the rest a hole).
void MakeFile(const std::string& hostPath, std::uint64_t size, const std::string& head = {}) {
  fs::create_directories(fs::path(hostPath).parent_path());
  { std::ofstream(hostPath, std::ios::binary) << head; }
  fs::resize_file(hostPath, size);
}

class NoRules final : public DeckRules {
 public:
  bool TrimDeckToCollection(DeckRecord&) override { return false; }
  int GetCardCopyLimit(std::uint16_t) const override { return 3; }
  void SetupStarterDeck(DeckRecord&) override {}
};

struct Row {
  const char* file;
  std::uint64_t bound;  // the most its format can hold (bytes read, or the largest file read)
  // Makes the file one byte beyond its bound in the folder, reads it as the
  // game does and says what became of it ("" when it went as it should).
  std::function<std::string(const os::ScopedTempFolder& folder, std::uint64_t size)> readBeyond;
};

std::vector<Row> Rows() {
  static engine::DatabaseCardLookup cards;
  static NoRules rules;
  static DeckSlots slots;
  const auto archiveRead = [](std::string_view name, auto read) {
    return [name, read](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
      MakeFile(folder.Host(std::string(name)), size);
      SaveArchive archive(cards, rules, slots);
      const int result = read(archive, folder.Program(std::string(name)));
      return result == kStreamSizeError ? "" : "read gave " + std::to_string(result);
    };
  };
  return {
      // The region file's first byte is its language; nothing after it is read.
      {"Region.dat", kRegionFileUsedBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("Region.dat"), size, "\x50");
         const std::string base = GetBaseDirectory();
         SetBaseDirectory(folder.programPath());
         const int language = ReadRegionFile();
         SetBaseDirectory(base);
         return language == LANG_SPANISH ? "" : "language " + std::to_string(language);
       }},
      // A voice folder's marker counts by being there: none of it is read.
      {"Audio/Pell/English/dummy.txt", 0,
       [](const os::ScopedTempFolder& folder, std::uint64_t) -> std::string {
         MakeFile(folder.Host("dummy.txt"), 1ull << 30);
         CFileStream stream;
         const int result = stream.LoadHead(folder.Program("dummy.txt"), 0);
         return result == kStreamOk && stream.GetSize() == 0 ? "" : "load gave " + std::to_string(result);
       }},
      {"layout script", kLayoutScriptMaxBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("layout.txt"), size, "picture.bmp 1\r\n");
         CImageTable table;
         return table.Load(folder.Program("layout.txt")) == kTableLoadFailed ? "" : "loaded";
       }},
      {"card table (Vask/bin#)", kCardTableMaxBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("CARD_Huge.bin"), size);
         card_set_data_folder(folder.hostPath());
         const bool read = card_read_data_file("CARD_Huge.bin").has_value();
         const char* data = std::getenv("ZANTRI_DATA_DIR");
         card_set_data_folder(data != nullptr ? data : "");
         return read ? "read" : "";
       }},
      {"picture (.bmp, .zga)", kMaxPictureFileBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("huge.bmp"), size, "BM");
         CFileStream stream;
         const int result = LoadPictureFile(stream, folder.Program("huge.bmp"));
         return result == kStreamSizeError ? "" : "load gave " + std::to_string(result);
       }},
      {"own or imported deck (.vdc)", kDeckFileMaxBytes,
       archiveRead("deck.vdc",
                   [](SaveArchive& a, const std::string& path) {
                     return a.ReadDeckFile(SaveArchive::kLocalDeck, path, true, InstallStamp{});
                   })},
      {"CPU deck (.vdc)", kDeckFileMaxBytes,
       archiveRead("cpu.vdc",
                   [](SaveArchive& a, const std::string& path) {
                     return a.ReadDeckFile(SaveArchive::kOpponentDeck, path, true, InstallStamp{});
                   })},
      {"replay (.vdr), the tutorial's lessons", kReplayFileMaxBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("huge.vdr"), size, "ZNR");
         SaveArchive archive(cards, rules, slots);
         ReplayHeader header;
         const std::string path = folder.Program("huge.vdr");
         const int result = archive.ReadReplayFile(path, true, InstallStamp{}, header);
         // Told as what it is: no replay, not one of a newer version.
         const std::string told = ReplayNotPlayedNotice(path, result);
         if (told != NoticeText(notice_text::kReplayDamaged, {ShownPath(path)})) return "told: " + told;
         return result == kStreamSizeError ? "" : "read gave " + std::to_string(result);
       }},
      {"collection (trunk.vdt): its deck", kTrunkDeckOffset + kDeckFileMaxBytes,
       archiveRead("trunk.vdt",
                   [](SaveArchive& a, const std::string& path) { return a.ReadTrunkDeck(path, InstallStamp{}); })},
      {"progress (system.dat)", kSystemFileMaxBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("system.dat"), size);
         CDataCodec codec;
         os::SettingsStore store(folder.Host("settings"));
         RegistryStore registry(store);
         CInstallIdentity identity(registry, codec);
         SaveBlock block;
         SystemFile file(codec, identity, block);
         const int result = file.Load(folder.Program("system.dat"), true);
         return result != 0 && file.last_load() == SystemLoad::kUnreadable ? "" : "load gave " + std::to_string(result);
       }},
      {"settings", os::kSettingsFileMaxBytes,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         MakeFile(folder.Host("settings"), size, "key \"system\"\n");
         os::SettingsStore store(folder.Host("settings"));
         const os::SettingsRepair repair = store.Repair();
         return repair.unreadable ? "" : "read";
       }},
  };
}

// Reads every file of the table one byte beyond its bound and reports, for
// each, "name|what went wrong" lines, then the memory it took.
TEST(FileBoundsChild, DISABLED_ReadEveryFileBeyondItsBound) {
  os::ScopedTempFolder folder;
  const std::uint64_t before = os::PeakMemoryBytes();
  std::ostringstream report;
  for (const Row& row : Rows()) {
    const std::string wrong = row.readBeyond(folder, row.bound + 1);
    if (!wrong.empty()) report << row.file << ": " << wrong << "; ";
  }
  os::ReportToParent(std::to_string(os::PeakMemoryBytes() - before) + " " + report.str());
}

TEST(FileBounds, EveryFileBeyondWhatItsFormatHoldsIsRefusedOrReadOnlyToItsBound) {
  std::string line;
  {
    os::ChildProcess child("FileBoundsChild.DISABLED_ReadEveryFileBeyondItsBound", {});
    line = child.ReadLine();
  }
  std::istringstream in(line);
  std::uint64_t extra = 0;
  in >> extra;
  std::string wrong;
  std::getline(in, wrong);
  EXPECT_EQ(wrong, " ") << line;
  EXPECT_LT(extra, 32ull << 20) << "bytes of memory for files of up to a gigabyte";
}

}  // namespace
