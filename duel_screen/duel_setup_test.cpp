/*
 * Checks SetupDuel mode by mode against real deck and replay files, then the CPU deck picker and
 * the LAN name lookup. The fixture wires one DuelSetupContext to its own archive, slots, record
 * and generator, with a fixed time, seed and side draw so that results can be foretold. The tests
 * first put stale or cleared values into the slots, log or record, so that what they find
 * afterwards must come from the call. They need the built data tree for the card database and the
 * CPU decks.
 */
#include "duel_screen/duel_setup.h"

#include <gtest/gtest.h>

#include <set>

#include "display/testing/generated_data.h"
#include "engine/cards/card_db.h"
#include "engine/state/card_db_lookup.h"
#include "platform/app/random.h"
#include "platform/files/file_finder.h"
#include "platform/os/fake/temp_folder.h"
#include "shell/save/save_test_fixture.h"

namespace duel_screen {
namespace {

using engine::DeckSlot;

// The numbers repeat after 20 cards, so DeckOf(40, 30) holds 30 to 49 twice each. Tests tell decks
// apart by the first number.
DeckSlot DeckOf(int count, std::uint16_t first) {
  DeckSlot deck;
  for (int i = 0; i < count; ++i) deck.main[static_cast<std::size_t>(deck.main_count++)] = static_cast<std::uint16_t>(first + i % 20);
  return deck;
}

// The archive is built over cards, rules and slots, so those members must stay declared before it.
// The context holds pointers to fixture members and is filled only in SetUp, once they all exist.
class SetupDuelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(picturetest::GeneratedDataFolder().empty()) << "the built data tree is missing";
    ASSERT_TRUE(::card_db_load_language(1));
    rules.starter = DeckOf(40, 30);
    random.Seed(99);
    context.archive = &archive;
    context.slots = &slots;
    context.setup = &setup;
    context.ownStamp = save_test::kOwnStamp;
    context.ownDeckPath = tmp.Program("deck.vdc");
    context.editionVersion = 1300;
    context.nowSeconds = 123456;
    // The lambda reads sideDraw when it is called, so a test can change the draw after SetUp.
    context.randBelow = [this](int n) { return sideDraw % n; };
    context.cpuLevel = 3;
    context.random = &random;
  }

  // Writes a deck into a file through slot 0.
  void WriteOwnDeck(const DeckSlot& deck, const std::string& path, const InstallStamp& stamp = save_test::kOwnStamp) {
    slots[0] = deck;
    ASSERT_EQ(archive.WriteDeckFile(SaveArchive::kLocalDeck, path, stamp), 0);
    slots = {};
  }

  picturetest::ScopedDataBaseDirectory base;
  os::ScopedTempFolder tmp;
  engine::DatabaseCardLookup cards;
  save_test::FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive{cards, rules, slots};
  engine::DuelSetupRecord setup;
  Mt19937 random;
  int sideDraw = 1;
  DuelSetupContext context;
};

TEST_F(SetupDuelTest, ASingleDuelLoadsTheOwnDeckAndTheCpuDeck) {
  const DeckSlot own = DeckOf(40, 50);
  WriteOwnDeck(own, context.ownDeckPath);
  // One record goes into the log so that the empty log checked below shows that SetupDuel reset
  // the archive.
  archive.AppendReplayRecord({});
  for (int mode : {engine::SETUP_SINGLE, engine::SETUP_MATCH}) {
    // A stale count of 3 shows that both modes start the match record afresh at duel 1.
    setup.match.duel_count = 3;
    ASSERT_EQ(SetupDuel(context, mode, "Vask/y/file/CPU_003.vdc"), 0) << mode;
    EXPECT_EQ(setup.mode, mode);
    EXPECT_EQ(setup.local_side, 1);
    EXPECT_EQ(setup.seed, 123456u);
    EXPECT_EQ(setup.version, 1300);
    EXPECT_EQ(setup.match, (engine::MatchRecord{engine::MATCH_NONE, {}, 1}));
    EXPECT_EQ(slots[0].main_count, 40);
    EXPECT_EQ(slots[0].main, own.main);
    EXPECT_GE(slots[1].main_count, 40) << "the CPU deck";
    EXPECT_TRUE(archive.ReplayLog().empty());
  }
}

