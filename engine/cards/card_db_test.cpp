// The accessors over small tables made in memory: the fixed rules and the
// bounds checks that keep short or damaged tables from being read outside.
#include "engine/cards/card_db.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/cards/card_files.h"
#include "platform/files/fake/base_folder.h"
#include "platform/files/paths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
std::map<std::string, Bytes> g_files;

std::optional<Bytes> read_fake(const std::string& path) {
  auto it = g_files.find(path);
  if (it == g_files.end()) return std::nullopt;
  return it->second;
}

void put16(Bytes& b, std::size_t i, std::uint16_t v) {
  if (b.size() < (i + 1) * 2) b.resize((i + 1) * 2);
  b[i * 2] = static_cast<std::uint8_t>(v);
  b[i * 2 + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& b, std::size_t i, std::uint32_t v) {
  if (b.size() < (i + 1) * 4) b.resize((i + 1) * 4);
  for (int k = 0; k < 4; ++k) b[i * 4 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

// The card indexes of the tables below, index 0 included: as many as the
// edition's.
constexpr unsigned kRecords = 1116;

// Cards: index 1 = number 34, index 2 = 2034, index 3 = 1910, index 4 = 57.
class CardDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_files.clear();
    Bytes id(kRecords * 2), intid(CARD_NUMBER_COUNT * 2), prop(kRecords * 4);
    const engine::CardNumber cards[] = {engine::kNoCard, engine::card::kEffectlessComboBrute,
                                        engine::card::kEffectlessComboBruteReprint, engine::card::kRitualWithoutRite,
                                        engine::card::kHandDamageStopper};
    for (std::uint16_t i = 1; i < 5; ++i) {
      const std::uint16_t number = engine::card_number_value(cards[i]);
      put16(id, i, number);
      if (number < 2000) put16(intid, number, i);
    }
    put32(prop, 1,
          card_prop::encode({.type = 3, .attribute = 2, .level = 4, .frame_kind = 0, .atk = 1800, .def = 1200}));
    put32(prop, 3,
          card_prop::encode({.type = 5, .attribute = 1, .level = 7, .frame_kind = 0, .atk = 2560, .def = 100}));
    put32(prop, 4, card_prop::encode({.type = CARD_TYPE_SPELL, .subtype = 6}));
    g_files[card_fixed_table_path(FixedTable::kId)] = id;
    g_files[card_fixed_table_path(FixedTable::kIntId)] = intid;
    g_files[card_fixed_table_path(FixedTable::kProp)] = prop;
    g_files[card_fixed_table_path(FixedTable::kPack)] = Bytes(kRecords * 2);

    Bytes names(kRecords * CARD_NAME_SIZE);
    std::memset(&names[2 * CARD_NAME_SIZE], 'x', CARD_NAME_SIZE);  // no NUL inside the record
    Bytes desc = {'A', 0, 'B', 'C'};  // the last text runs to the end of the blob
    Bytes indx;
    put32(indx, 1, 0);
    put32(indx, 2, 2);
    put32(indx, 3, 4);           // exactly at the end
    put32(indx, 4, 0xFFFFFFF0);  // far outside
    put32(indx, kRecords - 1, 0);
    for (const auto lang : {LANG_JAPANESE, LANG_ENGLISH}) {
      if (lang == LANG_JAPANESE) std::memcpy(&names[1 * CARD_NAME_SIZE], "Kana Warden!", 12);
      if (lang == LANG_ENGLISH) std::memcpy(&names[1 * CARD_NAME_SIZE], "Brass Warden", 12);
      g_files[card_language_table_path(LanguageTable::kName, lang)] = names;
      g_files[card_language_table_path(LanguageTable::kIndx, lang)] = indx;
      g_files[card_language_table_path(LanguageTable::kDesc, lang)] = desc;
      g_files[card_language_table_path(LanguageTable::kSort, lang)] = Bytes(kRecords * 2);
      g_files[card_language_table_path(LanguageTable::kDlgIndx, lang)] = indx;
      g_files[card_language_table_path(LanguageTable::kDlgText, lang)] = desc;
    }
  }
};

TEST_F(CardDbTest, NumbersAndIndexes) {
  CardDatabase db(read_fake);
  EXPECT_EQ(db.NumberToIndex(engine::card::kEffectlessComboBrute), 1);
  EXPECT_EQ(db.NumberToIndex(engine::card::kEffectlessComboBruteReprint), 2);
  EXPECT_EQ(db.NumberToIndex(engine::test_card_number(4000)), 0);
  EXPECT_EQ(db.NumberToIndex(engine::kNoCardNumber), 0);
  EXPECT_EQ(db.IndexToNumber(1115), engine::kNoCard);
  EXPECT_EQ(db.IndexToNumber(1116), engine::kNoCardNumber);
  // 57 has no second printing: 2057 is no card, not the card after 57.
  EXPECT_EQ(db.NumberToIndex(engine::card_second_printing(engine::card::kHandDamageStopper)), 0);
  // A number without a first printing has no second one either.
  EXPECT_EQ(db.NumberToIndex(engine::card_second_printing(engine::card::kNormalSorcerer650)), 0);
}

TEST_F(CardDbTest, PathsCarryTheLanguageSuffix) {
  EXPECT_EQ(card_fixed_table_path(FixedTable::kIntId), "Vask/bin#/CARD_IntID.bin");
  EXPECT_EQ(card_language_table_path(LanguageTable::kName, LANG_JAPANESE), "Vask/bin#/CARD_NameJPN.bin");
  EXPECT_EQ(card_language_table_path(LanguageTable::kDlgText, LANG_SPANISH), "Vask/bin#/DLG_TextSPA.bin");
  EXPECT_EQ(card_language_table_path(LanguageTable::kDesc, 6), "Vask/bin#/CARD_Desc.bin");
}

TEST_F(CardDbTest, TextsStayInsideTheirTables) {
  CardDatabase db(read_fake);
  ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
  EXPECT_STREQ(db.Name(1), "Brass Warden");
  EXPECT_EQ(std::strlen(db.Name(2)), static_cast<std::size_t>(CARD_NAME_SIZE - 1));
  EXPECT_STREQ(db.Name(kRecords), "");
  EXPECT_STREQ(db.Name(0x10000u + 1u), "Brass Warden");  // index taken as 16 bits
  EXPECT_STREQ(db.Desc(1), "A");
  EXPECT_STREQ(db.Desc(2), "BC");
  EXPECT_STREQ(db.Desc(3), "");
  EXPECT_STREQ(db.Desc(4), "");
  EXPECT_STREQ(db.Desc(kRecords), "");
  EXPECT_STREQ(db.DlgText(4), "");
  EXPECT_STREQ(db.DlgText(kRecords + 5), "");
}

TEST_F(CardDbTest, ChangingTheLanguageReplacesTheTexts) {
  CardDatabase db(read_fake);
  ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
  EXPECT_STREQ(db.Name(1), "Brass Warden");
  ASSERT_TRUE(db.LoadLanguage(LANG_JAPANESE));
  EXPECT_EQ(db.language(), LANG_JAPANESE);
  EXPECT_STREQ(db.Name(1), "Kana Warden!");
}

TEST_F(CardDbTest, MissingAndShortTablesAreReported) {
  g_files.erase(card_fixed_table_path(FixedTable::kPack));
  g_files[card_fixed_table_path(FixedTable::kProp)].resize(100);
  g_files.erase(card_language_table_path(LanguageTable::kSort, LANG_GERMAN));
  CardDatabase db(read_fake);
  EXPECT_FALSE(db.LoadLanguage(LANG_GERMAN));
  const auto problems = db.CheckTables();
  ASSERT_FALSE(problems.empty());
  EXPECT_EQ(problems[0], "Vask/bin#/CARD_Pack.bin: missing");
  EXPECT_EQ(problems[1], "Vask/bin#/CARD_Prop.bin: 25 records, needs at least 1116");
  // Reads past the end of a short table answer no card.
  EXPECT_EQ(db.Prop(30), 0u);
  EXPECT_EQ(db.PackBits(1), 0);
  EXPECT_STREQ(db.Name(1), "");
}

// The tables hold as many card indexes as CARD_ID.bin has records: a card
// added there is a card of the tables, once every other table holds it too.
TEST_F(CardDbTest, TheCardIndexesAreTheRecordsOfTheNumberTable) {
  {
    CardDatabase db(read_fake);
    EXPECT_EQ(db.IndexCount(), kRecords);
  }
  put16(g_files[card_fixed_table_path(FixedTable::kId)], kRecords, 7);
  {
    CardDatabase db(read_fake);
    ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
    EXPECT_EQ(db.IndexCount(), kRecords + 1);
    EXPECT_EQ(db.IndexToNumber(kRecords), engine::test_card_number(7));
    EXPECT_EQ(db.IndexToNumber(kRecords + 1), engine::kNoCardNumber);
    const auto problems = db.CheckTables();
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0], "Vask/bin#/CARD_Pack.bin: 1116 records, needs at least 1117");
  }
  // Cut short, CARD_ID.bin holds fewer cards than the other tables agree on.
  g_files[card_fixed_table_path(FixedTable::kId)].resize(2 * 500);
  {
    CardDatabase db(read_fake);
    ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
    EXPECT_EQ(db.CheckTables(), std::vector<std::string>{"Vask/bin#/CARD_ID.bin: 500 records, needs at least 1116"});
  }
  g_files[card_fixed_table_path(FixedTable::kId)].resize(2 * (CARD_INDEX_LIMIT + 1));
  {
    CardDatabase db(read_fake);
    EXPECT_EQ(db.IndexCount(), static_cast<unsigned>(CARD_INDEX_LIMIT));
    EXPECT_EQ(db.IndexToNumber(CARD_INDEX_LIMIT), engine::kNoCardNumber);
    ASSERT_FALSE(db.CheckTables().empty());
    EXPECT_EQ(db.CheckTables()[0], "Vask/bin#/CARD_ID.bin: 2049 records, at most 2048");
  }
  g_files.erase(card_fixed_table_path(FixedTable::kId));
  CardDatabase missing(read_fake);
  EXPECT_EQ(missing.IndexCount(), 0u);
  EXPECT_EQ(missing.IndexToNumber(1), engine::kNoCardNumber);
}

