/*
 * Checks the os file layer from both sides: paths in the program's form (drive Z:, backslashes,
 * bytes of a code page) go into the os calls, while plain POSIX calls and standard streams on host
 * paths often set up the folder and confirm the result. The two mapping suites and the round trip
 * pin down the translation itself, and the tests after them rely on it through the temp folder's
 * Program and Host forms of one name. The tests of interrupted writes also need a second process:
 * they start the disabled child test by name, wait for its report, and only then sweep the folder
 * or kill it.
 */
#include "platform/os/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/os/codepage.h"
#include "platform/os/fake/child_process.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/fake/scoped_code_page.h"
#include "platform/os/fake/temp_folder.h"

namespace {

using os::CodePage;

using os::ScopedCodePage;

// One row for either direction of the mapping. The program side holds raw bytes in the given page
// and the host side UTF-8; an empty host means that the program path must be refused.
struct MappingCase {
  CodePage page;
  std::string program;
  std::optional<std::string> host;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MappingCase. Without it a failing row would be printed as a dump of the struct's bytes.
void PrintTo(const MappingCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.program) << " " << testing::PrintToString(c.host);
}

class ProgramToHost : public testing::TestWithParam<MappingCase> {};

TEST_P(ProgramToHost, Maps) {
  const MappingCase& c = GetParam();
  // The conversion takes no page argument, so the page has to be in force before ToHostPath runs
  // and stay so until the comparison is done.
  ScopedCodePage page(c.page);
  EXPECT_EQ(os::ToHostPath(c.program), c.host) << c.program;
}

const std::optional<std::string> kNone;

// The Japanese row shows why bytes must be decoded before separators are replaced: in 83 4A 81 5C
// 5C 78 the first 5C is the second half of a character and only the next one is a backslash. The
// result is two characters of three UTF-8 bytes each, then "/x". The row with a NUL gives its
// length of 3, because a bare literal would end at the NUL and test the valid name "a".
INSTANTIATE_TEST_SUITE_P(
    Paths, ProgramToHost,
    testing::Values(
        MappingCase{CodePage::kWestern, "Z:\\home\\ana\\data\\x.txt", "/home/ana/data/x.txt"},
        MappingCase{CodePage::kWestern, "z:/home/ana", "/home/ana"},
        MappingCase{CodePage::kWestern, "Z:\\", "/"},
        MappingCase{CodePage::kWestern, "Z:", "/"},
        MappingCase{CodePage::kWestern, "\\etc\\x", "/etc/x"},
        MappingCase{CodePage::kWestern, "Vask\\y\\title.txt", "Vask/y/title.txt"},
        MappingCase{CodePage::kWestern, "..\\data\\x", "../data/x"},
        MappingCase{CodePage::kWestern, "caf\xE9.vdc", "caf\xC3\xA9.vdc"},
        MappingCase{CodePage::kJapanese, "\x83\x4A\x81\x5C\\x", "\xE3\x82\xAB\xE2\x80\x95/x"},
        // Refused: other drives, network paths, drive-relative, stray colons,
        // NUL, undefined bytes, empty.
        MappingCase{CodePage::kWestern, "C:\\Windows", kNone},
        MappingCase{CodePage::kWestern, "\\\\server\\share\\x", kNone},
        MappingCase{CodePage::kWestern, "Z:name", kNone},
        MappingCase{CodePage::kWestern, "a\\b:c", kNone},
        MappingCase{CodePage::kWestern, std::string("a\0b", 3), kNone},
        MappingCase{CodePage::kWestern, "a\x81", kNone},
        MappingCase{CodePage::kJapanese, "a\x82", kNone},
        MappingCase{CodePage::kWestern, "", kNone}));

class HostToProgram : public testing::TestWithParam<MappingCase> {};

// Runs the rows backwards, from host to program. Here each row needs a host path, and a refusal is
// marked on the program side by "-", which becomes an empty optional before comparing; a real
// program path of "-" therefore can't be a row in this suite.
TEST_P(HostToProgram, Maps) {
  const MappingCase& c = GetParam();
  ScopedCodePage page(c.page);
  ASSERT_TRUE(c.host);
  EXPECT_EQ(os::ToProgramPath(*c.host), std::optional<std::string>(c.program == "-" ? kNone : c.program)) << *c.host;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, HostToProgram,
    testing::Values(
        MappingCase{CodePage::kWestern, "Z:\\home\\ana\\x.txt", "/home/ana/x.txt"},
        MappingCase{CodePage::kWestern, "Z:\\", "/"},
        MappingCase{CodePage::kWestern, "deck\\a.vdc", "deck/a.vdc"},
        MappingCase{CodePage::kWestern, "caf\xE9", "caf\xC3\xA9"},
        MappingCase{CodePage::kJapanese, "\x83\x4A\x81\x5C", "\xE3\x82\xAB\xE2\x80\x95"},
        // Names the program could never hold ("-": no program form).
        MappingCase{CodePage::kWestern, "-", "/tmp/..\\..\\etc"},
        MappingCase{CodePage::kWestern, "-", "/tmp/c:x"},
        MappingCase{CodePage::kWestern, "-", "/tmp/a*b"},
        MappingCase{CodePage::kWestern, "-", "/tmp/a\nb"},
        MappingCase{CodePage::kWestern, "-", "/tmp/\xE3\x82\xAB"},  // not in the Western page
        MappingCase{CodePage::kWestern, "-", "/tmp/\xFF"}));        // not UTF-8

// The mapping must be reversible for what it accepts: "/" becomes "Z:\" and comes back as "/",
// while "rel/x" gets no drive and stays relative. The names are plain ASCII, so no code page is
// set.
TEST(PathMapping, RoundTripsThroughBothForms) {
  for (const char* host : {"/", "/a/b/c.txt", "rel/x", "/tmp/sp ace/!x"}) {
    const auto program = os::ToProgramPath(host);
    ASSERT_TRUE(program) << host;
    EXPECT_EQ(os::ToHostPath(*program), std::string(host));
  }
}

// The unnamed stream is destroyed at the end of the statement, so the bytes are flushed and the
// file is closed before the caller goes on. An existing file is truncated, and binary mode writes
// the bytes as given.
void WriteHostFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// A file that can't be opened reads as an empty string, the same as an empty file, so callers
// compare with content that isn't empty to prove that the file is there. Links are followed.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(CaseFallback, FindsEachComponentWithoutCase) {
  os::ScopedTempFolder tmp;
  ASSERT_EQ(mkdir(tmp.Host("Deck_C").c_str(), 0777), 0);
  WriteHostFile(tmp.Host("Deck_C/dlg_ow_ok.txt"), "ok");
  // Both components differ in case from what is on disk, so the folder has to be resolved first
  // and the file then looked up inside the real one.
  EXPECT_EQ(os::ResolveHostPathCase(tmp.Host("deck_c/DLG_OW_Ok.txt")), tmp.Host("Deck_C/dlg_ow_ok.txt"));
  // A missing name keeps its spelling below the resolved folder.
  EXPECT_EQ(os::ResolveHostPathCase(tmp.Host("DECK_C/New.vdc")), tmp.Host("Deck_C/New.vdc"));
  // When the first component is missing there is nothing to match below it, and the whole path
  // comes back as spelled.
  EXPECT_EQ(os::ResolveHostPathCase(tmp.Host("none/x")), tmp.Host("none/x"));

