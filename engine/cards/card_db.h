// The card database: numbers, names, texts and printed properties of every
// card, and the game text table, read from the ten table files under
// "Vask/bin#/". Card indexes key the tables; card numbers are what rules,
// events and files carry.
//
// Every accessor is bounds-checked: an index outside its table answers "no
// card" (0, or the empty text), and a text offset outside its blob answers
// the empty text. Texts are in the code page of the loaded language.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/cards/card_files.h"
#include "engine/cards/card_prop.h"
#include "engine/cards/card_table.h"

// The size of a table file that could not be read, nothing when there is
// no such file: what tells a table missing from one too large to be read.
using CardFileSize = std::function<std::optional<std::uint64_t>(const std::string& path)>;

class CardDatabase {
 public:
  // The tables of the data folder (card_read_data_file).
  CardDatabase();
  // Tables from the reader: a table it does not give is missing.
  explicit CardDatabase(CardFileReader reader, CardFileSize size = {});

  // (Re)loads the six per-language tables; true when all of them were read.
  bool LoadLanguage(int language);
  int language() const { return language_; }

  // The card indexes of the tables, index 0 included: the records of
  // CARD_ID.bin (0 when it is missing), at most CARD_INDEX_LIMIT.
  unsigned IndexCount();
  engine::CardNumber IndexToNumber(unsigned index);
  std::uint16_t NumberToIndex(engine::CardNumber number);
  std::uint16_t PackBits(unsigned index);
  std::uint16_t SortKey(unsigned index);
  const char* Name(unsigned index);
  const char* Desc(unsigned index);
  const char* DlgText(unsigned text_id);
  std::uint32_t Prop(unsigned index);

  // Missing or short tables, one line each ("" when all are complete).
  // Loads every language-independent table that is not loaded yet.
  std::vector<std::string> CheckTables();

  // A table file that does not hold what the game's own tables hold, and why.
  struct TableProblem {
    enum Kind { kDamaged, kMissing, kTooLarge };
    std::string path;  // "Vask/bin#/CARD_Prop.bin"
    std::string what;
    Kind kind = kDamaged;
  };
  // The check of the tables as they stand, for the start: the missing and
  // short ones (as CheckTables), else the ones whose records hold what no
  // table of the game does (random bytes, a table cut or shifted): a card
  // number that does not lead back to its index, a property word of no card
  // kind, a name that does not end inside its record, a sort key held twice,
  // a text offset that is no text's start. Empty when the tables are sound.
  std::vector<TableProblem> CheckTablesWhole();

 private:
  const CardTable& Fixed(FixedTable table);
  std::vector<TableProblem> ShortTables();
  std::vector<TableProblem> DamagedRecords();
  const CardTable& Lang(LanguageTable table) const { return language_tables_[static_cast<std::size_t>(table)]; }

  // Why a table is not loaded: missing, too large, or unreadable.
  TableProblem NotLoaded(const std::string& path) const;

  CardFileReader reader_;
  CardFileSize size_;
  std::array<std::optional<CardTable>, 4> fixed_tables_;
  std::array<CardTable, kLanguageTableCount> language_tables_;
  int language_ = -1;
};

// The process-wide database used by the accessors below.
CardDatabase& card_db();

// (Re)loads the per-language tables (language index 0-5, LANG_*). Pointers
// returned before must not be kept. False when a table could not be read.
bool card_db_load_language(int language);
// Missing or short tables, for the start-up report.
std::vector<std::string> card_db_check_tables();

unsigned card_index_count();                          // the card indexes, index 0 included
engine::CardNumber card_index_to_number(unsigned index);     // kNoCardNumber from card_index_count() on
std::uint16_t card_number_to_index(engine::CardNumber number);  // 0 for no such card
std::uint16_t card_get_pack_bits(unsigned index);
std::uint16_t card_get_sort_key(unsigned index);
const char* card_get_name(unsigned index);
const char* card_get_desc(unsigned index);
const char* card_get_dlg_text(unsigned text_id);
const char* card_get_type_name(int type);
const char* card_get_attribute_name(int attribute);
std::uint32_t card_get_prop(unsigned index);
int card_get_type(unsigned index);
int card_get_attribute(unsigned index);
int card_is_monster(unsigned index);
int card_get_level(unsigned index);
int card_get_subtype(unsigned index);
int card_get_kind(unsigned index);
int card_get_atk(unsigned index);
int card_get_def(unsigned index);