TEST_F(CardDbTest, CompleteTablesReportNothing) {
  CardDatabase db(read_fake);
  ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
  EXPECT_TRUE(db.CheckTables().empty());
}

// A table that does not load is told by what keeps it from loading: missing
// (no such file, or a folder in its place), too large to be read (with its
// size and the most the game reads), or unreadable; a table too large is
// never told as missing.
TEST_F(CardDbTest, ATableThatDoesNotLoadIsToldAsMissingTooLargeOrUnreadable) {
  const std::string prop = card_fixed_table_path(FixedTable::kProp);
  struct Case {
    const char* name;
    std::optional<std::uint64_t> size;  // of the file the reader refused
    CardDatabase::TableProblem::Kind kind;
    std::string what;
  };
  const Case cases[] = {
      {"no file", std::nullopt, CardDatabase::TableProblem::kMissing, "missing"},
      {"a gibibyte", std::uint64_t{1} << 30, CardDatabase::TableProblem::kTooLarge,
       "too large: 1073741824 bytes, at most 8192"},
      {"within its bound, unread", 64, CardDatabase::TableProblem::kDamaged, "cannot be read"},
  };
  g_files.erase(prop);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CardDatabase db(read_fake, [&](const std::string& path) { return path == prop ? c.size : std::nullopt; });
    ASSERT_TRUE(db.LoadLanguage(LANG_ENGLISH));
    const auto problems = db.CheckTablesWhole();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].path, prop);
    EXPECT_EQ(problems[0].kind, c.kind);
    EXPECT_EQ(problems[0].what, c.what);
  }
}

