/*
 * Builds the card database's table files from a folder of .tsv sources in three stages: reading
 * the folder into a CardSources, checking and encoding that into byte tables in memory, and
 * writing the tables out. Problems are appended to one shared list, so a run reports many at once;
 * table building carries on past them and bounds its indexes itself. compile_card_folder joins the
 * first two stages and yields tables only when no problem was added, while writing is a separate
 * call. In the per-card tables record 0 stands for no card, so row i of the card list fills record
 * i + 1.
 */
#include "tools/compile_cards/card_compiler.h"

#include "platform/files/little_endian.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "tools/compile_cards/card_text_check.h"
#include "tools/compile_cards/codepage.h"
#include "tools/compile_cards/game_text_check.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Entry i of a table of 16- or 32-bit numbers.
void put16(Bytes& b, std::size_t i, std::uint16_t v) { StoreLe16(&b[i * 2], v); }
void put32(Bytes& b, std::size_t i, std::uint32_t v) { StoreLe32(&b[i * 4], v); }

// Binary mode hands the parsers the bytes as stored, line ends included. An empty file gives an
// empty string, which callers can tell from the nullopt of a file that does not open.
std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "PATH:LINE: " of a row of a table, "PATH: " for the table or a row made
// elsewhere.
std::string at(const std::string& path, int line) {
  std::string where = path;
  if (line > 0) {
    where += ':';
    where += std::to_string(line);
  }
  where += ": ";
  return where;
}

// Where a card's row stands, and the card: "PATH:LINE: card 1091".
std::string row_where(const CardSources& s, const CardRow& row) {
  return at(s.cards_path, row.line) + "card " + std::to_string(row.number);
}

// Checks one row's own values; the game rules on the set are the validator's.
void check_row(const CardSources& s, const CardRow& row, std::vector<std::string>& errors) {
  const CardProps& p = row.props;
  auto fail = [&](const std::string& what) { errors.push_back(row_where(s, row) + ": " + what); };
  const bool monster = p.type <= CARD_TYPE_MONSTER_LAST;
  // ATK and DEF are tested one after the other with the same message, so a row with both wrong is
  // reported twice. 1505 fails, for example, because 1505 % 10 is 5.
  for (int stat : {p.atk, p.def}) {
    if (stat < 0 || stat > 5110 || stat % 10 != 0) fail("ATK and DEF must be multiples of 10 from 0 to 5110");
  }
  if (p.level < 0 || p.level > 15) fail("level must be 0 to 15");
  if (monster && (p.attribute < 1 || p.attribute > 6)) fail("a monster needs an attribute");
  if (!monster && (p.attribute != 0 || p.level != 0 || p.atk != 0 || p.def != 0)) {
    fail("a spell or trap has no attribute, level, ATK or DEF");
  }
  if (row.name.empty()) fail("no name");
}

// One record per card index: the cards of the sources and index 0, no
// more than the tables may hold.
std::size_t table_records(const CardSources& s) {
  // Five cards give six records. The cap matters when the list is too long: check_index_space only
  // reports that, and the tables are still built afterwards.
  return std::min(s.cards.size() + 1, static_cast<std::size_t>(CARD_INDEX_LIMIT));
}

// Checks the list as a sequence: the indexes must count up from 1 without gaps, and a second
// printing is compared with the row just before it, so the order of the rows is part of the data.
void check_index_space(const CardSources& s, std::vector<std::string>& errors) {
  const std::vector<CardRow>& cards = s.cards;
  // Index 0 uses up one of the CARD_INDEX_LIMIT records, so a list of exactly that many cards is
  // already one too long.
  if (cards.empty() || cards.size() >= CARD_INDEX_LIMIT) {
    errors.push_back(at(s.cards_path, 0) + std::to_string(cards.size()) + " cards, expected 1 to " +
                     std::to_string(CARD_INDEX_LIMIT - 1));
  }
  std::set<int> seen;
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const CardRow& row = cards[i];
    if (row.index != static_cast<int>(i) + 1) {
      errors.push_back(row_where(s, row) + ": index " + std::to_string(row.index) + " out of order, expected " +
                       std::to_string(i + 1));
    }
    // Second printings add 2000 to a number below 2000, which gives the upper bound of 3999. A
    // number outside the range does not enter the set, so it gets this message and not the one for
    // duplicates.
    if (row.number <= 0 || row.number >= 2 * CARD_SECOND_PRINTING) {
      errors.push_back(row_where(s, row) + ": numbers run from 1 to 3999");
    } else if (!seen.insert(row.number).second) {
      errors.push_back(row_where(s, row) + ": number given twice");
    }
    // Card 3091, for example, needs card 1091 in the row directly above. A second printing in the
    // first row has no row above it, hence the null pointer.
    if (row.number >= CARD_SECOND_PRINTING) {
      const CardRow* first = i > 0 ? &cards[i - 1] : nullptr;
      if (!first || first->number != row.number - CARD_SECOND_PRINTING) {
        // The properties are compared in their encoded form, the one that goes into the table, so
        // this asks for equal table entries and not for equal source fields.
        errors.push_back(row_where(s, row) + ": a second printing must follow card " +
                         std::to_string(row.number - CARD_SECOND_PRINTING) + " directly");
      } else if (card_prop::encode(first->props) != card_prop::encode(row.props) || first->name != row.name ||
                 first->text != row.text) {
        errors.push_back(row_where(s, row) + ": a second printing has the name, text and properties of the first");
      }
    }
    check_row(s, row, errors);
  }
}

