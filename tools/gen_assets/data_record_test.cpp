#include "tools/gen_assets/data_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

namespace fs = std::filesystem;

void Write(const std::string& hostPath, const std::string& bytes) {
  fs::create_directories(fs::path(hostPath).parent_path());
  std::ofstream(hostPath, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A built tree: a layout script, a table, a picture far larger than the
// installed-files list's digest reads, a sound outside Vask; and the record
// of the step that made the folder of the first three.
class DataRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    Write(data.Host("Vask/y/title/title.txt"), "title_0.bmp\r\n");
    Write(data.Host("Vask/bin#/CARD_Prop.bin"), std::string(64, '\x11'));
    Write(data.Host("Vask/y/title/title_0.bmp"), "BM" + std::string(20000, 'p'));
    Write(data.Host("Audio/Pell/English/Internal/se_ok.wav"), "RIFF....WAVE");
    std::vector<std::string> errors;
    ASSERT_TRUE(WriteDataRecord(build.Program("vask.stamp"), data.programPath(), {"Vask"}, &errors));
    ASSERT_TRUE(WriteDataRecord(build.Program("sound.stamp"), data.programPath(),
                                {"Audio/Pell/English/Internal/se_ok.wav"}, &errors));
    EXPECT_TRUE(errors.empty());
  }
  std::vector<std::string> Changed(const char* record = "vask.stamp") {
    return ChangedRecordedFiles(build.Program(record), data.programPath()).value();
  }
  os::ScopedTempFolder data;
  os::ScopedTempFolder build;
};

TEST_F(DataRecordTest, AnUntouchedTreeIsWhole) {
  EXPECT_TRUE(Changed().empty());
  EXPECT_TRUE(Changed("sound.stamp").empty());
  EXPECT_EQ(Read(build.Host("vask.stamp")).find("Audio"), std::string::npos);
  EXPECT_NE(Read(build.Host("vask.stamp")).find("20002 "), std::string::npos);
  EXPECT_FALSE(ChangedRecordedFiles(build.Program("none.stamp"), data.programPath()));
}

