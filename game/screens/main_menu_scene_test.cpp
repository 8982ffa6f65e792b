// The main menu in the whole game: the intro, picking rows with the pointer
// and the keys, confirming, the cross-fades between the menus, the CPU
// level's marks and the scenes the menu starts.
#include "deck/deck_edit_scene.h"
#include "game/screens/main_menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "deck/deck_popups.h"
#include "deck/file_selector.h"
#include "engine/cards/card_db.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/files.h"

#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/core/stage.h"
#include "shell/save/save_notices.h"
#include "game/command_line.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "engine/flow/duel_setup.h"
#include "shell/save/collection.h"
#include "shell/save/deck_record.h"
#include "shell/save/install_identity.h"
#include "shell/save/replay_file.h"
#include "shell/save/save_archive.h"
#include "shell/save/save_block.h"
#include "game/screens/bust_up/bust_up_scene.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kUp = 200;

// The rows of menus 1 and 2: 50 pixels each from y 235, x 270-530.
constexpr int kRowX = 400;
constexpr int RowY(int row) { return 235 + 50 * row + 25; }

// The menu's state, timer and item after each frame (state -1: another scene).
struct Seen {
  std::int32_t state;
  std::int32_t timer;
  std::int32_t item;
};

CMainMenuScene* Menu(CGame& g) { return dynamic_cast<CMainMenuScene*>(g.GetSceneManager()->GetCurrent()); }

class MainMenuTest : public ::testing::Test {
 protected:
  MainMenuTest() {
    game.StartAt(SCENE_MAIN_MENU);
    game.AfterFrame([this](CGame& g, std::uint32_t frame) {
      const CMainMenuScene* menu = Menu(g);
      seen.push_back(menu ? Seen{menu->GetState(), menu->GetTimer(), menu->GetItem()} : Seen{-1, 0, 0});
      transitionRunning.push_back(g.GetStage()->IsRunning());
      if (watch) watch(g, frame);
    });
  }

  // The first frame in which the menu is in `state`, from `from` on.
  std::uint32_t FirstIn(std::int32_t state, std::uint32_t from = 0) const {
    for (std::uint32_t f = from; f < seen.size(); ++f) {
      if (seen[f].state == state) return f;
    }
    return 0xFFFFFFFF;
  }
  std::size_t CountSound(std::uint32_t id) const {
    return static_cast<std::size_t>(std::count_if(game.Sounds().begin(), game.Sounds().end(),
                                                  [id](const GameHarness::SoundRequest& s) { return s.id == id; }));
  }

  GameHarness game;
  std::vector<Seen> seen;
  std::vector<bool> transitionRunning;
  std::function<void(CGame&, std::uint32_t)> watch;
};

// The intro takes 63 frames: the timer runs to 192 (48 frames), jumps to 256
// and runs on to 316 (15 frames).
constexpr std::uint32_t kMenuFrame = 63;
// The pointer's glide to the first row takes 6 frames.
constexpr std::uint32_t kSettled = kMenuFrame + 8;

TEST_F(MainMenuTest, IntroReachesMenuOneAtTimer316AndGlidesToTheFirstRow) {
  game.Run(kSettled + 2);
  const std::uint32_t menu1 = FirstIn(CMainMenuScene::kStateMenu1);
  ASSERT_LT(menu1, seen.size());
  EXPECT_EQ(seen[menu1 - 1].state, CMainMenuScene::kStateIntro);
  EXPECT_EQ(seen[menu1 - 1].timer, 312) << "the frame of timer 316 enters menu 1";
  EXPECT_EQ(seen[menu1].timer, 0);
  EXPECT_EQ(menu1, FirstIn(CMainMenuScene::kStateIntro) + kMenuFrame);
  EXPECT_EQ(seen.back().item, CMainMenuScene::kItemDuelMenu) << "the pointer glided onto the first row";
  EXPECT_EQ(CountSound(StreamRequest(1)), 1u) << "the menu music starts in the intro";
  // The intro draws: the screen is no longer black, and it changes as the
  // cards slide in.
  EXPECT_NE(game.ScreenAt(400, 100), 0u);
}

TEST_F(MainMenuTest, ThePointerPicksRowsAndNothingOutsideThem) {
  game.MoveMouse(kSettled, kRowX, RowY(3));
  game.MoveMouse(kSettled + 2, kRowX, RowY(4));
  game.MoveMouse(kSettled + 4, 100, 100);
  game.Run(kSettled + 6);
  EXPECT_EQ(seen[kSettled].item, CMainMenuScene::kItemOptions);
  EXPECT_EQ(seen[kSettled + 2].item, CMainMenuScene::kItemQuit);
  EXPECT_EQ(seen[kSettled + 4].item, -1);
}

TEST_F(MainMenuTest, KeysStepTheRowsButAClickBesideTheMenuMovesNothing) {
  game.Key(kSettled, kDown);
  game.Key(kSettled + 10, kDown);
  game.Key(kSettled + 20, kUp);
  // A click outside the rows: decide with nothing under the pointer, but the
  // mouse was used last, so the pointer stays.
  game.MoveMouse(kSettled + 30, 100, 100);
  game.Click(kSettled + 32, 100, 100);
  game.Run(kSettled + 42);
  EXPECT_EQ(seen[kSettled + 9].item, CMainMenuScene::kItemDeckEdit);
  EXPECT_EQ(seen[kSettled + 19].item, CMainMenuScene::kItemCardList);
  EXPECT_EQ(seen[kSettled + 29].item, CMainMenuScene::kItemDeckEdit);
  EXPECT_EQ(seen.back().item, -1);
  EXPECT_EQ(seen.back().state, CMainMenuScene::kStateMenu1);
}