// The encoded name and text of a card in one language.
struct Encoded {
  std::string name;
  std::string text;
};

// English names by card, and the language's name of each (English where the
// language has none), for the quoted names of the texts.
CardNameMap translated_names(const CardSources& s, int language) {
  CardNameMap names;
  const auto& translated = s.names[static_cast<std::size_t>(language)];
  for (const CardRow& row : s.cards) {
    const auto it = translated.find(row.number % CARD_SECOND_PRINTING);
    // The remainder leads both printings to one translation row: 1091 and 3091 both look up 1091.
    // emplace keeps the first entry of a repeated English name, so the second printing changes
    // nothing.
    names.emplace(row.name, it != translated.end() ? it->second.name : row.name);
  }
  return names;
}

// The rows of a translation: each names a card of the set by its first
// printing's number, and its name and text keep what the English text holds.
void check_translations(const CardSources& s, int language, std::vector<std::string>& errors) {
  const std::string lang(kLanguageSuffixes[static_cast<std::size_t>(language)]);
  std::map<int, const CardRow*> english;
  for (const CardRow& row : s.cards) english.emplace(row.number, &row);
  const CardNameMap names = translated_names(s, language);
  for (const auto& [number, nt] : s.names[static_cast<std::size_t>(language)]) {
    const std::string where =
        at(s.names_paths[static_cast<std::size_t>(language)], nt.line) + lang + " card " + std::to_string(number) + ": ";
    const auto it = english.find(number);
    // Second printings are in the map but refused as rows of a translation, because the lookups
    // reduce the number first and would never find such a row. The continue also keeps the end
    // iterator from being read below.
    if (it == english.end() || number >= CARD_SECOND_PRINTING) {
      errors.push_back(where + "no card of " + s.cards_path +
                       " has this number (a second printing takes its first's row)");
      continue;
    }
    if (nt.name.empty() || nt.text.empty()) errors.push_back(where + "an empty name or text");
    if (const std::string fault = card_text_fault(it->second->text, nt.text, language, names); !fault.empty()) {
      errors.push_back(where + fault);
    }
  }
}

// Returns one entry for each row of the card list, in the same order, whatever goes wrong with a
// row. language_tables relies on this to match entry i with s.cards[i].
std::vector<Encoded> encode_cards(const CardSources& s, int language, std::vector<std::string>& errors) {
  const std::string lang(kLanguageSuffixes[static_cast<std::size_t>(language)]);
  const bool complete = s.complete_languages.contains(language);
  check_translations(s, language, errors);
  std::vector<Encoded> out;
  const std::string& names_path = s.names_paths[static_cast<std::size_t>(language)];
  for (const CardRow& row : s.cards) {
    const std::string card = lang + " card " + std::to_string(row.number) + ": ";
    NameText nt{row.name, row.text};
    // The row the name and text come from.
    std::string where = at(s.cards_path, row.line) + card;
    const auto& translated = s.names[static_cast<std::size_t>(language)];
    if (auto it = translated.find(row.number % CARD_SECOND_PRINTING); it != translated.end()) {
      nt = it->second;
      where = at(names_path, nt.line) + card;
    } else if (complete && language != LANG_ENGLISH) {
      // A complete language shows no English: the card is left empty.
      if (row.number < CARD_SECOND_PRINTING) {
        // Reported for the first printing only: the second takes the same translation row, and one
        // missing row should give one problem.
        errors.push_back(where + "no name and text in " + names_path +
                         " (every card of the language must be translated)");
      }
      // The empty entry holds the card's place; without it the cards after it would take the wrong
      // records.
      out.push_back({});
      continue;
    }
    auto name = encode_utf8(nt.name, table_code_page(language));
    auto text = encode_utf8(nt.text, table_code_page(language));
    if (!name || !text) {
      // The length is measured after encoding, since a character can take a different number of
      // bytes in the code page than in UTF-8. 63 bytes pass and 64 do not, as the record also has
      // to hold the closing zero.
      errors.push_back(where + "a character of the name or text that the language's code page cannot hold");
    } else if (name->size() >= static_cast<std::size_t>(CARD_NAME_SIZE)) {
      errors.push_back(where + "the name \"" + nt.name + "\" is longer than 63 bytes (" +
                       std::to_string(name->size()) + " in the language's code page)");
    }
    // A name or text that could not be encoded becomes empty, while one that is too long is passed
    // on whole and cut when it is copied into its record.
    out.push_back({name.value_or(""), text.value_or("")});
  }
  return out;
}