  // From here on the same fallback is reached through program paths, with either separator, and
  // not by calling the resolver directly.
  EXPECT_TRUE(os::FileExists(tmp.Program("DECK_C\\Dlg_Ow_Ok.TXT")));
  os::File file;
  ASSERT_EQ(file.Open(tmp.Program("deck_c/DLG_OW_OK.txt"), os::FileMode::kRead), os::FileStatus::kOk);
  char text[3] = {};
  // Three bytes are asked for and two exist, so the count is 2 and the last byte of the buffer
  // keeps its zero, which ends the string for the next check.
  EXPECT_EQ(file.Read(text, 3), 2u);
  EXPECT_STREQ(text, "ok");
}

// Needs a host folder that tells case apart, since both names must exist side by side. "b.txt" is
// there exactly and wins at once. "b.TXT" matches neither exactly but both without case, and "B"
// (0x42) sorts before "b" (0x62), so "B.txt" is taken.
TEST(CaseFallback, PrefersTheExactSpellingThenByteOrder) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("b.txt"), "lower");
  WriteHostFile(tmp.Host("B.txt"), "upper");
  EXPECT_EQ(os::ResolveHostPathCase(tmp.Host("b.txt")), tmp.Host("b.txt"));
  EXPECT_EQ(os::ResolveHostPathCase(tmp.Host("b.TXT")), tmp.Host("B.txt"));
}

