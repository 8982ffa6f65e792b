/*
 * Answers card and game-text lookups from tables that it loads through an injected file reader,
 * and checks those tables for damage. Language-independent tables are read on first use and kept,
 * while the language tables are replaced together by LoadLanguage, so texts and sort keys answer
 * empty or 0 until that has run. Lookups return pointers into the loaded tables or plain values.
 * The check runs in two stages: sizes first, then record contents once every size is right. The
 * free functions at the end forward to one shared database.
 */
#include "engine/cards/card_db.h"

#include <algorithm>
#include <span>
#include <string_view>

namespace {

struct Extent {
  std::size_t entry_size;  // bytes per entry, 0 for a blob
  bool per_card;           // one entry per card index, else at least min_count
  std::size_t min_count;   // entries the accessors may ask for
};

// Indexed by the numeric value of FixedTable, so the rows must keep the order of its enumerators.
constexpr std::array<Extent, 4> kFixedExtents = {{
    {2, true, 0},                   // CARD_ID
    {2, false, CARD_NUMBER_COUNT},  // CARD_IntID
    {2, true, 0},                   // CARD_Pack
    {4, true, 0},                   // CARD_Prop
}};

// Indexed by the numeric value of LanguageTable. The offset tables and text blobs of the game
// texts have no entry per card, so they only have to be non-empty.
constexpr std::array<Extent, kLanguageTableCount> kLanguageExtents = {{
    {CARD_NAME_SIZE, true, 0},  // CARD_Name
    {4, true, 0},               // CARD_Indx
    {0, false, 1},              // CARD_Desc
    {2, true, 0},               // CARD_Sort
    {4, false, 1},              // DLG_Indx
    {0, false, 1},              // DLG_Text
}};

// What is missing of a loaded table, or "" when it is complete. `cards`: the card
// indexes the tables hold (agreed_card_count), which every table of one
// entry per card index must hold.
std::string short_table(const CardTable& table, Extent extent, std::size_t cards) {
  const std::size_t have = extent.entry_size ? table.count(extent.entry_size) : table.byte_size();
  // At least one record is asked for even when no table gives a card count, so an empty file is
  // still reported.
  const std::size_t needed = extent.per_card ? std::max<std::size_t>(cards, 1) : extent.min_count;
  if (have < needed) {
    return std::to_string(have) + (extent.entry_size ? " records" : " bytes") + ", needs at least " +
           std::to_string(needed);
  }
  return {};
}

// Whether every offset of the first `count` entries of `offsets` starts a
// text of `texts` (the blob's first byte, or one after a NUL).
bool offsets_start_texts(const CardTable& offsets, std::size_t count, const CardTable& texts) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t at = offsets.u32(i);
    // The size test comes first so that at - 1 lies inside the blob. With the bytes A, NUL, B, C,
    // offsets 0 and 2 pass, 1 fails because byte 0 is A, and 4 fails because byte 3 is C. An
    // offset equal to the size passes only after a final NUL.
    if (at > texts.byte_size() || (at > 0 && *texts.text_at(at - 1) != '\0')) return false;
  }
  return true;
}

// The count most of the tables of one entry per card index share, the larger
// one of a tie: a table cut short holds fewer than the others.
std::size_t agreed_card_count(const std::vector<std::size_t>& counts) {
  // Counts of 500, 1116 and 1116 give 1116; 500 and 1116 alone tie at one each and also give 1116.
  // With no counts the answer is 0.
  std::size_t agreed = 0;
  std::ptrdiff_t most = 0;
  for (const std::size_t count : counts) {
    const std::ptrdiff_t held = std::count(counts.begin(), counts.end(), count);
    if (held > most || (held == most && count > agreed)) {
      agreed = count;
      most = held;
    }
  }
  return agreed;
}