// Every way a test or a program can leave a built file other than it was
// made is found, wherever the file lies and wherever in it the change is;
// a file written again with its own bytes, or only touched, is no change.
TEST_F(DataRecordTest, EveryChangedFileIsFoundAndOnlyThose) {
  const auto flipAt = [](std::size_t at) {
    return [at](const std::string& host) {
      std::fstream f(host, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(at));
      f.put('X');
    };
  };
  const auto replacedBy = [](std::string bytes) {
    return [bytes](const std::string& host) {
      Write(host + ".new", bytes);
      fs::rename(host + ".new", host);
    };
  };
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const std::string& host)> change;
    bool found;
  };
  const Case cases[] = {
      // Planted faults.
      {"deleted", "Vask/y/title/title.txt", [](const std::string& h) { fs::remove(h); }, true},
      {"emptied", "Vask/bin#/CARD_Prop.bin", [](const std::string& h) { Write(h, ""); }, true},
      {"halved", "Vask/bin#/CARD_Prop.bin", [](const std::string& h) { fs::resize_file(h, 32); }, true},
      {"random bytes of its size", "Vask/bin#/CARD_Prop.bin",
       [](const std::string& h) { Write(h, std::string(64, 'r')); }, true},
      {"a byte far into a picture", "Vask/y/title/title_0.bmp", flipAt(19000), true},
      {"another file renamed onto it", "Vask/y/title/title.txt", replacedBy("title_1.bmp\r\n"), true},
      {"a folder in its place", "Vask/bin#/CARD_Prop.bin",
       [](const std::string& h) {
         fs::remove(h);
         fs::create_directory(h);
       },
       true},
      {"a link to another file", "Vask/y/title/title.txt",
       [](const std::string& h) {
         Write(h + ".other", "title_9.bmp\r\n");
         fs::remove(h);
         fs::create_symlink(h + ".other", h);
       },
       true},
      // Controls.
      {"touched", "Vask/y/title/title_0.bmp",
       [](const std::string& h) { fs::last_write_time(h, fs::file_time_type::clock::now()); }, false},
      {"written again with its own bytes", "Vask/y/title/title.txt", replacedBy("title_0.bmp\r\n"), false},
      {"a file beside it", "Vask/y/title/title.txt", [](const std::string& h) { Write(h + ".bak", "x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = data.Host(c.file);
    const std::string kept = Read(host);
    c.change(host);
    const std::vector<std::string> changed = Changed();
    if (c.found) {
      EXPECT_EQ(changed, std::vector<std::string>{c.file});
    } else {
      EXPECT_TRUE(changed.empty());
    }
    // Back as it was made, for the next case.
    fs::remove_all(host);
    fs::remove(host + ".other");
    fs::remove(host + ".bak");
    Write(host, kept);
  }
}

// The build's check: a step with a changed file gets a new witness, the
// others keep theirs (so that only the damaged step runs again); a step
// without a witness gets its first. Checking alone renews nothing and fails.
TEST_F(DataRecordTest, OnlyTheStepOfAChangedFileRunsAgain) {
  const std::vector<RecordedStep> steps = {{build.Program("vask.stamp"), build.Program("vask.witness")},
                                           {build.Program("sound.stamp"), build.Program("sound.witness")}};
  EXPECT_TRUE(CheckRecordedSteps(steps, data.programPath(), true));
  ASSERT_TRUE(fs::exists(build.Host("vask.witness")));
  ASSERT_TRUE(fs::exists(build.Host("sound.witness")));
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(build.Host("vask.witness"), past);
  fs::last_write_time(build.Host("sound.witness"), past);

  Write(data.Host("Audio/Pell/English/Internal/se_ok.wav"), "RIFF....WAVX");
  EXPECT_FALSE(CheckRecordedSteps(steps, data.programPath(), false));
  EXPECT_EQ(fs::last_write_time(build.Host("sound.witness")), past);
  EXPECT_FALSE(CheckRecordedSteps(steps, data.programPath(), true));
  EXPECT_EQ(fs::last_write_time(build.Host("vask.witness")), past);
  EXPECT_GT(fs::last_write_time(build.Host("sound.witness")), past);
}

// A file put into the folders the steps write into, at any depth, is named,
// by the check and by the list of the installed files, which leaves it out;
// the build's files beside the tree, a folder no step writes into and the
// list itself are not. Before every step has its record, the check names
// none (a step that has not run has written files of no record yet).
TEST_F(DataRecordTest, EveryFileNoRecordHoldsIsNamed) {
  const std::vector<RecordedStep> steps = {{build.Program("vask.stamp"), build.Program("vask.witness")},
                                           {build.Program("sound.stamp"), build.Program("sound.witness")}};
  struct Case {
    const char* name;
    const char* file;
    bool named;
  };
  const Case cases[] = {
      // Planted faults.
      {"a file beside a built one", "Vask/y/title/title.txt.bak", true},
      {"a file in a folder of no built file", "Vask/y/planted_new_file.txt", true},
      {"a file in a new folder", "Vask/y/new/back.bmp", true},
      {"a file beside a sound", "Audio/Pell/English/Internal/se_ng.wav", true},
      // Controls.
      {"a file of the build beside the tree", "vask.stamp", false},
      {"a file of a folder no step writes into", "Notes/readme.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(data.Host(c.file), "planted");
    const auto unrecorded = UnrecordedFiles(ReadRecordedPaths(steps).paths, data.programPath());
    ASSERT_TRUE(unrecorded);
    EXPECT_EQ(*unrecorded, c.named ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    EXPECT_EQ(CheckRecordedSteps(steps, data.programPath(), false), !c.named);
    std::vector<std::string> leftOut;
    const auto listed = RecordedInstalledFiles(steps, data.programPath(), &leftOut);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 3u);
    const bool belowVask = std::string_view(c.file).starts_with("Vask/");
    EXPECT_EQ(leftOut, belowVask ? std::vector<std::string>{c.file} : std::vector<std::string>{});
    fs::remove(data.Host(c.file));
  }

  // The list itself, made and recorded as the build does.
  Write(data.Host(std::string(kInstalledListPath)), "list");
  std::vector<std::string> errors;
  ASSERT_TRUE(WriteDataRecord(build.Program("list.stamp"), data.programPath(), {std::string(kInstalledListPath)},
                              &errors));
  std::vector<RecordedStep> withList = steps;
  withList.push_back({build.Program("list.stamp"), build.Program("list.witness")});
  EXPECT_TRUE(CheckRecordedSteps(withList, data.programPath(), false));
  std::vector<std::string> leftOut;
  EXPECT_EQ(RecordedInstalledFiles(withList, data.programPath(), &leftOut)->size(), 3u);
  EXPECT_TRUE(leftOut.empty());

  // A step that wrote nothing holds no file, and the others' files are still
  // looked at.
  ASSERT_TRUE(WriteDataRecord(build.Program("empty.stamp"), data.programPath(), {}, &errors));
  withList.push_back({build.Program("empty.stamp"), build.Program("empty.witness")});
  EXPECT_EQ(ReadRecordedPaths(withList).unread, 0);
  Write(data.Host("Audio/Pell/English/Internal/se_ng.wav"), "planted");
  EXPECT_FALSE(CheckRecordedSteps(withList, data.programPath(), false));

  // A step that has not run yet.
  withList.push_back({build.Program("none.stamp"), build.Program("none.witness")});
  EXPECT_EQ(ReadRecordedPaths(withList).unread, 1);
  EXPECT_TRUE(CheckRecordedSteps(withList, data.programPath(), false));
}

TEST(RecordedSteps, TheListOfStepsIsReadLineByLine) {
  const auto steps = ParseRecordedSteps("/b/data/a.stamp\t/b/data/witness/a.stamp.witness\n/b/c.stamp\t/b/c.w\n");
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[1].record, os::ToProgramPath("/b/c.stamp"));
  EXPECT_EQ((*steps)[1].witness, os::ToProgramPath("/b/c.w"));
  for (const char* bad : {"/b/a.stamp\n", "\t/b/w\n", "/b/a.stamp\t\n"}) EXPECT_FALSE(ParseRecordedSteps(bad)) << bad;
  EXPECT_EQ(ParseRecordedSteps("")->size(), 0u);
}

}  // namespace