TEST(Files, WriteReadSeekAndSize) {
  os::ScopedTempFolder tmp;
  const std::string path = tmp.Program("a.bin");
  os::File file;
  // A failed Open leaves the object usable: the next line opens the same File again for writing.
  EXPECT_EQ(file.Open(path, os::FileMode::kRead), os::FileStatus::kNotFound);
  ASSERT_EQ(file.Open(path, os::FileMode::kWrite), os::FileStatus::kOk);
  EXPECT_TRUE(file.Write("hello world", 11));
  EXPECT_TRUE(file.Close());
  EXPECT_EQ(os::FileSize(path), 11u);

  // Read-write mode must keep the content. Writing 5 bytes at offset 6 turns "hello world" into
  // "hello there", still 11 bytes, so 5 back from the end is offset 6 again.
  ASSERT_EQ(file.Open(path, os::FileMode::kReadWrite), os::FileStatus::kOk);
  EXPECT_EQ(file.Seek(6, os::SeekFrom::kBegin), 6u);
  EXPECT_TRUE(file.Write("there", 5));
  EXPECT_EQ(file.Seek(-5, os::SeekFrom::kEnd), 6u);
  char buffer[16] = {};
  // Asking for 16 bytes with 5 left returns 5 and moves the position to the end, which Tell then
  // reports as 11.
  EXPECT_EQ(file.Read(buffer, sizeof(buffer)), 5u);
  EXPECT_STREQ(buffer, "there");
  EXPECT_EQ(file.Tell(), 11u);
  EXPECT_EQ(file.Size(), 11u);

  // Writing truncates.
  ASSERT_EQ(file.Open(path, os::FileMode::kWrite), os::FileStatus::kOk);
  // The size drops from 11 to 0 although the File was not closed before this last Open, so opening
  // again must give up the earlier file.
  EXPECT_EQ(file.Size(), 0u);
  file.Close();
  EXPECT_EQ(file.Open(tmp.programPath(), os::FileMode::kRead), os::FileStatus::kDenied);  // a folder
  // A path with no host form fails before any lookup, so it is reported as a plain failure and not
  // as a missing file.
  EXPECT_EQ(file.Open("C:\\x", os::FileMode::kRead), os::FileStatus::kFailed);
}

TEST(Files, DeleteRenameAndFolders) {
  os::ScopedTempFolder tmp;
  // None of the three folders exists yet, so the missing parents have to be made as well.
  EXPECT_TRUE(os::CreateFolder(tmp.Program("a\\b\\c")));
  EXPECT_TRUE(os::CreateFolder(tmp.Program("A\\B")));  // exists already, other spelling
  EXPECT_TRUE(os::FolderExists(tmp.Program("a\\b\\c")));
  EXPECT_FALSE(os::FileExists(tmp.Program("a\\b\\c")));

  WriteHostFile(tmp.Host("one"), "1");
  WriteHostFile(tmp.Host("two"), "22");
  // The target is found without case, so the rename lands on the existing "two" and does not
  // create a second file "TWO" beside it. The read by host name below depends on that spelling
  // being kept.
  EXPECT_TRUE(os::RenameFile(tmp.Program("one"), tmp.Program("TWO")));  // replaces "two"
  EXPECT_FALSE(os::FileExists(tmp.Program("one")));
  EXPECT_EQ(ReadHostFile(tmp.Host("two")), "1");
  EXPECT_TRUE(os::DeleteFile(tmp.Program("two")));
  EXPECT_FALSE(os::DeleteFile(tmp.Program("two")));
  // The check is whether a size is present, not whether it is zero: an empty file would give an
  // optional holding 0, which counts as true.
  EXPECT_FALSE(os::FileSize(tmp.Program("two")));
}