CardTable language_table(LanguageTable which, std::span<const std::uint8_t> bytes) {
  switch (which) {
    case LanguageTable::kName:
      return CardTable::Records(bytes, CARD_NAME_SIZE);
    case LanguageTable::kDesc:
    case LanguageTable::kDlgText:
      return CardTable::Texts(bytes);
    default:
      // The offset and sort tables have no fixed layout here; their readers pass the entry size to
      // count() or pick u16 or u32.
      return CardTable::Entries(bytes);
  }
}

}  // namespace

CardDatabase::CardDatabase() : CardDatabase(card_read_data_file, card_data_file_size) {}

CardDatabase::CardDatabase(CardFileReader reader, CardFileSize size)
    : reader_(std::move(reader)), size_(std::move(size)) {}

CardDatabase::TableProblem CardDatabase::NotLoaded(const std::string& path) const {
  // Without a size function every table that failed to load is told as missing, since nothing can
  // tell the cases apart.
  const std::optional<std::uint64_t> size = size_ ? size_(path) : std::nullopt;
  if (!size) return {path, "missing", TableProblem::kMissing};
  const std::uint32_t most = card_table_max_bytes(path);
  if (*size > most) {
    return {path, "too large: " + std::to_string(*size) + " bytes, at most " + std::to_string(most),
            TableProblem::kTooLarge};
  }
  // The file exists and is within its bound, so only the read itself can have failed.
  return {path, "cannot be read", TableProblem::kDamaged};
}

const CardTable& CardDatabase::Fixed(FixedTable which) {
  auto& slot = fixed_tables_[static_cast<std::size_t>(which)];
  // A failed read also fills the slot, with an unloaded table, so the reader is asked once per
  // table and a file that appears later is not picked up by this database.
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
    // The loop goes on after a failure so that every slot is replaced; a table that cannot be read
    // becomes empty instead of keeping the previous language's texts.
    complete = complete && bytes.has_value();
    language_tables_[static_cast<std::size_t>(i)] =
        bytes ? language_table(which, *bytes) : CardTable();
  }
  // Set even when a table failed, because ShortTables needs the language to build the paths it
  // reports.
  language_ = language;
  return complete;
}

unsigned CardDatabase::IndexCount() {
  const std::size_t records = Fixed(FixedTable::kId).count(2);
  return static_cast<unsigned>(std::min<std::size_t>(records, CARD_INDEX_LIMIT));
}

std::vector<CardDatabase::TableProblem> CardDatabase::ShortTables() {
  std::vector<TableProblem> problems;
  std::vector<std::size_t> per_card_counts;
  const auto count_per_card = [&per_card_counts](const CardTable& table, Extent extent) {
    // Tables that did not load are left out, so their zero counts cannot sway the agreed one.
    if (table.loaded() && extent.per_card) per_card_counts.push_back(table.count(extent.entry_size));
  };
  for (int i = 0; i < 4; ++i) {
    count_per_card(Fixed(static_cast<FixedTable>(i)), kFixedExtents[static_cast<std::size_t>(i)]);
  }
  if (language_ >= 0) {
    for (int i = 0; i < kLanguageTableCount; ++i) {
      count_per_card(Lang(static_cast<LanguageTable>(i)), kLanguageExtents[static_cast<std::size_t>(i)]);
    }
  }
  // Every such table holds the card indexes of CARD_ID.bin (a card added
  // there and nowhere else leaves the others short), and CARD_ID.bin holds
  // those the others agree on (cut short, it is the one named).
  const std::size_t agreed = std::min<std::size_t>(agreed_card_count(per_card_counts), CARD_INDEX_LIMIT);
  // Taking the larger count puts the blame on the right file. CARD_ID cut to 500 records while the
  // others hold 1116 gives 1116, so only CARD_ID is short; one card added to CARD_ID gives 1117,
  // so the others are.
  const std::size_t cards = std::max<std::size_t>(IndexCount(), agreed);
  // IndexCount() hides the surplus by capping, so the raw record count is compared here.
  if (const std::size_t records = Fixed(FixedTable::kId).count(2); records > static_cast<std::size_t>(CARD_INDEX_LIMIT))
    problems.push_back({card_fixed_table_path(FixedTable::kId),
                        std::to_string(records) + " records, at most " + std::to_string(CARD_INDEX_LIMIT)});
  for (int i = 0; i < 4; ++i) {
    const auto which = static_cast<FixedTable>(i);
    if (!Fixed(which).loaded()) {
      problems.push_back(NotLoaded(card_fixed_table_path(which)));
      continue;
    }
    auto what = short_table(Fixed(which), kFixedExtents[static_cast<std::size_t>(i)], cards);
    if (!what.empty()) problems.push_back({card_fixed_table_path(which), std::move(what)});
  }
  if (language_ < 0) {
    // No file is at fault, so the path stays empty and CheckTables prints the text without a
    // prefix.
    problems.push_back({"", "no language loaded"});
    return problems;
  }
  for (int i = 0; i < kLanguageTableCount; ++i) {
    const auto which = static_cast<LanguageTable>(i);
    if (!Lang(which).loaded()) {
      problems.push_back(NotLoaded(card_language_table_path(which, language_)));
      continue;
    }
    auto what = short_table(Lang(which), kLanguageExtents[static_cast<std::size_t>(i)], cards);
    if (!what.empty()) problems.push_back({card_language_table_path(which, language_), std::move(what)});
  }
  return problems;
}

