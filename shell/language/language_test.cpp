/*
 * Tests language choice and voice lookup against real files in temporary folders. The fixture
 * points the base directory at a fresh folder, and tests write region files, card tables or voice
 * markers there before calling the code. The language, code page, letters and folders are
 * process-wide state, so the destructor restores them for the tests that follow. Tests that need
 * missing card tables copy a chosen subset of the real ones.
 */
#include "shell/language/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "display/text/text_markup.h"
#include "engine/cards/card_db.h"
#include "platform/audio/sound_device.h"
#include "platform/files/file_stream.h"
#include "platform/files/image_table.h"
#include "platform/files/paths.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/replay_file.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"
#include "shell/sound/test_voice_folder.h"

namespace {

// Runs with the base directory in a fresh folder, and puts back the language,
// the card tables' folder and the base directory afterwards.
class LanguageTest : public ::testing::Test {
 protected:
  LanguageTest() : oldBase_(GetBaseDirectory()) { SetBaseDirectory(folder_.programPath()); }
  ~LanguageTest() override {
    // Sound is closed before its output factory is taken away, and the card folder is set before
    // SelectLanguage, which loads its tables from there.
    CloseSound();
    SetSoundOutputFactory(nullptr);
    const char* data = std::getenv("ZANTRI_DATA_DIR");
    card_set_data_folder(data != nullptr ? data : "");
    SelectLanguage(LANG_ENGLISH);
    SetBaseDirectory(oldBase_);
  }

  void Write(const std::string& relative, const test_voice::Bytes& bytes) {
    const std::string path = folder_.Program(relative);
    std::string parent = path;
    // Strips the file name from the copy, leaving the folder to create. A failed ASSERT returns
    // from this helper only, so the calling test carries on with its next statement.
    ASSERT_EQ(RemoveLastPathComponent(parent), 0);
    ASSERT_TRUE(os::CreateFolder(parent));
    test_voice::WriteBytes(path, bytes);
  }
  void InstallVoices(int language) { Write(GetVoiceFolder(language) + "/dummy.txt", {'x'}); }

  // A data folder holding the language-independent tables and those of the
  // given languages only.
  std::string DataFolderWith(const std::string& name, const std::set<int>& languages) {
    // EXPECT is used here because ASSERT needs a function that returns void.
    const char* data = std::getenv("ZANTRI_DATA_DIR");
    EXPECT_NE(data, nullptr);
    // The file streams take program paths, while card_set_data_folder gets the host form; hence
    // the conversion here and Host() in the result.
    const std::string from = os::ToProgramPath(data != nullptr ? data : "").value_or("");
    std::vector<std::string> tables;
    for (FixedTable table : {FixedTable::kId, FixedTable::kIntId, FixedTable::kPack, FixedTable::kProp}) {
      tables.push_back(card_fixed_table_path(table));
    }
    for (int language : languages) {
      for (int table = 0; table < kLanguageTableCount; ++table) {
        tables.push_back(card_language_table_path(static_cast<LanguageTable>(table), language));
      }
    }
    for (const std::string& table : tables) {
      std::vector<std::uint8_t> bytes;
      CFileStream stream;
      // A table that can't be read fails the test under its own name, and the loop goes on to
      // report any others.
      EXPECT_EQ(stream.LoadToVector(from + "\\" + table, bytes), 0) << table;
      Write(name + "/" + table, bytes);
    }
    return folder_.Host(name);
  }

  // Members are destroyed after the destructor's body, so the folder still exists while the base
  // directory is being moved away from it.
  os::ScopedTempFolder folder_;
  std::string oldBase_;
};

}  // namespace

