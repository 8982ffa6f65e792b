// Turns the authored card set and game texts into the card database's ten
// tables: the four language-independent ones and six per language.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/cards/card_files.h"
#include "tools/compile_cards/card_source.h"

struct CardSources {
  // The tables' paths, as the problems of their rows name them.
  std::string cards_path;
  std::array<std::string, LANG_COUNT> names_paths;
  std::array<std::string, LANG_COUNT> texts_paths;
  std::vector<CardRow> cards;                              // cards.tsv, English
  std::array<std::map<int, NameText>, LANG_COUNT> names;   // cards_<LANG>.tsv, by card number
  std::array<std::map<int, std::string>, LANG_COUNT> texts;  // texts_<LANG>.tsv, by text id
  std::set<int> complete_languages;  // every card must be translated (kCompleteCardLanguages)
};

// Table files by path relative to the data folder ("Vask/bin#/...").
using CardTableFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Reads cards.tsv and texts_ENG.tsv (required) and the translations that
// exist; each table is named by its path in the folder as given.
CardSources read_card_sources(const std::filesystem::path& folder, std::vector<std::string>& errors);

// The tables; a card without a name and text of the language keeps the
// English ones, except in a complete language, where it is an error (and the
// card is left empty). Every language must have every game text of English;
// a translated card keeps its English text's marks, markup and quoted names.
// Appends every problem of the sources to `errors`, each at the table and
// row it stands in ("PATH:LINE: card 1091: ...").
CardTableFiles compile_card_tables(const CardSources& sources, std::vector<std::string>& errors);

// The tables of the sources in the folder, or nothing with the problems in
// `errors`. A table with a row that cannot be read stops it there: the
// checks across the rows and tables (the index order, the translations'
// cards, every text in every language), which such a row would upset from
// there on, are left until it is mended, and one line says so.
std::optional<CardTableFiles> compile_card_folder(const std::filesystem::path& folder,
                                                  std::vector<std::string>& errors);

bool write_card_tables(const std::filesystem::path& data_folder, const CardTableFiles& files,
                       std::vector<std::string>& errors);
