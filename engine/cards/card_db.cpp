#include "engine/cards/card_db.h"

#include <algorithm>
#include <span>

namespace {

struct Extent {
  std::size_t entry_size;  // bytes per entry, 0 for a blob
  bool per_card;           // one entry per card index, else at least min_count
  std::size_t min_count;   // entries the accessors may ask for
};

constexpr std::array<Extent, 4> kFixedExtents = {{
    {2, true, 0},                   // CARD_ID
    {2, false, CARD_NUMBER_COUNT},  // CARD_IntID
    {2, true, 0},                   // CARD_Pack
    {4, true, 0},                   // CARD_Prop
}};

constexpr std::array<Extent, kLanguageTableCount> kLanguageExtents = {{
    {CARD_NAME_SIZE, true, 0},  // CARD_Name
    {4, true, 0},               // CARD_Indx
    {0, false, 1},              // CARD_Desc
    {2, true, 0},               // CARD_Sort
    {4, false, 1},              // DLG_Indx
    {0, false, 1},              // DLG_Text
}};

// `cards`: the records of CARD_ID.bin, which every table of one entry per
// card index must hold as well.
std::string short_table_line(const std::string& path, const CardTable& table, Extent extent, std::size_t cards) {
  if (!table.loaded()) {
    return path + ": missing";
  }
  const std::size_t have = extent.entry_size ? table.count(extent.entry_size) : table.byte_size();
  const std::size_t needed = extent.per_card ? std::max<std::size_t>(cards, 1) : extent.min_count;
  if (have < needed) {
    return path + ": " + std::to_string(have) + (extent.entry_size ? " records" : " bytes") +
           ", needs at least " + std::to_string(needed);
  }
  return {};
}

CardTable language_table(LanguageTable which, std::span<const std::uint8_t> bytes) {
  switch (which) {
    case LanguageTable::kName:
      return CardTable::Records(bytes, CARD_NAME_SIZE);
    case LanguageTable::kDesc:
    case LanguageTable::kDlgText:
      return CardTable::Texts(bytes);
    default:
      return CardTable::Entries(bytes);
  }
}

}  // namespace

CardDatabase::CardDatabase(CardFileReader reader) : reader_(std::move(reader)) {}

const CardTable& CardDatabase::Fixed(FixedTable which) {
  auto& slot = fixed_tables_[static_cast<std::size_t>(which)];
  if (!slot) {
    auto bytes = reader_(card_fixed_table_path(which));
    slot = bytes ? CardTable::Entries(*bytes) : CardTable();
  }
  return *slot;
}

bool CardDatabase::LoadLanguage(int language) {
  bool complete = true;
  for (int i = 0; i < kLanguageTableCount; ++i) {
    const auto which = static_cast<LanguageTable>(i);
    auto bytes = reader_(card_language_table_path(which, language));
    complete = complete && bytes.has_value();
    language_tables_[static_cast<std::size_t>(i)] =
        bytes ? language_table(which, *bytes) : CardTable();
  }
  language_ = language;
  return complete;
}

unsigned CardDatabase::IndexCount() {
  const std::size_t records = Fixed(FixedTable::kId).count(2);
  return static_cast<unsigned>(std::min<std::size_t>(records, CARD_INDEX_LIMIT));
}

std::vector<std::string> CardDatabase::CheckTables() {
  std::vector<std::string> problems;
  const std::size_t cards = IndexCount();
  if (Fixed(FixedTable::kId).count(2) > static_cast<std::size_t>(CARD_INDEX_LIMIT)) {
    problems.push_back(card_fixed_table_path(FixedTable::kId) + ": " + std::to_string(Fixed(FixedTable::kId).count(2)) +
                       " records, at most " + std::to_string(CARD_INDEX_LIMIT));
  }
  for (int i = 0; i < 4; ++i) {
    const auto which = static_cast<FixedTable>(i);
    auto line =
        short_table_line(card_fixed_table_path(which), Fixed(which), kFixedExtents[static_cast<std::size_t>(i)], cards);
    if (!line.empty()) problems.push_back(std::move(line));
  }
  if (language_ < 0) {
    problems.push_back("no language loaded");
    return problems;
  }
  for (int i = 0; i < kLanguageTableCount; ++i) {
    const auto which = static_cast<LanguageTable>(i);
    auto line = short_table_line(card_language_table_path(which, language_), Lang(which),
                                 kLanguageExtents[static_cast<std::size_t>(i)], cards);
    if (!line.empty()) problems.push_back(std::move(line));
  }
  return problems;
}