// A key pressed and released within one frame counts like a held one.
TEST_F(MainMenuTest, AKeyTappedWithinOneFrameCountsLikeAnyOther) {
  game.KeyTap(kSettled, kDown);
  game.KeyTap(kSettled + 10, kDown);
  game.KeyTap(kSettled + 20, kUp);
  game.Run(kSettled + 30);
  EXPECT_EQ(seen[kSettled + 9].item, CMainMenuScene::kItemDeckEdit);
  EXPECT_EQ(seen[kSettled + 19].item, CMainMenuScene::kItemCardList);
  EXPECT_EQ(seen[kSettled + 29].item, CMainMenuScene::kItemDeckEdit);
}

// The window gets the focus back and the player taps a key at once: the host
// hands the key over before it lets the keyboard be read. The tap still moves
// the row.
TEST_F(MainMenuTest, AKeyTappedAsTheFocusReturnsCounts) {
  game.Activate(kSettled, false);
  game.At(kSettled, [](GameHarness& h) { h.Keyboard().focused = false; });
  game.Activate(kSettled + 10, true);
  game.KeyTap(kSettled + 10, kDown);
  game.At(kSettled + 12, [](GameHarness& h) { h.Keyboard().focused = true; });
  game.KeyTap(kSettled + 22, kDown);
  game.Run(kSettled + 32);
  EXPECT_EQ(seen[kSettled + 9].item, CMainMenuScene::kItemDuelMenu);
  EXPECT_EQ(seen[kSettled + 21].item, CMainMenuScene::kItemDeckEdit) << "the first key after the focus";
  EXPECT_EQ(seen[kSettled + 31].item, CMainMenuScene::kItemCardList);
}

TEST_F(MainMenuTest, EscapeBlinksTheQuitRowForSixteenFramesAndEndsTheGame) {
  game.Key(kSettled, GameHarness::kEscape);
  const int result = game.Run(kSettled + 100);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(seen[kSettled].state, CMainMenuScene::kStateConfirm);
  EXPECT_EQ(seen[kSettled].item, CMainMenuScene::kItemQuit);
  EXPECT_EQ(CountSound(EffectRequest(1)), 1u) << "the decide sound";
  EXPECT_LE(game.FramesRun(), kSettled + 16 + 3) << "the game ends after the 16-frame blink";
  EXPECT_GE(game.FramesRun(), kSettled + 16);
}

// Frames of a confirmation (16) and a cross-fade (8).
constexpr std::uint32_t kBlink = 16;
constexpr std::uint32_t kFade = 8;

// A click between two frames is answered when it comes: the next frame
// begins at once and asks for the click's sound, without waiting for the
// frame's time; the frames after keep their times.
TEST_F(MainMenuTest, AClickBetweenFramesIsAnsweredAtOnce) {
  std::vector<std::uint32_t> begins;  // the clock at each frame (frames take no time here)
  std::vector<std::size_t> decides;
  std::uint32_t pressAt = 0, releaseAt = 0;
  watch = [&](CGame&, std::uint32_t frame) {
    begins.push_back(game.Clock().NowMs());
    decides.push_back(CountSound(EffectRequest(1)));
    if (frame != kSettled) return;
    // 10 ms into the wait for the next frame, and let go 30 ms later.
    pressAt = game.Clock().NowMs() + 10;
    releaseAt = pressAt + 30;
    const std::int64_t row = os::PackPoint(kRowX, RowY(0));
    game.Window()->PostMessageAt(pressAt, {os::kMsgLButtonDown, os::kMkLButton, row});
    game.Window()->PostMessageAt(releaseAt, {os::kMsgLButtonUp, 0, row});
  };
  game.Run(kSettled + 6);
  ASSERT_EQ(begins.size(), kSettled + 6u);
  const std::uint32_t frame = kSettled + 1;
  EXPECT_EQ(begins[frame], pressAt) << "the frame after the press began "
                                    << begins[frame] - begins[frame - 1] << " ms after the one before";
  EXPECT_EQ(decides[frame - 1], 0u);
  EXPECT_EQ(decides[frame], 1u) << "the decide sound in the frame the press began";
  EXPECT_EQ(seen[frame].state, CMainMenuScene::kStateConfirm);
  // The release, after the pressed frame's time, begins the next frame too;
  // the one after comes at its usual time: three frames after the click's
  // frame, 100 ms (99 with the rounding of the frame length).
  EXPECT_EQ(begins[frame + 1], releaseAt);
  EXPECT_GE(begins[frame + 2] - begins[frame - 1], 99u);
  EXPECT_LE(begins[frame + 2] - begins[frame - 1], 100u);
}

