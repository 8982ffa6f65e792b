// The six phases of a turn are named in each language's own words wherever
// a player reads them: the banner that flies in when a phase begins, the code
// on its button, the tutorial's picture of a turn and its words on it, and
// the card and game texts, whose terms the language's glossary gives.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/cards/card_files.h"
#include "tools/gen_assets/language_words.h"

namespace {

constexpr int kPhaseCount = 6;
// The word tables' names of the phases: draw, standby, main 1, battle,
// main 2, end; and the glossaries' English terms of them.
constexpr std::array<const char*, kPhaseCount> kPhaseKeys = {"dp", "sp", "m1", "bp", "m2", "ep"};
constexpr std::array<const char*, kPhaseCount> kTutorialKeys = {"draw", "standby", "main1", "battle", "main2", "end"};
constexpr std::array<const char*, kPhaseCount> kGlossaryTerms = {"draw phase", "standby phase", "main phase",
                                                                  "battle phase", "main phase", "end phase"};
bool IsMain(int phase) { return phase == 2 || phase == 4; }
char MainDigit(int phase) { return phase == 2 ? '1' : '2'; }
// The game text that names the phases of a turn in short.
constexpr const char* kTurnText = "4210";

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(ZANTRI_DATA_SOURCES) + "/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tab-separated rows of a table, comments and the header left out.
std::vector<std::vector<std::string>> Rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  bool header = true;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
      cells.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    cells.push_back(line.substr(start));
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}
// The first n characters of UTF-8 text.
std::string Leading(const std::string& text, int n) {
  std::size_t end = 0;
  for (int i = 0; i < n && end < text.size(); ++i) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  }
  return text.substr(0, end);
}

// What a language reads of the phases.
struct LanguagePhases {
  std::array<std::string, kPhaseCount> names;     // the glossary's terms (English: its keys)
  std::array<std::string, kPhaseCount> banners;   // duel_phase_*.title
  std::array<std::string, kPhaseCount> codes;     // duel_phase_*.code
  std::array<std::string, kPhaseCount> labels;    // tutorial.* on the picture of a turn
  std::string turnText;                           // game text 4210
  std::vector<std::string> texts;                 // every card and game text and every word of a picture
};

LanguagePhases Read(int language) {
  LanguagePhases phases;
  const std::string suffix(kLanguageSuffixes[static_cast<std::size_t>(language)]);
  std::vector<std::string> errors;
  std::map<std::string, std::string> words;
  for (auto& [key, text] : ParseWordLines(ReadSource("words/" + WordTableName(language)), "words", &errors)) {
    phases.texts.push_back(text);
    words[key] = text;
  }
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    const auto p = static_cast<std::size_t>(phase);
    phases.banners[p] = words["duel_phase_" + std::string(kPhaseKeys[p]) + ".title"];
    phases.codes[p] = words["duel_phase_" + std::string(kPhaseKeys[p]) + ".code"];
    phases.labels[p] = words["tutorial." + std::string(kTutorialKeys[p])];
    phases.names[p] = kGlossaryTerms[p];
  }
  if (language != LANG_ENGLISH) {
    // A row's English terms may list forms ("main phase, main phase 1, ..."):
    // the first is the term.
    for (const auto& row : Rows(ReadSource("cards/glossary_" + suffix + ".tsv"))) {
      if (row.size() < 2) continue;
      const std::string english = row[0].substr(0, row[0].find(','));
      const std::string term = row[1].substr(0, row[1].find(','));
      for (int phase = 0; phase < kPhaseCount; ++phase) {
        if (english == kGlossaryTerms[static_cast<std::size_t>(phase)]) phases.names[static_cast<std::size_t>(phase)] = term;
      }
    }
    for (const auto& row : Rows(ReadSource("cards/cards_" + suffix + ".tsv"))) {
      if (row.size() >= 3) phases.texts.push_back(row[1] + " " + row[2]);
    }
  }
  for (const auto& row : Rows(ReadSource("cards/texts_" + suffix + ".tsv"))) {
    if (row.size() < 2) continue;
    if (row[0] == kTurnText) phases.turnText = row[1];
    phases.texts.push_back(row[1]);
  }
  return phases;
}

