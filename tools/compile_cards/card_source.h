// The authored card set and game texts as read from data/cards/ (UTF-8).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cards/card_prop.h"

struct CardRow {
  int line = 0;  // of its table; 0 for a row made elsewhere
  int index = 0;
  int number = 0;
  CardProps props;
  std::uint16_t packs = 0;
  std::string name;  // UTF-8
  std::string text;  // UTF-8
};

struct NameText {
  std::string name;
  std::string text;
  int line = 0;  // of its table; 0 for a row made elsewhere
};

// Keywords of the type, attribute, kind and subtype columns; position = value.
extern const std::vector<std::string_view> kTypeKeywords;       // 1-20, then "trap", "spell"
extern const std::vector<std::string_view> kAttributeKeywords;  // "-", then 1-6
extern const std::vector<std::string_view> kKindKeywords;       // "normal" .. "ritual"
extern const std::vector<std::string_view> kSubtypeKeywords;    // "-", "counter" .. "ritual"

// Every parser appends "file:line: problem" lines to `errors`. A row with
// another number of columns than the table's stops the table there: the rows
// after it are not read (a field left out or a tab too many is no fault of
// each row after it).
std::vector<CardRow> parse_card_rows(std::string_view content, const std::string& file, std::vector<std::string>& errors);
// "number<TAB>name<TAB>text" rows of a translated card list.
std::map<int, NameText> parse_card_translations(std::string_view content, const std::string& file,
                                                std::vector<std::string>& errors);
// "id<TAB>text" rows of a game text list.
std::map<int, std::string> parse_game_texts(std::string_view content, const std::string& file,
                                            std::vector<std::string>& errors);