// Works on bytes and leaves everything outside A to Z alone, so the result does not depend on the
// locale. It serves only as a sort key and is not written to a table.
std::string lower_ascii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// Offsets (u32 per entry) into a blob of NUL-terminated texts; entry i
// without a text points at the empty text at offset 0.
void text_tables(const std::vector<std::optional<std::string>>& texts, Bytes& offsets, Bytes& blob) {
  offsets.assign(texts.size() * 4, 0);
  // The blob starts with a single zero byte, the empty text that offset 0 stands for. With the
  // texts {none, "ab", "c"} the offsets become 0, 1 and 4, and the blob is 6 bytes long.
  blob.assign(1, 0);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i] || texts[i]->empty()) continue;
    // The blob's size is the offset of the text about to be added, so it has to be stored before
    // the insert.
    put32(offsets, i, static_cast<std::uint32_t>(blob.size()));
    blob.insert(blob.end(), texts[i]->begin(), texts[i]->end());
    blob.push_back(0);
  }
}

// Builds the six tables of one language. Problems do not stop it, so each loop below keeps its own
// bounds for data that failed its checks.
void language_tables(const CardSources& s, int language, CardTableFiles& files, std::vector<std::string>& errors) {
  const auto encoded = encode_cards(s, language, errors);
  const std::size_t n = table_records(s);

  Bytes names(n * CARD_NAME_SIZE, 0);
  std::vector<std::optional<std::string>> descs(n);
  for (std::size_t i = 0; i < encoded.size() && i + 1 < n; ++i) {
    const std::string& name = encoded[i].name;
    // At most CARD_NAME_SIZE - 1 bytes are copied into a record that is already all zeros, so a
    // name that is too long still ends in a zero.
    std::copy_n(name.begin(), std::min(name.size(), static_cast<std::size_t>(CARD_NAME_SIZE - 1)),
                names.begin() + static_cast<std::ptrdiff_t>((i + 1) * CARD_NAME_SIZE));
    descs[i + 1] = encoded[i].text;
  }
  Bytes indx, desc;
  text_tables(descs, indx, desc);

  // Name order: case-blind byte order of the encoded names, then the number.
  std::vector<std::size_t> order(std::min(encoded.size(), n - 1));
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto ka = lower_ascii(encoded[a].name), kb = lower_ascii(encoded[b].name);
    // Equal names do occur, as both printings of a card share one; the number then puts 1091
    // before 3091.
    return ka != kb ? ka < kb : s.cards[a].number < s.cards[b].number;
  });
  Bytes sort(n * 2, 0);
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    // The table gives the rank for a card index, not the card for a rank. With "Bear" at index 1
    // and "ant" at index 2, "ant" gets rank 1 and "Bear" rank 2, so entry 1 holds 2 and entry 2
    // holds 1. Entry 0 stays 0.
    put16(sort, order[rank] + 1, static_cast<std::uint16_t>(rank + 1));
  }

  // Every language has every game text of English: a text missing from
  // one fails the build instead of showing another language's.
  const auto& english = s.texts[LANG_ENGLISH];
  const auto& own = s.texts[static_cast<std::size_t>(language)];
  const std::string lang(kLanguageSuffixes[static_cast<std::size_t>(language)]);
  const std::string texts = at(s.texts_paths[static_cast<std::size_t>(language)], 0);
  check_game_texts(english, own, texts + lang, errors);
  // The size follows the largest English id and not the number of texts: ids 1 and 520 alone give
  // 521 entries, and the unused ones lead to the empty text. So the offset table is equally long
  // in every language.
  const int last_id = english.empty() ? 0 : english.rbegin()->first;
  std::vector<std::optional<std::string>> dlg(static_cast<std::size_t>(last_id) + 1);
  for (const auto& [id, text] : own) {
    // This has to come before dlg is indexed, as an id that English lacks may lie outside the
    // table.
    if (!english.contains(id)) {
      errors.push_back(texts + lang + " text " + std::to_string(id) + ": has no English text");
      continue;
    }
    dlg[static_cast<std::size_t>(id)] = encode_utf8(text, table_code_page(language));
    if (!dlg[static_cast<std::size_t>(id)]) {
      errors.push_back(texts + lang + " text " + std::to_string(id) + ": a character the language's code page cannot hold");
    }
  }
  Bytes dlg_indx, dlg_text;
  text_tables(dlg, dlg_indx, dlg_text);

  auto put = [&](LanguageTable t, Bytes bytes) { files[card_language_table_path(t, language)] = std::move(bytes); };
  put(LanguageTable::kName, std::move(names));
  put(LanguageTable::kIndx, std::move(indx));
  put(LanguageTable::kDesc, std::move(desc));
  put(LanguageTable::kSort, std::move(sort));
  put(LanguageTable::kDlgIndx, std::move(dlg_indx));
  put(LanguageTable::kDlgText, std::move(dlg_text));
}

}  // namespace