TEST_F(LanguageTest, TheRegionFilesHighNibbleModuloSixIsTheDefaultLanguage) {
  const std::pair<std::uint8_t, int> cases[] = {
      {0x10, LANG_ENGLISH}, {0x50, LANG_SPANISH}, {0x60, LANG_JAPANESE}, {0xF0, LANG_FRENCH},
      {0x1F, LANG_ENGLISH}, {0x2A, LANG_GERMAN},  {0x00, LANG_JAPANESE}, {0x45, LANG_ITALIAN}};
  for (const auto& [byte, language] : cases) {
    // Starting from Italian exposes a result that was returned but not stored, in each case except
    // 0x45, whose answer is Italian itself. The two extra bytes written below must have no
    // influence.
    SetLanguageIndex(LANG_ITALIAN);
    Write("Region.dat", {byte, 0x33, 0x44});
    EXPECT_EQ(ReadRegionFile(), language) << int{byte};
    EXPECT_EQ(GetLanguageIndex(), language);
  }
  // First an empty file, then none at all: both must give English and replace the stored Italian.
  Write("Region.dat", {});
  SetLanguageIndex(LANG_ITALIAN);
  EXPECT_EQ(ReadRegionFile(), LANG_ENGLISH);
  ASSERT_TRUE(os::DeleteFile(folder_.Program("Region.dat")));
  SetLanguageIndex(LANG_ITALIAN);
  EXPECT_EQ(ReadRegionFile(), LANG_ENGLISH);
  EXPECT_EQ(GetLanguageIndex(), LANG_ENGLISH);
}

TEST_F(LanguageTest, SelectingALanguageSetsItsTextsCodePageAndLetters) {
  const std::tuple<int, char, os::CodePage> cases[] = {
      {LANG_JAPANESE, 'J', os::CodePage::kJapanese}, {LANG_ENGLISH, 'E', os::CodePage::kWestern},
      {LANG_GERMAN, 'G', os::CodePage::kWestern},    {LANG_FRENCH, 'F', os::CodePage::kWestern},
      {LANG_ITALIAN, 'I', os::CodePage::kWestern},   {LANG_SPANISH, 'S', os::CodePage::kWestern}};
  for (const auto& [language, letter, page] : cases) {
    SCOPED_TRACE(language);
    // Spoiled before each call, so that an 'e' left by an earlier selection can't pass the check.
    g_FallbackLanguageLetter = 'x';
    ASSERT_TRUE(SelectLanguage(language));
    EXPECT_EQ(GetLanguageIndex(), language);
    EXPECT_EQ(card_db().language(), language);
    EXPECT_EQ(os::TextCodePage(), page);
    EXPECT_EQ(g_LanguageLetter, letter);
    EXPECT_EQ(g_FallbackLanguageLetter, 'e');
    // Japanese texts wrap by character, in the Gothic face.
    CLinkedPtr<CMarkupState> state;
    // A new markup state reveals which text box factory is current: face 2 comes from the Japanese
    // one, 0 from the others.
    CreateMarkupState(state);
    EXPECT_EQ(state->face, language == LANG_JAPANESE ? 2 : 0);
  }
  // The system code page of file names stays as it was.
  EXPECT_EQ(os::SystemCodePage(), os::CodePage::kWestern);
}

TEST_F(LanguageTest, ALanguageWhoseTablesDoNotLoadGivesWayToEnglish) {
  card_set_data_folder(DataFolderWith("english", {LANG_ENGLISH}));
  // German and Japanese fail to load and are retried in English; 9 and -1 become English before
  // any load. Both routes return true, because the English tables are present.
  for (int language : {LANG_GERMAN, LANG_JAPANESE, 9, -1}) {
    SCOPED_TRACE(language);
    EXPECT_TRUE(SelectLanguage(language));
    EXPECT_EQ(GetLanguageIndex(), LANG_ENGLISH);
    EXPECT_EQ(card_db().language(), LANG_ENGLISH);
    EXPECT_EQ(g_LanguageLetter, 'E');
    EXPECT_EQ(os::TextCodePage(), os::CodePage::kWestern);
    CLinkedPtr<CMarkupState> state;
    CreateMarkupState(state);
    EXPECT_EQ(state->face, 0);
  }
  // With no language tables the retry fails as well. The result is false, yet the index still
  // moves to English.
  card_set_data_folder(DataFolderWith("none", {}));
  EXPECT_FALSE(SelectLanguage(LANG_GERMAN));
  EXPECT_EQ(GetLanguageIndex(), LANG_ENGLISH);
}