std::vector<std::string> CardDatabase::CheckTables() {
  std::vector<std::string> lines;
  for (const TableProblem& p : ShortTables()) lines.push_back(p.path.empty() ? p.what : p.path + ": " + p.what);
  return lines;
}

std::vector<CardDatabase::TableProblem> CardDatabase::DamagedRecords() {
  std::vector<TableProblem> problems;
  const auto fixed = [](FixedTable t) { return card_fixed_table_path(t); };
  const auto lang = [this](LanguageTable t) { return card_language_table_path(t, language_); };
  // Relies on ShortTables having found nothing: each per-card table then holds at least kCards
  // entries. Each check below stops at its first bad entry, so a table of random bytes gives a few
  // lines and not thousands.
  const unsigned kCards = IndexCount();
  // Every card index holds a card number that leads back to it.
  for (unsigned i = 1; i < kCards; ++i) {
    const engine::CardNumber card = IndexToNumber(i);
    const unsigned number = engine::card_number_value(card);
    if (number == 0 || number >= 2 * CARD_SECOND_PRINTING) {
      problems.push_back({fixed(FixedTable::kId), "index " + std::to_string(i) + " holds no card number"});
      break;
    }
    // Also catches a number held by two indexes, since it can lead back to only one of them. The
    // mismatch does not show which of the two tables is wrong, so both are named.
    if (NumberToIndex(card) != i) {
      const std::string what = "card " + std::to_string(number) + " does not lead back to index " + std::to_string(i);
      problems.push_back({fixed(FixedTable::kId), what});
      problems.push_back({fixed(FixedTable::kIntId), what});
      break;
    }
  }
  for (unsigned n = 0; n < CARD_NUMBER_COUNT; ++n) {
    // 0 passes, as it is the entry of a number that has no card.
    if (Fixed(FixedTable::kIntId).u16(n) >= kCards) {
      problems.push_back({fixed(FixedTable::kIntId), "card " + std::to_string(n) + " holds no card index"});
      break;
    }
  }
  for (unsigned i = 1; i < kCards; ++i) {
    // The packs of the game's three editions.
    if (PackBits(i) >= 8) {
      problems.push_back({fixed(FixedTable::kPack), "index " + std::to_string(i) + " belongs to no edition"});
      break;
    }
  }
  for (unsigned i = 1; i < kCards; ++i) {
    const std::uint32_t p = Prop(i);
    const bool kind = card_prop::type(p) >= 1 && card_prop::type(p) <= CARD_TYPE_HIGH;
    const bool monster = card_prop::is_monster(p);
    const int attribute = card_prop::attribute(p);
    // Attribute and level are tested for monsters only; in other cards those fields do not count.
    if (!kind || (monster && (attribute < 1 || attribute > 6 || card_prop::level(p) > 12))) {
      problems.push_back({fixed(FixedTable::kProp), "index " + std::to_string(i) + " holds no card's properties"});
      break;
    }
  }
  if (language_ < 0) return problems;
  for (unsigned i = 1; i < kCards; ++i) {
    // A name ends inside its record: its last byte, which the table makes
    // the end of every name, is no letter of it.
    const std::size_t length = std::string_view(Name(i)).size();
    // A record without a NUL reads as CARD_NAME_SIZE - 1 letters, so the longest name accepted has
    // CARD_NAME_SIZE - 2.
    if (length == 0 || length >= CARD_NAME_SIZE - 1) {
      problems.push_back({lang(LanguageTable::kName), "index " + std::to_string(i) + " holds no name"});
      break;
    }
  }
  std::vector<bool> sortKeys(kCards);
  for (unsigned i = 0; i < kCards; ++i) {
    const unsigned key = SortKey(i);
    // The range test must come first, as it guards the subscript. With kCards keys, all different
    // and all below kCards, each key is used exactly once.
    if (key >= kCards || sortKeys[key]) {
      problems.push_back({lang(LanguageTable::kSort), "index " + std::to_string(i) + " holds no sort key of its own"});
      break;
    }
    sortKeys[key] = true;
  }
  if (!offsets_start_texts(Lang(LanguageTable::kIndx), kCards, Lang(LanguageTable::kDesc))) {
    problems.push_back({lang(LanguageTable::kIndx), "a card's text offset is no text's start"});
  }
  const CardTable& dlgIndx = Lang(LanguageTable::kDlgIndx);
  // No card count applies to the game texts, so every offset in the table is checked.
  if (!offsets_start_texts(dlgIndx, dlgIndx.count(4), Lang(LanguageTable::kDlgText))) {
    problems.push_back({lang(LanguageTable::kDlgIndx), "a game text's offset is no text's start"});
  }
  return problems;
}

