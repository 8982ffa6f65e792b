// The built data tree: the card picture sets and the check pictures as the
// game's loaders find them, and the generator's determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

#include "platform/files/file_stream.h"
#include "tools/gen_assets/card_art.h"
#include "tools/gen_assets/card_set.h"
#include "tools/gen_assets/generated_pictures.h"
#include "tools/gen_assets/picture_files.h"
#include "tools/gen_assets/test_data_tree.h"
#include "tools/tool_paths.h"

namespace {

using test_data_tree::DataFolder;

// An argument that yields no program path becomes an empty string, so callers need not handle an
// absent value.
std::string ArtFolder() { return ProgramPathOfArgument(ZANTRI_ART_SOURCES).value_or(""); }

// Folds each pixel in by an xor and then a multiply that wraps modulo 2^64, so the order of the
// pixels counts as well as their values. Width and height do not enter: a 2 by 3 and a 3 by 2
// picture with the same pixel sequence hash alike.
std::uint64_t Hash(const std::vector<std::uint32_t>& pixels) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::uint32_t p : pixels) h = (h ^ p) * 1099511628211ull;
  return h;
}

// One card set: its layout script below the data folder and the size that all of its pictures must
// have. The name only labels the test instance.
struct CardSetCase {
  const char* name;
  const char* script;
  int width;
  int height;
};

class CardSets : public ::testing::TestWithParam<CardSetCase> {};

// The table is the set as loaded through its script, and the card facts say how many entries it
// must have. The two are read independently, so a card missing from the set shows as a wrong
// count, and one out of place as a wrong name.
TEST_P(CardSets, HoldEveryCardIndexAsDistinctPicturesOfTheBacksSize) {
  const CardSetCase& set = GetParam();
  GeneratedTable table;
  ASSERT_EQ(table.Load(DataFolder(), set.script), 0) << set.script << " below " << DataFolder();
  std::vector<std::string> errors;
  const auto cards = ReadCardFacts(DataFolder(), &errors);
  ASSERT_TRUE(cards) << errors.front();
  const int entries = static_cast<int>(cards->size()) + 1;  // the back, then every card index
  ASSERT_EQ(table.Count(), entries);
  std::set<std::uint64_t> hashes;
  for (int index = 0; index < entries; ++index) {
    EXPECT_EQ(table.Name(index), CardPictureName(index));
    const DecodedPicture* picture = table.Picture(index);
    ASSERT_NE(picture, nullptr) << "entry " << index;
    ASSERT_EQ(picture->Image().width, set.width) << "entry " << index;
    ASSERT_EQ(picture->Image().height, set.height) << "entry " << index;
    hashes.insert(Hash(picture->Image().pixels));
  }
  // The set keeps one copy of equal hashes, so its size reaches the entry count only if no two
  // pictures are alike. Three entries with one repeated would leave two hashes.
  EXPECT_EQ(hashes.size(), static_cast<std::size_t>(entries));
}

// The last argument turns each case's name into the suffix of its test name. GoogleTest accepts
// only letters, digits and underscores there, and the suffixes must differ.
INSTANTIATE_TEST_SUITE_P(GeneratedTree, CardSets,
                         ::testing::Values(CardSetCase{"large", "Vask/card/list_card.txt", 180, 262},
                                           CardSetCase{"small", "Vask/mini/list_card.txt", 52, 76},
                                           CardSetCase{"large_german", "Vask/card_g/list_card.txt", 180, 262},
                                           CardSetCase{"large_french", "Vask/card_f/list_card.txt", 180, 262}),
                         [](const auto& info) { return std::string(info.param.name); });

