// The kill during a save, for the saves of a first start: a game started
// for the very first time writes its progress and the starter deck, and may
// be killed at any moment of it. The next start is a first start again, or
// a start over what the first one wrote: nothing is told missing, replaced
// or kept, since the player had nothing yet.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "game/testing/game_harness.h"
#include "platform/os/fake/child_process.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRootVariable = "ZANTRI_TEST_HARNESS_ROOT";
constexpr const char* kLimitVariable = "ZANTRI_TEST_FILE_LIMIT";

// The first start of a game in the folders of the parent's harness. With a
// file size limit, the first write beyond it kills the process (SIGXFSZ),
// as a crash would in the middle of that write.
TEST(FirstStartChild, DISABLED_StartsOnce) {
  const char* root = std::getenv(kRootVariable);
  ASSERT_NE(root, nullptr);
  GameHarness game("-win", root);
  if (const char* limit = std::getenv(kLimitVariable)) {
    const auto bytes = static_cast<rlim_t>(std::strtoull(limit, nullptr, 10));
    const rlimit fileSize{bytes, bytes};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &fileSize), 0);
    signal(SIGXFSZ, SIG_DFL);
  }
  os::ReportToParent("starting");
  game.Run(1);
  os::ReportToParent("started");
}

struct NextStart {
  std::vector<std::string> boxes;
  bool progress = false;
  bool deck = false;
  bool backups = false;
};

// The start after the kill, in the same folders.
NextStart StartAgain(GameHarness& game) {
  NextStart next;
  EXPECT_EQ(game.Run(1), 0);
  for (const auto& box : game.Boxes()) next.boxes.push_back(box.text);
  next.progress = fs::is_regular_file(game.CommonFile("system.dat"));
  next.deck = fs::is_regular_file(game.CommonFile("deck.vdc"));
  next.backups = fs::exists(game.CommonFile("deck.vdc.bak")) || fs::exists(game.CommonFile("system.dat.bak"));
  return next;
}

// The progress is the first of the two to be written: a first start that
// dies while it writes the progress has written no deck yet, and the next
// one starts as a first start.
TEST(KillDuringSave, AFirstStartKilledWhileItWritesItsProgressHasWrittenNoDeck) {
  GameHarness game;
  {
    os::ChildProcess first("FirstStartChild.DISABLED_StartsOnce",
                           {std::string(kRootVariable) + "=" + game.Root(),
                            // Beyond the settings, within no progress file (5,062 bytes).
                            std::string(kLimitVariable) + "=4096"});
    ASSERT_EQ(first.ReadLine(), "starting");
    const int status = first.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
  }
  EXPECT_FALSE(fs::exists(game.CommonFile("deck.vdc"))) << "the deck comes after the progress";
  const NextStart next = StartAgain(game);
  EXPECT_TRUE(next.boxes.empty()) << next.boxes.front();
  EXPECT_TRUE(next.progress && next.deck);
  EXPECT_FALSE(next.backups);
}

// Killed at a random moment of its first start, round after round in fresh
// folders: the next start never tells of anything missing or replaced.
TEST(KillDuringSave, AFirstStartKilledAtAnyMomentLeavesTheNextStartAFirstStart) {
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 8; ++round) {
    GameHarness game;
    const int delay = std::uniform_int_distribution<int>(0, 40000)(random);
    {
      os::ChildProcess first("FirstStartChild.DISABLED_StartsOnce",
                             {std::string(kRootVariable) + "=" + game.Root()});
      ASSERT_EQ(first.ReadLine(), "starting");
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      first.Kill();
      first.Wait();
    }
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delay) + " us");
    const NextStart next = StartAgain(game);
    EXPECT_TRUE(next.boxes.empty()) << next.boxes.front();
    EXPECT_TRUE(next.progress && next.deck);
    EXPECT_FALSE(next.backups);
  }
}

}  // namespace
