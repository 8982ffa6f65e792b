/*
 * Turns the card tables into card pictures by filling an SVG template with text and smaller SVG
 * fragments. ReadCardFacts copies what the pictures need out of the card database;
 * CardArtKit::Load reads the fragments and parts tables and refuses the kit when a reference in
 * them fails its checks. CardFields then looks up the card's rows, sets the numbers and fills the
 * fragments from the inside out, and RenderCard draws the result. Choices and placements come from
 * random streams seeded with the card's number, so a card looks the same on each run. The English
 * name decides what a picture shows, whatever language its text is in.
 */
#include "tools/gen_assets/card_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/cards/card_db.h"
#include "engine/cards/card_files.h"
#include "engine/cards/card_prop.h"
#include "platform/os/codepage.h"
#include "platform/os/files.h"
#include "tools/compile_cards/card_source.h"
#include "tools/compile_cards/codepage.h"
#include "tools/gen_assets/generated_files.h"

namespace {

constexpr std::string_view kPartsFolder = "card/parts";
// The figures column of subjects.tsv naming the lists of the card's type.
constexpr std::string_view kPersonFigures = "person";
// With "person" or "creature" in the column the figure comes from the column of that name in the
// type's row; other text there is itself a list of figure names.
constexpr std::string_view kCreatureFigures = "creature";
// The icons column of things.tsv for a word that names no thing.
constexpr std::string_view kSubtypeIcons = "-";

// The art window's own units (every set scales it into its window).
constexpr double kArtWidth = 148;
// The placements made in CardFields are in these units: the sun's x, for example, runs from 18 to
// 148 - 18 = 130.
constexpr double kArtHeight = 112;

// Salts of the card's random streams.
enum Salt : std::uint64_t { kSaltPalette = 1, kSaltSky, kSaltRidges, kSaltFigure, kSaltScatter, kSaltPick, kSaltSpin };

// The result is both the row key in kinds.tsv and a part of the icon folder's path, so the words
// must match those names. A value outside the list gives "other", which CardFields refuses unless
// the table has such a row.
std::string KindKey(int kind) {
  switch (kind) {
    case CARD_KIND_NORMAL: return "normal";
    case CARD_KIND_EFFECT: return "effect";
    case CARD_KIND_FUSION: return "fusion";
    case CARD_KIND_RITUAL: return "ritual";
    case CARD_KIND_SPELL: return "spell";
    case CARD_KIND_TRAP: return "trap";
    default: return "other";
  }
}

// Index 0 is accepted here, unlike in AttributeKey and SubtypeKey, which start at 1. Both ends are
// tested because the value comes from the card data.
std::string TypeKey(int type) {
  if (type >= 0 && type < static_cast<int>(kTypeKeywords.size())) return std::string(kTypeKeywords[type]);
  return "other";
}

// Spell and trap are tested by their constants before the keyword list is tried, so they do not
// depend on their place in it.
std::string AttributeKey(int attribute) {
  if (attribute == CARD_ATTR_SPELL) return "spell";
  if (attribute == CARD_ATTR_TRAP) return "trap";
  if (attribute >= 1 && attribute < static_cast<int>(kAttributeKeywords.size())) {
    return std::string(kAttributeKeywords[attribute]);
  }
  return "other";
}

// A value out of range gives "normal" and not "other", so a card without a subtype still finds a
// row, and its label is left out of the type line.
std::string SubtypeKey(int subtype) {
  if (subtype >= 1 && subtype < static_cast<int>(kSubtypeKeywords.size())) return std::string(kSubtypeKeywords[subtype]);
  return "normal";
}

// 42 becomes "0042", and a longer number keeps all its digits. The longest int, with its sign and
// the closing zero, takes 12 of the 16 bytes.
std::string FourDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", value);
  return text;
}

// Empty cells are kept, at the end too: "a", two tabs and "b" give three cells. ReadTable relies
// on this when it compares the count with the header's.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = line.find('\t', at);
    cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return cells;
}

