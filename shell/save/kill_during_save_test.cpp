// Every save the player's progress goes through, killed at a random moment
// while it writes: what stands afterwards is the old file or the new one,
// whole, never neither. The saves: a change of the options (a reload-modify-
// save of the system file), a duel's result (the same through the duel
// record) and the player's own deck file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "platform/os/fake/child_process.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/duel_record.h"
#include "shell/save/save_installation.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;

constexpr const char* kFolderVariable = "ZANTRI_TEST_KILL_FOLDER";
constexpr const char* kSaveVariable = "ZANTRI_TEST_KILL_SAVE";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The deck of the n-th write: 1 to 80 main cards, so that the file's length
// changes from one write to the next.
DeckRecord NthDeck(int n) {
  DeckRecord deck;
  deck.main_count = static_cast<std::uint16_t>(1 + n % 80);
  for (std::uint16_t i = 0; i < deck.main_count; ++i) deck.main[i] = i % 2 == 0 ? kIndex34 : kIndex57;
  return deck;
}

// A running game that saves one way without end until it is killed.
TEST(KillDuringSaveChild, DISABLED_SaveUntilKilled) {
  const std::string folder = Env(kFolderVariable);
  const std::string save = Env(kSaveVariable);
  Installation game(os::SettingsStore::DefaultPath(), folder);
  if (game.loaded != kIdentityOk || game.file.LoadOwn() != 0) return os::ReportToParent("no start");
  TestCards cards;
  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);
  for (int i = 0; i < 200000; ++i) {
    int result = 0;
    if (save == "options") {
      result = ReloadModifySave([i](SaveBlock& block) {
        block.set_sound_volume(static_cast<std::uint16_t>(i % 256));
        block.set_cards_obtained(static_cast<std::uint16_t>(block.cards_obtained() + 1));
      });
    } else if (save == "duel result") {
      result = RecordDuelResult({.result = 1, .matchDecided = true}).recorded ? 0 : 1;
    } else {
      slots[0] = NthDeck(i);
      result = archive.WriteOwnDeckFile(folder + "\\deck.vdc", game.identity.identity());
    }
    if (result != 0) return os::ReportToParent("failed");
    if (i == 2) os::ReportToParent("saving");
  }
}

TEST(KillDuringSave, EverySaveLeavesTheOldOrTheNewFileWhole) {
  os::ScopedRuntimeFolder locks;
  os::ScopedTempFolder folder;
  Installation own(folder.Host("settings"), folder.programPath());
  ASSERT_EQ(own.loaded, kIdentityOk);
  ResetSaveBlock();
  g_SaveBlock.progress_initialised() = 1;
  ASSERT_EQ(SaveSystemFile(), 0);
  TestCards cards;
  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);
  slots[0] = NthDeck(0);
  ASSERT_EQ(archive.WriteOwnDeckFile(folder.Program("deck.vdc"), own.identity.identity()), 0);

  // What a save has made so far: it only grows.
  const auto progress = [&](const std::string& save) -> int {
    if (save == "options") return g_SaveBlock.cards_obtained();
    if (save == "duel result") return static_cast<int>(g_SaveBlock.result_counts(0) & 2047);
    return 0;
  };
  std::mt19937 random(std::random_device{}());
  for (const std::string save : {"options", "duel result", "deck"}) {
    int lastSeen = -1;
    for (int round = 0; round < 20; ++round) {
      const int delay = std::uniform_int_distribution<int>(0, 6000)(random);
      {
        os::ChildProcess game("KillDuringSaveChild.DISABLED_SaveUntilKilled",
                              {"ZANTRI_SETTINGS_FILE=" + folder.Host("settings"),
                               std::string(kFolderVariable) + "=" + folder.programPath(),
                               std::string(kSaveVariable) + "=" + save});
        ASSERT_EQ(game.ReadLine(), "saving") << save << ", round " << round;
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        game.Kill();
        game.Wait();
      }
      SCOPED_TRACE(save + ", round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " us");
      ASSERT_EQ(own.file.LoadOwn(), 0) << "the system file is the old image or the new one, whole";
      ASSERT_TRUE(IsSaveBlockValid());
      EXPECT_GE(progress(save), lastSeen);
      lastSeen = progress(save);
      slots[0] = {};
      ASSERT_EQ(archive.ReadDeckFile(SaveArchive::kLocalDeck, folder.Program("deck.vdc"), false,
                                     own.identity.identity()),
                0)
          << "the deck file is the old deck or the new one, whole";
      const DeckRecord read = slots[0];
      EXPECT_EQ(read, NthDeck(read.main_count - 1)) << "a deck some write wrote";
    }
  }
}

}  // namespace
