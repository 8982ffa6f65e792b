// Every save the player's progress goes through, killed at a random moment
// while it writes: what stands afterwards is the old file or the new one,
// whole, never neither. The saves: a change of the options (a reload-modify-
// save of the system file), a duel's result (the same through the duel
// record), the player's own deck file, an exported deck, a saved replay and
// the settings (the LAN names).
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
    } else if (save == "deck") {
      slots[0] = NthDeck(i);
      result = archive.WriteOwnDeckFile(folder + "\\deck.vdc", game.identity.identity());
    } else if (save == "exported deck") {
      slots[0] = NthDeck(i);
      result = archive.WriteDeckFile(SaveArchive::kLocalDeck, folder + "\\export.vdc", game.identity.identity());
    } else if (save == "replay") {
      slots = {NthDeck(i), NthDeck(i + 1)};
      archive.AppendReplayRecord({static_cast<std::uint16_t>(i), 1, 2, 3});
      result = archive.WriteReplayFile(folder + "\\duel.vdr", game.identity.identity(), ReplayHeader{});
    } else {
      result = static_cast<int>(game.registry.WriteString(kRegistrySystemKey, kRegPlayerName, "Player " + std::to_string(i)));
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
  slots = {NthDeck(0), NthDeck(1)};
  ASSERT_EQ(archive.WriteOwnDeckFile(folder.Program("deck.vdc"), own.identity.identity()), 0);
  ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, folder.Program("export.vdc"), own.identity.identity()), 0);
  ASSERT_EQ(archive.WriteReplayFile(folder.Program("duel.vdr"), own.identity.identity(), ReplayHeader{}), 0);
  ASSERT_EQ(own.registry.WriteString(kRegistrySystemKey, kRegPlayerName, "Player 0"), os::kSettingsOk);

  // A deck file some write wrote, whole.
  const auto wholeDeck = [&](const std::string& name) {
    slots[0] = {};
    if (archive.ReadDeckFile(SaveArchive::kLocalDeck, folder.Program(name), true, own.identity.identity()) != 0) {
      return false;
    }
    return slots[0] == NthDeck(slots[0].main_count - 1);
  };

  // What a save has made so far: it only grows.
  const auto progress = [&](const std::string& save) -> int {
    if (save == "options") return g_SaveBlock.cards_obtained();
    if (save == "duel result") return static_cast<int>(g_SaveBlock.result_counts(0) & 2047);
    return 0;
  };
  std::mt19937 random(std::random_device{}());
  for (const std::string save : {"options", "duel result", "deck", "exported deck", "replay", "settings"}) {
    int lastSeen = -1;
    for (int round = 0; round < 12; ++round) {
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
      EXPECT_TRUE(wholeDeck("deck.vdc")) << "the own deck is the old deck or the new one, whole";
      EXPECT_TRUE(wholeDeck("export.vdc")) << "the exported deck too";
      ReplayHeader header;
      ASSERT_EQ(archive.ReadReplayFile(folder.Program("duel.vdr"), true, own.identity.identity(), header), 0)
          << "the replay is the old one or the new one, whole";
      const std::size_t records = archive.ReplayLog().size();
      EXPECT_EQ(slots[0], NthDeck(static_cast<int>(records) - 1 + (records == 0 ? 1 : 0)));
      std::string name;
      ASSERT_EQ(own.registry.ReadString(kRegistrySystemKey, kRegPlayerName, name), os::kSettingsOk)
          << "the settings are the old ones or the new ones, whole";
      EXPECT_TRUE(name.starts_with("Player ")) << name;
      CInstallIdentity identity(own.registry, own.codec);
      EXPECT_EQ(identity.Read(), kIdentityOk);
      EXPECT_EQ(identity.identity(), own.identity.identity()) << "the installation record stays";
    }
  }
}

}  // namespace