// A parts table: header, then rows of as many cells.
std::optional<std::vector<PartRow>> ReadTable(const std::string& path, const std::string& prefix,
                                              std::vector<std::string>* errors) {
  // The first line that is neither empty nor a comment is the header. Faulty rows are collected
  // rather than ending the read, so one run tells them all, but a table with a single fault is not
  // returned.
  const auto text = ReadSourceFile(path, errors);
  if (!text) return std::nullopt;
  std::vector<std::string> header;
  std::vector<PartRow> rows;
  bool ok = true;
  for (const SourceLine& line : SourceLines(*text)) {
    if (line.text.empty() || line.text[0] == '#') continue;
    std::vector<std::string> cells = SplitTabs(std::string(line.text));
    // An empty header means that none has been read yet; a line that gets here has at least one
    // cell, so this happens once.
    if (header.empty()) {
      header = std::move(cells);
      continue;
    }
    // Without this check a short row would shift or lose values unseen, and a long one would read
    // past the header below.
    if (cells.size() != header.size()) {
      errors->push_back(path + ":" + std::to_string(line.number) + ": " + std::to_string(cells.size()) +
                        " cells, the header has " + std::to_string(header.size()));
      ok = false;
      continue;
    }
    PartRow row;
    row.line = line.number;
    // The first cell is the row's key under whatever name the header gives that column, and it is
    // not set as a field.
    row.key = cells[0];
    for (std::size_t i = 1; i < cells.size(); ++i) {
      // Each cell is stored twice: as a field with the table's prefix for the templates, and under
      // the bare column name for the lookups in this code. The column "art" of kinds.tsv becomes
      // the field "kind.art" and the column "art".
      row.fields.Set(prefix + header[i], cells[i]);
      row.columns[header[i]] = cells[i];
    }
    rows.push_back(std::move(row));
  }
  // A file that is empty or holds only comments ends here, so it does not pass for a table without
  // rows.
  if (header.empty()) {
    errors->push_back(path + ": no header line");
    ok = false;
  }
  if (!ok) return std::nullopt;
  return rows;
}

// Every .svg below the folder, by path relative to `root` with "/".
bool CollectFragments(const std::string& root, const std::string& relative,
                      std::map<std::string, std::string, std::less<>>* paths, std::vector<std::string>* errors) {
  // Calls itself for each subfolder with a longer relative path. Names are joined with "/" so that
  // they match the ones written in the tables, while the stored value is the program path to read.
  const std::string folder = relative.empty() ? root : JoinProgramPath(root, relative);
  const auto entries = os::ListFolder(folder);
  if (!entries) {
    errors->push_back(folder + ": cannot be listed");
    return false;
  }
  for (const os::FolderEntry& entry : *entries) {
    const std::string name = relative.empty() ? entry.name : relative + "/" + entry.name;
    if (entry.isFolder) {
      // A folder that cannot be listed ends the whole walk, since an incomplete set would only
      // cause false errors about absent fragments.
      if (!CollectFragments(root, name, paths, errors)) return false;
    } else if (name.size() > 4 && name.substr(name.size() - 4) == ".svg") {
      (*paths)[name] = JoinProgramPath(root, name);
    }
  }
  return true;
}

// The first row with the key wins. The pointer leads into the vector, so it holds only while the
// table is not changed.
const PartRow* FindRow(const std::vector<PartRow>& rows, const std::string& key) {
  for (const PartRow& row : rows) {
    if (row.key == key) return &row;
  }
  return nullptr;
}

// The fallback is for a column the table does not have. A cell that does not start with a number
// gives 0, by the rule of atoi.
int NumberColumn(const PartRow& row, const std::string& column, int fallback) {
  const auto it = row.columns.find(column);
  if (it == row.columns.end()) return fallback;
  return std::atoi(it->second.c_str());
}

// The words of a table cell separated by spaces.
std::vector<std::string> Words(const std::string& cell) {
  // Runs of spaces give no empty words, and an empty cell gives none at all. The min turns "no
  // more spaces" into the end of the cell, after which the loop stops.
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < cell.size()) {
    const std::size_t end = std::min(cell.find(' ', at), cell.size());
    if (end > at) words.push_back(cell.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

}  // namespace

// The noun stands before the first "of" or "at", or else it is the last word: "Knight of Storms"
// gives "Knight", "Silver Sword" gives "Sword". The loop starts at the second word, so words[i -
// 1] exists, and an "of" at the very start is ignored. An empty name gives an empty noun.
std::string HeadNoun(const std::string& englishName) {
  const std::vector<std::string> words = Words(englishName);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "of" || words[i] == "at") return words[i - 1];
  }
  return words.empty() ? "" : words.back();
}