TEST(Files, ChangeTimeOfAFileOnly) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("a"), "1");
  const auto written = os::FileChangeTime(tmp.Program("a"));
  ASSERT_TRUE(written);
  EXPECT_GT(*written, 0);
  WriteHostFile(tmp.Host("b"), "22");
  ASSERT_TRUE(os::RenameFile(tmp.Program("b"), tmp.Program("a")));
  // Both sides are optionals, and an empty one compares less than any value, so this also fails if
  // the replaced file has no time. Equal times are accepted.
  EXPECT_GE(os::FileChangeTime(tmp.Program("a")), written);  // the clock's step may be coarser than two writes
  EXPECT_FALSE(os::FileChangeTime(tmp.Program("none")));
  EXPECT_TRUE(os::CreateFolder(tmp.Program("folder")));
  EXPECT_FALSE(os::FileChangeTime(tmp.Program("folder")));
}

TEST(Files, ListsAFolderInByteOrder) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("b.vdc"), "12345");
  WriteHostFile(tmp.Host("A.vdc"), "");
  WriteHostFile(tmp.Host("bad\\name"), "");  // no program form: left out
  ASSERT_EQ(mkdir(tmp.Host("sub").c_str(), 0777), 0);
  const auto entries = os::ListFolder(tmp.programPath());
  ASSERT_TRUE(entries);
  // Four items were made and three are listed: a backslash inside a host name would read as a
  // separator in the program's form. The order is by byte, so "A" (0x41) comes before "b" (0x62)
  // and "s" (0x73).
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, "A.vdc");
  EXPECT_EQ((*entries)[1].name, "b.vdc");
  EXPECT_EQ((*entries)[1].size, 5u);
  EXPECT_FALSE((*entries)[1].isFolder);
  EXPECT_EQ((*entries)[2].name, "sub");
  EXPECT_TRUE((*entries)[2].isFolder);
  // A missing folder gives an empty optional, which callers can tell from a list with no entries.
  EXPECT_FALSE(os::ListFolder(tmp.Program("missing")));
}

// A bounded listing keeps the first wanted entries by name, whatever order
// the folder gives them in, and counts the wanted ones beyond.
TEST(Files, ABoundedListingKeepsTheFirstWantedNamesAndCountsTheRest) {
  os::ScopedTempFolder tmp;
  // Files are made from n149.txt down to n100.vdc, against the expected order. Starting at 100
  // keeps the numbers at three digits, so byte order is also number order, and the even values of
  // i give 25 names ending in ".vdc".
  for (int i = 49; i >= 0; --i) {
    std::string name = std::to_string(100 + i);
    name.append(i % 2 == 0 ? ".vdc" : ".txt");
    WriteHostFile(tmp.Host("n" + name), "");
  }
  const auto wanted = [](const os::FolderEntry& e) { return e.name.ends_with(".vdc"); };
  const auto listing = os::ListFolderWithin(tmp.programPath(), 7, wanted);
  ASSERT_TRUE(listing);
  std::vector<std::string> names;
  for (const os::FolderEntry& e : listing->entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"n100.vdc", "n102.vdc", "n104.vdc", "n106.vdc", "n108.vdc", "n110.vdc",
                                             "n112.vdc"}));
  // Only wanted entries count: 25 match and 7 are kept, so 18 are left out, and the 25 ".txt"
  // files appear in neither figure. With a bound of 30 all the matches fit and the count is 0.
  EXPECT_EQ(listing->leftOut, 25u - 7u);
  EXPECT_EQ(os::ListFolderWithin(tmp.programPath(), 30, wanted)->leftOut, 0u);
  EXPECT_FALSE(os::ListFolderWithin(tmp.Program("missing"), 7, wanted));
}

TEST(Files, TempFilesAreNewAndUnique) {
  os::ScopedTempFolder tmp;
  const auto a = os::MakeTempFile(tmp.programPath(), "ZNE");
  const auto b = os::MakeTempFile(tmp.programPath(), "ZNE");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test on
  // the full program path.
  EXPECT_EQ(a->rfind(tmp.Program("ZNE"), 0), 0u);
  EXPECT_EQ(a->substr(a->size() - 4), ".tmp");
  // The file already exists, empty, when the call returns. That is what reserves the name, and the
  // second call has to pick another.
  EXPECT_EQ(os::FileSize(*a), 0u);
  // The prefix must be a bare name; one with a path in it could put the file outside the given
  // folder.
  EXPECT_FALSE(os::MakeTempFile(tmp.programPath(), "..\\x"));
  EXPECT_FALSE(os::MakeTempFile(tmp.Program("missing"), "ZNE"));
}