TEST_F(MainMenuTest, MenusCrossFadeBothWays) {
  // Menu 1, first row: menu 2.
  const std::uint32_t toMenu2 = kSettled;
  game.Click(toMenu2, kRowX, RowY(0));
  // Menu 2 reached at toMenu2 + 16 + 8; the pointer over its third row
  // (item 7) lights it.
  const std::uint32_t inMenu2 = toMenu2 + kBlink + kFade + 8;
  game.MoveMouse(inMenu2, kRowX, RowY(2));
  // Its last row: menu 3; then back twice with right clicks.
  game.Click(inMenu2 + 4, kRowX, RowY(4));
  const std::uint32_t inMenu3 = inMenu2 + 4 + kBlink + kFade + 8;
  game.Click(inMenu3, 10, 10, true);
  const std::uint32_t backInMenu2 = inMenu3 + kFade + 8;
  game.Click(backInMenu2, 10, 10, true);
  game.Run(backInMenu2 + kFade + 8);

  EXPECT_EQ(seen[toMenu2].state, CMainMenuScene::kStateConfirm);
  const std::uint32_t fade12 = FirstIn(CMainMenuScene::kStateFade12, toMenu2);
  EXPECT_EQ(fade12, toMenu2 + kBlink);
  EXPECT_EQ(FirstIn(CMainMenuScene::kStateMenu2, toMenu2), fade12 + kFade);
  EXPECT_EQ(seen[fade12 + kFade + 7].item, CMainMenuScene::kItemSingleDuel) << "glided to menu 2's first row";

  EXPECT_EQ(seen[inMenu2].state, CMainMenuScene::kStateMenu2);
  EXPECT_EQ(seen[inMenu2].item, CMainMenuScene::kItemTutorial);

  const std::uint32_t fade23 = FirstIn(CMainMenuScene::kStateFade23, inMenu2);
  EXPECT_EQ(fade23, inMenu2 + 4 + kBlink);
  EXPECT_EQ(seen[fade23].timer, 0) << "every change of state restarts the timer";
  EXPECT_EQ(FirstIn(CMainMenuScene::kStateMenu3, inMenu2), fade23 + kFade);
  EXPECT_EQ(seen[fade23 + kFade + 7].item, CMainMenuScene::kItemLanOwn) << "glided to the first button";

  // Cancel: menu 3 -> menu 2 -> menu 1, each in 8 frames.
  EXPECT_EQ(seen[inMenu3].state, CMainMenuScene::kStateFade23);
  EXPECT_EQ(seen[inMenu3 + kFade].state, CMainMenuScene::kStateMenu2);
  EXPECT_EQ(seen[backInMenu2].state, CMainMenuScene::kStateFade12);
  EXPECT_EQ(seen[backInMenu2 + kFade].state, CMainMenuScene::kStateMenu1);
  EXPECT_EQ(seen.back().item, CMainMenuScene::kItemDuelMenu);
  EXPECT_EQ(CountSound(EffectRequest(2)), 2u) << "two cancels";
  EXPECT_EQ(CountSound(EffectRequest(1)), 2u) << "two confirmations";
}

// The press and the release of a click can reach the game in one frame (a
// quick tap, a frame that comes late on a busy machine): the click counts.
TEST_F(MainMenuTest, AClickWithinOneFrameCountsLikeAnyOther) {
  game.Tap(kSettled, kRowX, RowY(0));
  const std::uint32_t inMenu2 = kSettled + kBlink + kFade + 8;
  game.Tap(inMenu2, 10, 10, true);
  game.Run(inMenu2 + kFade + 2);
  EXPECT_EQ(seen[kSettled].state, CMainMenuScene::kStateConfirm);
  EXPECT_EQ(seen[kSettled].item, CMainMenuScene::kItemDuelMenu);
  EXPECT_EQ(seen[inMenu2 - 1].state, CMainMenuScene::kStateMenu2);
  EXPECT_EQ(seen[inMenu2].state, CMainMenuScene::kStateFade12) << "the right tap goes back";
  EXPECT_EQ(seen.back().state, CMainMenuScene::kStateMenu1);
}

// Menu 1's options row: confirmed (16 frames), faded (8), then the pointer
// glides to the last option.
constexpr std::uint32_t kInOptions = kSettled + kBlink + kFade + 2;
constexpr std::uint32_t kOptionsSettled = kInOptions + 8;
// The slider's arrows (24 x 24 at (330, 175) and (594, 175)) and the option
// marks' centres.
constexpr int kLeftArrowX = 342, kRightArrowX = 606, kArrowY = 187;
constexpr int kFullModeOnX = 375, kFullModeOnY = 337;

// Writes the player's own deck file one card short of a playable deck.
void WriteShortOwnDeck() {
  CGame* game = g_Game;
  ASSERT_EQ(game->LoadOwnDeckChecked(), 0);
  g_DeckSlots[0].main_count = kMinMainCards - 1;
  ASSERT_EQ(game->GetSaveArchive()->WriteDeckFile(SaveArchive::kLocalDeck, game->GetCommonFolder() + "\\deck.vdc",
                                                  g_InstallIdentity->identity()),
            0);
}

TEST_F(MainMenuTest, OptionsFadeInFromMenuOneAndBack) {
  game.Click(kSettled, kRowX, RowY(3));
  game.Click(kOptionsSettled + 2, 10, 10, true);
  game.Run(kOptionsSettled + 2 + kFade + 10);
  EXPECT_EQ(seen[kSettled].state, CMainMenuScene::kStateConfirm);
  const std::uint32_t fade = FirstIn(CMainMenuScene::kStateFadeOptions);
  EXPECT_EQ(fade, kSettled + kBlink);
  EXPECT_EQ(FirstIn(CMainMenuScene::kStateOptions), fade + kFade);
  EXPECT_EQ(seen[kOptionsSettled].item, CMainMenuScene::kOptionStrictLimits) << "glided to the last option";
  // Cancel: the cancel sound, the fade back, the pointer on the options row.
  const std::uint32_t back = FirstIn(CMainMenuScene::kStateFadeOptions, kOptionsSettled);
  EXPECT_EQ(back, kOptionsSettled + 2);
  EXPECT_EQ(FirstIn(CMainMenuScene::kStateMenu1, back), back + kFade);
  EXPECT_EQ(seen.back().item, CMainMenuScene::kItemOptions);
  EXPECT_EQ(CountSound(EffectRequest(2)), 1u);
}

