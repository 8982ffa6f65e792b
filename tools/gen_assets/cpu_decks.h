// The computer's decks, made from rows of a deck table: the CPU decks of
// data/decks/cpu_decks.tsv (Vask/y/file/CPU_NNN.vdc) and the full-mode decks
// of data/decks/full_decks.tsv (Vask/y/file/FUL_CODE.vdc). A row names the
// deck, its level (1-9), its theme (monster attributes, types and levels,
// "*" for any), a seed and fixed cards; the rest is picked from the compiled card
// tables: monsters of the theme, stronger and more of the big ones at higher
// levels, spells and traps from data/decks/support.tsv (cards the computer
// plays well, in three tiers of strength, some fitting only a type or an
// attribute), fusion monsters of the theme in the extra deck. Every deck
// has 40-45 main cards, keeps the copy limits and the limit list, holds no
// token and no card of a later edition, and is written by the save archive's
// deck writer with a zero stamp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/gen_assets/card_art.h"

enum class DeckTable { kCpu, kFull };

struct DeckRecipe {
  int line = 0;
  std::string name;  // "CPU_012", or a full-mode code such as "5TDE"
  int level = 1;
  std::vector<std::string> attributes;  // empty: any
  std::vector<std::string> types;       // empty: any
  int lowestStars = 1;                  // the monsters' levels
  int highestStars = 12;
  std::uint64_t seed = 0;
  std::vector<std::pair<engine::CardNumber, int>> fixed;  // card number, copies

  std::string FileName(DeckTable table) const;
};

struct SupportCard {
  int line = 0;
  engine::CardNumber number{};
  int tier = 1;      // 1-3
  std::string fits;  // "*", or the type or attribute the card serves
};

inline constexpr int kLowestFullLevel = 3;
inline constexpr int kHighestFullLevel = 9;
// How many full-mode decks each level 3-9 has: the duel setup picks among them.
inline constexpr int kFullDecksPerLevel[] = {3, 7, 6, 7, 6, 6, 6};

// Nothing and "label:line: ..." messages (all of them) for a bad table.
std::optional<std::vector<DeckRecipe>> ParseDeckRecipes(std::string_view text, std::string_view label, DeckTable table,
                                                        std::vector<std::string>* errors);
// Every row names a spell or trap of the card tables by its number and its
// name, so that a wrong number is caught.
std::optional<std::vector<SupportCard>> ParseSupportCards(std::string_view text, std::string_view label,
                                                          const std::vector<CardFacts>& cards,
                                                          std::vector<std::string>* errors);

// The copies of a card number a deck may hold: 0 for a card of the limit
// list's forbidden cards, its listed limit, or 3.
int DeckCopyLimit(engine::CardNumber number);

struct DeckLists {
  std::vector<std::uint16_t> main;  // card indexes
  std::vector<std::uint16_t> extra;
};

// The deck of a recipe; nothing and a message when its fixed cards break the
// rules or the card tables cannot fill it.
std::optional<DeckLists> MakeDeck(const DeckRecipe& recipe, const std::vector<CardFacts>& cards,
                                  const std::vector<SupportCard>& support, std::string* error);

// The header the duel setup takes the full-mode deck codes from.
std::string FullDeckCodesHeader(const std::vector<DeckRecipe>& recipes);

// The group: decks/cpu or decks/full.
bool BuildDeckGroup(std::string_view name, const std::string& sourceRoot, const std::string& dataFolder,
                    std::vector<std::string>* errors);
// gen_assets --deck-codes: the header from full_decks.tsv (program paths),
// written only when it changes.
bool WriteFullDeckCodes(const std::string& tablePath, const std::string& headerPath, std::vector<std::string>* errors);