// The facts are copied out as UTF-8 strings and plain numbers, so the result does not depend on
// which language's tables are loaded afterwards.
std::optional<std::vector<CardFacts>> ReadCardFacts(const std::string& dataFolder, std::vector<std::string>* errors,
                                                    int language) {
  const auto host = os::ToHostPath(dataFolder);
  if (!host) {
    errors->push_back(dataFolder + ": no host path");
    return std::nullopt;
  }
  // The data folder must be set before the first load. The folder and the loaded language are
  // shared by the card_get_ functions, which take no tables as an argument.
  card_set_data_folder(*host);
  auto load = [&](int which) {
    // The check runs even when the load failed, so that its findings can be listed below the
    // general error.
    const bool loaded = card_db_load_language(which);
    const std::vector<std::string> problems = card_db_check_tables();
    if (loaded && problems.empty()) return true;
    errors->push_back(dataFolder + ": the card tables cannot be read (build compile_cards first)");
    for (const std::string& problem : problems) errors->push_back("  " + problem);
    return false;
  };
  // The English names first: the pictures show what they say.
  if (!load(LANG_ENGLISH)) return std::nullopt;
  // Index 0 is no card, so each loop runs from 1 and gives count - 1 cards.
  const int count = static_cast<int>(card_index_count());
  std::vector<std::string> englishNames;
  // These names are taken now because the load of another language below changes what
  // card_get_name returns.
  for (int index = 1; index < count; ++index) {
    englishNames.push_back(os::DecodeToUtf8(table_code_page(LANG_ENGLISH), card_get_name(static_cast<unsigned>(index))));
  }
  // For English itself the tables are already loaded.
  if (language != LANG_ENGLISH && !load(language)) return std::nullopt;
  std::vector<CardFacts> cards;
  // The max keeps a count of 0 from giving -1, which would turn into a huge size.
  cards.reserve(static_cast<std::size_t>(std::max(count - 1, 0)));
  for (int index = 1; index < count; ++index) {
    const auto i = static_cast<unsigned>(index);
    CardFacts card;
    card.index = index;
    card.number = card_index_to_number(i);
    card.name = os::DecodeToUtf8(table_code_page(language), card_get_name(i));
    // Card 1 is at place 0 of the list.
    card.englishName = englishNames[i - 1];
    const int type = card_get_type(i);
    // The key is the same in all languages and finds table rows; the name beside it is the text
    // shown on the card.
    card.typeKey = TypeKey(type);
    card.typeName = os::DecodeToUtf8(table_code_page(language), card_get_type_name(type));
    card.attributeKey = AttributeKey(card_get_attribute(i));
    card.kindKey = KindKey(card_get_kind(i));
    card.subtypeKey = SubtypeKey(card_get_subtype(i));
    card.monster = card_is_monster(i) != 0;
    card.level = card_get_level(i);
    card.atk = card_get_atk(i);
    card.def = card_get_def(i);
    card.packs = card_get_pack_bits(i);
    cards.push_back(std::move(card));
  }
  return cards;
}

// Makes the outline of a hill as a closed path: up from the bottom at the left, along a wavy line
// around baseY, and down again at the right. It draws two numbers per point from the caller's
// stream, so the number and order of calls decide what the stream gives next.
std::string RidgePath(ArtRandom& random, double width, double height, double baseY, double amplitude) {
  // Points from beyond the left edge to beyond the right one, joined by a
  // Catmull-Rom spline as cubic curves; the first and last only steer.
  constexpr int kPoints = 7;
  // The margin is wider than the shift of up to 4 below, so the outer curve points stay outside
  // the window: at a width of 148 the first lies between -14 and -6.
  constexpr double kMargin = 10;
  std::vector<std::pair<double, double>> p;
  // Gives nine points, two more than kPoints: one extra on each side, which shapes the end curves
  // without being drawn to.
  for (int i = -1; i <= kPoints; ++i) {
    // At a width of 148 the points are (148 + 20) / 6 = 28 apart. A shift of at most 4 either way
    // cannot make two of them change order, so the line does not run backwards.
    const double x = -kMargin + (width + 2 * kMargin) * i / (kPoints - 1) + random.Uniform(-4, 4);
    p.emplace_back(x, baseY + random.Uniform(-amplitude, amplitude));
  }
  // The path starts one unit below the window, so the shape's lower edge does not show.
  std::string d = "M" + SvgNumber(p[1].first) + " " + SvgNumber(height + 1) + "L" + SvgNumber(p[1].first) + " " +
                  SvgNumber(p[1].second);
  // Each turn draws the curve from p[i] to p[i + 1] and needs a neighbour on both sides, so the
  // nine points give six curves.
  for (std::size_t i = 1; i + 2 < p.size(); ++i) {
    const auto& [x0, y0] = p[i - 1];
    const auto& [x1, y1] = p[i];
    const auto& [x2, y2] = p[i + 1];
    const auto& [x3, y3] = p[i + 2];
    // The control points lie a sixth of the distance between the outer neighbours away, which
    // gives adjoining curves the same direction where they meet. With x values of -10, 18, 46 and
    // 74 the curve from 18 to 46 has its controls at 18 + 56 / 6 = 27.3 and 46 - 56 / 6 = 36.7.
    d += "C" + SvgNumber(x1 + (x2 - x0) / 6) + " " + SvgNumber(y1 + (y2 - y0) / 6) + " " +
         SvgNumber(x2 - (x3 - x1) / 6) + " " + SvgNumber(y2 - (y3 - y1) / 6) + " " + SvgNumber(x2) + " " +
         SvgNumber(y2);
  }
  // size - 2 is the last point the line reached; Z then closes the shape along the bottom.
  d += "L" + SvgNumber(p[p.size() - 2].first) + " " + SvgNumber(height + 1) + "Z";
  return d;
}

