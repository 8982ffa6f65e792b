/*
 * Checks the replay log from single records up to a whole duel. The first tests drive the
 * archive's cursor and the log's byte layout directly. The fixture then puts SaveArchiveShell in
 * place of a duel's shell port, so the events the engine posts land in the archive. The last test
 * writes that log to a replay file, reads it into a second archive and expects a second duel to
 * play the same events.
 */
#include "shell/save/save_archive.h"

#include <gtest/gtest.h>

#include <bit>

#include "engine/flow/duel_test_fixture.h"
#include "engine/flow/event_codes.h"
#include "shell/save/save_archive_shell.h"
#include "shell/save/save_test_fixture.h"

namespace {

using namespace save_test;
using engine::DuelEvent;

TEST(ReplayLog, TheCursorWalksTheLogAndStopsAtItsEnd) {
  const TestCards cards;
  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive(cards, rules, slots);
  EXPECT_TRUE(archive.IsReplayAtEnd());  // an empty log is at its end at once
  EXPECT_EQ(archive.GetReplayRecord(), nullptr);

  DuelEvent posted{1, 2, 3, 4};
  archive.AppendReplayRecord(posted);
  posted.param1 = 9;  // the log holds its own copy
  archive.AppendReplayRecord(posted);
  ASSERT_NE(archive.GetReplayRecord(), nullptr);
  EXPECT_EQ(*archive.GetReplayRecord(), (DuelEvent{1, 2, 3, 4}));
  archive.NextReplayRecord();
  EXPECT_EQ(archive.GetReplayRecord()->param1, 9);
  archive.NextReplayRecord();
  // The step before this one already reached the end; one more must leave the cursor there.
  archive.NextReplayRecord();
  EXPECT_TRUE(archive.IsReplayAtEnd());
  archive.RewindReplay();
  EXPECT_FALSE(archive.IsReplayAtEnd());

  archive.Reset();
  EXPECT_TRUE(archive.ReplayLog().empty());
  EXPECT_TRUE(archive.IsReplayAtEnd());
}

TEST(ReplayLog, AnEmptyLogIsFourBytesAndReadingReplacesTheLog) {
  ByteArchive bytes;
  std::vector<DuelEvent> log;
  ASSERT_TRUE(TransferReplayLog(bytes, log));
  EXPECT_EQ(bytes.GetBytes(), Bytes(4, 0));

  std::vector<DuelEvent> played = {{5, 6, 7, 8}};
  bytes.SetReadMode(0);
  ASSERT_TRUE(TransferReplayLog(bytes, played));
  EXPECT_TRUE(played.empty());

  // A count of two as u32, then four u16 per event: 4 + 2 x 8 = 20 bytes.
  const Bytes two = Golden().u32(2).u16(1).u16(2).u16(3).u16(4).u16(0x8005).u16(0).u16(0).u16(0xFFFF);
  LoadBytes(bytes, two);
  played = {{5, 6, 7, 8}};
  ASSERT_TRUE(TransferReplayLog(bytes, played));
  EXPECT_EQ(played, (std::vector<DuelEvent>{{1, 2, 3, 4}, {0x8005, 0, 0, 0xFFFF}}));
}

// A duel whose shell port keeps the log in the save archive: the log is the
// events posted, and a replay file of it plays the same events again.
class ArchiveDuelTest : public engine::testing::DuelFixture {
 protected:
  // The port keeps references to the archive and the headless shell, so the archive is declared
  // before it. The duel's shell pointer is switched here, before a test starts the duel and events
  // are posted.
  ArchiveDuelTest() : archive(cards, rules, slots), port(archive, headless.shell) {
    duel().io.shell = &port;
  }

  FakeDeckRules rules;
  DeckSlots slots{};
  SaveArchive archive;
  SaveArchiveShell port;
  os::ScopedTempFolder tmp;
};

// The duel's deck slots have the save files' deck layout.
static_assert(sizeof(DeckRecord) == sizeof(engine::DeckSlot));

TEST_F(ArchiveDuelTest, PostedEventsGoToTheArchiveAndAReplayFilePlaysThemAgain) {
  duel_start(duel(), 0, 1, 77);
  for (int i = 0; i < 8; ++i) engine::duel_frame(duel());
  // Brings the duel to an end by hand. The replay below never gets this change, so its end has to
  // come from the logged events.
  duel().rec.player(0).life_points = 0;
  run_to_end();
  const std::vector<DuelEvent> log = archive.ReplayLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(engine::testing::played_events(), log);
  EXPECT_TRUE(headless.shell.log.empty());  // nothing went past the archive

  // The archive was built over `slots`, so the duel's decks are put there before the file is
  // written.
  for (int side = 0; side < 2; ++side) slots[side] = std::bit_cast<DeckRecord>(duel().rec.decks[side]);
  ASSERT_EQ(archive.WriteReplayFile(tmp.Program("duel.vdr"), kOwnStamp, ReplayHeader{REPLAY_VERSION, 0, 1, 77}), 0);

  // Another run of the program reads it and plays it.
  FakeDeckRules otherRules;
  DeckSlots otherSlots{};
  SaveArchive other(cards, otherRules, otherSlots);
  ReplayHeader start;
  ASSERT_EQ(other.ReadReplayFile(tmp.Program("duel.vdr"), true, kForeignStamp, start), 0);
  EXPECT_EQ(other.ReplayLog(), log);

  engine::HeadlessDuel replay(cards);
  SaveArchiveShell otherPort(other, replay.shell);
  replay.duel.io.shell = &otherPort;
  replay.duel.io.handlers = &engine::testing::recording_handlers();
  replay.screen.setup_mode = engine::SETUP_REPLAY_FILE;
  for (int side = 0; side < 2; ++side) replay.duel.rec.decks[side] = std::bit_cast<engine::DeckSlot>(otherSlots[side]);
  // The list is shared by both duels; without clearing it, the first duel's events would still
  // stand in it.
  engine::testing::played_events().clear();
  engine::duel_start(replay.duel, static_cast<int>(start.local_side), static_cast<int>(start.first_player),
                     start.random_seed);
  // The condition does the work. The limit of 1000 frames keeps a playback that never finishes
  // from hanging the test.
  for (int frames = 0; !engine::duel_frame(replay.duel) && frames < 1000; ++frames) {
  }
  EXPECT_EQ(engine::testing::played_events(), log);
  EXPECT_EQ(other.ReplayLog(), log);  // playback posts nothing
  EXPECT_TRUE(other.IsReplayAtEnd());
  EXPECT_EQ(engine::duel_get_fault(replay.duel).kind, engine::EngineFault::None);
}

}  // namespace
