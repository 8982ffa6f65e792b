// The winner's ribbon of rock-paper-scissors stands beside the winning hand,
// the player's own (under "YOU") or the opponent's: in every language its
// word reads right beside either side. A form of "to win" that agrees with
// one person only reads wrong beside the other ("VINCE!", he wins, beside
// "TU"; "WIN!" beside "OPPONENT").
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_files.h"
#include "tools/gen_assets/language_words.h"

namespace {

// The forms of "to win" bound to one person (or that need one: the
// auxiliaries of a perfect), by language. Japanese verbs take no person.
struct PersonForms {
  int language;
  std::vector<std::string_view> forms;
};
const PersonForms kPersonForms[] = {
    {LANG_ENGLISH, {"win", "wins", "have", "has"}},
    {LANG_GERMAN, {"gewinne", "gewinnst", "gewinnt", "gewinnen", "habe", "hast", "hat"}},
    {LANG_FRENCH, {"gagne", "gagnes", "gagnez", "gagnons", "gagnent", "as", "avez", "a"}},
    {LANG_ITALIAN, {"vinco", "vinci", "vince", "vinciamo", "vincete", "vincono", "ho", "hai", "ha"}},
    {LANG_SPANISH, {"gano", "ganas", "gana", "ganamos", "ganan", "he", "has", "ha"}},
};

// The words of a text in lower case: runs of ASCII letters (an accented
// letter ends a word, so "GAGNÉ" is no "gagne").
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words(1);
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) {
      words.back().push_back(static_cast<char>(c | 0x20));
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  if (words.back().empty()) words.pop_back();
  return words;
}

// The word of the text that binds it to one person, or "".
std::string PersonBound(int language, std::string_view text) {
  for (const PersonForms& table : kPersonForms) {
    if (table.language != language) continue;
    for (const std::string& word : Words(text)) {
      if (std::find(table.forms.begin(), table.forms.end(), word) != table.forms.end()) return word;
    }
  }
  return {};
}

std::string WinMarkWord(int language) {
  std::ifstream in(std::string(ZANTRI_DATA_SOURCES) + "/" + std::string(kWordsFolder) + "/" + WordTableName(language),
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  for (const auto& [key, words] : ParseWordLines(text.str(), WordTableName(language), &errors)) {
    if (key == "janken.win") return words;
  }
  return {};
}

TEST(WinMarkWords, TheCheckFindsAFormBoundToOnePerson) {
  struct Case {
    int language;
    const char* text;
    const char* bound;  // "": reads right beside either side
  };
  const Case cases[] = {
      {LANG_ITALIAN, "VINCE!", "vince"},      {LANG_SPANISH, "\xC2\xA1GANA!", "gana"},
      {LANG_ENGLISH, "WIN!", "win"},          {LANG_ENGLISH, "YOU WIN!", "win"},
      {LANG_GERMAN, "GEWINNT!", "gewinnt"},   {LANG_FRENCH, "GAGNEZ !", "gagnez"},
      {LANG_ITALIAN, "HAI VINTO!", "hai"},    {LANG_ITALIAN, "VITTORIA!", ""},
      {LANG_SPANISH, "\xC2\xA1VICTORIA!", ""}, {LANG_FRENCH, "GAGN\xC3\x89 !", ""},
      {LANG_ENGLISH, "WINNER!", ""},          {LANG_GERMAN, "SIEG!", ""},
      {LANG_JAPANESE, "\xE5\x8B\x9D\xE3\x81\xA1\xEF\xBC\x81", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PersonBound(c.language, c.text), c.bound) << c.text;
}

TEST(WinMarkWords, ReadRightBesideEitherSideInEveryLanguage) {
  for (int language = 0; language < LANG_COUNT; ++language) {
    const std::string word = WinMarkWord(language);
    ASSERT_FALSE(word.empty()) << WordTableName(language);
    EXPECT_EQ(PersonBound(language, word), "") << WordTableName(language) << ": " << word;
  }
}

}  // namespace
