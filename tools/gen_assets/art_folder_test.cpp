/*
 * Runs art folders through the whole path from recipe to finished files and compares the results
 * with known pixels, script text and error lines. The recipe and word table parsers are tested
 * directly on strings; the folder tests write a recipe, words and drawings into a temporary
 * folder, build it and decode the pictures that come out. Errors are collected in a list the
 * callees only append to, so a test that builds twice clears it in between. Two tests read the
 * real data sources, so a change of a game word or drawing can fail them too.
 */
#include "tools/gen_assets/art_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/os/fake/temp_folder.h"
#include "shell/language/language.h"
#include "tools/gen_assets/generated_files.h"
#include "tools/gen_assets/generated_pictures.h"
#include "tools/gen_assets/language_words.h"
#include "tools/tool_paths.h"
#include "tools/gen_assets/picture_files.h"

namespace {

// The first half parses one good recipe and checks what each entry holds; the second half gives
// one faulty recipe per row and checks the line and wording of the first error.
TEST(SlotRecipe, ReadsSlotsAndNamesTheLineOfEachFault) {
  std::vector<std::string> errors;
  const auto slots = ParseSlots(
      "// the check pictures\r\n\r\nback.bmp opaque\r\nicon.bmp 120045 keyed key=#00FF00\r\n#notdefined#\r\n"
      "digits_?.zga -3 alpha cells=10\r\nback.bmp 7\r\n",
      "slots.txt", &errors);
  // The part after << is evaluated only when the assertion fails, so errors.front() is not called
  // on the empty list of a good parse.
  ASSERT_TRUE(slots) << errors.front();
  // Seven lines give five entries: the comment and the empty line make none, but they still count
  // in the line numbers.
  ASSERT_EQ(slots->size(), 5u);
  EXPECT_EQ((*slots)[0].line, 3);
  EXPECT_EQ((*slots)[0].kind, PictureKind::kOpaque);
  // A missing number stays empty instead of becoming 0, so the script can leave it out again.
  EXPECT_FALSE((*slots)[0].number);
  EXPECT_EQ((*slots)[1].number, 120045);
  EXPECT_EQ((*slots)[1].keyRgb, 0x00FF00u);
  // A leading # does not make this a comment here: the entry is kept under its full name, because
  // it holds a place in the script.
  EXPECT_EQ((*slots)[2].name, "#notdefined#");
  EXPECT_EQ((*slots)[3].number, -3);
  EXPECT_EQ((*slots)[3].cells, 10);
  // A name alone, or with a number, is allowed once an earlier line has made the picture; the
  // first fault row below shows the same form refused without such a line.
  EXPECT_EQ((*slots)[4].kind, PictureKind::kNone);  // made on line 3
  // The fallback of a "?" name is the file with "e" in that place.
  EXPECT_EQ(FallbackName("digits_?.zga"), "digits_e.zga");

  // Each row is a recipe and a part of the first error it must cause. The number 99999999999 is
  // refused because the largest signed 32-bit value is 2147483647.
  const std::pair<const char*, const char*> faults[] = {
      {"a.bmp\n", "r.txt:1: \"a.bmp\" needs a kind"},
      {"\na.bmp glossy\n", "r.txt:2: unknown kind \"glossy\""},
      {"a.bmp 99999999999 opaque\n", "r.txt:1: \"99999999999\" is no 32-bit number"},
      {"a.bmp alpha cells=0\n", "r.txt:1: cells= takes a count"},
      {"a.bmp opaque key=#00FF00\n", "r.txt:1: key= belongs to keyed pictures"},
      {"a.bmp keyed key=red\n", "r.txt:1: key= takes a colour"},
      {"a.bmp opaque\na.bmp alpha\n", "r.txt:2: \"a.bmp\" is made on an earlier line"},
      {"#notdefined# opaque\n", "r.txt:1: #notdefined# has no picture"},
      {"sub/a.bmp opaque\n", "r.txt:1: a name is a file beside the script"},
      {"a.bmp opaque shiny\n", "r.txt:1: unknown option \"shiny\""},
      {"a.bmp opaque svg=sub/b\n", "r.txt:1: svg= names a drawing beside the recipe"},
      {"a.bmp opaque svg=b.svg\n", "r.txt:1: svg= names a drawing beside the recipe"},
      {"a.bmp opaque with=\n", "r.txt:1: with= names a prefix"},
      {"a.bmp 5 script\n", "r.txt:1: a script entry names a layout script"},
      {"bar.txt 5 script cells=2\n", "r.txt:1: a script entry has no picture options"},
  };
  // Only the first error is compared, and only by a part of it, so further errors or more text
  // around the expected words do not fail the row.
  for (const auto& [text, expected] : faults) {
    errors.clear();
    EXPECT_FALSE(ParseSlots(text, "r.txt", &errors)) << text;
    ASSERT_FALSE(errors.empty()) << text;
    EXPECT_NE(errors.front().find(expected), std::string::npos) << errors.front();
  }
}

// Googletest makes a new fixture object for each test, so each starts with its own temporary
// folder. Within one test the files stay until they are written again, which the tests with
// several builds rely on.
class ArtFolderTest : public ::testing::Test {
 protected:
  // Writing an existing name replaces its content. Binary mode keeps "\n" as it is on each
  // platform, and the temporary stream closes at the end of the statement, so the file is complete
  // before a build reads it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_.Host(name), std::ios::binary) << text;
  }
  // Host() gives paths for the standard streams, while programPath() and Program() give the paths
  // the tools take.
  os::ScopedTempFolder folder_;
};