std::vector<CardDatabase::TableProblem> CardDatabase::CheckTablesWhole() {
  std::vector<TableProblem> problems = ShortTables();
  // Contents are looked at only when all sizes are right: reads past a short table answer 0, which
  // would be reported as damage in records that do not exist.
  return problems.empty() ? DamagedRecords() : problems;
}

engine::CardNumber CardDatabase::IndexToNumber(unsigned index) {
  // An index past the end gives kNoCardNumber, while an index inside the table whose record is 0
  // gives the number 0.
  if (index >= IndexCount()) {
    return engine::kNoCardNumber;
  }
  return engine::card_number_from(Fixed(FixedTable::kId).u16(index));
}

std::uint16_t CardDatabase::NumberToIndex(engine::CardNumber card) {
  const unsigned number = engine::card_number_value(card);
  if (number >= 2 * CARD_SECOND_PRINTING) {
    return 0;
  }
  // Both printings share one entry, that of the first. Number 2034 looks up 34, finds index 1, and
  // answers 2 because index 2 holds 2034. Number 2057 looks up 57, finds index 4, and answers 0
  // because index 5 holds another number.
  const std::uint16_t first = Fixed(FixedTable::kIntId).u16(number % CARD_SECOND_PRINTING);
  if (number < CARD_SECOND_PRINTING) {
    return first;
  }
  // A second printing sits right after the first; a number without one
  // answers no card instead of the neighbouring card.
  if (first == 0 || IndexToNumber(first + 1u) != card) {
    return 0;
  }
  return static_cast<std::uint16_t>(first + 1);
}

std::uint16_t CardDatabase::PackBits(unsigned index) { return Fixed(FixedTable::kPack).u16(index); }

std::uint16_t CardDatabase::SortKey(unsigned index) { return Lang(LanguageTable::kSort).u16(index); }

