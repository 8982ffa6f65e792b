// Every file the game reads is read within the most its format can hold: one
// byte beyond that bound is refused unread, or only the bound is read, and
// neither costs memory or time in proportion to the file. The files here are
// sparse: each is a gigabyte or more on the disk's books and nothing in it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "display/picture.h"
#include "platform/audio/sound.h"
#include "platform/audio/sound_device.h"
#include "platform/audio/stream_player.h"
#include "platform/audio/wave_format.h"
#include "platform/files/archive.h"
#include "platform/os/audio_output.h"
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
  std::string file;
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
  // A table file of the card database, read as the database reads it.
  const auto cardTable = [](std::string name) {
    return [name](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
      MakeFile(folder.Host(name), size);
      card_set_data_folder(folder.hostPath());
      const bool read = card_read_data_file(name).has_value();
      const char* data = std::getenv("ZANTRI_DATA_DIR");
      card_set_data_folder(data != nullptr ? data : "");
      return read ? "read" : "";
    };
  };
  // A sound of `size` bytes of samples (44.1 kHz, 16-bit stereo): a WAV
  // file whose data chunk is a hole.
  const auto makeSound = [](const std::string& hostPath, std::uint64_t size) {
    std::array<char, 44> head{};
    const auto put = [&head](std::size_t at, std::string_view text) { std::copy(text.begin(), text.end(), &head[at]); };
    const auto put32 = [&head](std::size_t at, std::uint32_t value) {
      for (std::size_t i = 0; i < 4; ++i) head[at + i] = static_cast<char>(value >> (8 * i));
    };
    const WAVEFORMATEX format = MakePcmFormat(44100, 2, 16);
    put(0, "RIFF");
    put32(4, static_cast<std::uint32_t>(36 + size));
    put(8, "WAVEfmt ");
    put32(16, 16);
    std::memcpy(&head[20], &format, 16);
    put(36, "data");
    put32(40, static_cast<std::uint32_t>(size));
    MakeFile(hostPath, head.size() + size, std::string(head.begin(), head.end()));
  };
  // An effect or a voice line, loaded as the sound bank loads it (on a
  // silent output): refused, while a short one of the same folder loads.
  const auto decodedSound = [makeSound](std::string name) {
    return [name, makeSound](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
      makeSound(folder.Host(name), size);
      makeSound(folder.Host("short.wav"), 4);
      SetSoundOutputFactory([] { return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand); });
      std::string wrong;
      {
        CSound sound;
        if (sound.Load(folder.Program("short.wav")) != 0) wrong = "a short sound does not load; ";
        if (sound.Load(folder.Program(name)) == 0) wrong += "loaded";
      }
      SetSoundOutputFactory(nullptr);
      return wrong;
    };
  };
  std::vector<Row> rows = {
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
      {"card table of another name (Vask/bin#)", kCardTextsMaxBytes, cardTable("CARD_Huge.bin")},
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
      {"sound effect (Internal/), its samples", kSoundMaxBytes, decodedSound("cursor.wav")},
      {"voice line (Internal/), its samples", kSoundMaxBytes, decodedSound("Pell_01.wav")},
      {"music (Stream/), its samples", CStreamPlayer::kMaxStreamBytes,
       [makeSound](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         makeSound(folder.Host("m_menu.wav"), size);
         makeSound(folder.Host("m_short.wav"), 4);
         CStreamPlayer player;
         std::string wrong;
         if (!player.Open(folder.Program("m_short.wav"), false)) wrong = "a short piece does not open; ";
         if (player.Open(folder.Program("m_menu.wav"), true)) wrong += "opened";
         return wrong;
       }},
      // A card picture archive whose index holds one member more than the
      // bound: none of its members is found, and its index is not read.
      {"card archive (Vask/card.dat), its index", kArchiveHeaderSize + kArchiveMaxMembers * kArchiveEntrySize,
       [](const os::ScopedTempFolder& folder, std::uint64_t size) -> std::string {
         const std::uint64_t members = (size - kArchiveHeaderSize + kArchiveEntrySize - 1) / kArchiveEntrySize;
         std::string head(ARCHIVE_SIGNATURE, sizeof ARCHIVE_SIGNATURE);
         for (int i = 0; i < 4; ++i) head.push_back(static_cast<char>(members >> (8 * i)));
         MakeFile(folder.Host("card.dat"), kArchiveHeaderSize + members * kArchiveEntrySize + (1u << 20), head);
         ForgetArchiveDirectories();
         CFileStream stream;
         const int result = LoadPictureFile(stream, folder.Program("card\\c0001.bmp"));
         return result == kStreamNotFound ? "" : "load gave " + std::to_string(result);
       }},
  };
  // Every table of the card database, the card texts and the game texts
  // among them, by its own bound.
  for (std::size_t i = 0; i < kFixedTableNames.size(); ++i) {
    const std::string name = std::string(kFixedTableNames[i]) + ".bin";
    rows.push_back({"card table " + name, kFixedTableMaxBytes[i], cardTable(name)});
  }
  for (std::size_t i = 0; i < kLanguageTableNames.size(); ++i) {
    const std::string name = std::string(kLanguageTableNames[i]) + "ENG.bin";
    rows.push_back({"text table " + name, kLanguageTableMaxBytes[i], cardTable(name)});
  }
  return rows;
}

// What a refusal may cost beyond the bound itself: the pages of the code and
// the libraries a row runs for the first time.
constexpr std::uint64_t kCodePages = 4u << 20;

// Reads every file of the table one byte beyond its bound and reports, for
// each, "name|what went wrong" lines (a file that cost more memory than its
// bound among them), then the memory all of them took.
TEST(FileBoundsChild, DISABLED_ReadEveryFileBeyondItsBound) {
  os::ScopedTempFolder folder;
  const std::uint64_t before = os::PeakMemoryBytes();
  std::ostringstream report;
  for (const Row& row : Rows()) {
    os::ResetPeakMemory();
    const std::uint64_t rowBefore = os::PeakMemoryBytes();
    std::string wrong = row.readBeyond(folder, row.bound + 1);
    const std::uint64_t cost = os::PeakMemoryBytes() - rowBefore;
    if (cost > row.bound + kCodePages) wrong += " cost " + std::to_string(cost) + " bytes";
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