// The large pictures carry the name and the type words: each language's set
// differs from the English one in the name bar and the type band, and only
// there.
TEST(GeneratedTree, LanguageCardSetsDifferFromEnglishInTheirWordsOnly) {
  GeneratedTable english, german;
  ASSERT_EQ(english.Load(DataFolder(), "Vask/card/list_card.txt"), 0);
  ASSERT_EQ(german.Load(DataFolder(), "Vask/card_g/list_card.txt"), 0);
  // A sample of card indices rather than the whole set; index 0 is the back and is compared on its
  // own below.
  for (int index : {1, 14, 600, 1115}) {
    const RgbaImage& e = english.Picture(index)->Image();
    const RgbaImage& g = german.Picture(index)->Image();
    // The range of differing rows starts out empty, with top below the picture and bottom above
    // it. Differences in rows 10 and 230 leave top 10 and bottom 230, which passes; two identical
    // pictures leave bottom at -1, which the first check reports.
    int top = g.height, bottom = -1;
    for (int y = 0; y < g.height; ++y) {
      for (int x = 0; x < g.width; ++x) {
        // Both halves of the comma expression belong to the if, so each differing pixel can widen
        // the range at either end.
        if (e.At(x, y) != g.At(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_GE(bottom, 0) << "card index " << index << " is the English picture";
    EXPECT_GE(top, 8) << "card index " << index;       // the name bar starts at y 8
    EXPECT_LE(bottom, 237) << "card index " << index;  // the type band ends above the numbers' line
  }
  EXPECT_EQ(english.Picture(0)->Image().pixels, german.Picture(0)->Image().pixels);  // the back has no words
}

// A group name is a set name, optionally followed by an underscore and one language letter.
// English is the form without a suffix, which is why "card_e" is refused like the unknown letter
// in "card_x". The other refused names lack the letter, have one too many, or have no set name
// before the underscore.
TEST(CardSetGroups, NameASetAndALanguageOtherThanEnglish) {
  EXPECT_EQ(ParseCardSetGroup("card")->set, "card");
  EXPECT_EQ(ParseCardSetGroup("card")->language, LANG_ENGLISH);
  EXPECT_EQ(ParseCardSetGroup("card_g")->set, "card");
  EXPECT_EQ(ParseCardSetGroup("card_g")->language, LANG_GERMAN);
  EXPECT_EQ(ParseCardSetGroup("card_j")->language, LANG_JAPANESE);
  for (const char* bad : {"card_e", "card_x", "card_", "card_gg", "_g"}) EXPECT_FALSE(ParseCardSetGroup(bad)) << bad;
}

TEST(GeneratedTree, CardPicturesComeFromTheArchivesNotFromFolders) {
  CFileStream stream;
  const std::string member = DataFolder() + "\\Vask\\card\\c1115.bmp";
  ASSERT_EQ(stream.OpenAndLoad(member), kStreamOk);
  // A row of 180 pixels at 3 bytes each is 540 bytes, already a multiple of 4, so the bitmap needs
  // no row padding. 540 times 262 gives 141480 bytes after the header.
  EXPECT_EQ(stream.GetSize(), kBmpHeaderSize + 180u * 3 * 262);
  // With no such folder on disk, the member opened above cannot have come from a loose file; its
  // path names a folder that exists only as card.dat.
  EXPECT_FALSE(os::FolderExists(DataFolder() + "\\Vask\\card"));
  EXPECT_TRUE(os::FileExists(DataFolder() + "\\Vask\\card.dat"));
  EXPECT_TRUE(os::FileExists(DataFolder() + "\\Vask\\mini.dat"));
}

TEST(GeneratedTree, CheckPicturesAreABackdropAKeyedEmblemAndAGlow) {
  GeneratedTable table;
  ASSERT_EQ(table.Load(DataFolder(), "Vask/y/check/check.txt"), 0);
  ASSERT_EQ(table.Count(), 3);
  const DecodedPicture* backdrop = table.Picture(0);
  const DecodedPicture* emblem = table.Picture(1);
  const DecodedPicture* glow = table.Picture(2);
  ASSERT_TRUE(backdrop && emblem && glow);
  EXPECT_EQ(backdrop->Image().width, 800);
  EXPECT_EQ(backdrop->Image().height, 600);
  // The emblem's transparent areas are marked by colour, so its corner pixel has to be exactly the
  // default key.
  EXPECT_EQ(emblem->TopLeftRgb(), kDefaultKeyRgb);
  std::set<std::uint32_t> alphas;
  for (const std::uint32_t p : glow->Image().pixels) alphas.insert(AlphaOf(p));
  EXPECT_TRUE(alphas.contains(0));
  // Counts distinct alpha levels, not pixels. A hard-edged shape would have about two, fully clear
  // and fully opaque, while a gradual fade passes through many.
  EXPECT_GT(alphas.size(), 64u);  // a soft glow, not a cut-out
}

TEST(GeneratedTree, CursorLayoutHasThePulseAndAPointerForEverySlotWithItsHotSpotOnIt) {
  GeneratedTable table;
  ASSERT_EQ(table.Load(DataFolder(), "Vask/cursor/cursor_?.txt"), 0);
  // 1 pulse, 4 button pointers, 16 shapes (3 to 18) and 12 action pointers make 33.
  ASSERT_EQ(table.Count(), 33) << "the pulse, four button pointers, shapes 3 to 18 and the twelve action pointers";
  std::set<std::uint64_t> hashes;
  for (int slot = 0; slot < table.Count(); ++slot) {
    const DecodedPicture* picture = table.Picture(slot);
    ASSERT_NE(picture, nullptr) << "slot " << slot;
    const RgbaImage& image = picture->Image();
    hashes.insert(Hash(image.pixels));
    std::set<std::uint32_t> alphas;
    for (const std::uint32_t p : image.pixels) alphas.insert(AlphaOf(p));
    EXPECT_TRUE(alphas.contains(0)) << "slot " << slot << " is not a cut-out over its surroundings";
    EXPECT_GT(alphas.size(), 16u) << "slot " << slot << " has soft edges";
    // Slot 0, the pulse, has had its hash and alpha checks by now; only the pointers after it go
    // on to the hot spot check.
    if (slot == 0) continue;
    // The point that clicks lies on the picture's own ink.
    const int hot = table.Value(slot);
    // The script's number packs the hot spot as x times 1000 plus y, so 12005 means x 12, y 5.
    // This works only while y stays below 1000.
    const int x = hot / 1000, y = hot % 1000;
    ASSERT_TRUE(x < image.width && y < image.height) << "slot " << slot;
    // Takes the strongest alpha among the hot spot and its eight neighbours, so a tip whose own
    // pixel is faint from smoothing still passes if solid ink is one pixel away. For a hot spot at
    // 0,0 the neighbours at -1 fall outside the picture and are skipped.
    int ink = 0;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        if (px >= 0 && py >= 0 && px < image.width && py < image.height) ink = std::max<int>(ink, AlphaOf(image.At(px, py)));
      }
    }
    // 128 is about half of the full alpha of 255, so a faint fringe does not count as ink.
    EXPECT_GE(ink, 128) << "slot " << slot << " hot spot " << x << "," << y;
  }
  EXPECT_EQ(hashes.size(), 33u) << "every shape is its own picture";
}

// A name too wide for the name bar fails the set, naming the language and
// the card.
TEST(CardSetFiles, ANameTooLongForItsBarFailsNamingTheCard) {
  std::vector<std::string> errors;
  const auto cards = ReadCardFacts(DataFolder(), &errors, LANG_GERMAN);
  ASSERT_TRUE(cards) << errors.front();
  const auto kit = CardArtKit::Load(ArtFolder(), "card", &errors, LANG_GERMAN);
  ASSERT_TRUE(kit) << errors.front();
  // Two cards are enough. They first pass with their own German names, which shows that the
  // failure below comes from the replaced name alone.
  std::vector<CardFacts> sample = {(*cards)[0], (*cards)[1]};
  // The callback receives each finished file and here drops it, since only the result and the
  // errors matter.
  EXPECT_TRUE(MakeCardSetFiles(*kit, sample, &errors, [](GeneratedFile) {})) << errors.front();
  sample[1].name = "Eisenbeschlagener Zerfleischer von Hollowspire";
  EXPECT_FALSE(MakeCardSetFiles(*kit, sample, &errors, [](GeneratedFile) {}));
  // The errors vector is shared by all the calls above, so a size of 1 also proves that the loads
  // and the passing run added nothing to it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("GER card " + std::to_string(engine::card_number_value(sample[1].number)) + " \"Eisenbeschlagener"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[0].find("below the least 0.6"), std::string::npos) << errors[0];
}

// Every word of a card's type line and of the spell and trap header comes in
// the card's language.
TEST(CardSetFiles, KindAndSubtypeWordsComeInTheLanguage) {
  std::vector<std::string> errors;
  const auto kit = CardArtKit::Load(ArtFolder(), "card", &errors, LANG_ITALIAN);
  ASSERT_TRUE(kit) << errors.front();
  // The type name is empty and the kind and subtype are given only as English keys, so the Italian
  // words expected below have to come from the kit that was loaded for Italian.
  CardFacts spell{.index = 1, .number = engine::test_card_number(1), .name = "Affare Selvaggio", .englishName = "Wild Bargain",
                  .typeKey = "spell", .typeName = "", .attributeKey = "spell",
                  .kindKey = "spell", .subtypeKey = "continuous"};
  std::string error;
  const auto fields = kit->CardFields(spell, &error);
  ASSERT_TRUE(fields) << error;
  EXPECT_EQ(*fields->Find("kind.label"), "Carta Magia");
  EXPECT_EQ(*fields->Find("type_line"), "Carta Magia / Continua");
}

// In these cases the noun is the word before "of" or "at" when the name has one, and otherwise the
// last word. A hyphenated word counts as one, so "Iron-Shod Piper" gives "Piper", and a name of a
// single word is its own noun.
TEST(CardArt, TheHeadNounIsWhatAMonsterIs) {
  const std::pair<const char*, const char*> cases[] = {{"Golem of Corspire", "Golem"},
                                                       {"Velvet Viper", "Viper"},
                                                       {"Iron-Shod Piper", "Piper"},
                                                       {"Husk Token", "Token"},
                                                       {"Ward at Ruskmarsh", "Ward"},
                                                       {"Mauler", "Mauler"}};
  for (const auto& [name, noun] : cases) EXPECT_EQ(HeadNoun(name), noun) << name;
}

// A monster as the picture sees it: its English name and its type.
CardFacts Monster(const std::string& englishName, const std::string& type) {
  // Everything but the name and the type is fixed, so differences between two such monsters'
  // figures come from those two. The number and index are both 1, which the error texts checked
  // below rely on.
  return {.index = 1, .number = engine::test_card_number(1), .name = englishName, .englishName = englishName, .typeKey = type,
          .typeName = type, .attributeKey = "umbral", .kindKey = "effect", .subtypeKey = "normal", .monster = true,
          .level = 4, .atk = 1500, .def = 1200};
}

// The name says what the picture shows: a creature of another kind than its
// type wears the type's texture, one named for what it does is the type's
// own, and a name the pictures cannot show fails naming the card.
TEST(CardArt, TheFigureFollowsTheNameAndTheType) {
  std::vector<std::string> errors;
  const auto kit = CardArtKit::Load(ArtFolder(), "card", &errors);
  ASSERT_TRUE(kit) << errors.front();
  // The same name appears under different types to show that the pair decides: a Moth is textured
  // as a machine but plain as an insect. A Knight stays plain even as a machine, because that noun
  // names what the figure does and not a kind of creature.
  const struct {
    const char* name;
    const char* type;
    bool textured;
  } drawn[] = {{"Ashen Moth", "machine", true},  {"Ashen Moth", "insect", false}, {"Velvet Viper", "sylvan", true},
               {"Velvet Viper", "serpent", false}, {"Wandering Knight", "machine", false},
               {"Husk Token", "insect", false}};
  for (const auto& card : drawn) {
    std::string error;
    const auto fields = kit->CardFields(Monster(card.name, card.type), &error);
    ASSERT_TRUE(fields) << card.name << ": " << error;
    const std::string& figure = *fields->Find("art.figure");
    EXPECT_EQ(figure.find("url(#a-tex)") != std::string::npos, card.textured) << card.name << " as " << card.type;
    // The body reference has to be there in both cases, so a missing texture cannot be passed by a
    // figure that was never drawn.
    EXPECT_NE(figure.find("url(#a-body)"), std::string::npos) << card.name << " as " << card.type;
  }
  // Not every mismatch is allowed: a Moth may be a machine, but a Beetle may not be a serpent. The
  // third name fails earlier, because its noun is not in the table at all.
  const struct {
    const char* name;
    const char* type;
    const char* says;
  } refused[] = {{"Noctridge Beetle", "serpent", "makes it a Beetle, which no serpent monster is"},
                 {"Lothlisk Lynx", "insect", "makes it a Lynx, which no insect monster is"},
                 {"Velvet Zorblat", "sylvan", "the noun \"Zorblat\" of its name is in no row"}};
  for (const auto& card : refused) {
    std::string error;
    EXPECT_FALSE(kit->CardFields(Monster(card.name, card.type), &error)) << card.name;
    EXPECT_NE(error.find(std::string("card 1 (index 1) \"") + card.name + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(card.says), std::string::npos) << error;
  }
  // A spell has no monster type to clash with, yet its noun must still be found in the table.
  CardFacts spell{.index = 2, .number = engine::test_card_number(2), .name = "Velvet Zorblat", .englishName = "Velvet Zorblat",
                  .typeKey = "spell", .typeName = "", .attributeKey = "spell", .kindKey = "spell",
                  .subtypeKey = "equip"};
  std::string error;
  EXPECT_FALSE(kit->CardFields(spell, &error));
  EXPECT_NE(error.find("\"Zorblat\" of its name is in no row of parts/things.tsv"), std::string::npos) << error;
}

TEST(CardSetFiles, SameSourcesGiveTheSameBytes) {
  std::vector<std::string> errors;
  const auto cards = ReadCardFacts(DataFolder(), &errors);
  ASSERT_TRUE(cards) << errors.front();
  // A spread of cards over every kind of frame.
  std::vector<CardFacts> sample;
  // Every 97th card, starting with the first: 1000 cards would give positions 0, 97 and so on up
  // to 970, eleven in all.
  for (std::size_t i = 0; i < cards->size(); i += 97) sample.push_back((*cards)[i]);
  for (const char* setName : {"card", "mini"}) {
    const auto kit = CardArtKit::Load(ArtFolder(), setName, &errors);
    ASSERT_TRUE(kit) << errors.front();
    std::vector<GeneratedFile> first;
    std::vector<GeneratedFile> second;
    // Both runs use the same kit and the same sample and collect files in the order they are
    // delivered, so a change of order fails the test just as changed bytes do.
    ASSERT_TRUE(MakeCardSetFiles(*kit, sample, &errors, [&](GeneratedFile file) { first.push_back(std::move(file)); }))
        << errors.front();
    ASSERT_TRUE(MakeCardSetFiles(*kit, sample, &errors, [&](GeneratedFile file) { second.push_back(std::move(file)); }));
    ASSERT_EQ(first.size(), sample.size() + 2);  // the back and the list
    // Has to hold before the loop, which indexes both vectors by the length of the first.
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(first[i].path, second[i].path);
      // Comparing inside EXPECT_TRUE keeps a failure down to the set and the path instead of
      // printing the contents of both files.
      EXPECT_TRUE(first[i].bytes == second[i].bytes) << setName << " " << first[i].path;
    }
  }
}

}  // namespace