TEST(Files, AtomicWriteReplacesTheWholeFile) {
  os::ScopedTempFolder tmp;
  const std::vector<std::uint8_t> first = {1, 2, 3};
  ASSERT_TRUE(os::WriteFileAtomically(tmp.Program("save.dat"), first));
  // An unusual mode is set so that the check further down can tell a preserved mode from one given
  // to a newly made file.
  ASSERT_EQ(chmod(tmp.Host("save.dat").c_str(), 0640), 0);
  const std::vector<std::uint8_t> second = {9};
  // The other spelling must replace "save.dat" itself. The final count of one entry rules out both
  // a second file "SAVE.DAT" and a forgotten temporary.
  ASSERT_TRUE(os::WriteFileAtomically(tmp.Program("SAVE.DAT"), second));
  EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), "\x09");
  struct stat st{};
  ASSERT_EQ(stat(tmp.Host("save.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(os::ListFolder(tmp.programPath())->size(), 1u);  // no temporary file left
}

TEST(Files, FailedAtomicWriteKeepsTheOldFile) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("save.dat"), "old content");
  const std::vector<std::uint8_t> big(100000, 7);
  // Starts as true so that only a reported failure can pass. The result is carried out of the
  // block so that the checks run after the limit object is gone.
  bool written = true;
  {
    os::ScopedFileSizeLimit limit(4096);  // the write fails part-way, as on a full disk
    written = os::WriteFileAtomically(tmp.Program("save.dat"), big);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), "old content");
  EXPECT_EQ(os::ListFolder(tmp.programPath())->size(), 1u);
}

// A second copy of the program writing in the folder: it holds its
// temporary file half written until its parent sends 'c' (commit), or dies.
TEST(FilesChild, DISABLED_HoldsAReplacementHalfWritten) {
  const char* path = std::getenv("ZANTRI_TEST_REPLACED");
  ASSERT_NE(path, nullptr);
  os::FileReplacement replacement(path);
  const std::vector<std::uint8_t> half(5, 'a');
  ASSERT_TRUE(replacement.Write(half));
  // Sent only after the first write, so a parent that has read this line knows that the temporary
  // file exists and is held.
  os::ReportToParent(replacement.temp_path());
  char command = 0;
  // Other commands are read and ignored; the loop also ends when NextParentCommand returns false.
  while (os::NextParentCommand(command) && command != 'c') {
  }
  // The second five bytes complete the ten that the parent looks for after the commit.
  ASSERT_TRUE(replacement.Write(half));
  os::ReportToParent(replacement.Commit() ? "committed" : "not committed");
}