// Reads all parts first and checks the references between them afterwards, so that one run reports
// as many faults as it can. A kit is returned only if this call added no error.
std::optional<CardArtKit> CardArtKit::Load(const std::string& artFolder, const std::string& setName,
                                           std::vector<std::string>* errors, int language) {
  CardArtKit kit;
  kit.language_ = language;
  // The list may already hold errors of earlier work, so success is judged by its growth and not
  // by its being empty.
  const std::size_t errorsBefore = errors->size();
  const std::string parts = JoinProgramPath(artFolder, kPartsFolder);
  std::map<std::string, std::string, std::less<>> paths;
  if (!CollectFragments(parts, "", &paths, errors)) return std::nullopt;
  for (const auto& [name, path] : paths) {
    // A fragment that cannot be read is reported and left out, and the reading goes on with the
    // next.
    if (auto text = ReadSourceFile(path, errors)) kit.parts_[name] = {path, std::move(*text)};
  }
  // The prefix keeps columns of the same name apart once the rows are merged into one set of
  // fields: "label" becomes "kind.label" from one table and "subtype.label" from another.
  const std::pair<const char*, const char*> tables[] = {{"kinds", "kind."},
                                                        {"attributes", "attr."},
                                                        {"subtypes", "subtype."},
                                                        {"types", "type."},
                                                        {"subjects", "subject."},
                                                        {"things", "thing."}};
  for (const auto& [table, prefix] : tables) {
    if (auto rows = ReadTable(JoinProgramPath(parts, std::string(table) + ".tsv"), prefix, errors)) {
      kit.tables_[table] = std::move(*rows);
    }
  }
  const std::string set = JoinProgramPath(artFolder, setName);
  // The label is set before the file is read, because it is also the path to read; later it names
  // the template in drawing errors.
  for (auto [target, file] : {std::pair{&kit.card_, "card.svg"}, std::pair{&kit.back_, "back.svg"}}) {
    target->label = JoinProgramPath(set, file);
    if (auto text = ReadSourceFile(target->label, errors)) target->text = std::move(*text);
  }
  // Every fragment a kind names must exist.
  for (const PartRow& row : kit.tables_["kinds"]) {
    // CardFields fills these same three columns as its last step, for each card of the kind.
    for (const char* column : {"art", "level_row", "stats"}) {
      const auto it = row.columns.find(column);
      if (it == row.columns.end() || kit.FindFragment(it->second) == nullptr) {
        errors->push_back(JoinProgramPath(parts, "kinds.tsv") + ":" + std::to_string(row.line) + ": column " + column +
                          " names no fragment of parts/");
      }
    }
  }
  // The further checks read tables and columns with at(), which throws for an absent table, so
  // they run only when everything before them loaded.
  if (errors->size() == errorsBefore) kit.CheckFigures(JoinProgramPath(parts, ""), errors);
  if (errors->size() != errorsBefore) return std::nullopt;
  return kit;
}

// Checks the names the tables use for figures, textures, icons and types, so that a wrong one is
// found when the kit loads and not at the first card that uses it. The path in parts must end with
// its separator, as the table names are added directly to it.
void CardArtKit::CheckFigures(const std::string& parts, std::vector<std::string>* errors) const {
  const auto& types = tables_.at("types");
  auto where = [&](const char* table, const PartRow& row) {
    return parts + table + ".tsv:" + std::to_string(row.line) + ": ";
  };
  auto checkFigures = [&](const char* table, const PartRow& row, const std::string& list) {
    // An empty list is refused because MonsterFigure takes the seed modulo the number of figures,
    // which must not be zero.
    if (Words(list).empty()) errors->push_back(where(table, row) + row.key + " names no figure");
    for (const std::string& figure : Words(list)) {
      if (FindFragment("figures/" + figure + ".svg") == nullptr) {
        errors->push_back(where(table, row) + "no figure parts/figures/" + figure + ".svg");
      }
    }
  };
  // Each type a monster can have needs a row. The three keywords left out stand for no monster
  // type.
  for (const std::string_view type : kTypeKeywords) {
    if (type != "-" && type != "spell" && type != "trap" && FindRow(types, std::string(type)) == nullptr) {
      errors->push_back(parts + "types.tsv: no row for the type " + std::string(type));
    }
  }
  for (const PartRow& row : types) {
    checkFigures("types", row, row.columns.at("person"));
    checkFigures("types", row, row.columns.at("creature"));
    const std::string& texture = row.columns.at("texture");
    // A type that is no kind of creature dresses the creatures of other kinds it takes.
    if (row.columns.at("natural") != "yes" && FindFragment("textures/" + texture + ".svg") == nullptr) {
      errors->push_back(where("types", row) + "no texture parts/textures/" + texture + ".svg");
    }
  }
  for (const PartRow& row : tables_.at("things")) {
    for (const std::string& icon : Words(row.columns.at("icons"))) {
      // "-" stands for the icons of the card's subtype, which CardFields picks from a folder, so
      // there is no file of that name to look for.
      if (icon != kSubtypeIcons && FindFragment("icons/" + icon + ".svg") == nullptr) {
        errors->push_back(where("things", row) + "no icon parts/icons/" + icon + ".svg");
      }
    }
  }
  for (const PartRow& row : tables_.at("subjects")) {
    const std::string& figures = row.columns.at("figures");
    // "person" and "creature" lead to the lists of the types table, which the loop above has
    // already checked.
    if (figures != kPersonFigures && figures != kCreatureFigures) checkFigures("subjects", row, figures);
    for (const std::string& kin : Words(row.columns.at("kin"))) {
      // "-" means that the noun fits monsters of each type, so it is no type to look up.
      if (kin != "-" && FindRow(types, kin) == nullptr) {
        errors->push_back(where("subjects", row) + "the kin " + kin + " is no type of types.tsv");
      }
    }
  }
}

