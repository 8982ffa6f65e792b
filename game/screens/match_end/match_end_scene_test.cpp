// The match-end scene in the whole game: the finished duel is set up in the
// game object's duel and setup record before the scene's first frame, the
// player answers the popups and clicks through the overlay.
#include "game/screens/match_end/match_end_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "deck/reward/reward_screen.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/generated_data.h"
#include "engine/flow/duel_setup.h"
#include "engine/state/flags.h"
#include "platform/app/application.h"
#include "platform/os/fake/fake_window.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/files.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/save/collection.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "game/screens/bust_up/bust_up_scene.h"

namespace {

using match_end::CContinueMarkerTask;
using match_end::CMatchOverlayTask;
using match_end::CResultImageTask;

// The opponent character serves as the index into the save block's result counts.
std::size_t Character() { return static_cast<std::size_t>(GetOpponentCharacter()); }

// Returns null as soon as another scene is current, which is how the frame hooks notice that the
// match-end scene has gone.
CMatchEndScene* Scene(CGame& game) {
  CSceneManager* manager = game.GetSceneManager();
  return manager != nullptr ? dynamic_cast<CMatchEndScene*>(manager->GetCurrent()) : nullptr;
}

// The scene offers no getter for the overlay, so its task list is searched by type. The result is
// null while no overlay is in the list.
CMatchOverlayTask* Overlay(CMatchEndScene& scene) {
  for (std::size_t i = 0; i < scene.GetTasks().Size(); ++i) {
    if (auto* overlay = dynamic_cast<CMatchOverlayTask*>(scene.GetTasks()[i])) return overlay;
  }
  return nullptr;
}

// The defaults describe a won single duel with the link whole, no surrender and an empty match
// record; each test changes only what it is about.
struct FinishedDuel {
  int mode = engine::SETUP_SINGLE;
  engine::MatchRecord match{};
  int result = engine::DUEL_RESULT_WIN;
  bool surrendered = false;
  bool linkBroken = false;
  // The CPU level saved before the duel.
  int cpuLevel = 1;
};

// What a run saw.
struct Seen {
  // One entry for each frame in which the scene was current, so a state that waits appears many
  // times.
  std::vector<int> states;
  bool questionAsked = false;
  int resultSlot = -1;
  // The furthest phase reached, which shows whether the overlay stopped at the marks or went on to
  // a match result.
  int maxOverlayPhase = -1;
  bool overlayMade = false;
  // A value of -1 also means that the snapshot taken on leaving has not been made yet.
  int leaveEffect = -1;
  int portraitMode = -1;
  int portraitNext = -1;
  SaveBlock saved{};  // the system file once the scene has left
  // The card reward screen's cards, empty when none came.
  std::vector<int> rewards;
  bool rewardCommitted = false;
};

// Sets the duel up, answers the replay question (`saveReplay`: yes, else no
// by a right click, the cancel) and clicks through the overlay.
Seen Play(GameHarness& game, const FinishedDuel& duel, bool saveReplay = false, std::uint32_t frames = 700) {
  game.StartAt(SCENE_MATCH_END);
  // Runs before the scene's first frame, so Enter already finds these values when it picks the
  // result picture.
  game.At(0, [duel](GameHarness&) {
    CGame& g = *g_Game;
    engine::DuelSetupRecord& setup = g.GetDuelSetup();
    setup.mode = duel.mode;
    setup.match = duel.match;
    engine::DuelRecords& rec = g.GetDuel().rec;
    // The result sits in the bits from kResultShift upwards. The assignment replaces the whole
    // word, so the broken-link flag has to be added after it.
    rec.state.turn_word = static_cast<engine::u16>(duel.result << engine::turn_word::kResultShift);
    if (duel.linkBroken) rec.state.turn_word |= engine::turn_word::kLanBroken;
    if (duel.surrendered) rec.duel_mode |= engine::duel_mode::kSurrendered;
    // A known start is written to the file as well as to memory: last result and streak at 0, so
    // that one recorded win shows up as a streak of 1.
    g_SaveBlock.progress_initialised() = 1;
    g_SaveBlock.cpu_level() = static_cast<std::uint8_t>(duel.cpuLevel);
    g_SaveBlock.last_result() = 0;
    g_SaveBlock.result_streak() = 0;
    SaveSystemFile();
  });
  Seen seen;
  bool answered = false;
  std::uint32_t lastClick = 0;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CMatchEndScene* scene = Scene(g);
    if (scene == nullptr) {
      // True in the first frame after the scene has gone. The test for states keeps it from firing
      // before the scene was ever seen, and the effect stored here keeps it from firing twice.
      if (seen.leaveEffect < 0 && !seen.states.empty()) {
        seen.leaveEffect = g.GetStage()->GetEffectId();
        seen.portraitMode = g_PortraitMode;
        seen.portraitNext = g_PortraitNextScene;
        // The block in memory is put aside while the file is read back, then restored. This shows
        // what really reached the disk without disturbing the running game.
        const SaveBlock kept = g_SaveBlock;
        ReloadSystemFile();
        seen.saved = g_SaveBlock;
        g_SaveBlock = kept;
      }
      return;
    }
    seen.states.push_back(scene->GetState());
    if (CResultImageTask* image = scene->GetResultImage()) seen.resultSlot = image->GetSlot();
    if (CConfirmPopup* question = scene->GetQuestion()) {
      seen.questionAsked = true;
      // The click waits until the popup is fully open, and the flag makes sure that only one is
      // sent.
      if (!answered && question->GetState() == POPUP_OPEN) {
        answered = true;
        int x = 0, y = 0;
        question->GetButton(0).GetCentre(&x, &y);
        if (saveReplay) {
          // Clicks are scheduled for the next frame, since this one has already run when the hook
          // is called.
          game.Click(frame + 1, x, y);
        } else {
          // The last argument asks for the right button, which cancels the popup wherever the
          // pointer is.
          game.Click(frame + 1, x, y, true);
        }
      }
    }
    if (CMatchOverlayTask* overlay = Overlay(*scene)) {
      seen.overlayMade = true;
      seen.maxOverlayPhase = std::max(seen.maxOverlayPhase, overlay->GetPhase());
      // The overlay waits for the player in two places: in the marks phase once its counter has
      // reached kPhaseFrames, and in the standing phase.
      const bool waiting = (overlay->GetPhase() == CMatchOverlayTask::kPhaseMarks &&
                            overlay->GetCounter() >= CMatchOverlayTask::kPhaseFrames) ||
                           overlay->GetPhase() == CMatchOverlayTask::kPhaseStand;
      // Spaces the clicks out so that each is a press of its own. After a click requested in frame
      // 100, the next can be requested in frame 103 at the earliest.
      if (waiting && frame > lastClick + 2) {
        lastClick = frame;
        game.Click(frame + 1, 400, 300);
      }
    }
    // The rewards are taken once they all stand.
    if (CRewardScreen* reward = scene->GetRewardScreen()) {
      // Rebuilt in every frame, so the list ends up with the cards last seen on the reward screen.
      seen.rewards.clear();
      for (int i = 0; i < reward->GetCount(); ++i) seen.rewards.push_back(reward->GetCard(i));
      seen.rewardCommitted = reward->IsCommitted();
      // The clock at its end time means that all cards stand; while the screen is still busy, it
      // needs the click that takes them.
      if (reward->IsBusy() && reward->GetClock() == reward->GetEndTime() && frame > lastClick + 2) {
        lastClick = frame;
        game.Click(frame + 1, 400, 300);
      }
    }
    // The broken link's picture has no popup and no overlay, only a wait for input, so it needs
    // its own click.
    if (scene->GetState() == CMatchEndScene::kStateLinkBroken && frame > lastClick + 2) {
      lastClick = frame;
      game.Click(frame + 1, 400, 300);
    }
  });
  // The hooks above only run inside this call. They hold references to the locals here, so the run
  // has to finish before the function returns.
  game.Run(frames);
  return seen;
}

