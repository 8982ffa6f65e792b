/*
 * Drives the slot table through a derived class that loads nothing and only notes which hooks ran,
 * so the tests can compare exact lists of loaded and unloaded slots. Scripts are written to a
 * temporary folder and read back through Load, which covers the stream, the parser and the table
 * together. Other tests pass entry arrays straight to SetEntries. The last two check the damage
 * report, first on bytes in memory and then on files.
 */
#include "platform/files/resource_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/fake/base_folder.h"
#include "platform/files/file_stream.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

// A table that binds nothing but records its hooks.
class RecordingTable : public CResourceTable {
 public:
  std::vector<int> loads;
  std::vector<int> unloads;
  int loadResult = 0;

 protected:
  int UnloadSlot(int slot) override {
    unloads.push_back(slot);
    return 0;
  }
  int LoadSlot(int slot) override {
    loads.push_back(slot);
    return loadResult;
  }
  void ResizeSlots() override {}
  // Goes through Unload, so slots dropped by a resize show up in unloads as well. This works
  // because Resize calls the hook before it discards the old count and flags.
  void ClearSlots() override { UnloadByLevel(kAllLevels); }
};

class ResourceTableTest : public testing::Test {
 protected:
  // EXPECT is used because a googletest ASSERT can only stand in a function that returns void.
  std::string Put(const std::string& name, const std::string& content) {
    const std::string path = tmp_.Program(name);
    EXPECT_EQ(CFileStream().WriteToPath(path, content.data(), static_cast<std::uint32_t>(content.size())), 0);
    return path;
  }
  static std::vector<std::string> Names(const CResourceTable& table) {
    std::vector<std::string> names;
    for (int slot = 0; slot < table.GetCount(); ++slot) names.emplace_back(table.GetName(slot));
    return names;
  }
  static std::vector<std::int32_t> Values(const CResourceTable& table) {
    std::vector<std::int32_t> values;
    for (int slot = 0; slot < table.GetCount(); ++slot) values.push_back(table.GetValue(slot));
    return values;
  }
  os::ScopedTempFolder tmp_;
};

TEST_F(ResourceTableTest, ScriptLines) {
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> names;
    std::vector<std::int32_t> values;
  };
  // A number is read only directly after the name and ends at the first character that is no
  // digit: "3junk" gives 3, while "next 5" gives 0. In "a 1\nb 2" the number ends at the LF and
  // the rest of the line is ignored. A line that starts with a blank has an empty name, so in the
  // last case "c" is parsed but lies behind the end of the table.
  const Case cases[] = {
      {"comments and empty lines only", "// header\r\n\r\n//x 1\r\n\r\n", {}, {}},
      {"empty file", "", {}, {}},
      {"name, blank and a number", "a.bmp -12\r\n", {"a.bmp"}, {-12}},
      {"a name alone", "a.bmp\r\n", {"a.bmp"}, {0}},
      {"a name and a word", "a.bmp next 5\r\n", {"a.bmp"}, {0}},
      {"signs and tabs", "a\t+5\r\nb  -0\r\nc 3junk\r\n", {"a", "b", "c"}, {5, 0, 3}},
      {"packed positions", "bar 799599599\r\npos 400300\r\n", {"bar", "pos"}, {799599599, 400300}},
      {"no CR LF after the last line", "a 1\r\nb 2", {"a", "b"}, {1, 2}},
      {"a lone LF stays inside the line", "a 1\nb 2\r\n", {"a"}, {1}},
      {"a comment-like name inside a line", "a //1\r\n", {"a"}, {0}},
      {"a whitespace-only line ends the table", "a 1\r\n  \r\nb 2\r\n", {"a"}, {1}},
      {"a line beginning with a blank ends the table", "a 1\r\n b 2\r\nc 3\r\n", {"a"}, {1}},
  };
  for (const Case& c : cases) {
    RecordingTable table;
    ASSERT_EQ(table.Load(Put("list.txt", c.script)), kTableOk) << c.what;
    EXPECT_EQ(Names(table), c.names) << c.what;
    EXPECT_EQ(Values(table), c.values) << c.what;
  }
}

TEST_F(ResourceTableTest, LineLengthLimit) {
  const std::string longest(kLayoutLineMax, 'n');
  RecordingTable table;
  // The limit does not count the CR LF: 255 characters plus the line end still load.
  ASSERT_EQ(table.Load(Put("ok.txt", "first 1\r\n" + longest + "\r\n")), kTableOk);
  EXPECT_EQ(Names(table), (std::vector<std::string>{"first", longest}));

  // One character more fails the whole load and keeps the old entries,
  // also when the long line is a comment.
  for (const std::string& tooLong : {longest + "n", "//" + longest}) {
    // The good line "x 1" comes before the bad one, so this also shows that nothing is taken over
    // from a script that fails halfway.
    EXPECT_EQ(table.Load(Put("long.txt", "x 1\r\n" + tooLong + "\r\n")), kTableLoadFailed);
    EXPECT_EQ(Names(table), (std::vector<std::string>{"first", longest}));
  }
  EXPECT_EQ(table.Load(tmp_.Program("missing.txt")), kTableLoadFailed);
  EXPECT_EQ(table.GetCount(), 2);
}

