/*
 * Drives the settings store against real files in a temporary folder and checks both the result
 * codes and the bytes left on disk. The fixture holds one store on one file; tests either build
 * that file through the store (CreateKey first, since SetValue refuses a missing key) or write its
 * text directly to imitate damage. Because the store reads the file again on each call, text
 * written behind its back shows up in the next query. The later tests cover what surrounds the
 * file: copies kept by Repair, the previous generation, failed writes and the choice of path.
 */
#include "platform/os/settings_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/os/fake/file_size_limit.h"
#include "platform/os/fake/temp_folder.h"

namespace {

// The doubled backslashes are C++ escapes, so the path holds single ones. The file format escapes
// them again, so a saved key line shows two for each.
constexpr const char* kKey = "SOFTWARE\\VELDAK\\Zantri! Morvane\\system";

// Gives each test its own folder, file and store, so no test sees the settings or the kept copies
// of another.
class SettingsStoreTest : public testing::Test {
 protected:
  // WriteFile needs this folder before the store has made one, because an ofstream does not create
  // missing folders.
  SettingsStoreTest() { std::filesystem::create_directories(tmp_.Host("conf/zantri")); }
  std::string ReadFile() const {
    std::ifstream in(file_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // text is on disk before the next store call reads it.
  void WriteFile(const std::string& content) const { std::ofstream(file_, std::ios::binary) << content; }

  // Passes the size with the terminating zero counted, as callers of SetValue do; the key must
  // exist already.
  long SetString(const char* name, const std::string& text) {
    return store_.SetValue(kKey, name, os::SettingType::kString, text.c_str(), static_cast<std::uint32_t>(text.size() + 1));
  }
  // The buffer starts zeroed, so a query that fails without writing gives an empty string. Tests
  // that expect no value rely on this and can compare with "".
  std::string QueryString(const char* name, long* result) {
    char buffer[256] = {};
    std::uint32_t size = sizeof(buffer);
    *result = store_.QueryValue(kKey, name, nullptr, buffer, &size);
    return std::string(buffer);
  }

  // The order of these three members matters: they are initialised from top to bottom, and the
  // file path needs the folder while the store needs the path.
  os::ScopedTempFolder tmp_;
  std::string file_ = tmp_.Host("conf/zantri/settings");
  os::SettingsStore store_{file_};
};

TEST_F(SettingsStoreTest, TypedValuesRoundTripThroughTheFile) {
  EXPECT_EQ(store_.OpenKey(kKey), os::kSettingsNotFound);
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  EXPECT_EQ(store_.OpenKey(kKey), os::kSettingsOk);
  // Holds the characters that could break a quoted line if written raw: backslashes, quotes, a
  // line feed, a control byte and a byte above ASCII.
  const std::string odd = "Z:\\home\\\"q\"\n\x01\xE9";
  EXPECT_EQ(SetString("CommonDir", odd), os::kSettingsOk);
  // The leading 0 shows that binary data is not cut at a zero byte as a string is; 10, 13, 34 and
  // 92 are line feed, carriage return, quote and backslash.
  const std::uint8_t identity[13] = {0, 1, 2, 0xFF, 0x80, 10, 13, 34, 92, 9, 8, 7, 6};
  EXPECT_EQ(store_.SetValue(kKey, "flcrc", os::SettingType::kBinary, identity, 13), os::kSettingsOk);
  const std::uint32_t port = 2573;
  EXPECT_EQ(store_.SetValue(kKey, "PortNo", os::SettingType::kDword, &port, 4), os::kSettingsOk);

  // A second store on the same path has to get the values from the file, not from anything the
  // first one might hold.
  os::SettingsStore reopened(file_);
  char text[256];
  std::uint32_t size = sizeof(text);
  os::SettingType type{};
  // The value was stored as "CommonDir"; the lower-case name checks that lookup ignores case.
  ASSERT_EQ(reopened.QueryValue(kKey, "commondir", &type, text, &size), os::kSettingsOk);
  EXPECT_EQ(type, os::SettingType::kString);
  EXPECT_EQ(size, odd.size() + 1);
  EXPECT_EQ(std::string(text), odd);

  std::uint8_t bytes[13] = {};
  size = sizeof(bytes);
  ASSERT_EQ(reopened.QueryValue(kKey, "flcrc", &type, bytes, &size), os::kSettingsOk);
  EXPECT_EQ(type, os::SettingType::kBinary);
  EXPECT_EQ(std::memcmp(bytes, identity, 13), 0);

  std::uint32_t number = 0;
  size = 4;
  ASSERT_EQ(reopened.QueryValue(kKey, "PortNo", &type, &number, &size), os::kSettingsOk);
  EXPECT_EQ(number, 2573u);
  // Checks the text on disk as well, since a round trip alone would also pass with a changed file
  // format.
  EXPECT_NE(ReadFile().find("dword \"PortNo\" 2573\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, MissingValuesAndKeys) {
  long result = 0;
  QueryString("HostName", &result);
  EXPECT_EQ(result, os::kSettingsNotFound);
  EXPECT_EQ(SetString("HostName", "x"), os::kSettingsNotFound);  // no key yet
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  QueryString("HostName", &result);
  EXPECT_EQ(result, os::kSettingsNotFound);
  EXPECT_EQ(SetString("HostName", "host"), os::kSettingsOk);
  // Deletes under another spelling. The second delete, with the original spelling, then finds
  // nothing, which shows that both names meant the same value.
  EXPECT_EQ(store_.DeleteValue(kKey, "HOSTNAME"), os::kSettingsOk);
  EXPECT_EQ(store_.DeleteValue(kKey, "HostName"), os::kSettingsNotFound);
  QueryString("HostName", &result);
  EXPECT_EQ(result, os::kSettingsNotFound);
}

TEST_F(SettingsStoreTest, SmallBufferReportsMoreDataAndTheNeededSize) {
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  // The longest string that fits the 256-byte buffer of QueryString: 255 characters and the
  // terminating zero. One more character below makes the needed size 257.
  const std::string longest(255, 'd');
  ASSERT_EQ(SetString("CommonDir", longest), os::kSettingsOk);
  long result = 0;
  EXPECT_EQ(QueryString("CommonDir", &result), longest);  // 255 characters fit 256 bytes
  EXPECT_EQ(result, os::kSettingsOk);

  ASSERT_EQ(SetString("CommonDir", longest + "d"), os::kSettingsOk);
  // The 'u' marks the buffer, so that a partial copy made before the size check would show.
  char buffer[256] = {'u'};
  std::uint32_t size = sizeof(buffer);
  EXPECT_EQ(store_.QueryValue(kKey, "CommonDir", nullptr, buffer, &size), os::kSettingsMoreData);
  EXPECT_EQ(size, 257u);
  EXPECT_EQ(buffer[0], 'u');  // left unchanged
  // With null data the size on entry plays no part: 0 still gives kSettingsOk and 257, not
  // kSettingsMoreData.
  size = 0;
  EXPECT_EQ(store_.QueryValue(kKey, "CommonDir", nullptr, nullptr, &size), os::kSettingsOk);
  EXPECT_EQ(size, 257u);
}

TEST_F(SettingsStoreTest, RejectsBadArguments) {
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  const std::uint16_t small = 1;
  // A number must be exactly 4 bytes; 2 are refused, so no PortNo value comes into being.
  EXPECT_EQ(store_.SetValue(kKey, "PortNo", os::SettingType::kDword, &small, 2), os::kSettingsInvalidParameter);
  char one = 0;
  // PortNo does not exist here, yet the expected answer is the parameter error: a null size is
  // refused before the missing value is reported.
  EXPECT_EQ(store_.QueryValue(kKey, "PortNo", nullptr, &one, nullptr), os::kSettingsInvalidParameter);
}

TEST_F(SettingsStoreTest, EveryReadableLineOfADamagedFileIsRead) {
  WriteFile(
      "# comment\n"
      "key \"A\"\n"
      "string \"good\" \"yes\"\n"
      "binary \"odd\" abc\n"  // odd number of digits: this line alone is left out
      "dword \"n\" 7\n"
      "kez \"B\"\n"            // a key line with a damaged word: its values belong to no key
      "string \"b1\" \"lost\"\n"
      "key \"C\"\n"
      "string \"late\" \"kept\"\n");
  os::SettingsStore store(file_);
  char text[8] = {};
  std::uint32_t size = sizeof(text);
  // Asks for key "a" where the file says "A", so key paths are matched without case in a file not
  // written by the store too.
  EXPECT_EQ(store.QueryValue("a", "good", nullptr, text, &size), os::kSettingsOk);
  EXPECT_STREQ(text, "yes");
  size = 4;
  std::uint32_t n = 0;
  EXPECT_EQ(store.QueryValue("A", "n", nullptr, &n, &size), os::kSettingsOk);
  EXPECT_EQ(n, 7u);
  // Passing null data makes this a test of existence alone, so the size left over from the query
  // before does not matter.
  EXPECT_EQ(store.QueryValue("A", "odd", nullptr, nullptr, &size), os::kSettingsNotFound);
  EXPECT_EQ(store.QueryValue("A", "b1", nullptr, nullptr, &size), os::kSettingsNotFound) << "not under the wrong key";
  EXPECT_EQ(store.QueryValue("C", "late", nullptr, nullptr, &size), os::kSettingsOk);

  // A cut-off last line counts as damaged.
  WriteFile("key \"A\"\ndword \"n\" 2573\ndword \"m\" 25");
  EXPECT_EQ(store.QueryValue("A", "n", nullptr, nullptr, &size), os::kSettingsOk);
  EXPECT_EQ(store.QueryValue("A", "m", nullptr, nullptr, &size), os::kSettingsNotFound);

  // Each damaged line costs itself, never the good line after it.
  for (const char* junk : {"\"\n", "string \"x\"\n", "dword \"n\" 99999999999\n",
                           "string \"s\" \"\\q\"\n", "string \"s\" \"\\x4\"\n", "\xFF\xFE garbage\n",
                           "binary \"flcrc\" 0g\n"}) {
    // The junk stands between the key line and a good value. Among the cases are a number beyond
    // 32 bits (99999999999 against a largest value of 4294967295), an unknown escape, an \x with
    // one digit and a digit that is not hex.
    WriteFile(std::string("key \"A\"\n") + junk + "dword \"n\" 1\n");
    EXPECT_EQ(store.QueryValue("A", "n", nullptr, nullptr, &size), os::kSettingsOk) << junk;
    // Must come after the query, because Repair rewrites the file without the junk and the query
    // would then prove nothing. Each pass also leaves one more numbered copy in the folder.
    EXPECT_EQ(store.Repair().unreadableLines, 1) << junk;
  }
  for (const char* junk : {"key\n", "key \"unterminated\n", "key \"A\" extra\n", "key \"\\q\"\n"}) {
    // A damaged key line ends the key above it: "m" stays under A, while "n" is dropped and not
    // credited to A. That holds even for the line that still names "A" but has extra text behind
    // it.
    WriteFile(std::string("key \"A\"\ndword \"m\" 1\n") + junk + "dword \"n\" 1\n");
    EXPECT_EQ(store.QueryValue("A", "m", nullptr, nullptr, &size), os::kSettingsOk) << junk;
    EXPECT_EQ(store.QueryValue("A", "n", nullptr, nullptr, &size), os::kSettingsNotFound) << junk;
  }
  // Writing over a damaged file keeps what was valid.
  WriteFile("key \"A\"\ndword \"n\" 5\nbroken\n");
  const std::uint32_t value = 6;
  // The change rewrites the file from what could be read, so "broken" disappears while "n"
  // survives beside the new "m".
  EXPECT_EQ(store.SetValue("A", "m", os::SettingType::kDword, &value, 4), os::kSettingsOk);
  EXPECT_EQ(ReadFile().find("broken"), std::string::npos);
  EXPECT_EQ(store.QueryValue("A", "n", nullptr, nullptr, &size), os::kSettingsOk);
}

TEST_F(SettingsStoreTest, RepairKeepsTheDamagedFileBeforeItRewritesIt) {
  // One misspelt word, "strinq", costs the value "y"; the values before and after it stay readable
  // under the same key.
  const std::string damaged = "key \"A\"\nstring \"x\" \"1\"\nstrinq \"y\" \"2\"\ndword \"n\" 3\n";
  WriteFile(damaged);
  const os::SettingsRepair repair = store_.Repair();
  EXPECT_EQ(repair.unreadableLines, 1);
  EXPECT_EQ(repair.keptAs, file_ + ".bak");
  EXPECT_TRUE(repair.rewritten);
  std::ifstream kept(file_ + ".bak", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
  EXPECT_EQ(ReadFile().find("strinq"), std::string::npos);
  std::uint32_t size = 4;
  EXPECT_EQ(store_.QueryValue("A", "n", nullptr, nullptr, &size), os::kSettingsOk);
  // A sound file needs nothing; a second damage gets a copy of its own.
  EXPECT_EQ(store_.Repair().unreadableLines, 0);
  // The first copy still stands at ".bak", so the same damage must now be kept under the next free
  // name.
  WriteFile(damaged);
  EXPECT_EQ(store_.Repair().keptAs, file_ + ".2.bak");
}

// A file that cannot be read at all is moved aside whole before any change
// could write over it. Its place takes the earlier copy ("<file>.prev") when
// that reads whole, so the settings go on from the player's last ones, and
// that copy is still there, whole, after the next change; otherwise the
// settings start from nothing.
TEST_F(SettingsStoreTest, RepairMovesAFileThatCannotBeReadAside) {
  // The shift binds tighter than the bitwise or: 4 << 20 is 4194304, and | 1 makes it 4194305, one
  // byte over the largest size the store reads.
  const std::string tooLarge(std::size_t{4} << 20 | 1, 'x');
  const std::string previous = os::PreviousGenerationPath(file_);
  // The player's last settings, as the store writes them.
  const std::string earlier = R"(key "SOFTWARE\\VELDAK\\Zantri! Morvane\\system"
string "PlayerName" "Ana"
string "HostName" "ana-pc"
)";
  // Writes the earlier copy directly, not by way of a store change, so each case decides exactly
  // what stands there.
  const auto writePrevious = [&](const std::string& text) { std::ofstream(previous, std::ios::binary) << text; };
  // One starting state of the disk. The function in it runs only when its turn comes, after the
  // loop has cleared what the case before left.
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* startsWith;  // the player's name the settings start with ("": none)
  };
  const Case cases[] = {
      {"larger than any settings file", [&] { WriteFile(tooLarge); }, ""},
      {"a folder in its place", [&] { std::filesystem::create_directory(file_); }, ""},
      {"a folder in its place, an earlier copy beside it",
       [&] {
         std::filesystem::create_directory(file_);
         writePrevious(earlier);
       },
       "Ana"},
      {"larger than any settings file, an earlier copy beside it",
       [&] {
         WriteFile(tooLarge);
         writePrevious(earlier);
       },
       "Ana"},
      {"a folder in its place, an earlier copy with a damaged line",
       [&] {
         std::filesystem::create_directory(file_);
         // One bad line is enough to rule out the earlier copy, although its PlayerName line is
         // readable; the settings then start empty.
         writePrevious(earlier + "strinq \"PortNo\" 1\n");
       },
       ""},
      {"a folder in its place, a folder in the earlier copy's place",
       [&] {
         std::filesystem::create_directory(file_);
         std::filesystem::create_directory(previous);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears files and folders alike. A ".bak" left from the case before would push the next kept
    // file to ".2.bak" and fail the check on keptAs.
    for (const std::string& path : {file_, file_ + ".bak", previous}) std::filesystem::remove_all(path);
    c.make();
    // Taken before Repair, which moves the thing away; the type is later compared with what stands
    // at ".bak".
    const auto before = std::filesystem::status(file_).type();
    const bool restored = c.startsWith[0] != '\0';
    const os::SettingsRepair repair = store_.Repair();
    EXPECT_TRUE(repair.unreadable);
    EXPECT_EQ(repair.folder, before == std::filesystem::file_type::directory);
    EXPECT_EQ(repair.keptAs, file_ + ".bak");
    EXPECT_EQ(repair.startedFrom, restored ? previous : std::string());
    EXPECT_EQ(std::filesystem::status(file_ + ".bak").type(), before);
    EXPECT_EQ(store_.OpenKey(kKey), restored ? os::kSettingsOk : os::kSettingsNotFound);
    long read = 0;
    // Without a restored copy the key is missing, so QueryString returns its zeroed buffer, which
    // equals the "" of the case.
    EXPECT_EQ(QueryString("PlayerName", &read), c.startsWith);
    // The cases that start empty need the key before SetString can succeed; in the restored ones
    // it exists already.
    ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
    ASSERT_EQ(SetString("HostName", "ana-laptop"), os::kSettingsOk);
    EXPECT_EQ(std::filesystem::status(file_ + ".bak").type(), before) << "the kept file is not written over";
    if (before == std::filesystem::file_type::regular) {
      EXPECT_EQ(std::filesystem::file_size(file_ + ".bak"), tooLarge.size());
    }
    if (restored) {
      // A change saves the file it replaces as the previous generation. That file was itself a
      // copy of the earlier text, so the bytes must come out the same; had the damaged file stayed
      // in place, it could have taken this spot.
      std::ifstream kept(previous, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), earlier) << "the earlier copy after a change";
    }
  }
  // Nothing there: nothing to repair.
  std::filesystem::remove_all(file_);
  const os::SettingsRepair none = store_.Repair();
  EXPECT_FALSE(none.unreadable);
  EXPECT_TRUE(none.keptAs.empty());
}

TEST_F(SettingsStoreTest, EveryChangeKeepsThePreviousFile) {
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  ASSERT_EQ(SetString("PlayerName", "Ana"), os::kSettingsOk);
  // Taken between the two writes, so it holds "Ana". The previous generation must match this one,
  // not the file from before "Ana", which had the key alone.
  const std::string first = ReadFile();
  ASSERT_EQ(SetString("PlayerName", "Bo"), os::kSettingsOk);
  std::ifstream previous(os::PreviousGenerationPath(file_), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(previous), {}), first);
}

TEST_F(SettingsStoreTest, FailedWriteLeavesTheOldFileIntact) {
  ASSERT_EQ(store_.CreateKey(kKey), os::kSettingsOk);
  ASSERT_EQ(SetString("PlayerName", "Ana"), os::kSettingsOk);
  const std::string before = ReadFile();
  // At two hex digits per byte these 4096 bytes need 8192 characters, far more than the limit of
  // 1024 set below, so the write has to fail part way.
  const std::vector<std::uint8_t> big(4096, 0xAB);
  long result = 0;
  {
    os::ScopedFileSizeLimit limit(1024);
    result = store_.SetValue(kKey, "flcrc", os::SettingType::kBinary, big.data(), 4096);
  }
  EXPECT_EQ(result, os::kSettingsAccessDenied);
  EXPECT_EQ(ReadFile(), before);
}

TEST_F(SettingsStoreTest, UnwritableFolderDeniesAccess) {
  std::ofstream(tmp_.Host("file")) << "x";
  os::SettingsStore store(tmp_.Host("file/settings"));  // its folder is a file
  EXPECT_EQ(store.CreateKey(kKey), os::kSettingsAccessDenied);
  // Reading treats an unreachable file as one without keys, so the answer is kSettingsNotFound;
  // only the attempt to write reports denied access.
  EXPECT_EQ(store.OpenKey(kKey), os::kSettingsNotFound);
}

// Uses no fixture because only paths are worked out here; no settings file is opened.
TEST(SettingsStorePath, EnvironmentPointsTestsAtTheirOwnFile) {
  setenv("ZANTRI_SETTINGS_FILE", "/tmp/some/settings", 1);
  EXPECT_EQ(os::SettingsStore().path(), "/tmp/some/settings");
  // This variable takes precedence, so it has to go before the configuration folder can decide the
  // path. Both are unset in the end because the environment is shared by all tests of the process.
  unsetenv("ZANTRI_SETTINGS_FILE");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(os::SettingsStore::DefaultPath(), "/cfg/zantri/settings");
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