// Tells whether the scene was in the given state at the end of any frame.
bool Visited(const Seen& seen, int state) {
  return std::find(seen.states.begin(), seen.states.end(), state) != seen.states.end();
}

class MatchEndTest : public ::testing::Test {
 protected:
  Seen Play(const FinishedDuel& duel, bool saveReplay = false, std::uint32_t frames = 700) {
    // The leading colons pick the free function; the plain name would find this member again and
    // recurse.
    return ::Play(game_, duel, saveReplay, frames);
  }
  // A member, so that a test can schedule steps of its own before Play and read the scene changes
  // after it.
  GameHarness game_;
};

TEST_F(MatchEndTest, AWonSingleDuelIsRecordedAndLeadsToTheResultPortrait) {
  FinishedDuel duel;
  // The record holds the match result, the results of its duels and how many were played. A single
  // duel decides its match at once, hence a count of 1.
  duel.match = {engine::MATCH_WON, {engine::MATCH_WON, 0, 0}, 1};
  Seen seen = Play(duel);
  const std::vector<int> scenes = game_.SceneChanges();
  // An assertion rather than an expectation, because the lines below index the list.
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[0], SCENE_MATCH_END);
  EXPECT_EQ(scenes[1], SCENE_BUSTUP);
  EXPECT_TRUE(seen.questionAsked);
  EXPECT_FALSE(seen.overlayMade) << "a single duel has no match overlay";
  EXPECT_TRUE(Visited(seen, CMatchEndScene::kStateRewards));
  EXPECT_EQ(seen.resultSlot, CResultImageTask::kSlotWon);
  EXPECT_EQ(seen.leaveEffect, CMatchEndScene::kLeaveEffect);
  EXPECT_EQ(seen.portraitMode, kPortraitAfterMatch);
  EXPECT_EQ(seen.portraitNext, SCENE_MAIN_MENU);
  EXPECT_EQ(seen.saved.result_counts(Character()), 1u) << "one win for the opponent character";
  EXPECT_EQ(seen.saved.last_result(), 1);
  EXPECT_EQ(seen.saved.result_streak(), 1);
  // One card was won and is in the system file.
  ASSERT_EQ(seen.rewards.size(), 1u);
  EXPECT_TRUE(seen.rewardCommitted);
  // The block was read back from the file, so this proves the card was saved and not just shown.
  // It asks for at least one copy because the setup does not clear the cards owned before.
  EXPECT_GE(collection_word::owned(seen.saved.card_count(static_cast<std::size_t>(seen.rewards[0]))), 1);
}

