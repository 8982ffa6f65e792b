// Turns the authored card set and game texts into the card database's ten
// tables: the four language-independent ones and six per language.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/cards/card_files.h"
#include "tools/compile_cards/card_source.h"

struct CardSources {
  std::vector<CardRow> cards;                              // cards.tsv, English
  std::array<std::map<int, NameText>, LANG_COUNT> names;   // cards_<LANG>.tsv, by card number
  std::array<std::map<int, std::string>, LANG_COUNT> texts;  // texts_<LANG>.tsv, by text id
  std::set<int> complete_languages;  // every card must be translated (kCompleteCardLanguages)
};

// Table files by path relative to the data folder ("Vask/bin#/...").
using CardTableFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Reads cards.tsv and texts_ENG.tsv (required) and the translations that exist.
CardSources read_card_sources(const std::filesystem::path& folder, std::vector<std::string>& errors);

// The tables; a card without a name and text of the language keeps the
// English ones, except in a complete language, where it is an error (and the
// card is left empty). Every language must have every game text of English;
// a translated card keeps its English text's marks, markup and quoted names.
// Appends every problem of the sources to `errors`.
CardTableFiles compile_card_tables(const CardSources& sources, std::vector<std::string>& errors);

bool write_card_tables(const std::filesystem::path& data_folder, const CardTableFiles& files,
                       std::vector<std::string>& errors);