// A label column for the kit's language, named "label_" and the language's suffix, goes before the
// plain "label". A table therefore needs the extra columns only where the text differs.
const std::string& CardArtKit::Label(const PartRow& row) const {
  const std::string suffix(kLanguageSuffixes[static_cast<std::size_t>(language_)]);
  const auto own = row.columns.find("label_" + suffix);
  return own != row.columns.end() ? own->second : row.columns.at("label");
}

// Returns a pointer into the kit's own map, or null for an unknown name, which callers turn into
// an error of their own.
const CardArtKit::Fragment* CardArtKit::FindFragment(const std::string& relative) const {
  const auto it = parts_.find(relative);
  return it == parts_.end() ? nullptr : &it->second;
}

// The map is sorted, so the names that begin with the folder stand together, and the walk from
// lower_bound can stop at the first one that does not. The same seed gives the same fragment as
// long as the folder's content stays; adding one changes the remainder, and so the choice, for
// other cards as well.
const CardArtKit::Fragment* CardArtKit::Pick(const std::string& folder, std::uint64_t seed) const {
  const std::string prefix = folder + "/";
  std::vector<const Fragment*> found;
  for (auto it = parts_.lower_bound(prefix); it != parts_.end() && it->first.rfind(prefix, 0) == 0; ++it) {
    // A further "/" after the prefix means a deeper folder: for "icons/spell/normal" the name
    // "icons/spell/normal/a.svg" counts, "icons/spell/normal/old/a.svg" does not.
    if (it->first.find('/', prefix.size()) == std::string::npos) found.push_back(&it->second);
  }
  if (found.empty()) return nullptr;
  return found[seed % found.size()];
}

// The fragment's path goes along so that an error names the file the field stands in.
std::optional<std::string> CardArtKit::Fill(const Fragment& fragment, const TemplateFields& fields,
                                            std::string* error) const {
  return FillTemplate(fragment.text, fields, fragment.label, error);
}

// Builds the copies from the last to the first, each getting the text made so far as {{rest}}.
// With a count of 3, copy 2 gets an empty rest, copy 1 gets copy 2, and copy 0 gets both. Only the
// outermost text is returned, so the fragment must place {{rest}} itself for more than one copy to
// appear. A count of 0 gives an empty text.
std::optional<std::string> CardArtKit::Repeat(const Fragment& fragment, int count, const TemplateFields& fields,
                                              std::string* error) const {
  std::string rest;
  for (int i = count - 1; i >= 0; --i) {
    // Each copy starts from the card's fields, so {{i}} and {{rest}} do not leak into the caller's
    // set.
    TemplateFields own = fields;
    own.SetNumber("i", i);
    own.Set("rest", rest);
    auto filled = Fill(fragment, own, error);
    if (!filled) return std::nullopt;
    rest = std::move(*filled);
  }
  return rest;
}

// For names put together from table cells or card keys: an unknown one becomes an error with the
// path looked for.
std::optional<std::string> CardArtKit::FillNamed(const std::string& relative, const TemplateFields& fields,
                                                 std::string* error) const {
  const Fragment* fragment = FindFragment(relative);
  if (fragment == nullptr) {
    *error = "no fragment parts/" + relative;
    return std::nullopt;
  }
  return Fill(*fragment, fields, error);
}