// A duel's result that cannot be saved: the player is told, naming the
// file, and the game goes on with the result in memory.
TEST_F(MatchEndTest, AResultThatCannotBeSavedIsToldAndTheGameGoesOn) {
  FinishedDuel duel;
  duel.match = {engine::MATCH_WON, {engine::MATCH_WON, 0, 0}, 1};
  // An optional, so that the limit can begin and end in the middle of the run.
  std::optional<os::ScopedFileSizeLimit> unwritable;
  std::string systemFile;
  std::uint32_t winsInMemory = 0;
  // Frame 1 and not frame 0: Play saves its starting values in frame 0, and that save still has to
  // succeed.
  game_.At(1, [&](GameHarness&) {
    systemFile = os::ToHostPath(g_SystemFile->path()).value_or("");
    unwritable.emplace(64);
  });
  game_.At(600, [&](GameHarness&) {
    // Play has restored the block in memory after its reload, so this is the game's own count and
    // not the file's. The mask keeps the low 11 bits, where one win reads as 1.
    winsInMemory = g_SaveBlock.result_counts(Character()) & 2047;
    unwritable.reset();
  });
  // Two frames beyond the step at frame 600, so that the step runs and lifts the limit before the
  // test ends.
  Seen seen = Play(duel, false, 602);
  ASSERT_FALSE(game_.Boxes().empty());
  EXPECT_NE(game_.Boxes()[0].text.find(systemFile), std::string::npos) << game_.Boxes()[0].text;
  EXPECT_EQ(winsInMemory, 1u) << "the result stands in memory";
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_BUSTUP) << "and the game goes on";
}

TEST_F(MatchEndTest, AnUndecidedMatchShowsItsMarksAndLeadsToTheDeckSwap) {
  FinishedDuel duel;
  duel.mode = engine::SETUP_MATCH;
  // One duel is won but the match has no result, which sends NextScene to the deck swap before it
  // considers a portrait.
  duel.match = {engine::MATCH_NONE, {engine::MATCH_WON, 0, 0}, 1};
  Seen seen = Play(duel);
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_DECK_SWAP);
  EXPECT_TRUE(seen.overlayMade);
  EXPECT_EQ(seen.maxOverlayPhase, CMatchOverlayTask::kPhaseMarks) << "no match result yet";
  EXPECT_EQ(seen.saved.cpu_level(), 1) << "the level moves only in a decided match";
  // The duel itself is counted although the match is still open.
  EXPECT_EQ(seen.saved.result_counts(Character()), 1u);
}