// The languages, and how each writes a phase button's code: from the first
// letter of the phase's short name, or (Japanese, whose phase names are
// loanwords) with the English codes' Latin letters.
struct Language {
  int index;
  bool latinCodes;
};
constexpr Language kLanguages[] = {{LANG_JAPANESE, false}, {LANG_ENGLISH, true}, {LANG_GERMAN, true},
                                   {LANG_FRENCH, true},    {LANG_ITALIAN, true}, {LANG_SPANISH, true}};

TEST(PhaseNames, EachLanguageNamesThePhasesInItsOwnWordsEverywhere) {
  const LanguagePhases english = Read(LANG_ENGLISH);
  // English phase words where another language's own should stand: "Draw-
  // Phase", "END-PHASE", "Standby" (a word of its own: "Endphase" is German).
  const std::regex foreign(R"((^|[^a-z])(draw|standby|battle|end)([^a-z]|$))", std::regex::icase);
  const std::regex foreignInTexts(R"((draw|standby|battle|end)[- ]phase|standby)", std::regex::icase);
  for (const Language& language : kLanguages) {
    const LanguagePhases phases = Read(language.index);
    const std::string name(kLanguageSuffixes[static_cast<std::size_t>(language.index)]);
    ASSERT_FALSE(phases.turnText.empty()) << name << ": game text " << kTurnText;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
      const auto p = static_cast<std::size_t>(phase);
      const std::string which = name + " " + kTutorialKeys[p];
      const std::string& full = phases.names[p];
      ASSERT_FALSE(phases.banners[p].empty() || phases.codes[p].empty() || phases.labels[p].empty()) << which;
      // The banner shows the glossary's term (a main phase with its number).
      if (IsMain(phase)) {
        EXPECT_EQ(phases.banners[p].rfind(Upper(full), 0), 0u) << which << ": " << phases.banners[p];
        EXPECT_EQ(phases.banners[p].back(), MainDigit(phase)) << which;
        EXPECT_EQ(phases.labels[p].back(), MainDigit(phase)) << which;
        EXPECT_EQ(phases.codes[p].back(), MainDigit(phase)) << which;
      } else {
        EXPECT_EQ(phases.banners[p], Upper(full)) << which;
        // The tutorial's short name is the one of the game's text on the turn.
        EXPECT_NE(Lower(phases.turnText).find(Lower(phases.labels[p])), std::string::npos)
            << which << ": \"" << phases.labels[p] << "\" in \"" << phases.turnText << "\"";
      }
      // The short name shares the full name's stem ("Veille", "phase de veille").
      EXPECT_NE(Lower(full).find(Lower(Leading(phases.labels[p], 3))), std::string::npos)
          << which << ": \"" << phases.labels[p] << "\" beside \"" << full << "\"";
      // The button's code starts as the short name does.
      if (language.latinCodes) {
        EXPECT_EQ(phases.codes[p][0], Upper(phases.labels[p]).substr(0, 1)[0])
            << which << ": code " << phases.codes[p] << " for \"" << phases.labels[p] << "\"";
      } else {
        EXPECT_EQ(phases.codes[p], english.codes[p]) << which;
      }
      if (language.index == LANG_ENGLISH) continue;
      for (const std::string& text : {full, phases.banners[p], phases.labels[p]}) {
        EXPECT_FALSE(std::regex_search(text, foreign)) << which << ": \"" << text << "\" is English";
      }
    }
    if (language.index == LANG_ENGLISH) continue;
    for (const std::string& text : phases.texts) {
      EXPECT_FALSE(std::regex_search(text, foreignInTexts)) << name << ": \"" << text << "\" names a phase in English";
    }
  }
}

}  // namespace
