/*
 * Pins down the path rules with input and output pairs: joining to the base, resolving dots,
 * dropping a last component, splitting names and treating double-byte characters as one. The base
 * directory and the system code page are shared by the whole process, so the fixture keeps the
 * base found at the start of a test and puts it back, with the Western code page, at the end.
 * Without that, one test's settings would change the paths of the next.
 */
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include "platform/os/codepage.h"
#include "platform/os/files.h"

namespace {

class PathsTest : public testing::Test {
 protected:
  PathsTest() : oldBase_(GetBaseDirectory()) {}
  ~PathsTest() override {
    SetBaseDirectory(oldBase_);
    os::SetSystemCodePage(os::CodePage::kWestern);
  }
  std::string oldBase_;
};

TEST_F(PathsTest, NormalizePathJoinsTheBaseAndResolvesDots) {
  SetBaseDirectory("D:\\Game\\Bin\\");
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"..\\data\\x.txt", "D:\\Game\\data\\x.txt"},
      {"./a/b", "D:\\Game\\Bin\\a\\b"},
      {"../../../../x", "D:\\x"},
      {"\\x", "D:\\Game\\Bin\\x"},
      {"Z:/home/a", "Z:\\home\\a"},
      {"\\\\server\\share\\x", "\\\\server\\share\\x"},
      {"a..b", "D:\\Game\\Bin\\a..b"},
      {"", "D:\\Game\\Bin\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

TEST_F(PathsTest, RemoveLastPathComponent) {
  struct Case {
    const char* in;
    const char* out;
    int result;
  };
  // A bare "name" counts as changed although it only gains a separator. A server and its share
  // together act as a root.
  const Case cases[] = {
      {"D:\\a\\b", "D:\\a\\", 0}, {"D:\\a\\", "D:\\", 0},          {"D:\\", "D:\\", 1},
      {"name", "name\\", 0},      {"", "", 1},                      {"a/b/", "a/", 0},
      {"\\\\srv\\share\\x", "\\\\srv\\share\\", 0}, {"\\\\srv\\share\\", "\\\\srv\\share\\", 1},
      {"\\\\srv", "\\\\srv", 1},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    EXPECT_EQ(RemoveLastPathComponent(path), c.result) << c.in;
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST_F(PathsTest, SetBaseDirectory) {
  SetBaseDirectory("D:\\Game");
  EXPECT_EQ(GetBaseDirectory(), "D:\\Game\\");
  SetBaseDirectory("\"D:\\Game\\run.exe\"");
  EXPECT_EQ(GetBaseDirectory(), "D:\\Game\\");
  SetBaseDirectory("");
  EXPECT_EQ(GetBaseDirectory(), "D:\\Game\\");
  SetBaseDirectoryFromCurrent();
  EXPECT_EQ(GetBaseDirectory(), os::CurrentDirectory() + "\\");
}

TEST_F(PathsTest, NamesAndExtensions) {
  EXPECT_EQ(GetPathFileName("a\\b/c.txt"), "c.txt");
  EXPECT_EQ(GetPathFileName("c.txt"), "c.txt");
  EXPECT_EQ(GetPathFileName(""), "");
  EXPECT_EQ(GetPathExtension("a.b\\c.TAR.gz"), "gz");
  EXPECT_EQ(GetPathExtension("a.b\\c"), "");
  std::string path = "Vask\\Y\\Title.TXT";
  LowerCasePath(path);
  EXPECT_EQ(path, "vask\\y\\title.txt");
}

TEST_F(PathsTest, DoubleByteCharactersAreOneCharacter) {
  os::SetSystemCodePage(os::CodePage::kJapanese);
  // 0x83 0x5C is one character whose second byte looks like "\".
  const std::string name = "\x83\x5C";
  EXPECT_EQ(GetPathFileName("a\\" + name), name);
  std::string folder = "a\\" + name;
  EXPECT_EQ(RemoveLastPathComponent(folder), 0);
  EXPECT_EQ(folder, "a\\");
  // The literal is split because a hex escape takes every hex digit after it, so "\x83AB" would be
  // read as one number.
  std::string mixed = "A\x83" "AB";  // the "A" after the lead byte is a trail byte
  LowerCasePath(mixed);
  EXPECT_EQ(mixed, "a\x83" "Ab");
  // The trail byte 0x2E equals ".", so the last real dot is the one after "x".
  EXPECT_EQ(GetPathExtension("x.\x83\x2E"), "\x83\x2E");
  SetBaseDirectory("Z:\\b\\");
  EXPECT_EQ(NormalizePath("\x83\x2F/x"), "Z:\\b\\\x83\x2F\\x");
}

TEST_F(PathsTest, TempFileNamesAreNewFiles) {
  std::string a, b;
  ASSERT_EQ(MakeTempFileName(a), 0);
  ASSERT_EQ(MakeTempFileName(b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(GetPathFileName(a).substr(0, 3), "ZNE");
  EXPECT_TRUE(os::FileExists(a));
  os::DeleteFile(a);
  os::DeleteFile(b);
}

}  // namespace