// The # belongs to the drawing and not to the word: the word 40A0E0 fills in as #40A0E0.
constexpr const char* kSquare = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6">
<rect width="8" height="6" fill="#{{word.colour}}"/></svg>)svg";
// The circle covers the middle and leaves the corners empty, so one drawing shows both what a
// keyed picture does with empty pixels and with painted ones.
constexpr const char* kBadge = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">
<circle cx="4" cy="4" r="3" fill="#102030"/></svg>)svg";
// A strip of three cells, each cell a little more opaque.
constexpr const char* kStrip = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2">
<rect width="4" height="2" fill="#FFFFFF" fill-opacity="0.{{cell}}5"/></svg>)svg";

// Covers the three picture kinds in one folder, first by decoding the files in memory, then by
// writing them out and loading the script as a table.
TEST_F(ArtFolderTest, MakesTheScriptAndItsPictures) {
  // The recipe ends its lines with "\n" while the script expected below has "\r\n", so the builder
  // writes line ends of its own.
  Write("slots.txt", "square.bmp 400300 opaque\n#notdefined#\nbadge.bmp keyed\nstrip_?.zga alpha cells=3\n");
  Write("words.tsv", "colour\t40A0E0\n");
  Write("square.svg", kSquare);
  Write("badge.svg", kBadge);
  // The recipe names strip_?.zga, and its drawing is looked up under the fallback name, strip_e.
  Write("strip_e.svg", kStrip);
  std::vector<std::string> errors;
  // Without language words only the fallback file of the "?" picture is made, so strip_e.zga is
  // the one to look for.
  const auto files = BuildArtFolder(folder_.programPath(), &errors);
  ASSERT_TRUE(files) << errors.front();
  std::map<std::string, std::vector<std::uint8_t>> byName;
  // The map makes the checks independent of the order in which the builder returns its files.
  for (const GeneratedFile& file : *files) byName[file.path] = file.bytes;
  // The folder's name is random: the script is named after it.
  const std::string folderName = folder_.programPath().substr(folder_.programPath().rfind('\\') + 1);
  // The recipe is plain "slots.txt", so the script takes the last part of the folder's path, the
  // text after the last backslash.
  const std::string scriptName = folderName + ".txt";
  ASSERT_TRUE(byName.contains(scriptName));
  // Only names and numbers reach the script. The kind and the cell count are used up in making the
  // picture, and "?" stays in the name.
  EXPECT_EQ(std::string(byName[scriptName].begin(), byName[scriptName].end()),
            "square.bmp 400300\r\n#notdefined#\r\nbadge.bmp\r\nstrip_?.zga\r\n");

  const auto square = DecodeBmp24(byName["square.bmp"]);
  ASSERT_TRUE(square);
  EXPECT_EQ(square->At(3, 3), Argb(255, 0x40, 0xA0, 0xE0));
  const auto badge = DecodeBmp24(byName["badge.bmp"]);
  ASSERT_TRUE(badge);
  // The recipe gives no key= for this picture, so its empty corner must come out in the default
  // key colour.
  EXPECT_EQ(RgbOf(badge->At(0, 0)), kDefaultKeyRgb);
  EXPECT_EQ(RgbOf(badge->At(4, 4)), 0x102030u);
  const auto strip = DecodeZga(byName["strip_e.zga"]);
  ASSERT_TRUE(strip);
  // Three cells of 4 px stand side by side: 3 * 4 = 12.
  ASSERT_EQ(strip->width, 12);
  // The cells cover x 0 to 3, 4 to 7 and 8 to 11, so x = 1, 5 and 9 sample one pixel of each. A
  // cell number one higher raises the opacity by 0.1, as from 0.15 to 0.25.
  EXPECT_LT(AlphaOf(strip->At(1, 1)), AlphaOf(strip->At(5, 1)));
  EXPECT_LT(AlphaOf(strip->At(5, 1)), AlphaOf(strip->At(9, 1)));

  // Written out, the script loads through the platform's tables.
  ASSERT_TRUE(WriteFilesBelow(folder_.Program("out"), *files, &errors));
  GeneratedTable table;
  // Load returns 0 on success.
  ASSERT_EQ(table.Load(folder_.Program("out"), scriptName), 0);
  // The #notdefined# line counts as an entry, which keeps the pictures after it at their indices.
  ASSERT_EQ(table.Count(), 4);
  EXPECT_EQ(table.Picture(0)->Image().width, 8);
  EXPECT_EQ(table.Picture(1), nullptr);  // the empty entry
  EXPECT_EQ(table.Picture(3)->Image().width, 12);
}

