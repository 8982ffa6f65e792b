// The whole game from the title to the result and back, frame-locked on the
// test harness with input scripted by what is on the screen: the title
// (clicks), the main menu (duel menu, single duel), the opponent's greeting,
// rock-paper-scissors (a hand, a choice), the duel with both sides played by
// duel_sim's random-legal rules through the duel scene's rules injection, the
// match end (no replay), the result portrait and the main menu, left by
// Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "deck/reward/reward_screen.h"
#include "engine/flow/duel_flow.h"
#include "engine/state/flags.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "game/screens/janken_scene.h"
#include "game/screens/main_menu_scene.h"
#include "game/screens/match_end/match_end_scene.h"
#include "shell/sound/sound_requests.h"
#include "sim/duel_sim.h"

namespace {

constexpr int kRowX = 400;
constexpr int RowY(int row) { return 235 + 50 * row + 25; }
constexpr int kBandX = 400, kBandY = 450;  // the player's reel
constexpr int kUpperChoiceY = 150;         // "I begin"

struct Walk {
  std::vector<int> scenes;
  // Each screen transition: its effect and the frames it drew.
  struct Transition {
    std::int32_t effect;
    int frames;
  };
  std::vector<Transition> transitions;
  int duelResult = -1;
  SaveBlock saved{};  // the system file after the match end
  std::vector<GameHarness::SoundRequest> sounds;
  std::uint32_t frames = 0;
  // The board digest at the end of each duel scene, in order.
  std::vector<std::uint64_t> boards;
  bool replayWritten = false;
  // The cards the reward screen handed out after a win.
  std::vector<int> rewards;
};

template <class Scene>
Scene* Current(CGame& g) {
  return dynamic_cast<Scene*>(g.GetSceneManager()->GetCurrent());
}

// `seed`: the duel's and the rules' seed; `cpuLevel`: the saved CPU level,
// which picks the opponent's deck. `saveReplay`: the match end saves the
// replay as "walk", and back in the main menu it is played through menu 2's
// replays before Escape.
Walk PlayWholeGame(std::uint32_t seed, int cpuLevel, bool saveReplay = false) {
  GameHarness game;
  duel_sim::SimOptions options;
  options.seed = seed;
  game.SetDuelRules([options](const engine::DuelSetupRecord&) { return duel_sim::make_sim_rules(options); });
  game.At(0, [cpuLevel](GameHarness&) {
    g_SaveBlock.progress_initialised() = 1;
    g_SaveBlock.cpu_level() = static_cast<std::uint8_t>(cpuLevel);
    g_SaveBlock.cpu_level_copy() = static_cast<std::uint8_t>(cpuLevel);
    SaveSystemFile();
  });

  Walk walk;
  bool menu1Clicked = false, menu2Clicked = false, leaving = false, seeded = false, cpuSides = false;
  bool answered = false, recorded = false, named = false;
  // Menu clicks of the way to the replay, and its name given.
  bool replayMenu1 = false, replayMenu2 = false, replayNamed = false;
  int duelVisits = 0;
  int lastId = -1;
  std::uint32_t pickClick = 0;
  std::uint32_t rewardClick = 0;
  bool chose = false;
  bool wasRunning = false;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CStage& stage = *g.GetStage();
    // A transition drew in this frame while the stage ran at its start or
    // finished during it.
    const bool running = stage.IsRunning();
    if (running || wasRunning) {
      if (!wasRunning || walk.transitions.empty()) walk.transitions.push_back({stage.GetEffectId(), 0});
      ++walk.transitions.back().frames;
    }
    wasRunning = running;
    if (running) return;

    const int id = g.GetSceneManager()->GetCurrentId();
    if (id == SCENE_DUEL && lastId != SCENE_DUEL) {
      ++duelVisits;
      walk.boards.push_back(0);
    }
    lastId = id;
    switch (id) {
      case SCENE_TITLE:
        if (frame % 20 == 10) game.Click(frame + 1, 400, 300);
        break;
      case SCENE_MAIN_MENU: {
        CMainMenuScene* menu = Current<CMainMenuScene>(g);
        if (menu == nullptr || menu->GetTimer() < 32) break;
        if (menu->GetState() == CMainMenuScene::kStateMenu1 && !menu1Clicked) {
          menu1Clicked = true;
          game.Click(frame + 1, kRowX, RowY(0));
        } else if (menu->GetState() == CMainMenuScene::kStateMenu2 && !menu2Clicked) {
          menu2Clicked = true;
          game.Click(frame + 1, kRowX, RowY(0));
        } else if (saveReplay && recorded && duelVisits == 1) {
          // Menu 2's replays: the one just saved.
          if (CFileSelector* selector = dynamic_cast<CFileSelector*>(menu->GetPopup())) {
            if (!replayNamed && selector->GetState() == POPUP_OPEN) {
              replayNamed = true;
              selector->NameBox().SetText("walk");
              int x = 0, y = 0;
              selector->OkButton().GetCentre(&x, &y);
              game.Click(frame + 1, x, y);
            }
          } else if (menu->GetState() == CMainMenuScene::kStateMenu1 && !replayMenu1) {
            replayMenu1 = true;
            game.Click(frame + 1, kRowX, RowY(0));
          } else if (menu->GetState() == CMainMenuScene::kStateMenu2 && !replayMenu2) {
            replayMenu2 = true;
            game.Click(frame + 1, kRowX, RowY(3));
          }
        } else if (menu->GetState() == CMainMenuScene::kStateMenu1 && recorded && !leaving) {
          leaving = true;
          game.Key(frame + 1, GameHarness::kEscape);
        }
        break;
      }
      case SCENE_JANKEN: {
        if (!seeded) {
          seeded = true;
          g.GetDuelSetup().seed = seed;
        }
        CJankenScene* janken = Current<CJankenScene>(g);
        if (janken == nullptr) break;
        if (janken->GetState() == CJankenScene::kPick && frame > pickClick + 60) {
          pickClick = frame;
          game.Click(frame + 1, kBandX, kBandY);
        } else if (janken->GetState() == CJankenScene::kChooseFirst && !chose) {
          chose = true;
          game.Click(frame + 1, 400, kUpperChoiceY);
        }
        break;
      }
      case SCENE_DUEL:
        if (!cpuSides) {
          // The local side too is played by the rules' random-legal source.
          cpuSides = true;
          g.GetDuel().rec.duel_mode |= engine::duel_mode::kCpuBits;
        }
        if (duelVisits == 1) walk.duelResult = engine::duel_get_result(g.GetDuel());
        walk.boards.back() = duel_sim::board_digest(g.GetDuel().rec);
        break;
      case SCENE_MATCH_END: {
        CMatchEndScene* end = Current<CMatchEndScene>(g);
        CConfirmPopup* question = end != nullptr ? end->GetQuestion() : nullptr;
        if (question != nullptr && !answered && question->GetState() == POPUP_OPEN) {
          answered = true;
          int x = 0, y = 0;
          question->GetButton(saveReplay ? 0 : 1).GetCentre(&x, &y);
          game.Click(frame + 1, x, y);
        }
        CFileSelector* selector = end != nullptr ? end->GetSelector() : nullptr;
        if (selector != nullptr && !named && selector->GetState() == POPUP_OPEN) {
          named = true;
          selector->NameBox().SetText("walk");
          int x = 0, y = 0;
          selector->OkButton().GetCentre(&x, &y);
          game.Click(frame + 1, x, y);
        }
        // The won cards are taken once they all stand.
        CRewardScreen* reward = end != nullptr ? end->GetRewardScreen() : nullptr;
        if (reward != nullptr && reward->IsBusy() && reward->GetClock() == reward->GetEndTime() &&
            frame > rewardClick + 2) {
          rewardClick = frame;
          walk.rewards.clear();
          for (int i = 0; i < reward->GetCount(); ++i) walk.rewards.push_back(reward->GetCard(i));
          game.Click(frame + 1, 400, 300);
        }
        break;
      }
      case SCENE_BUSTUP:
        if (answered && !recorded) {
          recorded = true;
          const SaveBlock kept = g_SaveBlock;
          ReloadSystemFile();
          walk.saved = g_SaveBlock;
          g_SaveBlock = kept;
        }
        break;
      default: break;
    }
  });
  game.Run(60000);
  walk.scenes = game.SceneChanges();
  walk.sounds = game.Sounds();
  walk.frames = game.FramesRun();
  walk.replayWritten = std::ifstream(game.CommonFile("walk.vdr")).good();
  return walk;
}