TEST(MatchEnd, ADecidedMatchPresentsItsResultAndAWonOneFadesOut) {
  // The expected values for one decided match: the furthest overlay phase, the result picture's
  // slot and the number of reward cards.
  struct Case {
    engine::MatchRecord match;
    int result;
    int lastPhase;
    int slot;
    std::size_t rewards;
  };
  // Enter shows the last duel played: with a count of 2 it reads the second entry, a win, and with
  // a count of 3 the third, a loss, although the first duel was won. The lost match stays in the
  // standing phase until the click, while the won one goes on to fade out.
  const Case cases[] = {
      {{engine::MATCH_WON, {engine::MATCH_WON, engine::MATCH_WON, 0}, 2}, engine::DUEL_RESULT_WIN,
       CMatchOverlayTask::kPhaseFadeOut, CResultImageTask::kSlotWon, 3},
      {{engine::MATCH_LOST, {engine::MATCH_WON, engine::MATCH_LOST, engine::MATCH_LOST}, 3}, engine::DUEL_RESULT_LOSS,
       CMatchOverlayTask::kPhaseStand, CResultImageTask::kSlotLost, 0},
  };
  for (const Case& c : cases) {
    FinishedDuel duel;
    duel.mode = engine::SETUP_MATCH;
    duel.match = c.match;
    duel.result = c.result;
    // Every case gets a game of its own, since one run plays from the match end to the next scene.
    GameHarness game;
    Seen seen = ::Play(game, duel);
    const std::vector<int> scenes = game.SceneChanges();
    ASSERT_GE(scenes.size(), 2u) << c.result;
    EXPECT_EQ(scenes[1], SCENE_BUSTUP) << c.result;
    EXPECT_EQ(seen.maxOverlayPhase, c.lastPhase) << c.result;
    EXPECT_EQ(seen.resultSlot, c.slot) << c.result;
    EXPECT_EQ(seen.portraitMode, kPortraitAfterMatch);
    EXPECT_EQ(seen.rewards.size(), c.rewards) << "a won match gives three cards";
  }
}

TEST_F(MatchEndTest, ASurrenderSkipsTheQuestionAndTheRewardsAndIsNotCounted) {
  FinishedDuel duel;
  duel.match = {engine::MATCH_LOST, {engine::MATCH_LOST, 0, 0}, 1};
  duel.result = engine::DUEL_RESULT_LOSS;
  duel.surrendered = true;
  // Forty frames are enough because nothing waits for the player: start, record, match, rewards
  // and leave take one frame each.
  Seen seen = Play(duel, false, 40);
  EXPECT_FALSE(seen.questionAsked);
  EXPECT_FALSE(Visited(seen, CMatchEndScene::kStateQuestion));
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_BUSTUP);
  // The record state does run here; it passes the surrender on, and the count stays at 0.
  EXPECT_EQ(seen.saved.result_counts(Character()), 0u) << "a surrender is not counted";
  EXPECT_TRUE(seen.rewards.empty());
}

TEST_F(MatchEndTest, AWonLanDuelGivesNoCards) {
  FinishedDuel duel;
  duel.mode = engine::SETUP_LAN;
  duel.match = {engine::MATCH_WON, {engine::MATCH_WON, 0, 0}, 1};
  Seen seen = Play(duel);
  // The reward state is entered even in a LAN duel, but its first test sends the scene straight on
  // to leave.
  EXPECT_TRUE(Visited(seen, CMatchEndScene::kStateRewards));
  EXPECT_TRUE(seen.rewards.empty());
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  // A LAN duel skips the portrait and goes to the main menu directly.
  EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
}