// An entry may name another script the folder makes: no picture, and the
// lint finds it beside the script.
TEST_F(ArtFolderTest, AnEntryMayNameAnotherScriptOfTheFolder) {
  // Each "NAME.slots.txt" is a recipe of its own, so this folder makes two scripts, main.txt and
  // bar.txt, and the first names the second.
  Write("main.slots.txt", "badge.bmp keyed\nbar.txt 208290 script\n");
  Write("bar.slots.txt", "square.bmp 161624264 opaque\n");
  Write("words.tsv", "colour\t40A0E0\n");
  Write("square.svg", kSquare);
  Write("badge.svg", kBadge);
  std::vector<std::string> errors;
  const auto files = BuildArtFolder(folder_.programPath(), &errors);
  ASSERT_TRUE(files) << errors.front();
  std::map<std::string, std::vector<std::uint8_t>> byName;
  for (const GeneratedFile& file : *files) byName[file.path] = file.bytes;
  ASSERT_TRUE(byName.contains("main.txt"));
  // The word "script" is dropped like a picture kind, and the number stays.
  EXPECT_EQ(std::string(byName["main.txt"].begin(), byName["main.txt"].end()), "badge.bmp\r\nbar.txt 208290\r\n");
  EXPECT_TRUE(byName.contains("bar.txt"));
  // A script entry must not be taken for a picture to draw.
  EXPECT_FALSE(byName.contains("bar.bmp"));
}