TEST_F(MainMenuTest, TheSliderSetsTheVolumeAndLeavingSavesItOpeningAndClosingSound) {
  game.WithSound();
  std::vector<int> saved;
  std::vector<bool> open;
  const auto record = [&](GameHarness&) {
    ReloadSystemFile();
    saved.push_back(g_SaveBlock.sound_volume());
    open.push_back(IsSoundOpen());
  };
  game.Click(kSettled, kRowX, RowY(3));
  // Level 1 in the file before the options read it.
  game.At(kSettled + 4, [](GameHarness&) { ReloadModifySave([](SaveBlock& b) { b.set_sound_volume(16); }); });
  game.Click(kOptionsSettled + 2, kLeftArrowX, kArrowY);  // level 0
  game.Click(kOptionsSettled + 6, kLeftArrowX, kArrowY);  // stays 0
  game.Click(kOptionsSettled + 10, 10, 10, true);          // leave
  game.At(kOptionsSettled + 14, record);
  // Back into the options: raising the volume from 0 opens sound.
  const std::uint32_t again = kOptionsSettled + 10 + kFade + 8;
  game.Click(again, kRowX, RowY(3));
  const std::uint32_t againSettled = again + kBlink + kFade + 10;
  game.At(againSettled, [&](GameHarness&) { open.push_back(IsSoundOpen()); });
  std::size_t musicBefore = 0;
  game.At(againSettled + 1, [&](GameHarness& h) {
    musicBefore = static_cast<std::size_t>(std::count_if(h.Sounds().begin(), h.Sounds().end(), [](const auto& s) {
      return s.id == StreamRequest(1);
    }));
  });
  game.Click(againSettled + 2, kRightArrowX, kArrowY);  // level 1
  game.At(againSettled + 4, [&](GameHarness&) { open.push_back(IsSoundOpen()); });
  game.Click(againSettled + 6, 10, 10, true);
  game.At(againSettled + 10, record);
  game.Run(againSettled + 12);

  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0], 0) << "left at level 0";
  EXPECT_EQ(saved[1], 16) << "left at level 1";
  ASSERT_EQ(open.size(), 4u);
  EXPECT_FALSE(open[0]) << "leaving at volume 0 closes sound";
  EXPECT_FALSE(open[1]);
  EXPECT_TRUE(open[2]) << "raising the volume from 0 opens it";
  EXPECT_TRUE(open[3]);
  EXPECT_EQ(CountSound(StreamRequest(1)), musicBefore + 1) << "and starts the menu music";
}

// With the save folder unwritable, leaving the options says that the
// settings could not be saved, naming the file, and the game goes on with
// the volume the player chose; the next save that can be written keeps it.
TEST_F(MainMenuTest, LeavingTheOptionsWhenTheSaveFailsSaysSoAndKeepsTheChoice) {
  std::optional<os::ScopedFileSizeLimit> unwritable;
  std::string systemFile;
  game.Click(kSettled, kRowX, RowY(3));
  game.Click(kOptionsSettled + 2, kLeftArrowX, kArrowY);  // one level down
  game.At(kOptionsSettled + 8, [&](GameHarness&) {
    systemFile = os::ToHostPath(g_SystemFile->path()).value_or("");
    unwritable.emplace(64);
  });
  game.Click(kOptionsSettled + 10, 10, 10, true);  // leave
  int inMemory = -1;
  game.At(kOptionsSettled + 14, [&](GameHarness&) {
    unwritable.reset();
    inMemory = g_SaveBlock.sound_volume();
  });
  game.Run(kOptionsSettled + 10 + kFade + 4);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_NE(game.Boxes()[0].text.find(systemFile), std::string::npos) << game.Boxes()[0].text;
  EXPECT_EQ(inMemory, 14 * 16) << "the choice (a level below 15) stands in memory";
  EXPECT_EQ(seen.back().state, CMainMenuScene::kStateMenu1) << "and the menu goes on";
}

// Full Screen chosen where the desktop keeps the window (no window manager
// makes it full screen): the mark stays on Window, and a warning says why;
// its OK closes it and the options go on.
TEST_F(MainMenuTest, FullScreenTheDesktopRefusesSaysWhy) {
  constexpr int kFullScreenX = 544, kScreenY = 242;
  game.At(1, [](GameHarness& h) { h.Window()->SetRefuseFullScreen(true); });
  game.Click(kSettled, kRowX, RowY(3));
  game.Click(kOptionsSettled + 2, kFullScreenX, kScreenY);
  std::string warning;
  bool answered = false;
  int depth = -1;
  bool open = false;
  watch = [&](CGame& g, std::uint32_t frame) {
    auto* popup = dynamic_cast<CWarningPopup*>(Menu(g)->GetPopup());
    open = popup != nullptr;
    if (popup == nullptr) return;
    warning = popup->GetText();
    depth = g_DisplayDepth;
    if (answered || popup->GetState() != POPUP_OPEN) return;
    answered = true;
    int x = 0, y = 0;
    popup->GetButton(0).GetCentre(&x, &y);
    game.Click(frame + 1, x, y);
  };
  game.Run(kOptionsSettled + 60);
  EXPECT_EQ(depth, 0) << "the window stays";
  EXPECT_NE(warning.find("window manager"), std::string::npos) << warning;
  EXPECT_TRUE(answered) << "the warning opened";
  EXPECT_FALSE(open) << "its OK closed it";
  EXPECT_EQ(seen.back().state, CMainMenuScene::kStateOptions) << "and the options go on";
}