TEST_F(LanguageTest, FontSizesAreTwoLargerInJapaneseOnly) {
  for (int language = 0; language < LANG_COUNT; ++language) {
    // Setting the index alone is enough, as the font size depends on nothing else; no tables are
    // loaded here.
    SetLanguageIndex(static_cast<std::uint16_t>(language));
    EXPECT_EQ(FontSizeForLanguage(12), language == LANG_JAPANESE ? 14 : 12) << language;
  }
}

TEST_F(LanguageTest, VoiceFoldersAndTheEditionVersion) {
  EXPECT_EQ(GetVoiceFolder(LANG_ENGLISH), "Audio/Pell/English");
  EXPECT_EQ(GetVoiceFolder(LANG_JAPANESE), "Audio/Pell/Japanese");
  EXPECT_EQ(GetVoiceFolder(LANG_SPANISH), "Audio/Pell/Spanish");
  // 1100 + 100 x 2 = 1300 pins the character to 2. The folder name alone wouldn't, since an index
  // out of range also falls back to Pell.
  EXPECT_EQ(GetEditionVersion(), 1300u);
  EXPECT_EQ(GetEditionVersion(), REPLAY_VERSION);
}

// From German the probe tries German, French, Italian, Spanish, Japanese and
// English, and takes the first that holds the marker file.
TEST_F(LanguageTest, TheVoiceProbeStartsAtTheCurrentLanguageAndWraps) {
  const std::pair<std::set<int>, int> cases[] = {
      {{LANG_ENGLISH}, LANG_ENGLISH},
      {{}, LANG_ENGLISH},  // none: the last tried
      {{LANG_ENGLISH, LANG_JAPANESE}, LANG_JAPANESE},
      {{LANG_ENGLISH, LANG_JAPANESE, LANG_SPANISH}, LANG_SPANISH},
      {{LANG_ENGLISH, LANG_ITALIAN, LANG_FRENCH}, LANG_FRENCH},
      {{LANG_GERMAN, LANG_FRENCH}, LANG_GERMAN},
  };
  for (const auto& [installed, expected] : cases) {
    // Each case gets its own root, so markers installed for one case can't satisfy the search of
    // another.
    os::ScopedTempFolder root;
    SetBaseDirectory(root.programPath());
    for (int language : installed) {
      ASSERT_TRUE(os::CreateFolder(root.Program(GetVoiceFolder(language))));
      test_voice::WriteBytes(root.Program(GetVoiceFolder(language) + "/dummy.txt"), {'x'});
    }
    SetLanguageIndex(LANG_GERMAN);
    EXPECT_EQ(FindVoiceFolder(), GetVoiceFolder(expected));
  }
  // The last case's root has gone out of scope with its German and French markers, so the search
  // from 0 finds nothing and ends on 5, Spanish.
  SetLanguageIndex(LANG_JAPANESE);
  EXPECT_EQ(FindVoiceFolder(), GetVoiceFolder(LANG_SPANISH));  // the one before Japanese
}

TEST_F(LanguageTest, OpenVoiceSoundOpensTheFolderFound) {
  // Installed before the sound system opens, so that it plays into the null output; the fixture's
  // destructor removes it again.
  SetSoundOutputFactory([] { return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand); });
  test_voice::WriteVoiceFolder(folder_.Program(GetVoiceFolder(LANG_ENGLISH)), 20);
  InstallVoices(LANG_ENGLISH);
  SetLanguageIndex(LANG_GERMAN);
  ASSERT_TRUE(OpenVoiceSound());
  // The 20 ms effect length shows that the English folder was opened, after the probe had passed
  // the five languages from German to Japanese.
  EXPECT_EQ(GetEffectLengthMs(EffectRequest(0)), 20);
  CloseSound();
  // Marked but empty: the folder is found and its effects fail.
  InstallVoices(LANG_GERMAN);
  EXPECT_FALSE(OpenVoiceSound());
  EXPECT_FALSE(IsSoundOpen());
}