// The sweep of interrupted writes takes only what the caller writes in the
// folder and nobody writes any more: another program's temporary files, and
// a temporary file a live writer (here a second process) holds, stay.
TEST(InterruptedWrites, OnlyTheCallersOwnFilesThatNoWriterHoldsAreRemoved) {
  os::ScopedTempFolder tmp;
  // The predicate is given the name of the file being replaced, not the temporary's own name, so
  // it decides which targets belong to this caller.
  const auto writesSaves = [](std::string_view written) { return written == "save.dat"; };
  // Names another program may give its own files: ours only in part, or
  // with a unique part that none of our writers makes.
  const std::vector<std::string> foreign = {".x.tmp",
                                            ".editor-backup.tmp",
                                            ".notes.txt.12345.tmp",
                                            "keep.tmp",
                                            ".save.dat.tmp",
                                            ".other.dat.0A1B2C3D.tmp",
                                            ".save.dat.d.tmp",
                                            ".save.dat.12345.tmp",
                                            ".save.dat.0a1b2c3d.tmp",
                                            ".save.dat.0A1B2C3G.tmp",
                                            ".save.dat.0A1B2C3D4.tmp",
                                            ".save.dat.0A1B2C3.tmp",
                                            "save.dat.0A1B2C3D.tmp"};
  // Together these names fix the accepted pattern: a dot, the target's name, a dot, exactly eight
  // upper-case hex digits, then ".tmp". Seven or nine digits, lower case, a "G" or a missing first
  // dot each break it. ".other.dat.0A1B2C3D.tmp" has the right form and stays only because the
  // predicate turns down "other.dat".
  for (const std::string& name : foreign) WriteHostFile(tmp.Host(name), "theirs");
  // The one file the sweep must take: right form, right target, no writer. Its lower-case twin in
  // the list above stays, so a lookup without case could still find that one after this is gone.
  WriteHostFile(tmp.Host(".save.dat.0A1B2C3D.tmp"), "left by a write cut short");
  // A folder and a link get names of the right form, to show that the name alone is not enough:
  // only regular files may be removed.
  ASSERT_EQ(mkdir(tmp.Host(".save.dat.FFFFFFFF.tmp").c_str(), 0700), 0);
  ASSERT_EQ(symlink(tmp.Host("keep.tmp").c_str(), tmp.Host(".save.dat.11111111.tmp").c_str()), 0);

  os::ChildProcess writer("FilesChild.DISABLED_HoldsAReplacementHalfWritten",
                          {"ZANTRI_TEST_REPLACED=" + tmp.Program("save.dat")});
  // Waits for the child's report. Sweeping earlier could run before the child has made its file,
  // and the test would then prove nothing about live writers.
  const std::string held = writer.ReadLine();
  ASSERT_TRUE(os::FileExists(held)) << held;
  os::RemoveInterruptedWrites(tmp.programPath(), writesSaves);

  for (const std::string& name : foreign) EXPECT_EQ(ReadHostFile(tmp.Host(name)), "theirs") << name;
  // By its host name: a program path may find a name in another case.
  EXPECT_NE(::access(tmp.Host(".save.dat.0A1B2C3D.tmp").c_str(), F_OK), 0);
  EXPECT_TRUE(os::FolderExists(tmp.Program(".save.dat.FFFFFFFF.tmp")));
  // Read through the link, so this fails if either the link or the file it points to was removed.
  EXPECT_EQ(ReadHostFile(tmp.Host(".save.dat.11111111.tmp")), "theirs") << "a link, not the writer's file";
  EXPECT_TRUE(os::FileExists(held)) << "the live writer's file";
  // The child goes on only now, after the sweep, so its commit shows that the sweep did not
  // disturb a write in progress. Its "committed" line must be read before the file is checked.
  writer.Send('c');
  EXPECT_EQ(writer.ReadLine(), "committed");
  EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), "aaaaaaaaaa");
}

// A writer that died mid-write holds nothing: the next sweep takes its file.
TEST(InterruptedWrites, TheFileOfAWriterThatDiedIsRemoved) {
  os::ScopedTempFolder tmp;
  std::string held;
  {
    os::ChildProcess writer("FilesChild.DISABLED_HoldsAReplacementHalfWritten",
                            {"ZANTRI_TEST_REPLACED=" + tmp.Program("save.dat")});
    held = writer.ReadLine();
    writer.Kill();
    // The sweep may start only once the process is really gone, because its hold on the file lasts
    // as long as it lives.
    writer.Wait();
  }
  // A killed process gets no chance to clean up, so the file must still be here; otherwise the
  // sweep below would have nothing to prove.
  ASSERT_TRUE(os::FileExists(held)) << held;
  os::RemoveInterruptedWrites(tmp.programPath(), [](std::string_view written) { return written == "save.dat"; });
  EXPECT_FALSE(os::FileExists(held));
  EXPECT_FALSE(os::FileExists(tmp.Program("save.dat")));
}

// A replacement given up before its commit leaves nothing behind.
TEST(InterruptedWrites, AReplacementNotCommittedRemovesItsFile) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("save.dat"), "old");
  std::string temp;
  {
    os::FileReplacement replacement(tmp.Program("save.dat"));
    ASSERT_TRUE(replacement.ok());
    // Copied out because the path is needed after the replacement object is destroyed. The file
    // exists from construction on, before any write.
    temp = replacement.temp_path();
    EXPECT_TRUE(os::FileExists(temp));
  }
  EXPECT_FALSE(os::FileExists(temp));
  EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), "old");
}

