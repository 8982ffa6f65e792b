// The portrait scene in the whole game: the greeting before a duel, then the
// scene that was asked for.
#include "game/screens/bust_up/bust_up_scene.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "duel_screen/duel_scene.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/board_basics.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"
#include "shell/core/scene_manager.h"
#include "shell/core/scene_ids.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "game/screens/bust_up/bust_up_tasks.h"

namespace {

TEST(BustUpScene, TheStartPortraitGreetsThenLeavesForTheNextScene) {
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  game.Run(70);
  // Pell stands in the hall: her face (skin) at the left, the bubble's cream.
  const std::uint32_t face = game.ScreenAt(60 + 170, 140 + 215);
  EXPECT_GT(face >> 16 & 0xFF, 0xC0u) << std::hex << face;
  EXPECT_GT(game.ScreenAt(410 + 200, 150 + 140) & 0xFF, 0xB0u);
  EXPECT_EQ(game.Scenes().back(), SCENE_BUSTUP);

  game.Run(260);
  const std::vector<int> changes = game.SceneChanges();
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[0], SCENE_BUSTUP);
  EXPECT_EQ(changes[1], SCENE_MAIN_MENU);
  // A voice of the three greetings was asked for (once in each run).
  int greetings = 0;
  for (const auto& sound : game.Sounds()) greetings += sound.id >= 0x10000025 && sound.id <= 0x10000027;
  EXPECT_EQ(greetings, 2);
}

TEST(BustUpScene, ANextSceneThatIsThePortraitItselfGoesToTheMainMenu) {
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_BUSTUP;
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  game.Run(260);
  EXPECT_EQ(game.Scenes().back(), SCENE_MAIN_MENU);
  g_PortraitNextScene = SCENE_MAIN_MENU;
}

// After a single duel the player gave up, at full life points on her side:
// the band says the duel was lost, and her comment boasts of no flawless
// victory.
TEST(BustUpScene, TheResultPortraitOfASurrenderedSingleDuelNamesTheDuel) {
  g_PortraitMode = kPortraitAfterMatch;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  GameHarness game;
  game.StartAt(SCENE_BUSTUP);
  game.At(0, [](GameHarness&) {
    engine::DuelSetupRecord& setup = g_Game->GetDuelSetup();
    setup.mode = engine::SETUP_SINGLE;
    setup.match = {engine::MATCH_LOST, {engine::MATCH_LOST, 0, 0}, 1};
    engine::DuelRecords& rec = g_Game->GetDuel().rec;
    rec.state.turn_word = static_cast<engine::u16>(engine::DUEL_RESULT_LOSS << engine::turn_word::kResultShift);
    rec.duel_mode |= engine::duel_mode::kSurrendered;
    rec.player(rec.local_player()).life_points = 0;
    rec.player(engine::opponent_of(rec.local_player())).life_points = engine::kStartingLifePoints;
  });
  std::string band, comment;
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    auto* scene = dynamic_cast<CBustUpScene*>(g.GetSceneManager()->GetCurrent());
    if (scene == nullptr || !band.empty()) return;
    const bust_up::ResultEnding ending = CBustUpScene::Ending();
    EXPECT_EQ(ending.how, engine::DuelEnding::Surrender);
    EXPECT_FALSE(ending.match);
    EXPECT_TRUE(ending.characterUntouched);
    bust_up::CResultPortrait portrait({}, ending);
    band = portrait.Layout().GetName(portrait.GetBandSlot());
    comment = portrait.Layout().GetName(8 + portrait.GetVariant());
  });
  game.Run(3);
  EXPECT_EQ(band, "banner_lostduel_?.zga");
  EXPECT_EQ(comment, "saylose1_?.bmp");
  g_PortraitMode = kPortraitBeforeDuel;
}

// In a duel of two CPU sides the computer's character (the side that is not
// the local player's) reacts to the board; while a modal reaction lives, the
// engine neither steps its flow nor plays an event. The harness's clock fixes
// the date the duel is seeded from, so every run plays the same duel.
TEST(BustUpReactions, AModalReactionHoldsTheDuelUntilItEnds) {
  GameHarness game("-win -autoduel");
  // Held frames of each reaction that ended within the run (the last one may
  // still be held when the run stops).
  std::vector<int> endedReactions;
  int heldFrames = 0, movedWhileHeld = 0, framesAfterOne = 0;
  std::set<std::uint32_t> portraitColours;
  bool wasHeld = false;
  engine::u16 flow = 0, pump = 0;
  std::uint32_t events = 0;
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    bool held = false;
    if (CDuelScene* scene = bust_up::ReactionScene()) {
      const CTaskList& running = scene->GetRunningEffects();
      for (std::size_t i = 0; i < running.Size(); ++i) {
        held = held || (dynamic_cast<bust_up::CReactionPortrait*>(running[i]) != nullptr && running[i]->IsBusy());
      }
    }
    const engine::Duel& duel = g.GetDuel();
    if (held && wasHeld) {
      ++heldFrames;
      movedWhileHeld += duel.rec.state.flow_word != flow || duel.rec.state.event_pump != pump ||
                        duel.rec.events.count != events;
      if (heldFrames == 16) {
        // Mid-reaction: her portrait stands in its frame at (480, 170).
        const std::vector<std::uint32_t> screen = game.Window()->LastFrameXrgb();
        for (int y = 200; y < 440 && screen.size() >= 800u * 600u; y += 4) {
          for (int x = 520; x < 740; x += 4) portraitColours.insert(screen[static_cast<std::size_t>(y) * 800 + x]);
        }
      }
    }
    if (wasHeld && !held) {
      endedReactions.push_back(heldFrames);
      heldFrames = 0;
    }
    if (!endedReactions.empty() && !held) ++framesAfterOne;
    wasHeld = held;
    flow = duel.rec.state.flow_word;
    pump = duel.rec.state.event_pump;
    events = duel.rec.events.count;
  });
  game.Run(6000);
  ASSERT_FALSE(endedReactions.empty()) << "no modal reaction in the duel";
  for (std::size_t i = 0; i < endedReactions.size(); ++i) {
    EXPECT_GE(endedReactions[i], 30) << "reaction " << i << ": a reaction lives 32 frames while sound is closed";
  }
  EXPECT_EQ(movedWhileHeld, 0);
  EXPECT_GT(framesAfterOne, 0) << "the duel goes on after a reaction";
  EXPECT_GE(portraitColours.size(), 20u) << "the reaction's portrait shows her, not a flat square";
}

}  // namespace
