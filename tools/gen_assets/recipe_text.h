// The words of the sound and deck recipes: lines split at blanks, without
// their comments (from a word that starts with "#" to the end of the line,
// so that "F#5" is a word), KEY=VALUE words and numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecipeLine {
  int number = 0;  // 1-based
  std::vector<std::string_view> words;
};

// The lines that hold words, in order.
std::vector<RecipeLine> RecipeLines(std::string_view text);

// The whole word as a number; nothing for another text.
std::optional<double> ParseNumber(std::string_view word);
std::optional<long long> ParseInteger(std::string_view word);

// "KEY=VALUE" into its parts; false without "=" or with an empty side.
bool SplitKeyValue(std::string_view word, std::string_view* key, std::string_view* value);

// Splits at every `separator` (empty parts kept).
std::vector<std::string_view> SplitText(std::string_view text, char separator);

// A table of tab-separated columns: lines starting with "#" and empty lines
// are skipped; the first other line names the columns and must name
// exactly `columns`.
struct TsvRow {
  int line = 0;
  std::vector<std::string_view> cells;
};
std::optional<std::vector<TsvRow>> ReadTsv(std::string_view text, std::string_view label,
                                           const std::vector<std::string_view>& columns,
                                           std::vector<std::string>* errors);

// "label:line: text".
std::string RecipeError(std::string_view label, int line, std::string_view text);