std::uint16_t CardDatabase::IndexToNumber(unsigned index) {
  if (index >= IndexCount()) {
    return 0xFFFF;
  }
  return Fixed(FixedTable::kId).u16(index);
}

std::uint16_t CardDatabase::NumberToIndex(unsigned number) {
  if (number >= 2 * CARD_SECOND_PRINTING) {
    return 0;
  }
  const std::uint16_t first = Fixed(FixedTable::kIntId).u16(number % CARD_SECOND_PRINTING);
  if (number < CARD_SECOND_PRINTING) {
    return first;
  }
  // A second printing sits right after the first; a number without one
  // answers no card instead of the neighbouring card.
  if (first == 0 || IndexToNumber(first + 1u) != number) {
    return 0;
  }
  return static_cast<std::uint16_t>(first + 1);
}

std::uint16_t CardDatabase::PackBits(unsigned index) { return Fixed(FixedTable::kPack).u16(index); }

std::uint16_t CardDatabase::SortKey(unsigned index) { return Lang(LanguageTable::kSort).u16(index); }

const char* CardDatabase::Name(unsigned index) {
  return Lang(LanguageTable::kName).record(index & 0xFFFFu, CARD_NAME_SIZE);
}

const char* CardDatabase::Desc(unsigned index) {
  const CardTable& offsets = Lang(LanguageTable::kIndx);
  if (index >= offsets.count(4)) {
    return "";
  }
  return Lang(LanguageTable::kDesc).text_at(offsets.u32(index));
}

const char* CardDatabase::DlgText(unsigned text_id) {
  const CardTable& offsets = Lang(LanguageTable::kDlgIndx);
  if (text_id >= offsets.count(4)) {
    return "";
  }
  return Lang(LanguageTable::kDlgText).text_at(offsets.u32(text_id));
}

std::uint32_t CardDatabase::Prop(unsigned index) { return Fixed(FixedTable::kProp).u32(index % 2048u); }

CardDatabase& card_db() {
  static CardDatabase db;
  return db;
}

bool card_db_load_language(int language) { return card_db().LoadLanguage(language); }
std::vector<std::string> card_db_check_tables() { return card_db().CheckTables(); }

unsigned card_index_count() { return card_db().IndexCount(); }
std::uint16_t card_index_to_number(unsigned index) { return card_db().IndexToNumber(index); }
std::uint16_t card_number_to_index(unsigned number) { return card_db().NumberToIndex(number); }
std::uint16_t card_get_pack_bits(unsigned index) { return card_db().PackBits(index); }
std::uint16_t card_get_sort_key(unsigned index) { return card_db().SortKey(index); }
const char* card_get_name(unsigned index) { return card_db().Name(index); }
const char* card_get_desc(unsigned index) { return card_db().Desc(index); }
const char* card_get_dlg_text(unsigned text_id) { return card_db().DlgText(text_id); }

const char* card_get_type_name(int type) {
  return type == 0 ? "" : card_get_dlg_text(static_cast<unsigned>(TEXT_TYPE_NAME_BASE + type));
}

const char* card_get_attribute_name(int attribute) {
  return attribute == 0 ? "" : card_get_dlg_text(static_cast<unsigned>(TEXT_ATTRIBUTE_NAME_BASE + attribute));
}

std::uint32_t card_get_prop(unsigned index) { return card_db().Prop(index); }
int card_get_type(unsigned index) { return card_prop::type(card_get_prop(index)); }
int card_get_attribute(unsigned index) { return card_prop::printed_attribute(card_get_prop(index)); }
int card_is_monster(unsigned index) { return card_prop::is_monster(card_get_prop(index)) ? 1 : 0; }
int card_get_level(unsigned index) { return card_prop::printed_level(card_get_prop(index)); }
int card_get_subtype(unsigned index) { return card_prop::printed_subtype(card_get_prop(index)); }
int card_get_kind(unsigned index) { return card_prop::kind(card_get_prop(index), card_index_to_number(index)); }
int card_get_atk(unsigned index) { return card_prop::printed_atk(card_get_prop(index)); }
int card_get_def(unsigned index) { return card_prop::printed_def(card_get_prop(index)); }