// Collects all that the card's template can ask for. The order matters, because a fragment is
// filled with the fields set so far: first the table rows, texts and placements, then the parts of
// the art, and last the kind's large fragments that contain them.
std::optional<TemplateFields> CardArtKit::CardFields(const CardFacts& card, std::string* error) const {
  const std::string which = "card " + std::to_string(engine::card_number_value(card.number)) + " (index " + std::to_string(card.index) + ")";
  const PartRow* kind = FindRow(tables_.at("kinds"), card.kindKey);
  const PartRow* subtype = FindRow(tables_.at("subtypes"), card.subtypeKey);
  // An attribute may have several rows, each a palette of its own, so all of them are gathered
  // here instead of using FindRow.
  std::vector<const PartRow*> palettes;
  for (const PartRow& row : tables_.at("attributes")) {
    if (row.key == card.attributeKey) palettes.push_back(&row);
  }
  if (kind == nullptr || subtype == nullptr || palettes.empty()) {
    *error = which + ": no row for kind \"" + card.kindKey + "\", subtype \"" + card.subtypeKey + "\" or attribute \"" +
             card.attributeKey + "\" in the parts tables";
    return std::nullopt;
  }
  // The palette has its own stream, as do the other groups of choices. Drawing one more number for
  // the sky, for example, does not change which palette a card gets.
  const PartRow* palette =
      palettes[ArtRandom(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltPalette).Next() % palettes.size()];

  TemplateFields f;
  // The three rows carry different prefixes, so none of these merges overwrites another's fields.
  f.Merge(kind->fields);
  f.Merge(subtype->fields);
  f.Merge(palette->fields);
  f.SetText("name", card.name);
  f.SetText("number", FourDigits(engine::card_number_value(card.number)));
  f.SetNumber("index", card.index);
  f.SetNumber("level", card.level);
  f.SetNumber("atk", card.atk);
  f.SetNumber("def", card.def);
  const std::string& kindLabel = Label(*kind);
  f.SetText("kind.label", kindLabel);  // the level row of spells and traps names the kind too
  std::string typeLine;
  // A monster shows its type and kind. Other cards show their kind, followed by the subtype only
  // when it is not the normal one.
  if (card.monster) {
    typeLine = card.typeName + " / " + kindLabel;
  } else {
    typeLine = kindLabel;
    if (card.subtypeKey != "normal") typeLine += " / " + Label(*subtype);
  }
  f.SetText("type_line", typeLine);
  // The separator is part of the text, so a template can put the field directly behind the kind's
  // label and get nothing at all for a normal card.
  f.SetText("subtype_suffix", !card.monster && card.subtypeKey != "normal" ? " / " + Label(*subtype) : "");

  // The art window's placements.
  ArtRandom sky(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltSky);
  f.SetNumber("art.sun_x", sky.Uniform(18, kArtWidth - 18));
  f.SetNumber("art.sun_y", sky.Uniform(14, 40));
  // The radius is kept because the halo depends on it: a sun of 10 gets a halo of 24.
  const double sunRadius = sky.Uniform(9, 16);
  f.SetNumber("art.sun_r", sunRadius);
  f.SetNumber("art.halo_r", sunRadius * 2.4);
  f.SetNumber("art.spin", sky.Uniform(0, 360));
  ArtRandom ridges(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltRidges);
  // Both ridges draw from one stream, so the far one must come first for the pictures to stay as
  // they are. Its line lies at 66, give or take 12, and the near one at 92, give or take 6, so
  // their points cannot cross: 78 against 86.
  f.Set("art.ridge_far", RidgePath(ridges, kArtWidth, kArtHeight, 66, 12));
  f.Set("art.ridge_near", RidgePath(ridges, kArtWidth, kArtHeight, 92, 6));
  ArtRandom figure(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltFigure);
  const double scale = figure.Uniform(0.78, 0.98);
  // The lowest bit of the next number decides whether the figure is mirrored, so about half of the
  // cards face the other way.
  const double flip = figure.Next() & 1 ? -1.0 : 1.0;
  // The figure stands within 12 units of the middle, at x 62 to 86.
  f.SetNumber("art.fig_x", kArtWidth / 2 + figure.Uniform(-12, 12));
  f.SetNumber("art.fig_y", figure.Uniform(104, 110));
  // The sign mirrors the figure only across its width. fig_scale carries the size without the
  // sign, for uses where a negative value would be wrong.
  f.SetNumber("art.fig_sx", flip * scale);
  f.SetNumber("art.fig_sy", scale);
  f.SetNumber("art.fig_scale", scale);

  // Fragments: figure or icon, scatter, stars, pips, emblem.
  const std::uint64_t pick = ArtRandom(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltPick).Next();
  if (card.monster) {
    // The call also sets art.body in f, and that field stays there for the fragments filled after
    // it.
    auto figureText = MonsterFigure(card, pick, f, error);
    if (!figureText) {
      *error = which + " \"" + card.englishName + "\": " + *error;
      return std::nullopt;
    }
    f.Set("art.figure", std::move(*figureText));
  } else {
    const PartRow* thing = Thing(card, error);
    if (thing == nullptr) {
      *error = which + " \"" + card.englishName + "\": " + *error;
      return std::nullopt;
    }
    const std::vector<std::string> icons = Words(thing->columns.at("icons"));
    const std::string iconFolder = "icons/" + card.kindKey + "/" + card.subtypeKey;
    const Fragment* icon = nullptr;
    // A thing with icons of its own gets one of those. The single word "-" sends the choice to the
    // folder of the card's kind and subtype.
    if (icons != std::vector<std::string>{std::string(kSubtypeIcons)}) {
      icon = FindFragment("icons/" + icons[pick % icons.size()] + ".svg");
    } else {
      icon = Pick(iconFolder, pick);
      // A subtype without icons of its own shows its kind's plain ones.
      if (icon == nullptr) icon = Pick("icons/" + card.kindKey + "/normal", pick);
    }
    if (icon == nullptr) {
      *error = which + ": no fragment in parts/" + iconFolder + "/";
      return std::nullopt;
    }
    auto iconText = Fill(*icon, f, error);
    if (!iconText) return std::nullopt;
    f.Set("art.figure", std::move(*iconText));
  }

  std::string scatter;
  // A palette without the column has no scatter. The field art.scatter is then still set, to an
  // empty text, because a template that names an unset field is an error.
  const int scatterCount = NumberColumn(*palette, "scatter_count", 0);
  if (scatterCount > 0) {
    const std::string& scatterName = palette->columns.at("scatter");
    const Fragment* particle = FindFragment("scatter/" + scatterName + ".svg");
    if (particle == nullptr) {
      *error = which + ": no fragment parts/scatter/" + scatterName + ".svg";
      return std::nullopt;
    }
    ArtRandom spots(static_cast<std::uint64_t>(engine::card_number_value(card.number)), kSaltScatter);
    for (int i = 0; i < scatterCount; ++i) {
      // The five short names belong to one particle only, so they go into a copy and not into the
      // card's fields.
      TemplateFields own = f;
      own.SetNumber("x", spots.Uniform(2, kArtWidth - 2));
      // The lower limit is 112 - 10 = 102, which keeps the particles out of the bottom strip of
      // the window.
      own.SetNumber("y", spots.Uniform(2, kArtHeight - 10));
      own.SetNumber("s", spots.Uniform(0.5, 1.2));
      own.SetNumber("o", spots.Uniform(0.35, 0.9));
      own.SetNumber("r", spots.Uniform(0, 360));
      auto one = Fill(*particle, own, error);
      if (!one) return std::nullopt;
      scatter += *one;
    }
  }
  f.Set("art.scatter", scatter);

  // Stars and pips are two drawings of the same number, the monster's level. Other cards get a
  // count of 0, so both fields exist but are empty.
  for (const auto& [field, fragment] : {std::pair{"stars", "star.svg"}, std::pair{"pips", "pip.svg"}}) {
    const Fragment* repeated = FindFragment(fragment);
    if (repeated == nullptr) {
      *error = "no fragment parts/" + std::string(fragment);
      return std::nullopt;
    }
    auto text = Repeat(*repeated, card.monster ? card.level : 0, f, error);
    if (!text) return std::nullopt;
    f.Set(field, std::move(*text));
  }
  auto emblem = FillNamed("emblems/" + card.attributeKey + ".svg", f, error);
  if (!emblem) return std::nullopt;
  f.Set("emblem", std::move(*emblem));

  // The kind's own fragments, which use everything above.
  for (const char* column : {"art", "level_row", "stats"}) {
    auto text = FillNamed(kind->columns.at(column), f, error);
    if (!text) return std::nullopt;
    f.Set(column, std::move(*text));
  }
  return f;
}