const char* CardDatabase::Name(unsigned index) {
  // Only the low 16 bits of the index count, so 0x10001 reads the name of card 1. The pointer
  // lasts until the next LoadLanguage.
  return Lang(LanguageTable::kName).record(index & 0xFFFFu, CARD_NAME_SIZE);
}

const char* CardDatabase::Desc(unsigned index) {
  const CardTable& offsets = Lang(LanguageTable::kIndx);
  // The guard is needed because reading past the offset table answers 0, which is the valid offset
  // of the first text.
  if (index >= offsets.count(4)) {
    return "";
  }
  return Lang(LanguageTable::kDesc).text_at(offsets.u32(index));
}

const char* CardDatabase::DlgText(unsigned text_id) {
  const CardTable& offsets = Lang(LanguageTable::kDlgIndx);
  // As in Desc, an id past the table would otherwise answer the first text.
  if (text_id >= offsets.count(4)) {
    return "";
  }
  return Lang(LanguageTable::kDlgText).text_at(offsets.u32(text_id));
}

// The index wraps at 2048, so 2049 reads card 1; an entry past a short table answers 0.
std::uint32_t CardDatabase::Prop(unsigned index) { return Fixed(FixedTable::kProp).u32(index % 2048u); }

CardDatabase& card_db() {
  // Built on the first call, which reads no file; the tables follow when they are first needed.
  static CardDatabase db;
  return db;
}

bool card_db_load_language(int language) { return card_db().LoadLanguage(language); }
std::vector<std::string> card_db_check_tables() { return card_db().CheckTables(); }

unsigned card_index_count() { return card_db().IndexCount(); }
engine::CardNumber card_index_to_number(unsigned index) { return card_db().IndexToNumber(index); }
std::uint16_t card_number_to_index(engine::CardNumber number) { return card_db().NumberToIndex(number); }
std::uint16_t card_get_pack_bits(unsigned index) { return card_db().PackBits(index); }
std::uint16_t card_get_sort_key(unsigned index) { return card_db().SortKey(index); }
const char* card_get_name(unsigned index) { return card_db().Name(index); }
const char* card_get_desc(unsigned index) { return card_db().Desc(index); }
const char* card_get_dlg_text(unsigned text_id) { return card_db().DlgText(text_id); }

const char* card_get_type_name(int type) {
  // Type 0 has no name and is answered before the lookup; type 3 reads text TEXT_TYPE_NAME_BASE +
  // 3.
  return type == 0 ? "" : card_get_dlg_text(static_cast<unsigned>(TEXT_TYPE_NAME_BASE + type));
}

const char* card_get_attribute_name(int attribute) {
  return attribute == 0 ? "" : card_get_dlg_text(static_cast<unsigned>(TEXT_ATTRIBUTE_NAME_BASE + attribute));
}

std::uint32_t card_get_prop(unsigned index) { return card_db().Prop(index); }
int card_get_type(unsigned index) { return card_prop::type(card_get_prop(index)); }
// The printed_ helpers answer what the card shows, not the raw field: a spell stored with level 5
// answers level 0, and a CARD_TYPE_HIGH card stored with 100 ATK answers 4000.
int card_get_attribute(unsigned index) { return card_prop::printed_attribute(card_get_prop(index)); }
int card_is_monster(unsigned index) { return card_prop::is_monster(card_get_prop(index)) ? 1 : 0; }
int card_get_level(unsigned index) { return card_prop::printed_level(card_get_prop(index)); }
int card_get_subtype(unsigned index) { return card_prop::printed_subtype(card_get_prop(index)); }
// The card number is passed too because some cards have a kind fixed by number: kRitualWithoutRite
// is a ritual although its stored frame kind is 0.
int card_get_kind(unsigned index) { return card_prop::kind(card_get_prop(index), card_index_to_number(index)); }
int card_get_atk(unsigned index) { return card_prop::printed_atk(card_get_prop(index)); }
int card_get_def(unsigned index) { return card_prop::printed_def(card_get_prop(index)); }
