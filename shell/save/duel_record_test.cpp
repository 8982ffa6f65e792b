/*
 * Checks the level and streak rules at two depths. The DuelRecord tests query the thresholds, or
 * set the global save block with Begin, call ApplyDuelResult and read the block back, with no file
 * involved. The DuelRecordFileTest cases write a system file into a temporary folder and go
 * through RecordDuelResult, so reloading and saving are covered too. The save block is global and
 * outlives a test, which is why Begin resets it.
 */
#include "shell/save/duel_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/os/fake/child_process.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/data_codec.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_block.h"
#include "shell/save/save_files.h"
#include "shell/save/system_file.h"

namespace {

constexpr int kWon = 1, kLost = 2, kDrawn = 3;

DuelResultRecord Decided(int result) { return {.result = result, .matchDecided = true}; }

struct Start {
  int level;
  int fullMode;
  std::uint8_t last;
  std::uint8_t streak;
};

// The reset comes first so that counts left by an earlier test cannot leak in. Only the low byte
// of the level is kept, so -3 and 253 store the same value.
void Begin(const Start& s) {
  ResetSaveBlock();
  g_SaveBlock.cpu_level() = static_cast<std::uint8_t>(s.level);
  g_SaveBlock.full_mode() = static_cast<std::uint8_t>(s.fullMode);
  g_SaveBlock.last_result() = s.last;
  g_SaveBlock.result_streak() = s.streak;
}

TEST(DuelRecord, TheThresholdTable) {
  // A second copy of the tables: a threshold changed in the code has to be changed here too.
  const int rise[] = {3, 4, 5, 5, 5, 6, 6, 7, 0};
  const int fall[] = {0, 3, 4, 4, 4, 4, 3, 2, 2};
  for (int level = 1; level <= 9; ++level) {
    EXPECT_EQ(duel_record::RiseThreshold(level), rise[level - 1]) << level;
    EXPECT_EQ(duel_record::FallThreshold(level), fall[level - 1]) << level;
  }
  EXPECT_EQ(duel_record::RiseThreshold(-4), 3) << "clamped to 1";
  EXPECT_EQ(duel_record::FallThreshold(40), 2) << "clamped to 9";
}

// (start, the duels one after another) -> level, streak and last result.
TEST(DuelRecord, LevelsAndStreaks) {
  struct Case {
    const char* name;
    Start start;
    std::vector<DuelResultRecord> duels;
    int level;
    int streak;
    int last;
  };
  // Each row gives the start as level, full mode, last result and streak. For example {5, 1, 1, 5}
  // has effective level 5 + 2 = 7; the win makes the streak 6, which meets the rise threshold 6,
  // so 7 - 2 + 1 = 6 is stored and the streak returns to 0. {12, 0, 2, 1} is clamped to 9; the
  // loss makes the streak 2, which meets the fall threshold 2, so 8 is stored.
  const Case cases[] = {
      {"three wins at level 1 raise it to 2", {1, 0, 0, 0}, {Decided(kWon), Decided(kWon), Decided(kWon)}, 2, 0, 1},
      {"two wins are not enough", {1, 0, 0, 0}, {Decided(kWon), Decided(kWon)}, 1, 2, 1},
      {"a draw after two losses continues the streak at 3 and lowers level 2", {2, 0, 2, 2}, {Decided(kDrawn)}, 1, 0,
       2},
      {"a draw after two losses at level 3 (threshold 4)", {3, 0, 2, 2}, {Decided(kDrawn)}, 3, 3, 2},
      {"level 7 stays without full mode", {7, 0, 1, 20}, {Decided(kWon)}, 7, 21, 1},
      {"full mode rises from 7 (level 5 stored)", {5, 1, 1, 5}, {Decided(kWon)}, 6, 0, 1},
      {"full mode stops at 9", {7, 1, 1, 30}, {Decided(kWon)}, 7, 31, 1},
      {"full mode never falls below 3", {1, 1, 2, 9}, {Decided(kLost)}, 1, 10, 2},
      {"level 1 never falls", {1, 0, 2, 9}, {Decided(kLost)}, 1, 10, 2},
      {"a win after losses starts a new streak", {4, 0, 2, 3}, {Decided(kWon)}, 4, 1, 1},
      {"an undecided match moves no level", {1, 0, 1, 2}, {{.result = kWon}}, 1, 3, 1},
      {"a stored level out of range is clamped first", {static_cast<std::uint8_t>(-3), 0, 1, 2}, {Decided(kWon)}, 2,
       0, 1},
      {"a stored level above 9 falls from 9", {12, 0, 2, 1}, {Decided(kLost)}, 8, 0, 2},
      {"a surrender after a win streak only resets the streak", {3, 0, 1, 4}, {{.result = kLost, .surrendered = true,
                                                                                .matchDecided = true}},
       3, 0, 1},
      {"a surrender after losses changes nothing", {3, 0, 2, 3}, {{.result = kLost, .surrendered = true,
                                                                     .matchDecided = true}},
       3, 3, 2},
      {"the streak stops at 255", {9, 0, 1, 255}, {{.result = kWon}}, 9, 255, 1},
  };
  for (const Case& c : cases) {
    Begin(c.start);
    for (const DuelResultRecord& duel : c.duels) ApplyDuelResult(duel);
    // Compared as a signed byte, the way EffectiveLevel reads it.
    EXPECT_EQ(static_cast<std::int8_t>(g_SaveBlock.cpu_level()), c.level) << c.name;
    EXPECT_EQ(g_SaveBlock.result_streak(), c.streak) << c.name;
    EXPECT_EQ(g_SaveBlock.last_result(), c.last) << c.name;
  }
}

TEST(DuelRecord, ResultsAreCountedForTheCharacterButNotASurrender) {
  Begin({1, 0, 0, 0});
  ApplyDuelResult({.result = kWon, .character = 2});
  ApplyDuelResult({.result = kLost, .character = 2});
  ApplyDuelResult({.result = kLost, .character = 2});
  ApplyDuelResult({.result = kDrawn, .character = 1});
  ApplyDuelResult({.result = kLost, .surrendered = true, .character = 2});
  // The counts share one word: wins from bit 0, losses from bit 11, draws from bit 22. One win and
  // two losses give 1 + 2 * 2048 = 4097; had the surrender been counted, the losses would be 3.
  EXPECT_EQ(g_SaveBlock.result_counts(2), 1u | 2u << 11);
  EXPECT_EQ(g_SaveBlock.result_counts(1), 1u << 22);
  EXPECT_EQ(g_SaveBlock.result_counts(0), 0u);
}

// Through the system file: under the mutex, reloaded, saved; a LAN duel
// records nothing.
class DuelRecordFileTest : public ::testing::Test {
 protected:
  // The identity is loaded and the three globals are set before SaveSystemFile, which writes the
  // state the tests start from: level 1 with two wins in a row, one short of the threshold 3.
  void SetUp() override {
    ASSERT_EQ(identity_.Load(), kIdentityOk);
    file_.SetPath(folder_.Program("system.dat"));
    g_SystemFile = &file_;
    g_InstallIdentity = &identity_;
    g_DataCodec = &codec_;
    Begin({1, 0, 1, 2});
    g_SaveBlock.progress_initialised() = 1;
    ASSERT_EQ(SaveSystemFile(), 0);
  }
  // The globals point at members of the fixture, which are destroyed after each test, so they must
  // not keep those addresses.
  void TearDown() override {
    g_SystemFile = nullptr;
    g_InstallIdentity = nullptr;
    g_DataCodec = nullptr;
  }
  std::vector<std::uint8_t> File() {
    std::vector<std::uint8_t> bytes;
    // EXPECT rather than ASSERT, because a fatal gtest assertion needs a function that returns
    // void.
    EXPECT_EQ(ReadSaveFile(file_.path(), 1 << 20, bytes), kSaveFileOk);
    return bytes;
  }