// Decides whether the creature named by the card suits its type. There are three outcomes: the
// creature is of the type's own kind, it is of another kind but may be dressed in the type's
// texture, or the name is refused.
std::optional<CardArtKit::Subject> CardArtKit::MonsterSubject(const CardFacts& card, std::string* error) const {
  // The noun comes from the English name in each language, so translated cards show the same
  // picture.
  const std::string noun = HeadNoun(card.englishName);
  const PartRow* subject = FindRow(tables_.at("subjects"), noun);
  if (subject == nullptr) {
    *error = "the noun \"" + noun + "\" of its name is in no row of parts/subjects.tsv";
    return std::nullopt;
  }
  const PartRow* type = FindRow(tables_.at("types"), card.typeKey);
  if (type == nullptr) {
    *error = "no row for the type " + card.typeKey + " in parts/types.tsv";
    return std::nullopt;
  }
  const std::vector<std::string> kin = Words(subject->columns.at("kin"));
  // The noun suits the type if its kin list is the single word "-" or contains the card's type.
  const bool ownKind = kin == std::vector<std::string>{"-"} || std::ranges::find(kin, card.typeKey) != kin.end();
  // For a type marked natural a creature of another kind has no meaning, so the name is reported.
  // Other types take it, and MonsterFigure draws it in their texture.
  if (!ownKind && type->columns.at("natural") == "yes") {
    *error = "its name makes it a " + noun + ", which no " + card.typeKey +
             " monster is (parts/subjects.tsv, parts/types.tsv): name it for its type";
    return std::nullopt;
  }
  return Subject{subject, type, ownKind};
}

