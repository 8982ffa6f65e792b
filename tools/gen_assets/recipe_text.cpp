/*
 * Splits the text of recipes and tables into words, numbers, pairs and cells, and words the errors
 * about them. RecipeLines and ReadTsv both take their numbered lines from SourceLines, so a result
 * or message can point back to its line. The small parsers only report that a word does not fit
 * and leave the message to the caller, while ReadTsv adds its own messages to the caller's list.
 */
#include "tools/gen_assets/recipe_text.h"

#include <charconv>

#include "tools/gen_assets/generated_files.h"

std::vector<RecipeLine> RecipeLines(std::string_view text) {
  std::vector<RecipeLine> lines;
  for (const SourceLine& source : SourceLines(text)) {
    std::string_view rest = source.text;
    RecipeLine line{source.number, {}};
    while (true) {
      const std::size_t begin = rest.find_first_not_of(" \t");
      // A '#' starts a comment only at the beginning of a word: "a#b c # d" gives "a#b" and "c".
      if (begin == std::string_view::npos || rest[begin] == '#') break;
      rest.remove_prefix(begin);
      // The last word has no blank after it; the search then gives npos, and the minimum takes the
      // rest of the line.
      const std::size_t end = std::min(rest.find_first_of(" \t"), rest.size());
      line.words.push_back(rest.substr(0, end));
      rest.remove_prefix(end);
    }
    // Blank and comment lines are dropped, so line numbers in the result may have gaps.
    if (!line.words.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

std::optional<double> ParseNumber(std::string_view word) {
  double value = 0.0;
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  // The whole word must be used up: "12px" stops at 'p' and is refused, as is a number out of
  // range.
  if (word.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

std::optional<long long> ParseInteger(std::string_view word) {
  long long value = 0;
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  // The same rule refuses "2.5", where reading stops at the point.
  if (word.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
  return value;
}

bool SplitKeyValue(std::string_view word, std::string_view* key, std::string_view* value) {
  const std::size_t equals = word.find('=');
  // Key and value must both be non-empty, and the outputs stay untouched on false. Only the first
  // '=' splits: "a=b=c" gives "a" and "b=c".
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == word.size()) return false;
  *key = word.substr(0, equals);
  *value = word.substr(equals + 1);
  return true;
}

// Returns views into `text`, which must outlive them. Empty parts are kept, so n separators give n
// + 1 parts: "a,,b" gives three, and empty text gives one empty part.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
    if (end == std::string_view::npos) return parts;
    at = end + 1;
  }
}

std::optional<std::vector<TsvRow>> ReadTsv(std::string_view text, std::string_view label,
                                           const std::vector<std::string_view>& columns,
                                           std::vector<std::string>* errors) {
  std::vector<TsvRow> rows;
  bool header = true;
  bool ok = true;
  for (const SourceLine& source : SourceLines(text)) {
    if (source.text.empty() || source.text.front() == '#') continue;
    TsvRow row{source.number, SplitText(source.text, '\t')};
    if (header) {
      header = false;
      // Names and order must match exactly. Reading stops here on a mismatch, as the cells below
      // could not be assigned to columns.
      if (row.cells != columns) {
        std::string expected;
        for (std::string_view column : columns) expected += (expected.empty() ? "" : ", ") + std::string(column);
        errors->push_back(RecipeError(label, row.line, "the header must name the columns " + expected));
        return std::nullopt;
      }
      continue;
    }
    if (row.cells.size() != columns.size()) {
      errors->push_back(RecipeError(
          label, row.line, std::to_string(row.cells.size()) + " columns, not " + std::to_string(columns.size())));
      // Reading goes on so that one run reports each row of the wrong width; the result is
      // withheld at the end.
      ok = false;
      continue;
    }
    rows.push_back(std::move(row));
  }
  // Still set when no line but blanks and comments was found. A header without rows is valid and
  // gives an empty list.
  if (header) {
    errors->push_back(std::string(label) + ": no header line");
    return std::nullopt;
  }
  if (!ok) return std::nullopt;
  return rows;
}

std::string RecipeError(std::string_view label, int line, std::string_view text) {
  return std::string(label) + ":" + std::to_string(line) + ": " + std::string(text);
}