TEST(MainMenuOptions, FullModeOnIsNeitherHoveredNorReachedByKeysWithoutAnEarlierEditionCard) {
  const struct {
    bool earlierCards;  // a fresh collection holds some
    std::int32_t hovered, third;
  } cases[] = {
      {true, CMainMenuScene::kOptionFullModeOn, CMainMenuScene::kOptionFullModeOn},
      {false, -1, CMainMenuScene::kOptionFull32},
  };
  for (const auto& c : cases) {
    GameHarness run;
    run.StartAt(SCENE_MAIN_MENU);
    std::vector<std::int32_t> items;
    run.AfterFrame([&](CGame& g, std::uint32_t) {
      const CMainMenuScene* menu = Menu(g);
      items.push_back(menu != nullptr ? menu->GetItem() : -9);
    });
    if (!c.earlierCards) {
      // After the options have read the save data.
      run.At(kOptionsSettled, [](GameHarness&) {
        for (std::uint16_t index = 1; index <= LastCardIndex(); ++index) g_SaveBlock.set_card_count(index, 0);
        EXPECT_FALSE(HasEarlierEditionCard());
      });
    }
    run.Click(kSettled, kRowX, RowY(3));
    run.MoveMouse(kOptionsSettled + 2, kFullModeOnX, kFullModeOnY);
    run.MoveMouse(kOptionsSettled + 3, 10, 10);
    run.Key(kOptionsSettled + 4, kUp);   // no item: the last option
    run.Key(kOptionsSettled + 14, kUp);  // full mode off
    run.Key(kOptionsSettled + 24, kUp);  // full mode on, or skipped to 32 bits
    run.Key(kOptionsSettled + 34, kDown);
    run.Run(kOptionsSettled + 44);
    EXPECT_EQ(items[kOptionsSettled + 2], c.hovered) << c.earlierCards;
    EXPECT_EQ(items[kOptionsSettled + 13], CMainMenuScene::kOptionStrictLimits);
    EXPECT_EQ(items[kOptionsSettled + 23], CMainMenuScene::kOptionFullModeOff);
    EXPECT_EQ(items[kOptionsSettled + 33], c.third) << c.earlierCards;
    EXPECT_EQ(items[kOptionsSettled + 43], CMainMenuScene::kOptionFullModeOff);
  }
}

TEST_F(MainMenuTest, OptionsToggleTheirSettingsAndLeavingWithAnUnplayableDeckOpensDeckConstruction) {
  constexpr int kStrictX = 445, kStrictY = 387, kOffX = 475, kOffY = 337;
  std::vector<int> strict;
  game.Click(kSettled, kRowX, RowY(3));
  game.Click(kOptionsSettled + 2, kStrictX, kStrictY);
  game.At(kOptionsSettled + 4, [&](GameHarness&) { strict.push_back(g_SaveBlock.strict_limits()); });
  game.Click(kOptionsSettled + 6, kStrictX, kStrictY);
  game.At(kOptionsSettled + 8, [&](GameHarness&) { strict.push_back(g_SaveBlock.strict_limits()); });
  game.Click(kOptionsSettled + 10, kOffX, kOffY);
  game.At(kOptionsSettled + 12, [](GameHarness&) { WriteShortOwnDeck(); });
  game.Click(kOptionsSettled + 14, 10, 10, true);
  game.Run(kOptionsSettled + 40);
  EXPECT_EQ(strict, (std::vector<int>{1, 0}));
  EXPECT_EQ(CountSound(EffectRequest(1)), 1u + 3u) << "the options row, then three options";
  const std::vector<int> changes = game.SceneChanges();
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[1], SCENE_DECK_EDIT);
  EXPECT_EQ(g_DeckEditReturnScene, SCENE_MAIN_MENU);
}

// Menu 2 after menu 1's first row: confirmed, faded, glided to its first row.
constexpr std::uint32_t kInMenu2 = kSettled + kBlink + kFade + 8;

TEST_F(MainMenuTest, DuelsAgainstTheCpuLeadThroughThePortraitToRockPaperScissors) {
  const struct {
    int row;
    int mode;
  } cases[] = {{0, engine::SETUP_SINGLE}, {1, engine::SETUP_MATCH}};
  for (const auto& c : cases) {
    GameHarness run;
    run.StartAt(SCENE_MAIN_MENU);
    run.Click(kSettled, kRowX, RowY(0));
    run.Click(kInMenu2, kRowX, RowY(c.row));
    int mode = -1;
    run.AfterFrame([&](CGame& g, std::uint32_t) { mode = g.GetDuelSetup().mode; });
    // The portrait greets for some 160 frames (sound is closed), then hands
    // over through its transition.
    run.Run(kInMenu2 + kBlink + 240);
    const std::vector<int> changes = run.SceneChanges();
    EXPECT_EQ(changes, (std::vector<int>{SCENE_MAIN_MENU, SCENE_BUSTUP, SCENE_JANKEN})) << c.row;
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(g_PortraitMode, kPortraitBeforeDuel);
    EXPECT_EQ(g_PortraitNextScene, SCENE_JANKEN);
  }
}

