/*
 * Reads the six word tables and turns them into template fields, one set per language.
 * ReadLanguageWords loads the texts, ParseWordLines splits each into keys and words, and
 * ParseLanguageWords fills the fields and compares the keys across the languages. The caller's
 * error list is shared by all steps, so success is judged by whether it grew, not by whether it is
 * empty.
 */
#include "tools/gen_assets/language_words.h"

#include <map>
#include <set>

#include "platform/files/paths.h"
#include "tools/gen_assets/generated_files.h"

std::vector<std::pair<std::string, std::string>> ParseWordLines(std::string_view text, std::string_view label,
                                                                std::vector<std::string>* errors) {
  std::vector<std::pair<std::string, std::string>> words;
  for (const SourceLine& line : SourceLines(text)) {
    // The "#" counts in the first column alone; an indented one is read as a word line.
    if (line.text.empty() || line.text[0] == '#') continue;
    const std::size_t tab = line.text.find('\t');
    // A tab at 0 means an empty key. An empty text after the tab is accepted.
    if (tab == std::string_view::npos || tab == 0) {
      errors->push_back(std::string(label) + ":" + std::to_string(line.number) +
                        ": a word line is KEY, a tab, then the text: the table is read no further");
      break;
    }
    // The first tab divides the line, so later tabs stay in the text.
    words.emplace_back(std::string(line.text.substr(0, tab)), std::string(line.text.substr(tab + 1)));
  }
  return words;
}

std::string WordTableName(int language) {
  return "words_" + std::string(kLanguageSuffixes[static_cast<std::size_t>(language)]) + ".tsv";
}

std::optional<LanguageWords> ParseLanguageWords(const std::array<std::string, LANG_COUNT>& texts,
                                                std::vector<std::string>* errors, std::string_view folder) {
  // The list may already hold messages from earlier work, so only growth past this size counts as
  // a failure here.
  const std::size_t errorsBefore = errors->size();
  LanguageWords out;
  std::array<std::set<std::string>, LANG_COUNT> keys;
  std::array<std::string, LANG_COUNT> labels;
  bool malformed = false;
  for (int language = 0; language < LANG_COUNT; ++language) {
    const auto index = static_cast<std::size_t>(language);
    labels[index] = folder.empty() ? WordTableName(language) : JoinProgramPath(folder, WordTableName(language));
    const std::size_t before = errors->size();
    const auto lines = ParseWordLines(texts[index], labels[index], errors);
    malformed = malformed || errors->size() != before;
    for (auto& [key, text] : lines) {
      // The first text of a repeated key stays; the later one is reported and dropped.
      if (!keys[index].insert(key).second) {
        errors->push_back(labels[index] + ": \"" + key + "\" is given twice");
        continue;
      }
      out[index].SetText("word." + key, text);
    }
  }
  if (malformed) {
    errors->push_back((folder.empty() ? std::string(kWordsFolder) : std::string(folder)) +
                      ": the check that every table names the same keys waits until the lines above are mended");
    return std::nullopt;
  }
  // The union of all keys serves as the yardstick, so no language is the model for the others: a
  // key found in one table alone is reported for the other five.
  std::set<std::string> every;
  for (const auto& table : keys) every.insert(table.begin(), table.end());
  for (int language = 0; language < LANG_COUNT; ++language) {
    for (const std::string& key : every) {
      if (!keys[static_cast<std::size_t>(language)].contains(key)) {
        errors->push_back(labels[static_cast<std::size_t>(language)] + ": \"" + key +
                          "\" is missing (another language has it)");
      }
    }
  }
  // Repeated and missing keys both end here, after all of them have been reported.
  if (errors->size() != errorsBefore) return std::nullopt;
  return out;
}

std::optional<LanguageWords> ReadLanguageWords(const std::string& sourceRoot, std::vector<std::string>* errors) {
  std::array<std::string, LANG_COUNT> texts;
  const std::string folder = JoinProgramPath(sourceRoot, std::string(kWordsFolder));
  bool read = true;
  for (int language = 0; language < LANG_COUNT; ++language) {
    const auto text = ReadSourceFile(JoinProgramPath(folder, WordTableName(language)), errors);
    // The loop goes on after a failure, so one run names each unreadable table.
    if (!text) read = false;
    texts[static_cast<std::size_t>(language)] = text.value_or("");
  }
  // Without this stop, the empty text put in for an unreadable table would be reported as a table
  // missing its keys.
  if (!read) return std::nullopt;
  return ParseLanguageWords(texts, errors, folder);
}