bool Requested(const Walk& walk, std::uint32_t id) {
  return std::any_of(walk.sounds.begin(), walk.sounds.end(),
                     [id](const GameHarness::SoundRequest& s) { return s.id == id; });
}

void ExpectWholeGame(Walk walk, int result) {
  EXPECT_EQ(walk.scenes, (std::vector<int>{SCENE_TITLE, SCENE_MAIN_MENU, SCENE_BUSTUP, SCENE_JANKEN, SCENE_DUEL,
                                           SCENE_MATCH_END, SCENE_BUSTUP, SCENE_MAIN_MENU}));
  EXPECT_EQ(walk.duelResult, result);
  ASSERT_FALSE(walk.transitions.empty());
  for (const Walk::Transition& t : walk.transitions) EXPECT_EQ(t.frames, 16) << "effect " << t.effect;
  EXPECT_TRUE(std::any_of(walk.transitions.begin(), walk.transitions.end(),
                          [](const Walk::Transition& t) { return t.effect == CMatchEndScene::kLeaveEffect; }));
  EXPECT_TRUE(Requested(walk, StreamRequest(1))) << "the menu music";
  EXPECT_TRUE(Requested(walk, EffectRequest(1))) << "the decide sound";
  EXPECT_TRUE(Requested(walk, StreamRequest(2))) << "rock-paper-scissors";
  EXPECT_TRUE(Requested(walk, StreamRequest(result == engine::DUEL_RESULT_WIN ? 9 : 10))) << "the result's stream";
  const std::uint32_t counts = walk.saved.result_counts(static_cast<std::size_t>(GetOpponentCharacter()));
  EXPECT_EQ(counts, result == engine::DUEL_RESULT_WIN ? 1u : 1u << 11) << "recorded in system.dat";
  EXPECT_EQ(walk.saved.last_result(), result == engine::DUEL_RESULT_WIN ? 1 : 2);
  // A win hands out one card, which is in the system file.
  ASSERT_EQ(walk.rewards.size(), result == engine::DUEL_RESULT_WIN ? 1u : 0u);
  for (const int card : walk.rewards) {
    EXPECT_GE(collection_word::owned(walk.saved.card_count(static_cast<std::size_t>(card))), 1) << card;
  }
  EXPECT_EQ(Requested(walk, reward::kMusicRequest), result == engine::DUEL_RESULT_WIN);
}