  // The order of these members matters: they are constructed from top to bottom, and the later
  // ones take the folder, store, registry, codec and identity declared above them.
  os::ScopedRuntimeFolder locks_;
  os::ScopedTempFolder folder_;
  os::SettingsStore settings_{folder_.Host("settings")};
  RegistryStore registry_{settings_};
  CDataCodec codec_;
  CInstallIdentity identity_{registry_, codec_};
  SystemFile file_{codec_, identity_};
};

TEST_F(DuelRecordFileTest, ALanDuelRecordsNothing) {
  const auto before = File();
  g_SaveBlock.result_streak() = 77;  // in memory only: a record would reload it
  const DuelRecordOutcome outcome = RecordDuelResult({.result = kWon, .lanDuel = true, .matchDecided = true});
  EXPECT_FALSE(outcome.recorded);
  EXPECT_EQ(File(), before);
  EXPECT_EQ(g_SaveBlock.result_streak(), 77);
}

TEST_F(DuelRecordFileTest, ARecordReloadsAppliesAndSaves) {
  g_SaveBlock.result_streak() = 77;  // not saved: the reload takes the file's 2
  // The saved streak 2 becomes 3 with this win and meets the threshold of level 1, so the level
  // goes to 2 and the streak to 0.
  const DuelRecordOutcome outcome = RecordDuelResult(Decided(kWon));
  EXPECT_TRUE(outcome.recorded);
  EXPECT_FALSE(outcome.levelWasAtTop);
  EXPECT_EQ(g_SaveBlock.cpu_level(), 2);
  // Wipes the block in memory, so that the values checked below have to come from the file.
  ResetSaveBlock();
  ASSERT_EQ(ReloadSystemFile(), 0);
  EXPECT_EQ(g_SaveBlock.cpu_level(), 2);
  EXPECT_EQ(g_SaveBlock.result_streak(), 0);
  EXPECT_EQ(g_SaveBlock.result_counts(0), 1u);
}

TEST_F(DuelRecordFileTest, TheOutcomeTellsWhetherTheLevelStoodAtItsTop) {
  const struct {
    int level, fullMode;
    // A stored 7 in full mode is effective 9 and at the top, while 6 gives 8 and is not. A stored
    // 9 without full mode is past the top of 7 and still counts as at the top.
    bool atTop;
  } cases[] = {{7, 0, true}, {6, 0, false}, {7, 1, true}, {6, 1, false}, {9, 0, true}};
  for (const auto& c : cases) {
    g_SaveBlock.cpu_level() = static_cast<std::uint8_t>(c.level);
    g_SaveBlock.full_mode() = static_cast<std::uint8_t>(c.fullMode);
    // RecordDuelResult reloads the file, so a level set only in memory would be lost.
    ASSERT_EQ(SaveSystemFile(), 0);
    EXPECT_EQ(RecordDuelResult(Decided(kWon)).levelWasAtTop, c.atTop) << c.level << " " << c.fullMode;
  }
}

}  // namespace