// Keeping a file under a second name: a link, or a copy in pieces; both give
// the same bytes, holes of a sparse file included, and neither takes a name
// that is there already or leaves half a copy behind.
TEST(Files, AFileIsKeptUnderASecondNameWholeAndTheFirstStays) {
  // Both functions share one signature, so a pointer lets the same checks run on the link and on
  // the copy.
  struct Case {
    const char* name;
    bool (*keep)(std::string_view, std::string_view);
  };
  const Case cases[] = {{"kept", os::KeepFileAs}, {"copied in pieces", os::CopyFileInPieces}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case: the name "save.dat.bak" is taken after the first, and keeping a
    // file under a taken name is refused.
    os::ScopedTempFolder tmp;
    // Bytes, a hole of 1 MB and a few bytes more: a sparse file.
    std::string content = "head of the file";
    // The content is 16 bytes, 1048576 zeros and 4 bytes, 1048596 in all. The tail after the zeros
    // shows that a copy doesn't stop at the gap or shift what follows it.
    content += std::string(1 << 20, '\0');
    content += "tail";
    WriteHostFile(tmp.Host("save.dat"), content);
    ASSERT_TRUE(c.keep(tmp.Program("save.dat"), tmp.Program("save.dat.bak")));
    EXPECT_EQ(ReadHostFile(tmp.Host("save.dat.bak")), content);
    EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), content);
    // The file replaced afterwards leaves the kept one as it was.
    ASSERT_TRUE(os::WriteFileAtomically(tmp.Program("save.dat"), std::vector<std::uint8_t>{1}));
    // This matters most for the link, where both names share one file: the atomic write must put a
    // new file under the first name, as writing in place would change the kept bytes too.
    EXPECT_EQ(ReadHostFile(tmp.Host("save.dat.bak")), content);
    // A name that is taken stays as it is; a missing file gives nothing.
    WriteHostFile(tmp.Host("taken"), "mine");
    EXPECT_FALSE(c.keep(tmp.Program("save.dat"), tmp.Program("taken")));
    EXPECT_EQ(ReadHostFile(tmp.Host("taken")), "mine");
    EXPECT_FALSE(c.keep(tmp.Program("none.dat"), tmp.Program("none.dat.bak")));
    EXPECT_FALSE(os::FileExists(tmp.Program("none.dat.bak")));
  }
}

// The copy needs 100000 bytes and may write 4096, so it fails after it has begun, and the part
// already written must be removed again.
TEST(Files, ACopyThatDoesNotFitLeavesNothing) {
  os::ScopedTempFolder tmp;
  WriteHostFile(tmp.Host("save.dat"), std::string(100000, 'x'));
  bool copied = true;
  {
    os::ScopedFileSizeLimit limit(4096);
    copied = os::CopyFileInPieces(tmp.Program("save.dat"), tmp.Program("save.dat.bak"));
  }
  EXPECT_FALSE(copied);
  EXPECT_FALSE(os::FileExists(tmp.Program("save.dat.bak")));
  EXPECT_EQ(ReadHostFile(tmp.Host("save.dat")), std::string(100000, 'x'));
}

TEST(Places, ProgramPathsOfTheHostsFolders) {
  const std::string exe = os::ExecutablePath();
  EXPECT_EQ(exe.rfind("Z:\\", 0), 0u);
  // Ties the test to the name of its binary: the executable's path must contain "os_tests", so
  // renaming the build target means changing this line.
  EXPECT_NE(exe.find("os_tests"), std::string::npos);
  EXPECT_TRUE(os::FileExists(exe));
  const std::string cwd = os::CurrentDirectory();
  EXPECT_EQ(cwd.rfind("Z:\\", 0), 0u);
  EXPECT_TRUE(os::FolderExists(cwd));
  EXPECT_TRUE(os::FolderExists(os::TempFolder()));
}

TEST(Places, ConfigAndRuntimeFolders) {
  os::ScopedTempFolder tmp;
  setenv("XDG_CONFIG_HOME", tmp.hostPath().c_str(), 1);
  // The variable changes between two calls in one process, so the folder has to be worked out at
  // each call and not remembered from the first.
  EXPECT_EQ(os::HostConfigFolder(), tmp.hostPath());
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_NE(os::HostConfigFolder().find("/.config"), std::string::npos);

  const char* oldRuntime = getenv("XDG_RUNTIME_DIR");
  // The value is copied before the variable is removed, because the pointer from getenv may not
  // outlive a change to the environment. Afterwards the pointer is used only to tell whether the
  // variable was set.
  const std::string saved = oldRuntime ? oldRuntime : "";
  unsetenv("XDG_RUNTIME_DIR");
  const auto runtime = os::HostRuntimeFolder();
  ASSERT_TRUE(runtime);
  struct stat st{};
  // lstat looks at the path itself, so a symbolic link in its place would show its own mode and
  // not that of the folder it points to.
  ASSERT_EQ(lstat(runtime->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  if (oldRuntime) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

}  // namespace