TEST_F(MatchEndTest, AMatchWonWithTheCpuAtItsTopLevelLeadsToTheEnding) {
  FinishedDuel duel;
  duel.match = {engine::MATCH_WON, {engine::MATCH_WON, 0, 0}, 1};
  // Level 7 is the top one, so the outcome reports it as already reached and the win leads to the
  // ending.
  duel.cpuLevel = 7;
  Seen seen = Play(duel);
  // The ending is not the next scene itself: the portrait comes first and then leads there.
  EXPECT_EQ(seen.portraitNext, SCENE_ENDING);
  // The win leaves the level where it was.
  EXPECT_EQ(seen.saved.cpu_level(), 7);
}

TEST_F(MatchEndTest, ABrokenLanLinkShowsItsPictureRecordsNothingAndLeadsToTheMainMenu) {
  FinishedDuel duel;
  duel.mode = engine::SETUP_LAN;
  // The last duel's entry says lost, yet the picture must show the broken link, which takes
  // precedence over any result.
  duel.match = {engine::MATCH_NONE, {engine::MATCH_LOST, 0, 0}, 1};
  duel.linkBroken = true;
  Seen seen = Play(duel, false, 60);
  EXPECT_EQ(seen.resultSlot, CResultImageTask::kSlotLinkBroken);
  EXPECT_TRUE(Visited(seen, CMatchEndScene::kStateLinkBroken));
  EXPECT_FALSE(Visited(seen, CMatchEndScene::kStateRecord));
  EXPECT_FALSE(seen.questionAsked);
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
  EXPECT_EQ(seen.saved.result_counts(Character()), 0u);
  // Still the value that Play wrote at the start, so nothing was recorded.
  EXPECT_EQ(seen.saved.last_result(), 0);
}

// The broken link's picture waits for a click: the speech popups' continue
// marker blinks below it meanwhile, and goes with the click.
TEST_F(MatchEndTest, ABrokenLinksPictureShowsTheContinueMarkerUntilAClick) {
  // Set up by hand rather than through Play, which would click the picture away within a few
  // frames.
  game_.StartAt(SCENE_MATCH_END);
  game_.At(0, [](GameHarness&) {
    g_Game->GetDuelSetup().mode = engine::SETUP_LAN;
    g_Game->GetDuel().rec.state.turn_word |= engine::turn_word::kLanBroken;
  });
  constexpr std::uint32_t kClick = 80;
  // Each entry is the marker's square of 24 by 24 pixels as shown on the screen. A set keeps equal
  // looks once, so its size is the number of different animation frames seen.
  std::set<std::vector<std::uint32_t>> looks;
  int framesWithMarker = 0, markerAfterClick = 0;
  game_.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CMatchEndScene* scene = Scene(g);
    if (scene == nullptr) return;
    CContinueMarkerTask* marker = scene->GetContinueMarker();
    // After the click a marker is only counted, never measured, and the count must stay at 0.
    if (frame > kClick) markerAfterClick += marker != nullptr ? 1 : 0;
    if (marker == nullptr || frame > kClick) return;
    ++framesWithMarker;
    const Point corner = marker->GetCorner();
    EXPECT_GE(corner.y, 430) << "below the result picture";
    const std::vector<std::uint32_t> screen = game_.Window()->LastFrameXrgb();
    if (screen.size() != 800u * 600u) return;  // not presented yet
    std::vector<std::uint32_t> look;
    for (int y = corner.y; y < corner.y + 24; ++y) {
      // The screen is one row after another, 800 pixels wide, so the pixel at x 10, y 2 has the
      // index 1610.
      for (int x = corner.x; x < corner.x + 24; ++x) look.push_back(screen[static_cast<std::size_t>(y) * 800 + x]);
    }
    looks.insert(look);
  });
  game_.Click(kClick, 400, 300);
  game_.Run(kClick + 30);
  // The start state takes the first frame without a marker, so the lower bound of 78 leaves some
  // room below the 80 frames before the click.
  EXPECT_GE(framesWithMarker, static_cast<int>(kClick) - 2);
  EXPECT_GE(looks.size(), 3u) << "the marker moves through its frames";
  EXPECT_EQ(markerAfterClick, 0);
  const std::vector<int> scenes = game_.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
}

