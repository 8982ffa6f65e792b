#include "platform/files/installed_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "platform/os/fake/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& hostPath, const std::string& bytes) {
  fs::create_directories(fs::path(hostPath).parent_path());
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

// A data tree of a layout script, a table, a picture larger than the part
// the digest takes, and a folder of its own.
class InstalledFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    Write(folder.Host("Vask/y/title/title.txt"), "title_0.bmp\r\ntitle_1.bmp 7\r\n");
    Write(folder.Host("Vask/bin#/CARD_Prop.bin"), std::string(64, '\x11'));
    Write(folder.Host("Vask/y/title/title_0.bmp"), "BM" + std::string(9000, 'p'));
    Write(folder.Host("Audio/Pell/English/dummy.txt"), "not listed: the sound is checked where it is opened");
  }
  os::ScopedTempFolder folder;
};

TEST_F(InstalledFilesTest, TheListNamesEveryFileBelowVaskWithItsSizeAndReadsBackTheSame) {
  const auto files = ListInstalledFiles(folder.programPath());
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 3u);
  EXPECT_EQ((*files)[0].path, "Vask/bin#/CARD_Prop.bin");
  EXPECT_EQ((*files)[1].path, "Vask/y/title/title.txt");
  EXPECT_EQ((*files)[2].size, 9002u);
  const std::string text = FormatInstalledList(*files);
  EXPECT_EQ(ParseInstalledList(text), files);
  // Written into the tree, the list leaves itself out.
  Write(folder.Host(std::string(kInstalledListPath)), text);
  EXPECT_EQ(ListInstalledFiles(folder.programPath()), files);
  EXPECT_TRUE(CheckInstalledFiles(folder.programPath(), *files).empty());
}

// Every way a file of the tree can stop being what was installed is found:
// deleted, emptied, cut, a byte changed (anywhere in a layout script or a
// table; within the first 4 KiB of anything else), grown, a folder in its
// place (no file there). A byte changed beyond the first 4 KiB of a picture is for its
// reader to find.
TEST_F(InstalledFilesTest, AFileThatIsNotAsInstalledIsFound) {
  const std::vector<InstalledFile> files = *ListInstalledFiles(folder.programPath());
  struct Case {
    const char* name;
    std::string file;
    std::function<void(const std::string& host)> change;
    bool found;
    bool missing;
    const char* what = "";  // the words, where they are these
  };
  const auto flipAt = [](std::size_t at) {
    return [at](const std::string& host) {
      std::fstream f(host, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(at));
      f.put('X');
    };
  };
  const Case cases[] = {
      {"deleted", "Vask/y/title/title.txt", [](const std::string& h) { fs::remove(h); }, true, true, "missing"},
      {"emptied", "Vask/y/title/title.txt", [](const std::string& h) { Write(h, ""); }, true, false,
       "damaged: 0 bytes where 28 were installed"},
      {"halved", "Vask/y/title/title.txt", [](const std::string& h) { fs::resize_file(h, 14); }, true, false},
      {"a byte of a script", "Vask/y/title/title.txt", flipAt(20), true, false,
       "damaged: other bytes than were installed"},
      {"the last byte of a table", "Vask/bin#/CARD_Prop.bin", flipAt(63), true, false},
      {"grown", "Vask/bin#/CARD_Prop.bin", [](const std::string& h) { fs::resize_file(h, 1ull << 30); }, true, false,
       "damaged: 1073741824 bytes where 64 were installed"},
      {"a folder in its place", "Vask/bin#/CARD_Prop.bin",
       [](const std::string& h) {
         fs::remove(h);
         fs::create_directory(h);
       },
       true, true},
      {"a byte of a picture's head", "Vask/y/title/title_0.bmp", flipAt(4000), true, false},
      {"a byte of a picture past its head", "Vask/y/title/title_0.bmp", flipAt(8000), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    os::ScopedTempFolder tree;
    fs::copy(folder.hostPath(), tree.hostPath(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    c.change(tree.Host(c.file));
    const std::vector<InstalledFault> faults = CheckInstalledFiles(tree.programPath(), files);
    if (!c.found) {
      EXPECT_TRUE(faults.empty());
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].path, c.file);
    EXPECT_EQ(faults[0].missing, c.missing);
    if (c.what[0] != '\0') {
      EXPECT_EQ(faults[0].what, c.what);
    }
  }
}

// The check beside the running game ends early when asked to (a quit), and
// the listing of the paths alone reads no file.
TEST_F(InstalledFilesTest, TheCheckEndsWhenAskedAndThePathsAreListedWithoutReading) {
  const std::vector<InstalledFile> files = *ListInstalledFiles(folder.programPath());
  fs::remove(folder.Host("Vask/y/title/title.txt"));
  fs::remove(folder.Host("Vask/bin#/CARD_Prop.bin"));
  int asked = 0;
  const auto faults = CheckInstalledFiles(folder.programPath(), files, [&] { return ++asked <= 1; });
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0].path, "Vask/bin#/CARD_Prop.bin");
  EXPECT_EQ(CheckInstalledFiles(folder.programPath(), files).size(), 2u);
  EXPECT_EQ(ListInstalledPaths(folder.programPath()), (std::vector<std::string>{"Vask/y/title/title_0.bmp"}));
}

TEST(InstalledList, LinesThatAreNotTheListsAreRefused) {
  const char* lines[] = {
      "12 00000000000000ab\n",                        // no path
      "12 00000000000000ab Vask/a.txt",               // no line end
      "x 00000000000000ab Vask/a.txt\n",              // no size
      "12 0000000000000zab Vask/a.txt\n",             // no digest
      "12 000000000000ab Vask/a.txt\n",               // a short digest
      "12 00000000000000ab Audio/a.wav\n",            // outside the folder the list covers
      "12 00000000000000ab Vask/../../etc/passwd\n",  // out of the data folder
  };
  for (const char* line : lines) EXPECT_FALSE(ParseInstalledList(line)) << line;
  // An emptied list would check nothing: it is no list.
  EXPECT_FALSE(ParseInstalledList(""));
  // Below the data folder itself (the build's records): anywhere in it, never out of it.
  EXPECT_TRUE(ParseInstalledList("12 00000000000000ab Audio/a.wav\n", ""));
  for (const char* line : {"12 00000000000000ab /etc/passwd\n", "12 00000000000000ab Audio/../../etc/passwd\n"}) {
    EXPECT_FALSE(ParseInstalledList(line, "")) << line;
  }
  EXPECT_EQ(ParseInstalledList("3 00000000000000Ab Vask/y/a b.txt\n"),
            (std::vector<InstalledFile>{{"Vask/y/a b.txt", 3, 0xab}}));
}

}  // namespace