TEST_F(MainMenuTest, AnOwnDeckBreakingTheRulesOpensDeckConstructionOnTheTrimmedDeckWithItsNotice) {
  game.At(5, [](GameHarness&) { WriteShortOwnDeck(); });
  game.Click(kSettled, kRowX, RowY(0));
  game.Click(kInMenu2, kRowX, RowY(0));
  std::size_t notices = 0;
  game.At(kInMenu2 + kBlink + 30, [&notices](GameHarness&) {
    if (g_DeckEditScene != nullptr) notices = g_DeckEditScene->Popups().Size();
  });
  game.Run(kInMenu2 + kBlink + 60);
  // The deck construction opens on the trimmed deck with its notice; it is
  // left only with a deck that keeps the rules.
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU, SCENE_DECK_EDIT}));
  EXPECT_EQ(notices, 1u);
  EXPECT_EQ(g_DeckEditReturnScene, SCENE_MAIN_MENU);
}

TEST(MainMenuDemo, FifteenSecondsIdleStartTheDemonstrationDuelAndAMouseMovePostponesIt) {
  const struct {
    std::uint32_t moveAt;  // 0: no move
    std::uint32_t earliest, latest;
  } cases[] = {
      // Menu 1 at frame 63: the timer reaches 1800 450 frames later, by when
      // nothing has been touched for more than 450 frames.
      {0, kMenuFrame + 449, kMenuFrame + 452},
      // A move at 400 restarts the mouse's idle count.
      {400, 851, 852},
  };
  for (const auto& c : cases) {
    GameHarness run;
    run.StartAt(SCENE_MAIN_MENU);
    if (c.moveAt != 0) run.MoveMouse(c.moveAt, 100, 100);
    int mode = -1;
    std::uint32_t duelAt = 0;
    run.AfterFrame([&](CGame& g, std::uint32_t frame) {
      if (duelAt == 0 && g.GetSceneManager()->GetCurrentId() == SCENE_DUEL) {
        duelAt = frame;
        mode = g.GetDuelSetup().mode;
      }
    });
    run.Run(c.latest + 2);
    EXPECT_GE(duelAt, c.earliest) << c.moveAt;
    EXPECT_LE(duelAt, c.latest) << c.moveAt;
    EXPECT_EQ(mode, engine::SETUP_TWO_CPU);
  }
}

TEST(VolumeSlider, TheLayoutPlacesTheSliderAndATrackNoLongerThanTheThumbLeavesItDisabled) {
  const struct {
    int left, right, size;
    bool enabled;
    int track;
  } cases[] = {
      {330175, 594175, 24014, true, 240},  // the game's layout
      {330175, 368175, 24014, false, 14},  // track as long as the thumb
      {330175, 360175, 24014, false, 6},
      {330175, 594175, 24000, false, 240},  // no thumb
      {330175, 594175, 14, false, 264},     // no arrows
  };
  for (const auto& c : cases) {
    CVolumeSlider slider;
    slider.SetupFromNumbers(c.left, c.right, c.size);
    EXPECT_EQ(slider.IsBarEnabled(), c.enabled) << c.right << " " << c.size;
    EXPECT_EQ(slider.GetTrackLength(), c.track);
    if (!c.enabled) continue;
    EXPECT_EQ(slider.GetMaximum(), 15);
    int x = 0, y = 0;
    slider.ArrowCentre(1, &x, &y);
    EXPECT_EQ(x, 606);
    EXPECT_EQ(y, 187);
    EXPECT_EQ(slider.ArrowAt(330, 175), 0);
    EXPECT_EQ(slider.ArrowAt(617, 198), 1);
    EXPECT_EQ(slider.ArrowAt(354, 187), -1) << "the track";
  }
}

TEST(MainMenuMarks, TheNewMarkHopsAndTheLostMarkDrops) {
  const struct {
    int v;
    int lift;
    int drop;
  } cases[] = {{0, 0, 0}, {64, 5, 1}, {128, 8, 4}, {192, 5, 9}, {256, 0, 16}};
  for (const auto& c : cases) {
    EXPECT_EQ(CMainMenuScene::NewMarkLift(c.v), c.lift) << "v " << c.v;
    EXPECT_EQ(CMainMenuScene::LostMarkDrop(c.v), c.drop) << "v " << c.v;
  }
}

TEST(MainMenuMarks, PulseFollowsItsTenStepsThreeDrawsEach) {
  const int expected[] = {3, 3, 3, 3, 3, 2, 1, 0, 1, 2, 3};
  for (int step = 0; step < 11; ++step) {
    EXPECT_EQ(CMainMenuScene::PulseStep(step * 3), expected[step]);
    EXPECT_EQ(CMainMenuScene::PulseStep(step * 3 + 2), expected[step]);
  }
}

TEST_F(MainMenuTest, ConfirmingInMenuTwoRecordsTheCpuLevelShown) {
  watch = [](CGame&, std::uint32_t frame) {
    if (frame == 0) {
      ReloadModifySave([](SaveBlock& block) {
        block.cpu_level() = 3;
        block.cpu_level_copy() = 1;
      });
    }
  };
  std::vector<int> copies;
  game.Click(kSettled, kRowX, RowY(0));
  const std::uint32_t inMenu2 = kSettled + kBlink + kFade + 8;
  game.At(inMenu2 - 1, [&](GameHarness&) { copies.push_back(g_SaveBlock.cpu_level_copy()); });
  game.Click(inMenu2, kRowX, RowY(4));
  game.At(inMenu2 + 2, [&](GameHarness&) { copies.push_back(g_SaveBlock.cpu_level_copy()); });
  game.Run(inMenu2 + 3);
  EXPECT_EQ(copies, (std::vector<int>{1, 3}));
  EXPECT_EQ(seen[inMenu2].state, CMainMenuScene::kStateConfirm);
}