TEST_F(SetupDuelTest, FailuresAnswerTheFileOperationsCode) {
  // Ten cards break the deck rules, so the failure comes from the own deck although the CPU deck
  // exists.
  WriteOwnDeck(DeckOf(10, 50), context.ownDeckPath);
  EXPECT_EQ(SetupDuel(context, engine::SETUP_SINGLE, "Vask/y/file/CPU_003.vdc"), ERR_DECK_RULES)
      << "an own deck of ten cards";
  EXPECT_EQ(slots[1].main_count, 0) << "the opponent's deck is not read after the own deck failed";

  WriteOwnDeck(DeckOf(40, 50), context.ownDeckPath);
  // Now the own deck loads and only the opponent's file is missing, so slot 0 is filled in spite
  // of the error.
  EXPECT_NE(SetupDuel(context, engine::SETUP_SINGLE, tmp.Program("missing.vdc")), 0);
  EXPECT_EQ(slots[0].main_count, 40);

  EXPECT_NE(SetupDuel(context, engine::SETUP_REPLAY_FILE, tmp.Program("missing.vdr")), 0);
  EXPECT_EQ(setup.mode, engine::SETUP_REPLAY_FILE);

  // The record is cleared so that a seed of 0 proves setup_duel did not run for mode 9.
  setup = {};
  EXPECT_EQ(SetupDuel(context, 9, ""), 0) << "a mode above 7 does nothing else";
  EXPECT_EQ(setup.mode, 9);
  EXPECT_EQ(setup.version, 1300);
  EXPECT_EQ(setup.seed, 0u);
}

TEST_F(SetupDuelTest, TheNextDuelOfAMatchKeepsTheDecks) {
  slots[0] = DeckOf(40, 60);
  slots[1] = DeckOf(40, 70);
  const DeckSlots before = slots;
  setup.mode = engine::SETUP_MATCH;
  // One duel is already decided. The call must raise duel_count from 1 to 2, keep both decks and
  // leave the mode reading SETUP_MATCH, not the next-round value passed in.
  setup.match = {engine::MATCH_NONE, {1, 0, 0}, 1};
  ASSERT_EQ(SetupDuel(context, engine::SETUP_MATCH_NEXT_ROUND, ""), 0);
  EXPECT_EQ(setup.mode, engine::SETUP_MATCH);
  EXPECT_EQ(setup.match.duel_count, 2);
  EXPECT_EQ(slots, before);
}

TEST_F(SetupDuelTest, ALanDuelTakesTheSideFromTheHostAndKeepsAForeignSystemFilesDeck) {
  WriteOwnDeck(DeckOf(40, 50), context.ownDeckPath);
  context.lanHost = true;
  ASSERT_EQ(SetupDuel(context, engine::SETUP_LAN, ""), 0);
  EXPECT_EQ(setup.local_side, 1);
  EXPECT_EQ(slots[0].main[0], 50);

  context.lanHost = false;
  context.systemFileForeign = true;
  // The deck file still starts with card 50, so finding 80 in slot 0 shows that the file was not
  // loaded.
  slots[0] = DeckOf(40, 80);
  ASSERT_EQ(SetupDuel(context, engine::SETUP_LAN, ""), 0);
  EXPECT_EQ(setup.local_side, 0);
  EXPECT_EQ(slots[0].main[0], 80) << "the deck in slot 0 is used unchanged";
}

TEST_F(SetupDuelTest, AReplayGivesTheDecksSidesSeedAndVersion) {
  slots[0] = DeckOf(40, 90);
  slots[1] = DeckOf(40, 100);
  archive.AppendReplayRecord({1, 2, 3, 4});
  const std::string path = tmp.Program("duel.vdr");
  // The foreign stamp tests that replays of other installations are accepted. Seed 777 differs
  // from the context's 123456, so it can only come from the header.
  ASSERT_EQ(archive.WriteReplayFile(path, save_test::kForeignStamp, ReplayHeader{1300, 1, 0, 777}), 0);
  slots = {};
  archive.Reset();
  for (int mode : {engine::SETUP_REPLAY_FILE, engine::SETUP_REPLAY_5, engine::SETUP_TUTORIAL}) {
    ASSERT_EQ(SetupDuel(context, mode, path), 0) << "another installation's replay plays too";
    EXPECT_EQ(setup.mode, mode);
    EXPECT_EQ(setup.version, 1300);
    EXPECT_EQ(setup.local_side, 1);
    EXPECT_EQ(setup.first_player, 0);
    EXPECT_EQ(setup.seed, 777u);
    // The size stays 1 over all three passes, so each read replaces the log and does not append to
    // it.
    EXPECT_EQ(archive.ReplayLog().size(), 1u);
    EXPECT_TRUE(archive.IsPlayback());
    // The sum 90 + 100 = 190 holds whichever slot each deck lands in.
    EXPECT_EQ(slots[0].main[0] + slots[1].main[0], 190);
  }
}