// Every way a player leaves a wait leaves the broken link's picture: a click,
// Enter, Escape or a right click (the LAN duel's words said that Escape or a
// right click leaves).
TEST_F(MatchEndTest, EveryWayOfLeavingAWaitLeavesTheBrokenLinksPicture) {
  struct Way {
    const char* name;
    std::function<void(GameHarness&, std::uint32_t frame)> press;
  };
  // The click and Enter pass through ConfirmPressed, the right click and Escape through
  // LeavePressed, so both helpers are covered with both devices.
  const Way ways[] = {
      {"a click", [](GameHarness& g, std::uint32_t f) { g.Click(f, 400, 300); }},
      {"a right click", [](GameHarness& g, std::uint32_t f) { g.Click(f, 400, 300, true); }},
      {"Enter", [](GameHarness& g, std::uint32_t f) { g.Key(f, GameHarness::kReturn); }},
      {"Escape", [](GameHarness& g, std::uint32_t f) { g.Key(f, GameHarness::kEscape); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // A new game for each way, since the first press already leaves the scene.
    GameHarness game;
    game.StartAt(SCENE_MATCH_END);
    game.At(0, [](GameHarness&) {
      g_Game->GetDuelSetup().mode = engine::SETUP_LAN;
      g_Game->GetDuel().rec.state.turn_word |= engine::turn_word::kLanBroken;
    });
    // Late enough for the picture to be waiting, well after Enter has locked the input; the 40
    // frames after it cover the change of scene.
    constexpr std::uint32_t kPress = 40;
    way.press(game, kPress);
    game.Run(kPress + 40);
    const std::vector<int> scenes = game.SceneChanges();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[1], SCENE_MAIN_MENU);
  }
}

// The result pictures (won, lost, draw, the broken link) carry their title on
// a ribbon between two small diamonds; in every language the title stays
// between them. Beside a diamond the ribbon fades out and is never opaque,
// while the title's letters are: no opaque pixel may stand in the diamonds'
// columns outside the diamonds themselves.
TEST(ResultPictures, KeepEveryTitleBetweenTheDiamondsInEveryLanguage) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  ASSERT_EQ(display.SetMode(800, 600, PF_XRGB8888), 0);
  picturetest::ScopedDataBaseDirectory base;
  // The diamonds' centres; each is 6 pixels wide either side and 16 high.
  constexpr int kDiamondXs[2] = {56, 584};
  constexpr int kDiamondY = 136, kHalfWidth = 6, kHalfHeight = 16;
  // The searched area around each centre: for the left diamond the columns 42 to 70, and for both
  // the rows 90 to 189.
  constexpr int kColumns = 14, kTop = 90, kBottom = 190;
  // Six letters and four results make 24 pictures.
  for (const char letter : std::string("jegfis")) {
    for (const std::string result : {"won", "lost", "draw", "link"}) {
      const std::string name = "Vask/y/duel/effect/" + result + "_" + letter + ".zga";
      CSurface picture;
      ASSERT_EQ(picture.Load(name, 0), 0) << name;
      // Pixels are counted and checked once per picture, so a failure prints one number instead of
      // a line for every pixel.
      int touching = 0;
      for (const int cx : kDiamondXs) {
        for (int x = cx - kColumns; x <= cx + kColumns; ++x) {
          for (int y = kTop; y < kBottom; ++y) {
            // Inside the diamond, with a pixel of its soft edge.
            const bool diamond = std::abs(x - cx) * kHalfHeight + std::abs(y - kDiamondY) * kHalfWidth <=
                                 (kHalfWidth + 1) * kHalfHeight;
            if (!diamond && picture.GetAlpha(x, y) > 200) ++touching;
          }
        }
      }
      EXPECT_EQ(touching, 0) << name;
    }
  }
}