TEST_F(MainMenuTest, DeckConstructionCardListLanAndTheTutorialReachTheirScenesThroughATransition) {
  const struct {
    std::vector<int> rows;  // clicked in turn (menu 1, then 2, then 3)
    int scene;
  } cases[] = {
      {{1}, SCENE_DECK_EDIT},
      {{2}, SCENE_CARD_LIST},
      {{0, 4, -1}, SCENE_LAN_CONNECT},
      {{0, 2}, SCENE_TUTORIAL},
  };
  for (const auto& c : cases) {
    GameHarness run;
    run.StartAt(SCENE_MAIN_MENU);
    std::vector<int> scenes;
    std::vector<bool> running;
    run.AfterFrame([&](CGame& g, std::uint32_t) {
      running.push_back(g.GetStage()->IsRunning());
    });
    std::uint32_t frame = kSettled;
    for (const int row : c.rows) {
      if (row >= 0) {
        run.Click(frame, kRowX, RowY(row));
      } else {
        run.Click(frame, 190 + 16 + 96, 245 + 56 + 69);  // menu 3's first button
      }
      frame += kBlink + kFade + 8;
    }
    run.Run(frame + 20);
    const std::vector<int>& all = run.Scenes();
    const auto at = std::find(all.begin(), all.end(), c.scene);
    ASSERT_NE(at, all.end()) << c.scene;
    const std::size_t first = static_cast<std::size_t>(at - all.begin());
    // The frame that captured the menu makes the new scene and draws the
    // transition's first frame; the sixteenth ends it.
    ASSERT_LT(first + 16, running.size());
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(running[first + i], i < 15) << c.scene << " frame " << i;
    if (c.scene == SCENE_DECK_EDIT) {
      EXPECT_EQ(g_DeckEditReturnScene, SCENE_MAIN_MENU);
    }
  }
}

}  // namespace

// Menu 2's replays and menu 3's LAN duel with an imported collection: the
// file selector, what it leads to, and the warnings.
class MenuFilesTest : public ::testing::Test {
 protected:
  // Goes to item 8 (the replays) or 11 (an imported collection); `onPopup`
  // runs after every frame in which a popup of the menu is open.
  void Drive(std::int32_t item, std::function<void(CPopup&, std::uint32_t)> onPopup) {
    game.StartAt(SCENE_MAIN_MENU);
    game.AfterFrame([this, item, onPopup](CGame& g, std::uint32_t frame) {
      CMainMenuScene* menu = Menu(g);
      if (menu == nullptr) return;
      states.push_back(menu->GetState());
      items.push_back(menu->GetItem());
      if (CPopup* popup = menu->GetPopup()) {
        popupsSeen.push_back(popup);
        onPopup(*popup, frame);
        return;
      }
      if (menu->GetTimer() < 32) return;
      if (menu->GetState() == CMainMenuScene::kStateMenu1 && !inMenu2) {
        inMenu2 = true;
        game.Click(frame + 1, kRowX, RowY(0));
      } else if (menu->GetState() == CMainMenuScene::kStateMenu2 && !chosen2) {
        chosen2 = true;
        game.Click(frame + 1, kRowX, RowY(item == CMainMenuScene::kItemReplay ? 3 : 4));
      } else if (menu->GetState() == CMainMenuScene::kStateMenu3 && !chosen3) {
        chosen3 = true;
        int x = 0, y = 0;
        menu->ButtonGlideTarget(1, &x, &y);
        game.Click(frame + 1, x, y);
      }
    });
  }
  // Clicks a button of a deck popup once it is open.
  void ClickWhenOpen(CPopup& popup, CButton& button, std::uint32_t frame) {
    if (popup.GetState() != POPUP_OPEN || frame < lastClick + 4) return;
    lastClick = frame;
    int x = 0, y = 0;
    button.GetCentre(&x, &y);
    game.Click(frame + 1, x, y);
  }
  // Confirms the name in an open selector; answers a warning with OK.
  void Choose(CPopup& popup, const std::string& name, std::uint32_t frame) {
    if (auto* selector = dynamic_cast<CFileSelector*>(&popup)) {
      if (selector->GetState() == POPUP_OPEN) selector->NameBox().SetText(name);
      ClickWhenOpen(popup, selector->OkButton(), frame);
    } else if (auto* warning = dynamic_cast<CWarningPopup*>(&popup)) {
      warnings.insert(&popup);
      ClickWhenOpen(popup, warning->GetButton(0), frame);
    }
  }
  bool Saw(const std::vector<std::int32_t>& values, std::int32_t value) const {
    return std::find(values.begin(), values.end(), value) != values.end();
  }

  GameHarness game;
  std::vector<std::int32_t> states, items;
  std::vector<CPopup*> popupsSeen;
  std::set<CPopup*> warnings;
  bool inMenu2 = false, chosen2 = false, chosen3 = false;
  std::uint32_t lastClick = 0;
};