// The counterpart of MonsterSubject for cards that are no monsters: a null result comes with the
// error set, and the type plays no part.
const PartRow* CardArtKit::Thing(const CardFacts& card, std::string* error) const {
  const std::string noun = HeadNoun(card.englishName);
  const PartRow* thing = FindRow(tables_.at("things"), noun);
  if (thing == nullptr) *error = "the noun \"" + noun + "\" of its name is in no row of parts/things.tsv";
  return thing;
}

// Uses the same two lookups as the drawing, so a name that passes here does not fail on its noun
// later. Nothing is drawn, and all cards are gone through, so one run lists each name to change.
void CardArtKit::CheckNames(const std::vector<CardFacts>& cards, std::vector<std::string>* errors) const {
  for (const CardFacts& card : cards) {
    std::string error;
    const bool drawn = card.monster ? MonsterSubject(card, &error).has_value() : Thing(card, &error) != nullptr;
    if (!drawn) {
      errors->push_back("card " + std::to_string(engine::card_number_value(card.number)) + " \"" + card.englishName + "\": " + error +
                        " (a card's picture shows what its English name says)");
    }
  }
}

// Picks the figure by the seed and fills it once, or twice when the creature is dressed as another
// type. The caller's fields are changed: art.body stays set to the plain body paint.
std::optional<std::string> CardArtKit::MonsterFigure(const CardFacts& card, std::uint64_t seed, TemplateFields& fields,
                                                     std::string* error) const {
  const auto found = MonsterSubject(card, error);
  if (!found) return std::nullopt;
  const PartRow* subject = found->subject;
  const PartRow* type = found->type;
  const bool ownKind = found->own_kind;
  const std::string& list = subject->columns.at("figures");
  // The two special words are replaced by the list from the type's row, so one noun can look
  // different from type to type.
  const std::vector<std::string> figures = Words(list == kPersonFigures     ? type->columns.at("person")
                                                 : list == kCreatureFigures ? type->columns.at("creature")
                                                                            : list);
  // The list is not empty here, because CheckFigures refused the kit otherwise.
  const std::string figure = "figures/" + figures[seed % figures.size()] + ".svg";
  fields.Set("art.body", "url(#a-body)");
  auto drawn = FillNamed(figure, fields, error);
  // A failed fill leaves here too: drawn is then empty, and the error is already set.
  if (!drawn || ownKind) return drawn;
  // A creature of another kind: the figure once more in the type's texture.
  auto texture = FillNamed("textures/" + type->columns.at("texture") + ".svg", fields, error);
  if (!texture) return std::nullopt;
  // The changed body paint goes into a copy, so the fragments filled later still get the plain
  // one.
  TemplateFields dressed = fields;
  dressed.Set("art.body", "url(#a-tex)");
  auto again = FillNamed(figure, dressed, error);
  if (!again) return std::nullopt;
  // SVG paints later elements over earlier ones, so the textured figure lies on the plain one,
  // which shows wherever the texture leaves gaps. The texture goes into defs because it is only
  // referred to by its id and not drawn itself.
  return *drawn + "<defs>" + *texture + "</defs>" + *again;
}

// Errors from CardFields are passed on as they are. An error from the drawing knows only the
// template, so the language and the card are added to it here.
std::optional<RgbaImage> CardArtKit::RenderCard(const CardFacts& card, std::string* error) const {
  const auto fields = CardFields(card, error);
  if (!fields) return std::nullopt;
  auto image = RenderTemplate(card_.text, *fields, card_.label, error);
  if (!image) {
    *error = std::string(kLanguageSuffixes[static_cast<std::size_t>(language_)]) + " card " +
             std::to_string(engine::card_number_value(card.number)) + " \"" + card.name + "\": " + *error;
  }
  return image;
}

// The back has no card and gets no fields, so back.svg must be complete in itself; a field in it
// would be an error.
std::optional<RgbaImage> CardArtKit::RenderBack(std::string* error) const {
  return RenderTemplate(back_.text, TemplateFields{}, back_.label, error);
}