// The replay question stands below the words of the result picture (the
// title and its motto), whichever result it shows, and within the screen.
TEST_F(MatchEndTest, TheReplayQuestionLeavesTheResultsWordsUncovered) {
  for (const int result : {engine::DUEL_RESULT_WIN, engine::DUEL_RESULT_LOSS, engine::DUEL_RESULT_DRAW}) {
    GameHarness game;
    game.StartAt(SCENE_MATCH_END);
    game.At(0, [result](GameHarness&) {
      g_Game->GetDuelSetup().mode = engine::SETUP_SINGLE;
      // Only the engine's result is set here; Enter falls back on it as long as the match record
      // counts no duels.
      g_Game->GetDuel().rec.state.turn_word = static_cast<engine::u16>(result << engine::turn_word::kResultShift);
    });
    int wordsBottom = -1, questionTop = -1, questionBottom = -1;
    game.AfterFrame([&](CGame& g, std::uint32_t) {
      CMatchEndScene* scene = Scene(g);
      CConfirmPopup* question = scene != nullptr ? scene->GetQuestion() : nullptr;
      // Measures once, in the first frame with the popup fully open; a questionTop of 0 or more
      // marks it as done.
      if (question == nullptr || question->GetState() != POPUP_OPEN || questionTop >= 0) return;
      CImage* picture = scene->GetResultImage()->GetPicture();
      CImage* frame = question->FrameImage();
      // A failed assertion here leaves only the hook. The test itself then stops at the check of
      // questionTop, which is still -1.
      ASSERT_NE(picture, nullptr);
      ASSERT_NE(frame, nullptr);
      int w = 0, h = 0;
      picture->GetSize(&w, &h);
      // The lowest row of the words: more than half opaque (the glow around
      // them never is, so far from its middle).
      for (int y = 0; y < h; ++y) {
        // The rows run downwards and each one with a letter overwrites the value, so the lowest
        // one remains. A single opaque pixel settles a row, hence the break.
        for (int x = 0; x < w; ++x) {
          if (picture->GetAlpha(x, y) > 128) {
            // Turns a row of the picture into a screen row, as the picture is centred on kCentreY.
            // With the centre at 300 and a height of 200, row 150 would lie at 350.
            wordsBottom = match_end::kCentreY - h / 2 + y;
            break;
          }
        }
      }
      int x = 0, fw = 0, fh = 0;
      question->GetPosition(&x, &questionTop);
      frame->GetSize(&fw, &fh);
      questionBottom = questionTop + fh;
    });
    // Nobody answers the question in this run, so the popup stays open until it has been measured.
    game.Run(60);
    ASSERT_GE(questionTop, 0) << "result " << result;
    // Proves that the scan found words in the lower half. Without it, a wordsBottom of -1 would
    // let the next check pass for nothing.
    EXPECT_GT(wordsBottom, match_end::kCentreY) << "result " << result;
    EXPECT_GT(questionTop, wordsBottom) << "result " << result;
    EXPECT_LE(questionBottom, 600) << "result " << result;
  }
}

