/*
 * Checks how CFileFinder walks folders: pattern matching, recursion, folders reported as names,
 * archive members and relative start folders. The finder tests fill a folder, set up a finder
 * through its setters, then call Next for as long as it returns 0 and take the path found from the
 * string passed in. FinderTest supplies a temporary folder and the helpers Put and List. The last
 * test uses a base folder and a current folder instead, to tell which of them a relative name
 * belongs to.
 */
#include "platform/files/file_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/files/fake/base_folder.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

TEST(WildcardMatch, Table) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  };
  // Wildcards count on both sides: the name "*.txt" matches the pattern "a.txt". Letter case is
  // ignored, and "*.*" needs a real dot, so "deck" fails it.
  const Case cases[] = {
      {"ABC.TXT", "*.txt", true}, {"a", "?", true},          {"ab", "?", false},       {"deck.vdc", "*.*", true},
      {"deck", "*.*", false},     {"", "*", true},           {"abc", "a*c", true},     {"abc", "a*d", false},
      {"x.dat", "*.DAT", true},   {"*.txt", "a.txt", true},  {"a?c", "abc", true},     {"abc", "abcd", false},
      {"aXbXc", "*b*c", true},    {"replay01.vdr", "replay??.vdr", true},
  };
  for (const Case& c : cases) EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

class FinderTest : public testing::Test {
 protected:
  void Put(const std::string& relative, const std::string& content = "x") {
    const std::string path = tmp_.Program(relative);
    // The write does not make missing folders, so the parent, the path up to its last backslash,
    // has to come first.
    ASSERT_TRUE(os::CreateFolder(path.substr(0, path.rfind('\\'))));
    ASSERT_TRUE(os::WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size())));
  }
  // Strips the program path and one separator, then sorts, so the order of the walk does not
  // matter. Sorting goes by byte value, which puts "Other.VDC" before "deck.vdc".
  std::vector<std::string> List(CFileFinder& finder) {
    std::vector<std::string> names;
    std::string name;
    while (finder.Next(name) == 0) names.push_back(name.substr(tmp_.programPath().size() + 1));
    std::sort(names.begin(), names.end());
    return names;
  }
  os::ScopedTempFolder tmp_;
};

TEST_F(FinderTest, EmptyFolderEndsAtOnce) {
  CFileFinder finder;
  finder.SetDirectory(tmp_.programPath() + "\\");
  std::string name;
  EXPECT_EQ(finder.Next(name), 1);
  // The end is lasting: asking again gives 1 again.
  EXPECT_EQ(finder.Next(name), 1);
}

TEST_F(FinderTest, ListsMatchingFilesWithAndWithoutRecursion) {
  Put("deck.vdc");
  Put("Other.VDC");
  Put("notes.txt");
  Put("sub\\inner.vdc");
  Put("sub\\deeper\\x.vdc");
  CFileFinder finder;
  finder.SetDirectory(tmp_.programPath());
  finder.SetPattern("*.vdc");
  EXPECT_EQ(List(finder), (std::vector<std::string>{"Other.VDC", "deck.vdc", "sub\\deeper\\x.vdc", "sub\\inner.vdc"}));
  finder.SetPattern("*.vdc");
  finder.SetRecurse(false);
  EXPECT_EQ(List(finder), (std::vector<std::string>{"Other.VDC", "deck.vdc"}));
}

TEST_F(FinderTest, FoldersAsNames) {
  Put("a\\f");
  Put("b\\f");
  Put("c.txt");
  CFileFinder finder;
  finder.SetDirectory(tmp_.programPath());
  finder.SetRecurse(false);
  finder.SetDirectoriesAsNames(true);
  finder.SetPattern("*");
  std::string name;
  std::vector<std::pair<std::string, bool>> seen;
  while (finder.Next(name) == 0) seen.emplace_back(name.substr(name.rfind('\\') + 1), finder.LastWasDirectory());
  // Unsorted on purpose of the check: folders a and b must come before the file, and neither f may
  // appear with recursion off.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", true}, {"c.txt", false}}));
}

TEST_F(FinderTest, ListsArchiveMembersUnlessALooseFileExists) {
  std::string archive = "BRUMZANT";
  // The length 4 is needed because the count contains zero bytes, which would end a plain C string
  // early.
  archive += std::string("\x02\x00\x00\x00", 4);
  const std::string names[2] = {"in.vdc", "loose.vdc"};
  for (const std::string& plain : names) {
    std::string record(268, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i) record[i] = static_cast<char>(ArchiveStoredNameByte(plain[i]));
    // Signature and count take 12 bytes and each record 268 (256 for the name, 12 for these
    // numbers), so content starts at 12 + 536 = 548. Both members share the single byte "z" there.
    const std::uint32_t fields[3] = {12 + 2 * 268, 1, 1};
    std::memcpy(record.data() + 256, fields, 12);
    archive += record;
  }
  archive += "z";
  Put("pack.dat", archive);
  Put("pack\\loose.vdc");
  CFileFinder finder;
  finder.SetDirectory(tmp_.programPath());
  finder.SetPattern("*.vdc");
  // loose.vdc exists in the archive and on disk, yet it is listed once.
  EXPECT_EQ(List(finder), (std::vector<std::string>{"pack\\in.vdc", "pack\\loose.vdc"}));
  finder.SetPattern("*.vdc");
  finder.SetListArchives(false);
  EXPECT_EQ(List(finder), (std::vector<std::string>{"pack\\loose.vdc"}));
}

TEST(FinderPaths, ARelativeFolderIsListedUnderTheBaseDirectory) {
  ScopedBaseFolder folders;
  folders.Put("decks/a.vdc", "x");
  folders.Put("decks/b.vdc", "x");
  folders.PutInCurrentFolder("decks/stray.vdc", "x");
  CFileFinder finder;
  finder.SetDirectory("decks");
  finder.SetPattern("*.vdc");
  std::vector<std::string> names;
  std::string name;
  while (finder.Next(name) == 0) names.push_back(name);
  // Names keep the relative folder they were asked with, written with a backslash.
  EXPECT_EQ(names, (std::vector<std::string>{"decks\\a.vdc", "decks\\b.vdc"}));
  EXPECT_TRUE(CFileFinder::FileExists("decks/a.vdc"));
  EXPECT_FALSE(CFileFinder::FileExists("decks/stray.vdc"));
}

}  // namespace