TEST_F(SetupDuelTest, TwoCpuSidesTakeARandomCpuDeckAndDrawTheSides) {
  // A copy of the generator foretells the deck without using up the draw that SetupDuel is about
  // to make.
  Mt19937 copy = random;
  const std::string first = GetCpuDeckPath(context.cpuLevel, 0, copy);
  sideDraw = 1;
  ASSERT_EQ(SetupDuel(context, engine::SETUP_TWO_CPU, "Vask/y/file/CPU_020.vdc"), 0);
  EXPECT_EQ(setup.local_side, 1);
  EXPECT_EQ(setup.first_player, 1);
  EXPECT_EQ(setup.seed, 123456u);
  DeckSlots expected{};
  // A second archive over its own slots reads the expected decks without disturbing the slots
  // under test. It reads into the opponent's slot, hence expected[1] in both comparisons.
  SaveArchive reader(cards, rules, expected);
  ASSERT_EQ(reader.ReadDeckFile(SaveArchive::kOpponentDeck, first, false, save_test::kOwnStamp), 0);
  EXPECT_EQ(slots[0], expected[1]) << first;
  ASSERT_EQ(reader.ReadDeckFile(SaveArchive::kOpponentDeck, "Vask/y/file/CPU_020.vdc", false, save_test::kOwnStamp), 0);
  EXPECT_EQ(slots[1], expected[1]);

  // The second deck missing: slot 0 still holds a copy of the first.
  slots = {};
  // SetupDuel has advanced the generator by one draw, so the copy is taken again.
  copy = random;
  const std::string next = GetCpuDeckPath(context.cpuLevel, 0, copy);
  EXPECT_NE(SetupDuel(context, engine::SETUP_TWO_CPU, tmp.Program("missing.vdc")), 0);
  ASSERT_EQ(reader.ReadDeckFile(SaveArchive::kOpponentDeck, next, false, save_test::kOwnStamp), 0);
  EXPECT_EQ(slots[0], expected[1]);
}

TEST(GetCpuDeckPath, EveryLevelAndModeNamesABuiltDeckOfItsRow) {
  ASSERT_FALSE(picturetest::GeneratedDataFolder().empty());
  picturetest::ScopedDataBaseDirectory base;
  Mt19937 random;
  random.Seed(7);
  std::set<std::string> seen;
  for (int full = 0; full <= 1; ++full) {
    for (int level = 0; level <= 9; ++level) {
      std::set<std::string> answers;
      // Sixty draws from a fixed seed are enough to meet all five decks of a row, and the outcome
      // repeats on each run.
      for (int draw = 0; draw < 60; ++draw) answers.insert(GetCpuDeckPath(level, full, random));
      for (const std::string& path : answers) {
        EXPECT_TRUE(CFileFinder::FileExists(path)) << path;
        seen.insert(path);
      }
      if (full == 0) {
        EXPECT_EQ(answers.size(), 5u) << "five decks a level";
        // The numbers are padded to three digits, so the first path in the sorted set is the
        // lowest deck. Levels 0 and 9 check the clamping to 1 and 7.
        const std::string lowest = level <= 1 ? "Vask/y/file/CPU_000.vdc" : level >= 7 ? "Vask/y/file/CPU_025.vdc" : "";
        if (!lowest.empty()) {
          EXPECT_EQ(*answers.begin(), lowest) << "level " << level;
        }
      } else {
        // Full mode 1 adds 2 to the level, so level 0 gives 2, raised to 3, and level 9 gives 11,
        // lowered to 9. The 17 characters compared below are the 16 of the folder and prefix plus
        // this one digit.
        const int effective = std::clamp(level + 2, 3, 9);
        for (const std::string& path : answers)
          EXPECT_EQ(path.substr(0, 17), "Vask/y/file/FUL_" + std::to_string(effective)) << "level " << level;
      }
    }
  }
  // Neighbouring rows share decks: the CPU rows cover 0 to 4, 10 to 15 and 20 to 29, which makes 5
  // + 6 + 10 = 21.
  EXPECT_EQ(seen.size(), 21u + 41u) << "every CPU deck and every full deck";
}

// Indexes on both sides of the valid range must give an empty name and not read outside the array.
TEST(GetLanPlayerName, AnswersTheNameOrNothing) {
  const LanPlayerNames names = {"Tavi", ""};
  EXPECT_EQ(GetLanPlayerName(names, 0), "Tavi");
  EXPECT_EQ(GetLanPlayerName(names, 1), "") << "never filled";
  EXPECT_EQ(GetLanPlayerName(names, 2), "");
  EXPECT_EQ(GetLanPlayerName(names, -1), "");
}

}  // namespace
}  // namespace duel_screen
