#include "shell/save/save_notices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/cards/card_db.h"
#include "platform/os/codepage.h"
#include "platform/os/fake/temp_folder.h"

namespace {

TEST(SaveNotices, MarksTakeTheirValuesInOrderAndJapaneseSentencesJoinWithoutSpaces) {
  const std::string text = NoticeText(notice_text::kSettingsLinesLeftOut, {"3", "/home/ana/.config/zantri/settings"});
  const auto count = text.find('3');
  const auto path = text.find("/home/ana/.config/zantri/settings");
  ASSERT_NE(count, std::string::npos) << text;
  ASSERT_NE(path, std::string::npos) << text;
  EXPECT_LT(count, path);
  EXPECT_EQ(text.find('%'), std::string::npos) << text;
  EXPECT_EQ(JoinSentences({"A.", "", "B."}), "A. B.");
  EXPECT_EQ(JoinParagraphs({"Sound Error!", "Text."}), "Sound Error!\n\nText.");
}

// The English texts kept in the program for a missing text table are the
// table's own.
TEST(SaveNotices, TheProgramsEnglishTextsAreTheTablesAndEveryLanguageHasThemAll) {
  if (std::getenv("ZANTRI_DATA_DIR") == nullptr) GTEST_SKIP() << "no card tables";
  ASSERT_TRUE(card_db_load_language(1));
  for (unsigned id : notice_text::AllIds()) {
    EXPECT_EQ(std::string(card_get_dlg_text(id)), notice_text::English(id)) << id;
  }
  for (int language = 0; language < 6; ++language) {
    ASSERT_TRUE(card_db_load_language(language)) << language;
    for (unsigned id : notice_text::AllIds()) EXPECT_STRNE(card_get_dlg_text(id), "") << language << " " << id;
  }
  ASSERT_TRUE(card_db_load_language(1));
}

// What is wrong with the words of a failed save to `path` (shown form;
// empty: nothing): they do not name the file; where a folder stands in the
// file's place, they do not name it as the cause, or they still send the
// player to check the folder's permissions and room, or say the file kept
// what it held; elsewhere they name a folder that is not there.
std::string CauseFault(const std::string& words, const std::string& path, bool folder) {
  if (words.find(path) == std::string::npos) return "the file is not named: " + words;
  const bool namesFolder = words.find(NoticeText(notice_text::kFileIsAFolder, {path})) != std::string::npos;
  if (!folder) return namesFolder ? "a folder named that is not there: " + words : "";
  if (!namesFolder) return "the folder in the file's place is not named: " + words;
  for (const char* unfit : {"Check that its folder", "the file keeps what it held before"}) {
    if (words.find(unfit) != std::string::npos) return std::string("words of another cause: ") + unfit;
  }
  return {};
}

TEST(FailedSaveCauseCheck, CatchesWordsThatMissTheFolderInTheFilesPlace) {
  const std::string p = "/home/ana/saves/deck.vdc";
  const std::string folder = "\"" + p + "\" is a folder, not a file.";
  const struct {
    const char* name;
    std::string words;
    bool folder, fault;
  } rows[] = {
      {"leaving deck construction, as it was",
       "The deck could not be saved to \"" + p + "\". Check that its folder can be written to and has room left. "
       "The game keeps your deck as you built it for as long as it runs.",
       true, true},
      {"the end of the game, as it was",
       "Your deck could not be saved to \"" + p + "\" before the game ended, so the deck you built in this run is "
       "lost; the file keeps what it held before.",
       true, true},
      {"the folder named, then the advice", folder + " Check that its folder can be written to and has room left.",
       true, true},
      {"no file named", "Nothing is saved over a folder: choose another name.", true, true},
      {"a folder named where none is", folder, false, true},
      {"the folder named as the cause", folder + " Nothing is saved over the folder.", true, false},
      {"the advice where no folder stands",
       "The deck could not be saved to \"" + p + "\". Check that its folder can be written to and has room left.",
       false, false},
  };
  for (const auto& row : rows) EXPECT_EQ(!CauseFault(row.words, p, row.folder).empty(), row.fault) << row.name;
}

// Every save the player is told of when it fails, in both ways it fails: a
// folder where the file belongs is named as the cause (the advice about a
// folder that cannot be written to, or a file that kept what it held, is
// not given), and a folder that cannot be written to gets the advice; the
// file is named either way.
TEST(SaveNotices, EveryFailedSaveNamesAFolderInTheFilesPlaceAsItsCause) {
  const FailedSave saves[] = {FailedSave::kOwnDeckAtStart,    FailedSave::kOwnDeckOnLeaving, FailedSave::kExportedDeck,
                              FailedSave::kReplay,            FailedSave::kProgress,         FailedSave::kOwnDeckAtQuit,
                              FailedSave::kStarterDeckAtQuit, FailedSave::kProgressAtQuit,   FailedSave::kSettings};
  os::ScopedTempFolder temp;
  std::filesystem::create_directory(temp.Host("file"));
  for (const FailedSave save : saves) {
    for (const bool folder : {true, false}) {
      SCOPED_TRACE(testing::Message() << "save " << static_cast<int>(save) << (folder ? ", a folder" : ", no folder"));
      // No folder: the file's own folder is not there to be written to.
      const std::string program = folder ? temp.Program("file") : temp.Program("gone\\file");
      const std::string words = FailedSaveNotice(save, program);
      EXPECT_EQ(CauseFault(words, ShownPath(program), folder), "");
    }
  }
}

}  // namespace