CardSources read_card_sources(const std::filesystem::path& folder, std::vector<std::string>& errors) {
  CardSources s;
  s.complete_languages.insert(kCompleteCardLanguages.begin(), kCompleteCardLanguages.end());
  s.cards_path = (folder / "cards.tsv").string();
  if (auto content = read_text_file(s.cards_path)) {
    s.cards = parse_card_rows(*content, s.cards_path, errors);
  } else {
    errors.push_back(s.cards_path + ": cannot be read");
  }
  for (int lang = 0; lang < LANG_COUNT; ++lang) {
    // Inside this loop the name hides the function at() above.
    const auto at = static_cast<std::size_t>(lang);
    const std::string suffix(kLanguageSuffixes[at]);
    s.names_paths[at] = (folder / ("cards_" + suffix + ".tsv")).string();
    s.texts_paths[at] = (folder / ("texts_" + suffix + ".tsv")).string();
    // A names file that does not open is no problem here. Its map stays empty, and encode_cards
    // decides whether English may stand in or the language had to be complete.
    if (auto content = read_text_file(s.names_paths[at])) {
      s.names[at] = parse_card_translations(*content, s.names_paths[at], errors);
    }
    if (auto content = read_text_file(s.texts_paths[at])) {
      s.texts[at] = parse_game_texts(*content, s.texts_paths[at], errors);
    } else if (lang == LANG_ENGLISH) {
      errors.push_back(s.texts_paths[at] + ": cannot be read");
    }
  }
  return s;
}

// The tables come back even when problems were added, so a caller must look at errors before using
// them.
CardTableFiles compile_card_tables(const CardSources& s, std::vector<std::string>& errors) {
  check_index_space(s, errors);
  CardTableFiles files;
  const std::size_t n = table_records(s);
  // id and intid are inverses: a card with number 1091 at index 5 gives id[5] = 1091 and
  // intid[1091] = 5. A number without a card keeps 0 in intid.
  Bytes id(n * 2, 0), intid(CARD_NUMBER_COUNT * 2, 0), pack(n * 2, 0), prop(n * 4, 0);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const CardRow& row = s.cards[i];
    const std::size_t index = i + 1;
    put16(id, index, static_cast<std::uint16_t>(row.number));
    // The number is tested again because check_index_space only reports a bad one, and here it
    // would write outside intid. When a number is given twice, the later row wins.
    if (row.number > 0 && row.number < CARD_NUMBER_COUNT) put16(intid, static_cast<std::size_t>(row.number), static_cast<std::uint16_t>(index));
    put16(pack, index, row.packs);
    put32(prop, index, card_prop::encode(row.props));
  }
  files[card_fixed_table_path(FixedTable::kId)] = std::move(id);
  files[card_fixed_table_path(FixedTable::kIntId)] = std::move(intid);
  files[card_fixed_table_path(FixedTable::kPack)] = std::move(pack);
  files[card_fixed_table_path(FixedTable::kProp)] = std::move(prop);
  for (int lang = 0; lang < LANG_COUNT; ++lang) language_tables(s, lang, files, errors);
  return files;
}

std::optional<CardTableFiles> compile_card_folder(const std::filesystem::path& folder,
                                                  std::vector<std::string>& errors) {
  // The caller's list may already hold problems, so success means that the count has not grown,
  // not that the list is empty.
  const std::size_t before = errors.size();
  const CardSources sources = read_card_sources(folder, errors);
  if (errors.size() != before) {
    errors.push_back(folder.string() + ": the checks across the rows and tables wait until the rows above are mended");
    return std::nullopt;
  }
  CardTableFiles files = compile_card_tables(sources, errors);
  if (errors.size() != before) return std::nullopt;
  return files;
}

// Stops at the first file that fails; the files written before it stay in place.
bool write_card_tables(const std::filesystem::path& data_folder, const CardTableFiles& files,
                       std::vector<std::string>& errors) {
  for (const auto& [relative, bytes] : files) {
    const auto path = data_folder / relative;
    std::error_code ec;
    // Taking an error code keeps this from throwing. Its value is not looked at, because a folder
    // that could not be made shows up as a failed open below.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Writing to a stream that did not open does nothing and leaves it failed, so this one test
    // covers both the open and the write.
    if (!out) {
      errors.push_back(path.string() + ": cannot be written");
      return false;
    }
  }
  return true;
}