// Against a level-7 deck the local side loses with this seed.
TEST(WholeGame, FromTheTitleToADuelLostAndBack) { ExpectWholeGame(PlayWholeGame(1, 7), engine::DUEL_RESULT_LOSS); }

TEST(WholeGame, FromTheTitleToADuelWonAndBack) { ExpectWholeGame(PlayWholeGame(2, 1), engine::DUEL_RESULT_WIN); }

}  // namespace

namespace {

// The match end saves the replay through its file selector; menu 2's replays
// load it through theirs, and it plays to the board the duel ended on.
TEST(WholeGame, ASavedReplayLoadsThroughTheReplaysItemAndPlaysToTheSameBoard) {
  const Walk walk = PlayWholeGame(2, 1, true);
  EXPECT_TRUE(walk.replayWritten);
  EXPECT_EQ(walk.scenes, (std::vector<int>{SCENE_TITLE, SCENE_MAIN_MENU, SCENE_BUSTUP, SCENE_JANKEN, SCENE_DUEL,
                                           SCENE_MATCH_END, SCENE_BUSTUP, SCENE_MAIN_MENU, SCENE_DUEL,
                                           SCENE_MAIN_MENU}));
  ASSERT_EQ(walk.boards.size(), 2u);
  EXPECT_EQ(walk.boards[1], walk.boards[0]);
  EXPECT_TRUE(std::any_of(walk.transitions.begin(), walk.transitions.end(),
                          [](const Walk::Transition& t) { return t.effect == 19; }))
      << "the replay's transition";
}

}  // namespace