TEST_F(MenuFilesTest, ACancelledReplaySelectorReturnsToMenuTwo) {
  Drive(CMainMenuScene::kItemReplay, [this](CPopup& popup, std::uint32_t frame) {
    if (auto* selector = dynamic_cast<CFileSelector*>(&popup)) ClickWhenOpen(popup, selector->CancelButton(), frame);
  });
  game.Run(kSettled + 160);
  EXPECT_TRUE(Saw(items, CMainMenuScene::kWaitReplaySelector));
  EXPECT_FALSE(popupsSeen.empty());
  EXPECT_EQ(states.back(), CMainMenuScene::kStateMenu2);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU}));
}

TEST_F(MenuFilesTest, ACancelledFolderSelectorReturnsToMenuThree) {
  Drive(CMainMenuScene::kItemLanImported, [this](CPopup& popup, std::uint32_t frame) {
    if (auto* selector = dynamic_cast<CFileSelector*>(&popup)) ClickWhenOpen(popup, selector->CancelButton(), frame);
  });
  game.Run(kSettled + 220);
  EXPECT_TRUE(Saw(items, CMainMenuScene::kWaitFolderSelector));
  EXPECT_EQ(states.back(), CMainMenuScene::kStateMenu3);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU}));
}

TEST_F(MenuFilesTest, AReplayThatCannotBePlayedWarnsAndReturnsToMenuTwo) {
  game.At(2, [](GameHarness& h) { std::ofstream(h.CommonFile("broken.vdr")) << "not a replay"; });
  Drive(CMainMenuScene::kItemReplay, [this](CPopup& popup, std::uint32_t frame) { Choose(popup, "broken", frame); });
  game.Run(kSettled + 220);
  EXPECT_TRUE(Saw(items, CMainMenuScene::kWaitReplayWarning));
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_EQ(states.back(), CMainMenuScene::kStateMenu2);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU}));
}

// A replay file that loads but whose log ends before its duel does (here:
// no event at all) plays what it holds, then the menu comes back on the
// replays with the same warning as a file that does not load.
TEST_F(MenuFilesTest, AReplayCutShortWarnsWhenItsPlaybackEnds) {
  game.At(2, [](GameHarness& h) {
    ReplayHeader header;
    header.local_side = 1;
    header.random_seed = 5;
    const std::string path = h.CommonFolder() + "\\short.vdr";
    ASSERT_EQ(g_Game->GetSaveArchive()->WriteReplayFile(path, g_InstallIdentity->identity(), header), kSaveOk);
  });
  const CWarningPopup* shown = nullptr;
  std::string text;
  Drive(CMainMenuScene::kItemReplay, [&](CPopup& popup, std::uint32_t frame) {
    if (auto* warning = dynamic_cast<CWarningPopup*>(&popup)) text = warning->GetText(), shown = warning;
    Choose(popup, "short", frame);
  });
  game.Run(kSettled + 900);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU, SCENE_DUEL, SCENE_MAIN_MENU}));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(warnings.size(), 1u);
  // It names the replay's file, as the system shows it.
  const std::string file = ShownPath(game.CommonFolder() + "\\short.vdr");
  EXPECT_EQ(text, OnScreenText(NoticeText(CMainMenuScene::kTextReplayNotPlayed, {file})) + "<HR>");
  EXPECT_NE(text.find("\"" + file + "\" could not be played"), std::string::npos) << text;
  EXPECT_EQ(states.back(), CMainMenuScene::kStateMenu2);
}

TEST_F(MenuFilesTest, AFolderWithoutATrunkWarnsAndReturnsToMenuTwo) {
  game.At(2, [](GameHarness& h) { std::filesystem::create_directories(h.CommonFile("empty")); });
  std::string text;
  Drive(CMainMenuScene::kItemLanImported, [&](CPopup& popup, std::uint32_t frame) {
    if (auto* warning = dynamic_cast<CWarningPopup*>(&popup)) text = warning->GetText();
    Choose(popup, "empty", frame);
  });
  game.Run(kSettled + 260);
  EXPECT_TRUE(Saw(items, CMainMenuScene::kWaitFolderWarning));
  EXPECT_EQ(warnings.size(), 1u);
  // The warning names the trunk file the folder lacks.
  EXPECT_NE(text.find("\"" + game.CommonFile("empty/trunk.vdt") + "\""), std::string::npos) << text;
  EXPECT_FALSE(IsSystemFileForeign());
  EXPECT_EQ(states.back(), CMainMenuScene::kStateMenu2);
}

TEST_F(MenuFilesTest, ATrunkFolderIsImportedAndOpensDeckConstructionForTheLanDuel) {
  // The trunk: a system image (this installation's own serves) and no deck.
  game.At(2, [](GameHarness& h) {
    g_SaveBlock.strict_limits() = 1;
    SaveSystemFile();
    std::filesystem::create_directories(h.CommonFile("friend"));
    std::filesystem::copy_file(h.CommonFile("system.dat"), h.CommonFile("friend/trunk.vdt"));
  });
  bool foreign = false;
  int strict = -1;
  Drive(CMainMenuScene::kItemLanImported, [this](CPopup& popup, std::uint32_t frame) { Choose(popup, "friend", frame); });
  game.At(kSettled + 250, [&](GameHarness&) {
    foreign = IsSystemFileForeign();
    strict = g_SaveBlock.strict_limits();
  });
  game.Run(kSettled + 260);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_MAIN_MENU, SCENE_DECK_EDIT}));
  EXPECT_EQ(g_DeckEditReturnScene, SCENE_LAN_CONNECT);
  EXPECT_TRUE(foreign) << "the imported collection is shown read-only";
  EXPECT_EQ(strict, 0);
  EXPECT_TRUE(warnings.empty());
}