TEST_F(ResourceTableTest, ReloadReplacesUnlessRefused) {
  RecordingTable table;
  ASSERT_EQ(table.Load(Put("one.txt", "a 1\r\nb 2\r\n")), kTableOk);
  // Only slot 1 is made active, so the reload must unload that slot and leave slot 0 out of the
  // list.
  ASSERT_EQ(table.Acquire(1, kKeepLevel), 0);
  ASSERT_EQ(table.Load(Put("two.txt", "c 3\r\n")), kTableOk);
  EXPECT_EQ(table.unloads, std::vector<int>{1});  // the old slots are let go first
  EXPECT_EQ(Names(table), std::vector<std::string>{"c"});

  table.SetAllowReload(false);
  // A refused load also returns kTableOk, so only the unchanged names show that the script was not
  // taken.
  EXPECT_EQ(table.Load(Put("three.txt", "d 4\r\ne 5\r\n")), kTableOk);
  EXPECT_EQ(Names(table), std::vector<std::string>{"c"});
  const ResourceListEntry entries[] = {{"x", 1}, {nullptr, 0}};
  table.SetEntries(entries);
  EXPECT_EQ(Names(table), std::vector<std::string>{"c"});
}

TEST_F(ResourceTableTest, SetEntriesGivesEachSlotItsOwnLevel) {
  const ResourceListEntry entries[] = {{"a", 5}, {"b", 1}, {"c", 9}, {"", 7}, {"d", 2}};
  RecordingTable table;
  table.SetEntries(entries);
  ASSERT_EQ(table.GetCount(), 3);  // up to the empty name
  EXPECT_EQ(table.GetLevel(0), 5);
  EXPECT_EQ(table.GetLevel(1), 1);
  EXPECT_EQ(table.GetLevel(2), 9);
  for (int slot = 0; slot < 3; ++slot) table.Acquire(slot, kKeepLevel);
  // The limit is inclusive: of the levels 5, 1 and 9, the first two are at most 5, so slot 2 stays
  // active.
  table.UnloadByLevel(5);
  EXPECT_EQ(table.unloads, (std::vector<int>{0, 1}));
  EXPECT_TRUE(table.IsActive(2));
  // A null table counts as an empty one, which leaves no slots.
  table.SetEntries(nullptr);
  EXPECT_EQ(table.GetCount(), 0);
}

TEST_F(ResourceTableTest, AcquireLoadsOnceAndStoresTheLevel) {
  const ResourceListEntry entries[] = {{"a", 0}, {"b", 0}, {nullptr, 0}};
  RecordingTable table;
  table.SetEntries(entries);
  // A non-zero load result reaches the caller once. The slot is active all the same, so the second
  // Acquire returns 0 and does not call the hook again.
  table.loadResult = 4;
  EXPECT_EQ(table.Acquire(0, 3), 4);
  EXPECT_EQ(table.Acquire(0, kKeepLevel), 0);  // already active
  EXPECT_EQ(table.loads, std::vector<int>{0});
  EXPECT_EQ(table.GetLevel(0), 3);
  EXPECT_TRUE(table.IsActive(0));

  // Slot numbers outside the table are refused, never used.
  EXPECT_EQ(table.Acquire(2, 1), kTableNoSuchSlot);
  EXPECT_EQ(table.Acquire(-1, 1), kTableNoSuchSlot);
  table.Unload(7);
  // The range is cut down to slots 0 and 1. Slot 1 was never acquired, so only slot 0 is unloaded.
  table.UnloadRangeByLevel(-5, 100, kAllLevels);
  EXPECT_EQ(table.unloads, std::vector<int>{0});
  table.loadResult = 0;
  EXPECT_EQ(table.Acquire(0, 1), 0);  // loads again after the unload
  EXPECT_EQ(table.loads, (std::vector<int>{0, 0}));
  table.UnloadRangeByLevel(1, 2, kAllLevels);  // slot 1 is not active
  EXPECT_EQ(table.unloads, std::vector<int>{0});
}

TEST_F(ResourceTableTest, UnloadByAgeDropsSlotsNotFetchedSince) {
  const ResourceListEntry entries[] = {{"a", 0}, {"b", 0}, {"c", 0}, {nullptr, 0}};
  RecordingTable table;
  table.SetEntries(entries);
  for (int slot = 0; slot < 3; ++slot) table.Acquire(slot, 0);
  table.Tick();
  table.Tick();
  // Two ticks brought all ages to 2. This sets slot 1 back to 0, and the next tick makes the ages
  // 3, 1 and 3, so UnloadByAge(3) takes slots 0 and 2.
  table.Acquire(1, 0);  // a use with a level resets the age
  table.Tick();
  EXPECT_EQ(table.GetAge(0), 3);
  EXPECT_EQ(table.GetAge(1), 1);
  table.UnloadByAge(3);
  EXPECT_EQ(table.unloads, (std::vector<int>{0, 2}));
  EXPECT_TRUE(table.IsActive(1));
  EXPECT_EQ(table.GetAge(0), 0);
  // An age limit of 0 fits every slot, but slots 0 and 2 are already inactive and their hook must
  // not run twice.
  table.UnloadRangeByAge(0, 3, 0);
  EXPECT_EQ(table.unloads, (std::vector<int>{0, 2, 1}));
}

