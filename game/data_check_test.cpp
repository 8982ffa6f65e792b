// The check of the game's data: the built tree passes it whole; a tree with
// a file changed is found, on the check's own thread as in place, and a stop
// request ends that thread early; the box's words name the first fault by
// what is wrong with it.
#include "game/data_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "platform/files/fake/base_folder.h"
#include "platform/files/paths.h"
#include "platform/files/resource_table.h"
#include "platform/os/files.h"
#include "shell/save/save_notices.h"

namespace {

namespace fs = std::filesystem;

// Controls: the tree the build makes passes, every installed layout script
// included, whether the list is there or not.
TEST(DataCheck, TheBuiltDataTreePassesWhole) {
  picturetest::ScopedDataBaseDirectory base;
  const auto list = ReadInstalledList();
  ASSERT_TRUE(list) << "the built tree's list (ZANTRI_DATA_DIR)";
  EXPECT_TRUE(MissingDataFolders().empty());
  for (const DataFault& fault : CheckInstalledFilesAndLayouts(list)) ADD_FAILURE() << fault.path << ": " << fault.what;
  const auto withoutList = CheckInstalledFilesAndLayouts(std::nullopt);
  ASSERT_EQ(withoutList.size(), 1u) << "only the list itself is told";
  EXPECT_EQ(withoutList[0].kind, DataFault::kListMissing);
  EXPECT_FALSE(withoutList[0].stops);
  std::size_t scripts = 0;
  for (const std::string& script : picturetest::LooseLayoutScripts()) {
    ++scripts;
    const LayoutScriptCheck check = CheckLayoutScriptFile(script);
    EXPECT_EQ(check.result, LayoutScriptCheck::kSound) << script << ": " << check.what;
  }
  EXPECT_GT(scripts, 100u);
}

// A small installed tree: a layout script and a picture with their list.
class DataCheckTree : public testing::Test {
 protected:
  void SetUp() override {
    folders.Put("Vask/y/title/title.txt", "title_0.bmp\r\ntitle_1.bmp 7\r\n");
    folders.Put("Vask/y/title/title_0.bmp", "BM" + std::string(300, 'p'));
    list = ListInstalledFiles(folders.data().programPath());
    ASSERT_TRUE(list);
  }
  std::string Host(const std::string& relative) const { return folders.data().Host(relative); }
  ScopedBaseFolder folders;
  std::optional<std::vector<InstalledFile>> list;
};

// Planted faults: a picture changed (told, the game goes on), a layout
// script cut (it stops the game), and without the list a layout script of
// other bytes (found by its own reader; the list told missing).
TEST_F(DataCheckTree, EachChangedFileIsFoundOnTheChecksThreadAsInPlace) {
  std::ofstream(Host("Vask/y/title/title_0.bmp"), std::ios::binary) << "BM" << std::string(300, 'q');
  fs::resize_file(Host("Vask/y/title/title.txt"), 20);
  for (const bool onItsThread : {true, false}) {
    SCOPED_TRACE(onItsThread ? "on its thread" : "in place");
    CDataCheckThread check(list);
    if (onItsThread) {
      ASSERT_EQ(check.Start(), 0);
      // However busy the machine: the check ends by itself.
      for (int waited = 0; !check.Done() && waited < 120000; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } else {
      check.RunInPlace();
    }
    ASSERT_TRUE(check.Done());
    const std::vector<DataFault> faults = check.TakeFaults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0].path, NormalizePath("Vask/y/title/title.txt"));
    EXPECT_EQ(faults[0].what, "damaged: 20 bytes where 28 were installed");
    EXPECT_TRUE(faults[0].stops);
    EXPECT_EQ(faults[1].path, NormalizePath("Vask/y/title/title_0.bmp"));
    EXPECT_EQ(faults[1].what, "damaged: other bytes than were installed");
    EXPECT_FALSE(faults[1].stops);
  }
  std::ofstream(Host("Vask/y/title/title.txt"), std::ios::binary) << std::string("\x01\x02\x03\r\n", 5);
  const std::vector<DataFault> faults = CheckInstalledFilesAndLayouts(std::nullopt);
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].kind, DataFault::kListMissing);
  EXPECT_EQ(faults[1].path, NormalizePath("Vask/y/title/title.txt"));
  EXPECT_EQ(faults[1].what, "damaged: line 1 holds a control character");
  EXPECT_TRUE(faults[1].stops);
}

// A quit while the check runs ends it at once: the check asks before each
// file whether to go on, and the thread's stop request answers no.
TEST_F(DataCheckTree, AStopRequestEndsTheCheck) {
  fs::remove(Host("Vask/y/title/title.txt"));
  EXPECT_TRUE(CheckInstalledFilesAndLayouts(list, [] { return false; }).empty()) << "nothing was checked";
  CDataCheckThread check(list);
  ASSERT_EQ(check.Start(), 0);
  EXPECT_EQ(check.Join(), 0);
  EXPECT_FALSE(check.IsRunning());
}

// The card tables: a table too large for the game is told as such (not as
// missing), by the path it is read from, and stops the game.
TEST(DataCheck, ACardTableTooLargeIsToldAsTooLarge) {
  picturetest::ScopedDataBaseDirectory base;
  const std::string prop = card_fixed_table_path(FixedTable::kProp);
  CardDatabase db(
      [&](const std::string& path) { return path == prop ? std::nullopt : card_read_data_file(path); },
      [&](const std::string& path) { return path == prop ? std::optional<std::uint64_t>(1ull << 30) : std::nullopt; });
  ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
  const std::vector<DataFault> faults = CheckCardTables(db, ReadInstalledList());
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, card_data_program_path(prop));
  EXPECT_EQ(faults[0].kind, DataFault::kTooLarge);
  EXPECT_EQ(faults[0].what, "too large: 1073741824 bytes, at most 8192");
  EXPECT_TRUE(faults[0].stops);
}

// The box names the first fault by what is wrong with it, counts the others
// and says what to do; a missing data folder is said alone.
TEST(DataCheck, TheBoxNamesTheFirstFaultByWhatIsWrongWithIt) {
  SetEnglishNotices(true);
  const std::string path = NormalizePath("Vask/y/a.txt");
  const std::string shown = ShownPath(path);
  const std::string install = NoticeText(notice_text::kInstallAgain);
  struct Case {
    DataFault::Kind kind;
    std::size_t count;
    std::string words;
  };
  const Case cases[] = {
      {DataFault::kMissing, 1, "The file \"" + shown + "\" of the game's data is missing. " + install},
      {DataFault::kDamaged, 2,
       "The file \"" + shown + "\" of the game's data is damaged. " + NoticeText(notice_text::kOneMoreDataFileDamaged) +
           " " + install},
      {DataFault::kTooLarge, 3,
       "The file \"" + shown + "\" of the game's data is larger than any file the game installs, so it is not read. " +
           NoticeText(notice_text::kMoreDataFilesDamaged, {"2"}) + " " + install},
      {DataFault::kListMissing, 1,
       NoticeText(notice_text::kDataListMissing, {shown}) + " " + install},
      {DataFault::kFolderMissing, 1,
       "The game's data folder \"" + shown + "\" is missing. Install the game again, or build it again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    std::vector<DataFault> faults(c.count, DataFault{NormalizePath("Vask/y/b.bmp"), DataFault::kDamaged, "", false});
    faults[0] = {path, c.kind, "", true};
    EXPECT_EQ(DataFaultsNotice(faults), c.words);
  }
  SetEnglishNotices(false);
}

}  // namespace