// A replay whose file cannot be written: the warning, then the selector again,
// which the player cancels.
TEST(MatchEnd, AReplayThatCannotBeWrittenWarnsAndReopensTheSelector) {
  GameHarness game;
  game.StartAt(SCENE_MATCH_END);
  game.At(0, [](GameHarness&) {
    engine::DuelSetupRecord& setup = g_Game->GetDuelSetup();
    setup.mode = engine::SETUP_SINGLE;
    // A lost single duel, so neither the overlay nor the rewards hold up the end of the run.
    setup.match = {engine::MATCH_LOST, {engine::MATCH_LOST, 0, 0}, 1};
    g_Game->GetDuel().rec.state.turn_word =
        static_cast<engine::u16>(engine::DUEL_RESULT_LOSS << engine::turn_word::kResultShift);
  });
  std::vector<int> states;
  int selectorsOpened = 0, warnings = 0;
  // An opening is counted when the popup was not open the frame before: a
  // selector made anew may take the freed one's address, so its pointer tells
  // nothing.
  bool selectorWasOpen = false, warningWasOpen = false;
  std::string warningText;
  std::uint32_t lastClick = 0;
  // Shared by all the popups: a button may be asked for in every frame, but presses go out at
  // least four frames apart, so one popup's click is over before the next one's.
  const auto click = [&](CButton& button, std::uint32_t frame) {
    if (frame < lastClick + 4) return;
    lastClick = frame;
    int x = 0, y = 0;
    button.GetCentre(&x, &y);
    game.Click(frame + 1, x, y);
  };
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CMatchEndScene* scene = Scene(g);
    if (scene == nullptr) return;
    // Only changes are stored, so the list shows the path through the states and a return to an
    // earlier state appears again.
    if (states.empty() || states.back() != scene->GetState()) states.push_back(scene->GetState());
    if (CConfirmPopup* question = scene->GetQuestion(); question != nullptr && question->GetState() == POPUP_OPEN) {
      click(question->GetButton(0), frame);
    }
    CFileSelector* selector = scene->GetSelector();
    const bool selectorOpen = selector != nullptr && selector->GetState() == POPUP_OPEN;
    if (selectorOpen && !selectorWasOpen) ++selectorsOpened;
    selectorWasOpen = selectorOpen;
    if (selectorOpen) {
      // The first selector gets a name inside a folder that is not there, so the write fails; the
      // second is cancelled, which ends the loop between selector and warning.
      if (selectorsOpened == 1) {
        selector->NameBox().SetText("missing/replay");
        click(selector->OkButton(), frame);
      } else {
        click(selector->CancelButton(), frame);
      }
    }
    CWarningPopup* warning = scene->GetWarning();
    const bool warningOpen = warning != nullptr && warning->GetState() == POPUP_OPEN;
    // The text is read in the first frame the warning is open, as the popup is gone once its
    // button has been clicked.
    if (warningOpen && !warningWasOpen) {
      ++warnings;
      warningText = warning->GetText();
    }
    warningWasOpen = warningOpen;
    if (warningOpen) {
      click(warning->GetButton(0), frame);
    }
  });
  game.Run(400);
  // (State 0 passes within the first frame.)
  const std::vector<int> expected = {CMatchEndScene::kStateRecord,   CMatchEndScene::kStateQuestion,
                                     CMatchEndScene::kStateSelector, CMatchEndScene::kStateWarning,
                                     CMatchEndScene::kStateSelector, CMatchEndScene::kStateMatch,
                                     CMatchEndScene::kStateRewards,  CMatchEndScene::kStateLeave};
  EXPECT_EQ(states, expected);
  EXPECT_EQ(selectorsOpened, 2);
  EXPECT_EQ(warnings, 1);
  // The warning names the replay file that could not be written.
  EXPECT_NE(warningText.find("\"" + game.CommonFile("missing/replay.vdr") + "\""), std::string::npos) << warningText;
  const std::vector<int> scenes = game.SceneChanges();
  ASSERT_GE(scenes.size(), 2u);
  EXPECT_EQ(scenes[1], SCENE_BUSTUP);
}

// The overlay's geometry from the layout's numbers.
TEST(MatchOverlay, MarkPointsStepsAndOffsets) {
  // The third mark has the index 2 and lies 240 to the right of the first and 10 below it, so 5120
  // gives a step of 120 across and 5 down for each mark. The last number, 3003, gives an offset of
  // 3 to the left and 3 down.
  const auto layout = match_end::MatchMarkLayout::FromNumbers(7, 100, 116, 5120, 3003);
  EXPECT_EQ(layout.anchor, ANCHOR_TOP_LEFT) << "an unknown anchor is the top-left corner";
  EXPECT_EQ(layout.PointOf(0), (Point{100, 116}));
  EXPECT_EQ(layout.PointOf(2), (Point{340, 126}));
  EXPECT_EQ(layout.offset, (Point{-3, 3}));
  // Anchor numbers in the known range: 0 is the centre and 4 the bottom-right corner.
  EXPECT_EQ(match_end::MatchMarkLayout::FromNumbers(0, 0, 0, 0, 0).anchor, ANCHOR_CENTRE);
  EXPECT_EQ(match_end::MatchMarkLayout::FromNumbers(4, 0, 0, 0, 0).anchor, ANCHOR_BOTTOM_RIGHT);
}

// Enter may pass either a match entry or the engine's own result, so both kinds of number have to
// lead to the same slots.
TEST(MatchOverlay, TheResultSlotOfADuel) {
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_WON, false), CResultImageTask::kSlotWon);
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_LOST, false), CResultImageTask::kSlotLost);
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_DRAW, false), CResultImageTask::kSlotDraw);
  // The link is looked at before the result: even a won duel shows the broken link.
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_WON, true), CResultImageTask::kSlotLinkBroken);
  // A surrender tells who gave up.
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_LOST, false, true), CResultImageTask::kSlotGaveUp);
  // The same flag with a win means that the other side gave up, so the result decides between the
  // two surrender pictures.
  EXPECT_EQ(CResultImageTask::SlotOf(engine::MATCH_WON, false, true), CResultImageTask::kSlotRivalGaveUp);
}

}  // namespace
