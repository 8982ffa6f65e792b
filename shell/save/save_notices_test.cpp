#include "shell/save/save_notices.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/cards/card_db.h"
#include "platform/os/codepage.h"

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

}  // namespace