// The size the default database asks for is the file's in its data folder:
// none for a folder in its place.
TEST(CardFiles, TheSizeOfATableFileIsThatOfTheFileTheTablesAreReadFrom) {
  ScopedBaseFolder folders;
  const std::string path = card_fixed_table_path(FixedTable::kProp);
  card_set_data_folder("");
  EXPECT_FALSE(card_data_file_size(path));
  folders.Put(path, std::string(12, 'p'));
  EXPECT_EQ(card_data_file_size(path), 12u);
  EXPECT_EQ(card_data_program_path(path), NormalizePath(path));
  const std::string other = card_fixed_table_path(FixedTable::kPack);
  folders.Put(other + "/inside", "x");
  EXPECT_FALSE(card_data_file_size(other)) << "a folder is no table";
}

TEST(CardFiles, TablesAreReadFromTheBaseDirectoryWhereverTheCurrentFolderIs) {
  ScopedBaseFolder folders;
  const std::string path = card_fixed_table_path(FixedTable::kId);
  folders.Put(path, std::string("\x22\x00", 2));
  folders.PutInCurrentFolder(path, "decoy");
  card_set_data_folder("");
  const auto bytes = card_read_data_file(path);
  const char* env = std::getenv("ZANTRI_DATA_DIR");
  card_set_data_folder(env ? env : "");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (Bytes{0x22, 0x00}));
}

