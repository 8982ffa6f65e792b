/*
 * Settles the language of the run and what follows from it. ReadRegionFile stores only a default
 * index; SelectLanguage loads the tables and then sets index, code page, text box factory and path
 * letters together, so they agree. The voice functions read the stored index later, so they need a
 * language chosen first, and they build their paths from the opponent character as well.
 */
#include "shell/language/language.h"

#include <cstdio>

#include "display/text/text_markup.h"
#include "engine/cards/card_db.h"
#include "platform/files/file_stream.h"
#include "platform/files/image_table.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/sound/sound_requests.h"

namespace {

bool IsLanguage(int language) { return language >= 0 && language < LANG_COUNT; }

// A marker file counts by being there: none of its bytes is read.
bool CanLoad(const std::string& path) {
  CFileStream stream;
  return stream.LoadHead(path, 0) == kStreamOk;
}

std::string_view CharacterFolder() {
  const int character = GetOpponentCharacter();
  // The cast turns a negative character into a huge index, so one comparison catches both ends of
  // the range and gives the last folder.
  const auto index = static_cast<std::size_t>(character);
  return index < kCharacterFolders.size() ? kCharacterFolders[index] : kCharacterFolders.back();
}

}  // namespace

int ReadRegionFile() {
  int language = LANG_ENGLISH;
  CFileStream stream;
  // An empty file can load successfully, so the size is checked before its first byte is read.
  if (stream.LoadHead(kRegionFile, kRegionFileUsedBytes) == kStreamOk && stream.GetSize() > 0) {
    // The modulo keeps nibbles 6 to 15 inside the table: 0xF0 gives 15 % 6 = 3, French.
    language = (stream.GetData()[0] >> 4) % LANG_COUNT;
  }
  SetLanguageIndex(static_cast<std::uint16_t>(language));
  return language;
}

bool SelectLanguage(int language) {
  if (!IsLanguage(language)) language = LANG_ENGLISH;
  // Loading comes first because it may change the language; everything set below must use the one
  // that was finally chosen.
  bool loaded = card_db_load_language(language);
  if (!loaded && language != LANG_ENGLISH) {
    std::fprintf(stderr, "language: the %s texts do not load; English instead\n",
                 std::string(kLanguageNames[static_cast<std::size_t>(language)]).c_str());
    language = LANG_ENGLISH;
    loaded = card_db_load_language(language);
  }
  if (!loaded) std::fprintf(stderr, "language: the English texts do not load either\n");
  SetLanguageIndex(static_cast<std::uint16_t>(language));
  os::SetTextCodePage(TextCodePageForLanguage(language));
  SetTextBoxFactory(language);
  g_FallbackLanguageLetter = 'e';
  g_LanguageLetter = kLanguageNames[static_cast<std::size_t>(language)][0];
  return loaded;
}

os::CodePage TextCodePageForLanguage(int language) {
  return language == LANG_JAPANESE ? os::CodePage::kJapanese : os::CodePage::kWestern;
}

int FontSizeForLanguage(int size) { return GetLanguageIndex() == LANG_JAPANESE ? size + 2 : size; }

std::string GetVoiceFolder(int language) {
  if (!IsLanguage(language)) language = LANG_ENGLISH;
  std::string folder = "Audio/";
  folder += CharacterFolder();
  folder += '/';
  folder += kLanguageNames[static_cast<std::size_t>(language)];
  return folder;
}

std::string FindVoiceFolder() {
  std::string folder;
  for (int i = 0; i < LANG_COUNT; ++i) {
    // From Italian (4) the order is 4, 5, 0, 1, 2, 3. Without a marker the loop runs out and the
    // folder of 3 remains.
    folder = GetVoiceFolder((i + GetLanguageIndex()) % LANG_COUNT);
    if (CanLoad(folder + "/" + std::string(kVoiceMarkerFile))) break;
  }
  return folder;
}

bool OpenVoiceSound() { return OpenSound(FindVoiceFolder()); }

std::uint32_t GetEditionVersion() { return 1100 + 100 * static_cast<std::uint32_t>(GetOpponentCharacter()); }