TEST(ResourceTablePaths, ALayoutScriptIsFoundUnderTheBaseDirectory) {
  ScopedBaseFolder folders;
  folders.Put("Vask/y/title/title.txt", "logo 1\r\n");
  RecordingTable table;
  ASSERT_EQ(table.Load("Vask/y/title/title.txt"), kTableOk);
  EXPECT_EQ(table.GetCount(), 1);
}

TEST(ResourceTableIndexMap, DefaultMapIsSharedAndReplaceable) {
  RecordingTable table;
  CLinkedPtr<CSlotIndexMap> original = table.GetIndexMap();
  ASSERT_TRUE(original);
  int slot = 4;
  original->Map(slot);
  EXPECT_EQ(slot, 4);
  CLinkedPtr<CSlotIndexMap> other(new CSlotIndexMap);
  table.SetIndexMap(other);
  EXPECT_EQ(table.GetIndexMap().Get(), other.Get());
}

}  // namespace

// The start's check of a layout script: every way a script the game installs
// can be damaged (emptied, cut inside a line, random bytes, a line too long
// for the loader, bytes of another kind of file), and the scripts it must
// pass (every form the game's own scripts take).
TEST(LayoutScriptCheck, ADamagedScriptIsFoundAndAnInstalledOnePasses) {
  std::string random(600, '\0');
  unsigned seed = 7;
  // The fixed seed gives the same bytes on each run. The shift takes higher bits of the
  // generator's state, because its low bits repeat after short periods. Unsigned arithmetic wraps
  // without undefined behaviour.
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* name;
    std::string bytes;
    const char* fault;  // the start of the words, "" for a sound script
  };
  const Case cases[] = {
      {"entries with and without numbers", "title_0.bmp\r\ntitle_1.bmp 7\r\nback.bmp -12 x\r\n", ""},
      {"comments, empty lines and tabs", "// the title\r\n\r\nlogo.bmp\t400300\r\n", ""},
      {"a double-byte name", "\x83\x5e\x83\x43\x83\x67\x83\x8b.bmp 1\r\n", ""},
      {"emptied", "", "it holds no entry"},
      {"comments alone", "// nothing\r\n\r\n", "it holds no entry"},
      {"cut inside its last line", "title_0.bmp\r\ntitle_1.b", "it ends inside line 2: cut short"},
      {"random bytes", random, "line 1 holds"},
      {"a line too long for the loader", std::string(256, 'a') + "\r\n", "line 1 holds 256 characters, at most 255"},
      {"a picture's bytes", std::string("BM\x36\x10\0\0", 6) + "\r\n", "line 1 holds a control character"},
      {"lines ended by LF alone", "title_0.bmp\ntitle_1.bmp\n", "line 1 holds a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string fault = LayoutScriptFault(c.bytes);
    if (c.fault[0] == '\0') {
      EXPECT_EQ(fault, "");
    } else {
      EXPECT_TRUE(fault.starts_with(c.fault)) << fault;
    }
  }
}

// The same through the file, as the start reads it: missing, too large for
// the loader (named with its size), damaged, sound.
TEST_F(ResourceTableTest, TheCheckOfAScriptFileSaysWhatIsWrongWithIt) {
  EXPECT_EQ(CheckLayoutScriptFile(Put("sound.txt", "a.bmp 1\r\n")).result, LayoutScriptCheck::kSound);
  const LayoutScriptCheck missing = CheckLayoutScriptFile(tmp_.Program("none.txt"));
  EXPECT_EQ(missing.result, LayoutScriptCheck::kMissing);
  EXPECT_EQ(missing.what, "missing");
  const LayoutScriptCheck cut = CheckLayoutScriptFile(Put("cut.txt", "a.bmp 1\r\nb.b"));
  EXPECT_EQ(cut.result, LayoutScriptCheck::kDamaged);
  EXPECT_EQ(cut.what, "damaged: it ends inside line 2: cut short");
  const std::string large = Put("large.txt", "a.bmp 1\r\n");
  // Grows the small file to 1,073,741,824 bytes without writing that much content from the test.
  // The standard library needs the host's form of the path, not the program's.
  std::filesystem::resize_file(*os::ToHostPath(large), std::uint64_t{1} << 30);
  const LayoutScriptCheck tooLarge = CheckLayoutScriptFile(large);
  EXPECT_EQ(tooLarge.result, LayoutScriptCheck::kTooLarge);
  EXPECT_EQ(tooLarge.what, "too large: 1073741824 bytes, at most " + std::to_string(kLayoutScriptMaxBytes));
}