TEST(CardPropRules, DerivedValues) {
  using namespace card_prop;
  constexpr engine::CardNumber kPlain = engine::card::kNormalWyrm1350;  // of no fixed kind
  const std::uint32_t spell = encode({.type = CARD_TYPE_SPELL, .attribute = 3, .level = 5, .subtype = 2});
  EXPECT_EQ(printed_level(spell), 0);
  EXPECT_EQ(printed_atk(spell), 0);
  EXPECT_EQ(printed_def(spell), 0);
  EXPECT_EQ(printed_attribute(spell), CARD_ATTR_SPELL);
  EXPECT_EQ(printed_subtype(spell), CARD_SUBTYPE_FIELD);
  EXPECT_EQ(kind(spell, kPlain), CARD_KIND_SPELL);
  EXPECT_FALSE(is_monster(spell));

  const std::uint32_t trap = encode({.type = CARD_TYPE_TRAP, .subtype = 1});
  EXPECT_EQ(printed_attribute(trap), CARD_ATTR_TRAP);
  EXPECT_EQ(kind(trap, kPlain), CARD_KIND_TRAP);

  const std::uint32_t high = encode({.type = CARD_TYPE_HIGH, .level = 3, .frame_kind = 1, .atk = 100, .def = 100});
  EXPECT_EQ(printed_level(high), 10);
  EXPECT_EQ(printed_atk(high), 4000);
  EXPECT_EQ(printed_def(high), 4000);
  EXPECT_EQ(kind(high, kPlain), CARD_KIND_EFFECT);

  const std::uint32_t other = encode({.type = CARD_TYPE_OTHER, .level = 3, .atk = 100});
  EXPECT_EQ(kind(other, kPlain), CARD_KIND_OTHER);
  EXPECT_EQ(printed_level(other), 0);

  // ATK of 2560 and more uses bit 17, which a monster's subtype never reads.
  const std::uint32_t big = encode({.type = 4, .attribute = 6, .level = 12, .frame_kind = 2, .atk = 5110, .def = 5110});
  EXPECT_EQ(printed_atk(big), 5110);
  EXPECT_EQ(printed_def(big), 5110);
  EXPECT_EQ(printed_subtype(big), 0);
  EXPECT_EQ(kind(big, kPlain), CARD_KIND_FUSION);
  EXPECT_EQ(printed_attribute(big), 6);
  EXPECT_EQ(printed_level(big), 12);

  const std::uint32_t normal = encode({.type = 4, .frame_kind = 0});
  EXPECT_EQ(kind(normal, engine::card::kRitualWithoutRite), CARD_KIND_RITUAL);
  EXPECT_EQ(kind(normal, engine::card::kEffectlessAvian1050), CARD_KIND_EFFECT);
  EXPECT_EQ(kind(normal, engine::card::kEffectlessPyre550), CARD_KIND_EFFECT);
  EXPECT_EQ(kind(normal, engine::test_card_number(1913)), CARD_KIND_NORMAL);  // beside them, no card
}

}  // namespace

// The database's own check of the tables the game built, each damaged the
// ways an installed file is: missing, emptied, cut in half, or overwritten
// with as many random bytes. The check the start runs names that table.
TEST(CardDbCheck, EveryDamagedTableIsNamedByTheDatabasesOwnCheck) {
  std::map<std::string, Bytes> built;
  const auto read_built = [&built](const std::string& path) -> std::optional<Bytes> {
    if (!built.contains(path)) {
      auto bytes = card_read_data_file(path);
      if (!bytes) return std::nullopt;
      built[path] = std::move(*bytes);
    }
    return built.at(path);
  };
  {
    CardDatabase sound(read_built);
    ASSERT_TRUE(sound.LoadLanguage(LANG_ENGLISH)) << "the built tables (ZANTRI_DATA_DIR)";
    for (const auto& problem : sound.CheckTablesWhole()) ADD_FAILURE() << problem.path << ": " << problem.what;
  }
  const std::string tables[] = {card_fixed_table_path(FixedTable::kId),       card_fixed_table_path(FixedTable::kIntId),
                                card_fixed_table_path(FixedTable::kProp),     card_fixed_table_path(FixedTable::kPack),
                                card_language_table_path(LanguageTable::kName, LANG_ENGLISH),
                                card_language_table_path(LanguageTable::kIndx, LANG_ENGLISH),
                                card_language_table_path(LanguageTable::kSort, LANG_ENGLISH),
                                card_language_table_path(LanguageTable::kDlgIndx, LANG_ENGLISH)};
  std::srand(2024);
  for (const std::string& table : tables) {
    for (const char* how : {"missing", "empty", "halved", "random"}) {
      // The first half of the game texts' index holds every text it held
      // before, at its place: the list of the installed files finds that.
      if (table == card_language_table_path(LanguageTable::kDlgIndx, LANG_ENGLISH) && std::string(how) == "halved") {
        continue;
      }
      SCOPED_TRACE(table + " " + how);
      const Bytes whole = *read_built(table);
      std::optional<Bytes> damaged;
      if (std::string(how) == "empty") damaged = Bytes();
      if (std::string(how) == "halved") damaged = Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
      if (std::string(how) == "random") {
        damaged = Bytes(whole.size());
        for (std::uint8_t& b : *damaged) b = static_cast<std::uint8_t>(std::rand());
      }
      CardDatabase db([&](const std::string& path) -> std::optional<Bytes> {
        return path == table ? damaged : read_built(path);
      });
      db.LoadLanguage(LANG_ENGLISH);
      const auto problems = db.CheckTablesWhole();
      EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                              [&](const CardDatabase::TableProblem& p) { return p.path == table; }));
    }
  }
}
