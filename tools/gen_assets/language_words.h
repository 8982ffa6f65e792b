// The words on the shell's pictures in the six languages: one table per
// language, data/words/words_<LANG>.tsv (LANG as the card tables name it:
// JPN, ENG, GER, FRA, ITA, SPA), "KEY<TAB>text" per line, "#" comments.
// Every table names the same keys. A picture whose name holds "?" is made
// once per language, with "?" replaced by the language's lower-case letter
// (j, e, g, f, i, s) and the language's words as {{word.KEY}}; any other
// picture gets the English words.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cards/card_files.h"
#include "tools/gen_assets/svg_template.h"

// By language index (Japanese first): the letter of its pictures.
inline constexpr std::array<char, LANG_COUNT> kPictureLetters = {'j', 'e', 'g', 'f', 'i', 's'};

// The folder below the sources that holds the word tables.
inline constexpr std::string_view kWordsFolder = "words";

// Fields {{word.KEY}} by language index.
using LanguageWords = std::array<TemplateFields, LANG_COUNT>;

// "KEY<TAB>text" lines (empty lines and "#" comments skipped) in file order;
// a malformed line is reported as "label:line: ..." and ends the table there
// (a table saved without its tabs is one error, not one a line).
std::vector<std::pair<std::string, std::string>> ParseWordLines(std::string_view text, std::string_view label,
                                                                std::vector<std::string>* errors);

// The six tables from their texts (by language index), each labelled by its
// path in `folder` (by its file name alone without one); nothing when a line
// is malformed, a key is given twice, or a key of one table is missing from
// another (every such key is reported, once every line reads: a malformed
// line would make its key missing from its table, and is told alone, with one
// line saying that the keys' check waits for it).
std::optional<LanguageWords> ParseLanguageWords(const std::array<std::string, LANG_COUNT>& texts,
                                                std::vector<std::string>* errors, std::string_view folder = {});

// Reads the six tables from SOURCE_ROOT/words/.
std::optional<LanguageWords> ReadLanguageWords(const std::string& sourceRoot, std::vector<std::string>* errors);

// The table file name of a language: "words_ENG.tsv".
std::string WordTableName(int language);
