/*
 * Turns the tab-separated tables of cards, translated names and game texts into rows and maps, and
 * gathers every fault as a line of text instead of throwing. One row walker splits the content
 * into columns and hands each row to a parser's callback, which checks the columns and either
 * stores the row or adds a problem and leaves it out. Keyword columns become numbers through their
 * position in the lists below, so the order of those lists is part of the data format. A result is
 * returned even when rows were refused, so a caller has to look at the error list before relying
 * on it.
 */
#include "tools/compile_cards/card_source.h"

#include <charconv>
#include <functional>

// The position is the stored value, so a word put in the middle would renumber the words after it.
// "-" holds place 0, "knight" is 1, "psion" 20, "trap" 21 and "spell" 22.
const std::vector<std::string_view> kTypeKeywords = {
    "-",      "knight", "sorcerer", "beast",  "wyrm",  "fiend",   "seraph", "undead",  "machine", "tidal", "pyre",
    "stone",  "sylvan", "avian",    "insect", "serpent", "phantom", "brute", "storm", "reptile", "psion", "trap",
    "spell"};
const std::vector<std::string_view> kAttributeKeywords = {"-", "radiant", "umbral", "terra", "aqua", "blaze", "gale"};
const std::vector<std::string_view> kKindKeywords = {"normal", "effect", "fusion", "ritual"};
const std::vector<std::string_view> kSubtypeKeywords = {"-", "counter", "field", "equip", "continuous", "quick", "ritual"};

namespace {

using RowFn = std::function<void(const std::vector<std::string_view>& cols, const std::string& where, int line)>;

// Calls `fn` for each row that is not blank, a "#" comment or the header
// (a first row whose first column is not a number), up to the first row of
// another number of columns.
void for_each_row(std::string_view content, const std::string& file, std::size_t columns,
                  std::vector<std::string>& errors, const RowFn& fn) {
  // Counts blank and comment lines too, so that a problem names the line an editor shows.
  int line_no = 0;
  bool first = true;
  while (!content.empty()) {
    const auto end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view{} : content.substr(end + 1);
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> cols;
    // Two tabs in a row give an empty column, and a line without a tab gives one column, so
    // cols[0] below exists for every row.
    for (std::size_t start = 0;;) {
      const auto tab = line.find('\t', start);
      cols.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    const std::string where = file + ":" + std::to_string(line_no);
    // Only the first row that is neither blank nor a comment can be a header. It is skipped before
    // the column count is checked, so a header may have any number of columns.
    const bool header = first && !cols[0].empty() && (cols[0][0] < '0' || cols[0][0] > '9');
    first = false;
    if (header) continue;
    if (cols.size() != columns) {
      errors.push_back(where + ": " + std::to_string(cols.size()) + " columns, expected " + std::to_string(columns) +
                       ": the table is read no further");
      return;
    }
    fn(cols, where, line_no);
  }
}

bool parse_int(std::string_view s, int& out) {
  // The whole field must be consumed: "12x" leaves a rest, while "" and "+5" match nothing and a
  // value beyond int sets an error code. "-5" is accepted, so ranges are the caller's business.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

int keyword_value(const std::vector<std::string_view>& keywords, std::string_view s) {
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (keywords[i] == s) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::vector<CardRow> parse_card_rows(std::string_view content, const std::string& file, std::vector<std::string>& errors) {
  std::vector<CardRow> rows;
  for_each_row(content, file, 12, errors, [&](const std::vector<std::string_view>& c, const std::string& where, int line) {
    CardRow row;
    row.line = line;
    // Returns void, so that a check can leave the callback with "return fail(...)". A row
    // therefore reports its first problem only and never reaches push_back.
    auto fail = [&](const std::string& what) { errors.push_back(where + ": " + what); };
    if (!parse_int(c[0], row.index)) return fail("bad index");
    if (!parse_int(c[1], row.number)) return fail("bad number");
    CardProps& p = row.props;
    p.type = keyword_value(kTypeKeywords, c[2]);
    // Zero is refused along with -1, because position 0 is the "-" placeholder and a card must
    // have a type.
    if (p.type <= 0) return fail("unknown type '" + std::string(c[2]) + "'");
    p.attribute = keyword_value(kAttributeKeywords, c[3]);
    if (p.attribute < 0) return fail("unknown attribute '" + std::string(c[3]) + "'");
    if (!parse_int(c[4], p.level)) return fail("bad level");
    // Relies on the monster types standing before "trap" and "spell" in the keyword list.
    const bool monster = p.type <= CARD_TYPE_MONSTER_LAST;
    if (monster) {
      p.frame_kind = keyword_value(kKindKeywords, c[5]);
      if (p.frame_kind < 0) return fail("unknown kind '" + std::string(c[5]) + "'");
      if (c[6] != "-") return fail("a monster has no subtype");
    } else {
      if (c[5] != "-") return fail("only monsters have a kind");
      p.subtype = keyword_value(kSubtypeKeywords, c[6]);
      if (p.subtype < 0) return fail("unknown subtype '" + std::string(c[6]) + "'");
    }
    if (!parse_int(c[7], p.atk) || !parse_int(c[8], p.def)) return fail("bad ATK or DEF");
    if (c[9] != "-") {
      std::string_view packs = c[9];
      while (!packs.empty()) {
        const auto comma = packs.find(',');
        int edition = -1;
        // Each edition is one bit of a 16-bit mask, hence 0 to 15. "0,2" sets bits 0 and 2, which
        // makes 5; "-" leaves the mask at 0.
        if (!parse_int(packs.substr(0, comma), edition) || edition < 0 || edition > 15) return fail("bad packs");
        row.packs = static_cast<std::uint16_t>(row.packs | (1u << edition));
        packs = comma == std::string_view::npos ? std::string_view{} : packs.substr(comma + 1);
      }
    }
    row.name = std::string(c[10]);
    row.text = std::string(c[11]);
    rows.push_back(std::move(row));
  });
  return rows;
}

std::map<int, NameText> parse_card_translations(std::string_view content, const std::string& file,
                                                std::vector<std::string>& errors) {
  std::map<int, NameText> out;
  for_each_row(content, file, 3, errors, [&](const std::vector<std::string_view>& c, const std::string& where, int line) {
    int number = 0;
    if (!parse_int(c[0], number)) return errors.push_back(where + ": bad number");
    // emplace keeps the row that came first, so a repeated number is reported and its later text
    // is dropped.
    if (!out.emplace(number, NameText{std::string(c[1]), std::string(c[2]), line}).second) {
      errors.push_back(where + ": number " + std::to_string(number) + " given twice");
    }
  });
  return out;
}

std::map<int, std::string> parse_game_texts(std::string_view content, const std::string& file,
                                            std::vector<std::string>& errors) {
  std::map<int, std::string> out;
  for_each_row(content, file, 2, errors, [&](const std::vector<std::string_view>& c, const std::string& where, int) {
    int id = 0;
    // The highest id accepted is 0x1FFFF.
    if (!parse_int(c[0], id) || id < 0 || id >= 0x20000) return errors.push_back(where + ": bad text id");
    if (!out.emplace(id, std::string(c[1])).second) {
      errors.push_back(where + ": text id " + std::to_string(id) + " given twice");
    }
  });
  return out;
}
