// The kill during a save, for the saves of a first start: a game started
// for the very first time writes its progress and the starter deck, and may
// be killed at any moment of it. The next start is a first start again, or
// a start over what the first one wrote: nothing is told missing, replaced
// or kept, since the player had nothing yet. And for the saves a player
// makes on the screens: the deck on leaving Deck Construction, the options
// on leaving them, the LAN names on leaving the LAN screen, a replay saved
// at the end of a duel; the next start finds every file whole.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "deck/file_selector.h"
#include "deck/deck_popups.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"
#include "game/game.h"
#include "game/screens/match_end/match_end_scene.h"
#include "game/testing/game_harness.h"
#include "platform/os/fake/child_process.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/save/install_identity.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_archive.h"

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

// ---- The saves of the screens ----------------------------------------------

constexpr const char* kScreenSaveVariable = "ZANTRI_TEST_SCREEN_SAVE";

// One save a player makes on a screen: where the game starts, the input that
// makes the save, and the frames the run takes.
struct ScreenSave {
  const char* name;
  int scene;
  std::function<void(GameHarness&)> play;
  std::uint32_t frames;
};

// The match-end screen after a lost duel: yes to the replay question, the
// name "kill" in the file selector, OK.
void SaveAReplay(GameHarness& game) {
  game.At(0, [](GameHarness&) {
    engine::DuelSetupRecord& setup = g_Game->GetDuelSetup();
    setup.mode = engine::SETUP_SINGLE;
    setup.match = {engine::MATCH_LOST, {engine::MATCH_LOST, 0, 0}, 1};
    g_Game->GetDuel().rec.state.turn_word =
        static_cast<engine::u16>(engine::DUEL_RESULT_LOSS << engine::turn_word::kResultShift);
  });
  auto lastClick = std::make_shared<std::uint32_t>(0);
  game.AfterFrame([&game, lastClick](CGame& g, std::uint32_t frame) {
    auto* scene = dynamic_cast<CMatchEndScene*>(g.GetSceneManager()->GetCurrent());
    if (scene == nullptr || frame < *lastClick + 4) return;
    CButton* button = nullptr;
    if (CConfirmPopup* question = scene->GetQuestion(); question != nullptr && question->GetState() == POPUP_OPEN) {
      button = &question->GetButton(0);
    } else if (CFileSelector* selector = scene->GetSelector();
               selector != nullptr && selector->GetState() == POPUP_OPEN) {
      selector->NameBox().SetText("kill");
      button = &selector->OkButton();
    }
    if (button == nullptr) return;
    *lastClick = frame;
    int x = 0, y = 0;
    button->GetCentre(&x, &y);
    game.Click(frame + 1, x, y);
  });
}

const std::vector<ScreenSave>& ScreenSaves() {
  static const std::vector<ScreenSave> saves = {
      // Back (at 179, 41) writes the deck and the seen marks.
      {"the deck, on leaving Deck Construction", SCENE_DECK_EDIT,
       [](GameHarness& game) { game.Click(10, 146 + 33, 24 + 17); }, 16},
      // Menu 1's options row (settled at frame 71), then a right click in them.
      {"the options, on leaving them", SCENE_MAIN_MENU,
       [](GameHarness& game) {
         game.Click(71, 400, 235 + 50 * 3 + 25);
         game.Click(107, 10, 10, true);
       },
       125},
      // A right click while the name is typed: back to the menu, the names saved.
      {"the LAN names, on leaving the LAN screen", SCENE_LAN_CONNECT,
       [](GameHarness& game) { game.Click(5, 10, 10, true); }, 10},
      {"a replay, saved at the end of a duel", SCENE_MATCH_END, SaveAReplay, 200},
  };
  return saves;
}

// The game in the parent's folders makes one save over and over, a start of
// the game each time, until it is killed; "saving" each time it has made it.
TEST(ScreenSaveChild, DISABLED_SavesUntilKilled) {
  const char* root = std::getenv(kRootVariable);
  const char* which = std::getenv(kScreenSaveVariable);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(which, nullptr);
  const auto save = std::find_if(ScreenSaves().begin(), ScreenSaves().end(),
                                 [&](const ScreenSave& s) { return std::string(s.name) == which; });
  ASSERT_NE(save, ScreenSaves().end());
  for (int round = 0; round < 1000; ++round) {
    GameHarness game("-win", root);
    game.StartAt(save->scene);
    save->play(game);
    game.Run(save->frames);
    os::ReportToParent("saving");
  }
}

// Killed at a random moment of those saves, round after round: the next start
// tells of nothing damaged, missing or kept, and the replay reads whole.
TEST(KillDuringSave, EverySaveOfTheScreensLeavesItsFilesWhole) {
  std::mt19937 random(std::random_device{}());
  for (const ScreenSave& save : ScreenSaves()) {
    GameHarness game;
    ASSERT_EQ(game.Run(1), 0);
    for (int round = 0; round < 4; ++round) {
      long long delay = 0;
      {
        os::ChildProcess child("ScreenSaveChild.DISABLED_SavesUntilKilled",
                               {std::string(kRootVariable) + "=" + game.Root(),
                                std::string(kScreenSaveVariable) + "=" + save.name});
        // The kill falls anywhere in a round of the child's, as long as one
        // took: in its start, its screen, its save.
        ASSERT_EQ(child.ReadLine(), "saving") << save.name;
        const auto roundStart = std::chrono::steady_clock::now();
        ASSERT_EQ(child.ReadLine(), "saving") << save.name;
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - roundStart);
        delay = std::uniform_int_distribution<long long>(0, took.count())(random);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        child.Kill();
        child.Wait();
      }
      SCOPED_TRACE(std::string(save.name) + ", round " + std::to_string(round) + ", killed after " +
                   std::to_string(delay) + " us");
      GameHarness again("-win", game.Root());
      int replay = 0;
      again.At(0, [&](GameHarness& h) {
        const std::string path = h.CommonFolder() + "\\kill.vdr";
        ReplayHeader header;
        if (fs::exists(h.CommonFile("kill.vdr"))) {
          replay = g_Game->GetSaveArchive()->ReadReplayFile(path, true, g_InstallIdentity->identity(), header);
        }
      });
      const NextStart next = StartAgain(again);
      EXPECT_TRUE(next.boxes.empty()) << next.boxes.front();
      EXPECT_TRUE(next.progress && next.deck);
      EXPECT_FALSE(next.backups);
      EXPECT_EQ(replay, 0) << "the replay is the old one or the new one, whole";
    }
    if (std::string(save.name).find("replay") != std::string::npos) {
      EXPECT_TRUE(fs::exists(game.CommonFile("kill.vdr"))) << "the replay was saved";
    }
  }
}

}  // namespace