// One drawing, three pictures: each takes its own words as {{this.KEY}}.
TEST_F(ArtFolderTest, OneDrawingServesPicturesOfTheirOwnWords) {
  // All three lines share tile.svg; with=k0 lets {{this.colour}} stand for the word k0.colour.
  Write("slots.txt", "a.bmp opaque svg=tile with=k0\nb.bmp opaque svg=tile with=k1\nc.bmp opaque svg=tile with=k0\n");
  // The k10 row is there to catch a prefix compared without its dot: "k1" is also the beginning of
  // "k10.colour", and taking that row would give 708090.
  Write("words.tsv", "k0.colour\t102030\nk1.colour\t405060\nk10.colour\t708090\n");
  Write("tile.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">
<rect width="4" height="4" fill="#{{this.colour}}"/></svg>)svg");
  std::vector<std::string> errors;
  const auto files = BuildArtFolder(folder_.programPath(), &errors);
  ASSERT_TRUE(files) << errors.front();
  std::map<std::string, std::vector<std::uint8_t>> byName;
  for (const GeneratedFile& file : *files) byName[file.path] = file.bytes;
  for (const auto& [name, rgb] : {std::pair{"a.bmp", 0x102030u}, {"b.bmp", 0x405060u}, {"c.bmp", 0x102030u}}) {
    const auto picture = DecodeBmp24(byName[name]);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(RgbOf(picture->At(1, 1)), rgb) << name << ": k1 is not k10's prefix";
  }

  // Several prefixes: the later one's words replace the earlier one's.
  Write("slots.txt", "a.bmp opaque svg=tile with=k0+k1\nb.bmp opaque svg=tile with=k1+k0\n");
  // The first build left no errors, but the list is only appended to, so each new build in this
  // test starts by clearing it.
  errors.clear();
  const auto layered = BuildArtFolder(folder_.programPath(), &errors);
  ASSERT_TRUE(layered) << errors.front();
  // This overwrites a.bmp and b.bmp in the map. The c.bmp of the first build stays in it and is
  // not looked at again.
  for (const GeneratedFile& file : *layered) byName[file.path] = file.bytes;
  // With k0+k1 the colour is first 102030 and then replaced by 405060; with k1+k0 it is the other
  // way round.
  for (const auto& [name, rgb] : {std::pair{"a.bmp", 0x405060u}, {"b.bmp", 0x102030u}}) {
    const auto picture = DecodeBmp24(byName[name]);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(RgbOf(picture->At(1, 1)), rgb) << name;
  }

  // A known prefix beside it does not excuse an unknown one: the folder fails, and the error names
  // k7 alone.
  Write("slots.txt", "a.bmp opaque svg=tile with=k0+k7\n");
  errors.clear();
  EXPECT_FALSE(BuildArtFolder(folder_.programPath(), &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("slots.txt:1: with=k7 names no word"), std::string::npos) << errors[0];

  // The same error must come when the unknown prefix is the only one.
  Write("slots.txt", "a.bmp opaque svg=tile with=k7\n");
  errors.clear();
  EXPECT_FALSE(BuildArtFolder(folder_.programPath(), &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("slots.txt:1: with=k7 names no word"), std::string::npos) << errors[0];
}

// The six word tables: one colour word per language, and the same keys in all.
std::array<std::string, LANG_COUNT> ColourWordTables() {
  // The array is indexed by the LANG_ values, so its order has to follow theirs; the test of
  // localized pictures ties each colour to a file suffix.
  const char* colours[LANG_COUNT] = {"010101", "020202", "030303", "040404", "050505", "060606"};
  std::array<std::string, LANG_COUNT> tables;
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = std::string("# a comment\nshade\t") + colours[i] + "\n";
  return tables;
}

// A "?" picture is made in each language from its "e" drawing, filled with
// that language's words; a picture without "?" once, in English.
TEST_F(ArtFolderTest, LocalizedPicturesAreMadeInEveryLanguage) {
  // plain.bmp uses the drawing of the "?" picture but has no "?" in its own name, so it must come
  // out once, in the English colour.
  Write("slots.txt", "sign_?.bmp opaque\nplain.bmp opaque svg=sign_e\n");
  Write("sign_e.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4">
<rect width="4" height="4" fill="#{{word.shade}}"/></svg>)svg");
  std::vector<std::string> errors;
  const auto languages = ParseLanguageWords(ColourWordTables(), &errors);
  ASSERT_TRUE(languages) << errors.front();
  // The words are passed as a pointer into the optional, which has to outlive the call.
  const auto files = BuildArtFolder(folder_.programPath(), &errors, &*languages);
  ASSERT_TRUE(files) << errors.front();
  std::map<std::string, std::vector<std::uint8_t>> byName;
  for (const GeneratedFile& file : *files) byName[file.path] = file.bytes;
  // Each language has its own file letter. English is 020202, and plain.bmp must have the same
  // colour.
  const std::pair<const char*, std::uint32_t> expected[] = {
      {"sign_j.bmp", 0x010101}, {"sign_e.bmp", 0x020202}, {"sign_g.bmp", 0x030303}, {"sign_f.bmp", 0x040404},
      {"sign_i.bmp", 0x050505}, {"sign_s.bmp", 0x060606}, {"plain.bmp", 0x020202}};
  for (const auto& [name, rgb] : expected) {
    const auto picture = DecodeBmp24(byName[name]);
    ASSERT_TRUE(picture) << name;
    EXPECT_EQ(RgbOf(picture->At(1, 1)), rgb) << name;
  }
  EXPECT_EQ(byName.size(), 8u);  // the seven pictures and the script

  // A language whose words draw the English picture gets no file of its own.
  auto tables = ColourWordTables();
  // With the English words in the French table, sign_f.bmp would equal sign_e.bmp pixel for pixel.
  tables[LANG_FRENCH] = tables[LANG_ENGLISH];
  const auto sameInFrench = ParseLanguageWords(tables, &errors);
  ASSERT_TRUE(sameInFrench);
  const auto fewer = BuildArtFolder(folder_.programPath(), &errors, &*sameInFrench);
  ASSERT_TRUE(fewer);
  for (const GeneratedFile& file : *fewer) EXPECT_NE(file.path, "sign_f.bmp");
  // One file fewer than the eight before: six pictures and the script.
  EXPECT_EQ(fewer->size(), 7u);

  // Without the languages' words only the fallback picture is made, and the
  // drawing's word is unknown.
  errors.clear();
  // {{word.shade}} comes from the language tables only, as this folder has no words.tsv, so the
  // drawing has a field nobody fills.
  EXPECT_FALSE(BuildArtFolder(folder_.programPath(), &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("unknown field {{word.shade}}"), std::string::npos) << errors[0];
}

// A caption that fits in five languages but not in the sixth fails the
// folder, naming the caption, its picture and the language: here the German
// word is one letter too wide for the plate (it ends at about x 120, the
// plate at x 112; the others end before x 107).
TEST_F(ArtFolderTest, ACaptionTooWideInOneLanguageNamesThatLanguage) {
  // The picture is made in six languages from one drawing, so a single long word must fail the
  // whole folder.
  Write("slots.txt", "result_?.bmp keyed\n");
  // The plate runs from x 8 to 8 + 104 = 112, and the text starts at x 10. data-box ties the
  // caption to the element whose id is "plate".
  Write("result_e.svg", R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="40">
<rect id="plate" x="8" y="8" width="104" height="28" fill="#203040"/>
<text x="10" y="30" font-family="Liberation Sans" font-weight="bold" font-size="20" fill="#ffffff" data-box="plate">{{word.lost}}</text>
</svg>)svg");
  // The order is that of the LANG_ values: Japanese, English, German, French, Italian, Spanish.
  const char* words[LANG_COUNT] = {"LOST", "LOST", "VERLOREN", "PERDU", "PERSO", "PERDIDO"};
  std::array<std::string, LANG_COUNT> tables;
  for (std::size_t i = 0; i < tables.size(); ++i) tables[i] = std::string("lost\t") + words[i] + "\n";
  std::vector<std::string> errors;
  const auto languages = ParseLanguageWords(tables, &errors);
  ASSERT_TRUE(languages);
  EXPECT_FALSE(BuildArtFolder(folder_.programPath(), &errors, &*languages));
  // Exactly one error: the five languages whose word fits add none.
  ASSERT_EQ(errors.size(), 1u);
  // The caption ends at about x 120 and the plate at 112, which gives the 8 px. The 3 is the line
  // of the text element within the SVG.
  EXPECT_NE(errors[0].find("result_e.svg:3: caption \"VERLOREN\" overflows its box (\"plate\", 104 px x 28 px) by 8 px: "
                           "8 px on the right"),
            std::string::npos)
      << errors[0];
  // The drawing is the same for all languages, so the error also needs the output file and the
  // language to point at the table to change.
  EXPECT_NE(errors[0].find("[result_g.bmp, German]"), std::string::npos) << errors[0];
  // "VERLORE" fits: the folder is made.
  tables[LANG_GERMAN] = "lost\tVERLORE\n";
  // The list still holds the error of the failed build, and a message printed below should come
  // from this one.
  errors.clear();
  const auto fitting = ParseLanguageWords(tables, &errors);
  ASSERT_TRUE(fitting);
  EXPECT_TRUE(BuildArtFolder(folder_.programPath(), &errors, &*fitting)) << errors.front();
}

// The caption check on the game's own pictures: a word too long for its fit
// slot fails the folder, naming the caption, the scale and the language; the
// words the tables hold pass. The failing rows are real faults: the German
// "Window" made 70 letters long on the options screen's 120 px button, a
// German band five times too long, and words the tables held before they were
// reworded (squeezed or shrunk below half their size).
TEST_F(ArtFolderTest, TheGamesCaptionsRefuseWordsScaledPastReading) {
  // One case: which drawing to copy, the recipe that uses it, and the one word to replace in one
  // language before the build.
  struct Row {
    const char* folder;  // below data/art/
    const char* svg;
    const char* recipe;
    const char* key;  // of the language tables
    int language;
    std::string text;
    const char* scale;  // the scale named by the failure; nothing: the folder is made
  };
  // The word is made at run time, which is why the row's text is a std::string and not a plain
  // pointer.
  const std::string window70(70, 'F');
  // For each key the first row holds a word that passes, and the rows after it hold words that
  // fail in the same slot. The scales named by the failures, from 0.165 to 0.469, all lie below
  // the limit of 0.5.
  const Row rows[] = {
      {"y/title", "option_e", "option_?.zga alpha\n", "option.window", LANG_GERMAN, "Fenster", nullptr},
      {"y/title", "option_e", "option_?.zga alpha\n", "option.window", LANG_GERMAN, window70, "0.165"},
      {"y/bust_up", "banner_e", "banner_?.zga alpha svg=banner_e with=bannerdraw+portrait_bannerdraw\n",
       "portrait_bannerdraw.text", LANG_FRENCH, "LE MATCH EST NUL", nullptr},
      {"y/bust_up", "banner_e", "banner_?.zga alpha svg=banner_e with=bannerdraw+portrait_bannerdraw\n",
       "portrait_bannerdraw.text", LANG_FRENCH, "LE MATCH SE TERMINE PAR UNE ÉGALITÉ", "0.469"},
      {"y/bust_up", "banner_e", "banner_?.zga alpha svg=banner_e with=bannerdraw+portrait_bannerdraw\n",
       "portrait_bannerdraw.text", LANG_GERMAN,
       "DAS MATCH ENDET REMIS, DAS MATCH ENDET REMIS, DAS MATCH ENDET REMIS, DAS MATCH ENDET REMIS", "0.182"},
      {"y/duel/effect", "result_e", "link_?.zga alpha svg=result_e with=link+duel_result_link\n",
       "duel_result_link.title", LANG_ITALIAN, "LINEA CADUTA", nullptr},
      {"y/duel/effect", "result_e", "link_?.zga alpha svg=result_e with=link+duel_result_link\n",
       "duel_result_link.title", LANG_ITALIAN, "COLLEGAMENTO PERSO", "0.436"},
      {"y/duel/match", "result", "drawn_?.zga alpha svg=result with=drawn+match_result_draw\n",
       "match_result_draw.title", LANG_GERMAN, "MATCH REMIS", nullptr},
      {"y/duel/match", "result", "drawn_?.zga alpha svg=result with=drawn+match_result_draw\n",
       "match_result_draw.title", LANG_GERMAN, "MATCH UNENTSCHIEDEN", "0.419"},
  };
  std::vector<std::string> errors;
  // The build gives a path of the host system, while the reader takes a program path.
  const std::string sources = ProgramPathOfArgument(ZANTRI_DATA_SOURCES).value_or("");
  // The real tables are read once. Each row changes a copy, so a word replaced in one row does not
  // reach the next.
  const auto tables = ReadLanguageWords(sources, &errors);
  ASSERT_TRUE(tables) << errors.front();
  // Copies one file from data/art/ into the test's folder, byte for byte, and returns false when
  // the source cannot be opened, so that the caller decides whether that matters.
  auto copy = [&](const std::string& from, const std::string& to) {
    std::ifstream in(std::string(ZANTRI_DATA_SOURCES) + "/art/" + from, std::ios::binary);
    if (!in) return false;
    Write(to, std::string(std::istreambuf_iterator<char>(in), {}));
    return true;
  };
  for (const Row& row : rows) {
    // All rows run through the same lines, so the trace is what tells which row a failure belongs
    // to.
    SCOPED_TRACE(std::string(row.svg) + " " + row.text);
    ASSERT_TRUE(copy(std::string(row.folder) + "/" + row.svg + ".svg", std::string(row.svg) + ".svg"));
    // The words of the row before must go first: if this row's folder has no words.tsv, the copy
    // below does nothing and the old file would stay in use. Its result is ignored because the
    // file is optional, unlike the drawing's.
    std::remove(folder_.Host("words.tsv").c_str());
    copy(std::string(row.folder) + "/words.tsv", "words.tsv");
    Write("slots.txt", row.recipe);
    LanguageWords languages = *tables;
    // A key that is no longer in the tables stops the test here, instead of leaving a row that
    // tests a word no picture takes.
    ASSERT_TRUE(languages[static_cast<std::size_t>(row.language)].Find(std::string("word.") + row.key));
    languages[static_cast<std::size_t>(row.language)].SetText(std::string("word.") + row.key, row.text);
    errors.clear();
    const bool made = BuildArtFolder(folder_.programPath(), &errors, &languages).has_value();
    // A row without a scale only has to build; the checks below need an error to look at.
    if (row.scale == nullptr) {
      EXPECT_TRUE(made) << (errors.empty() ? "" : errors.front());
      continue;
    }
    EXPECT_FALSE(made);
    // The other languages keep their real words, which fit, so the replaced word must be the only
    // fault.
    ASSERT_EQ(errors.size(), 1u);
    const std::string& error = errors.front();
    // The parts of the message are checked one by one, so a change of the wording between them
    // does not break the test.
    EXPECT_NE(error.find(std::string(row.svg) + ".svg:"), std::string::npos) << error;
    EXPECT_NE(error.find("caption \"" + row.text + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(std::string("at a scale of ") + row.scale), std::string::npos) << error;
    EXPECT_NE(error.find("below the least 0.5 that still reads"), std::string::npos) << error;
    // The language stands at the end of the bracket that also names the picture, as in
    // "[result_g.bmp, German]".
    EXPECT_NE(error.find(", " + std::string(kLanguageNames[static_cast<std::size_t>(row.language)]) + "]"),
              std::string::npos)
        << error;
  }
}

// The error count follows from the tables: one key given twice, and "extra" missing in the five
// languages other than German, which makes six.
TEST(LanguageWords, EveryTableNamesTheSameKeys) {
  std::vector<std::string> errors;
  auto tables = ColourWordTables();
  tables[LANG_GERMAN] += "extra\tnur hier\n";
  // The Italian table is replaced whole, so it has its own fault and lacks "extra" as well.
  tables[LANG_ITALIAN] = "shade\t050505\nshade\t050506\n";
  EXPECT_FALSE(ParseLanguageWords(tables, &errors));
  const char* expected[] = {
      "words_ITA.tsv: \"shade\" is given twice",
      "words_JPN.tsv: \"extra\" is missing",
      "words_ENG.tsv: \"extra\" is missing",
      "words_FRA.tsv: \"extra\" is missing",
  };
  // Each line is searched in the whole list, so the test does not depend on the order of the
  // errors.
  for (const char* line : expected) {
    bool found = false;
    for (const std::string& e : errors) found = found || e.find(line) != std::string::npos;
    EXPECT_TRUE(found) << line;
  }
  EXPECT_EQ(errors.size(), 6u);  // GER has it; ITA and SPA miss it too
}

// A malformed line ends its table and is told alone: the keys it and the
// lines after it hold are not told missing, nor a second malformed line.
TEST(LanguageWords, AMalformedLineIsOneError) {
  std::vector<std::string> errors;
  auto tables = ColourWordTables();
  tables[LANG_SPANISH] = "# a comment\nshade 060606\nno tab here\n";
  // If the check of the keys still ran, this key would add a missing error for the other
  // languages.
  tables[LANG_GERMAN] += "extra\tnur hier\n";
  // The folder is used only to name the tables in the errors; the texts themselves are passed in.
  const std::string folder = JoinProgramPath("/src", "words");
  EXPECT_FALSE(ParseLanguageWords(tables, &errors, folder));
  // The lists are compared whole, so an extra error or another order fails the test. The second
  // line says that the check of the keys was put off, so its silence is not taken for agreement.
  const std::vector<std::string> expected = {
      JoinProgramPath(folder, "words_SPA.tsv") +
          ":2: a word line is KEY, a tab, then the text: the table is read no further",
      folder + ": the check that every table names the same keys waits until the lines above are mended"};
  EXPECT_EQ(errors, expected);
}

// The real tables under data/words/ agree, and hold Japanese for Japanese.
TEST(LanguageWords, TheRealTablesAgree) {
  std::vector<std::string> errors;
  const std::string sources = ProgramPathOfArgument(ZANTRI_DATA_SOURCES).value_or("");
  const auto languages = ReadLanguageWords(sources, &errors);
  ASSERT_TRUE(languages) << errors.front();
  // Find returns a null pointer for an unknown key, so the result is checked before it is read.
  const std::string* duel = (*languages)[LANG_JAPANESE].Find("word.title.duel");
  ASSERT_NE(duel, nullptr);
  // The expected text is spelled out as UTF-8 bytes, three for each of the four characters, so the
  // comparison does not depend on how the compiler reads this source file.
  EXPECT_EQ(*duel, "\xE3\x83\x87\xE3\x83\xA5\xE3\x82\xA8\xE3\x83\xAB");  // デュエル
  EXPECT_EQ(*(*languages)[LANG_GERMAN].Find("word.title.duel"), "Duell");
  // The portraits' and the deck screen's words are the tables' too.
  const std::string* greeting = (*languages)[LANG_GERMAN].Find("word.portrait_greet1.line1");
  ASSERT_NE(greeting, nullptr);
  EXPECT_EQ(*greeting, "Hallo!");
  const std::string* row = (*languages)[LANG_JAPANESE].Find("word.deck_c_rows.main");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(*row, "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xB3\xE3\x83\x87\xE3\x83\x83\xE3\x82\xAD");  // メインデッキ
}

// Three lines with three different faults: broken XML, a missing drawing, and a painted pixel in
// the key colour. One build must tell all of them, in the order of the recipe.
TEST_F(ArtFolderTest, ReportsEveryFaultWithItsFile) {
  Write("slots.txt", "broken.bmp opaque\nmissing.bmp opaque\nstray.bmp keyed\n");
  Write("broken.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">\n<rect>\n</svg>");
  // The rect starts at x 1, so column 0 is empty and (1, 0) is the first painted pixel. Its colour
  // FF00FF is the default key, and the game could not tell it from an empty one.
  Write("stray.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect x=\"1\" width=\"3\" "
                     "height=\"4\" fill=\"#FF00FF\"/></svg>");
  std::vector<std::string> errors;
  EXPECT_FALSE(BuildArtFolder(folder_.programPath(), &errors));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("broken.svg:3: "), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("missing.svg: cannot be read"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("stray.svg: pixel (1, 0) has the key colour"), std::string::npos) << errors[2];
}

}  // namespace
