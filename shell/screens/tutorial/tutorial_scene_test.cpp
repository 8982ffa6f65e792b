// The tutorial menu in the whole game: picking lessons with the pointer and
// the keys, the explanation popup, and the ways out of the menu.
#include "shell/screens/tutorial/tutorial_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/cards/card_db.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/game/game.h"
#include "shell/game/testing/game_harness.h"
#include "shell/sound/sound_requests.h"

namespace {

// Plays the tutorial menu through the game harness with scripted pointer moves, clicks and keys,
// and judges it from a record taken after every frame. Input is queued with its frame number
// first, then Run plays the frames, and only then are the entries of `seen` compared. Because each
// frame adds one entry, an index into `seen` is a frame number.
constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kRight = 205;

// The plaques are 210 x 100 from (330, 180), (560, 180), (330, 310),
// (560, 310); the back item 150 x 46 at (630, 530).
constexpr int kLessonX[] = {430, 660, 430, 660};
// Indexed by lesson, row by row, with each point inside its plaque: lesson 3 at (660, 360) lies
// within 560..770 and 310..410.
constexpr int kLessonY[] = {230, 230, 360, 360};

// Null while there is no scene manager or another scene is current, as after the back item has led
// to the main menu.
CTutorialScene* Tutorial(CGame& g) {
  return g.GetSceneManager() ? dynamic_cast<CTutorialScene*>(g.GetSceneManager()->GetCurrent()) : nullptr;
}

struct Seen {
  std::string expected;  // the explanation of the picked lesson
  // -2 stays when the frame had no tutorial scene; -1 is the scene's own answer for nothing
  // picked.
  int item = -2;
  bool popupShown = false;
  bool popupBusy = false;
  std::string text;
};

class TutorialSceneTest : public ::testing::Test {
 protected:
  TutorialSceneTest() {
    game.StartAt(SCENE_TUTORIAL);
    game.AfterFrame([this](CGame& g, std::uint32_t) {
      Seen s;
      if (CTutorialScene* scene = Tutorial(g)) {
        s.item = scene->GetItem();
        s.popupShown = scene->GetPopup().IsShown();
        s.popupBusy = scene->GetPopup().IsBusy();
        s.text = scene->GetPopup().GetText();
        // Only items 0 to 3 have an explanation; for the back item, 4, `expected` stays empty.
        if (s.item >= 0 && s.item < 4) s.expected = card_get_dlg_text(CTutorialScene::kFirstLessonText + s.item);
      }
      // Added even without a tutorial scene, or later indices would no longer match their frames.
      seen.push_back(s);
    });
  }
  std::size_t CountSound(std::uint32_t id) const {
    return static_cast<std::size_t>(std::count_if(game.Sounds().begin(), game.Sounds().end(),
                                                  [id](const GameHarness::SoundRequest& r) { return r.id == id; }));
  }
  GameHarness game;
  std::vector<Seen> seen;
};

TEST_F(TutorialSceneTest, ThePointerPicksALessonFromTheSixteenthFrameAndItsExplanationShows) {
  game.MoveMouse(3, kLessonX[0], kLessonY[0]);
  game.MoveMouse(40, kLessonX[3], kLessonY[3]);
  // This point is outside all five items, so the pick and its popup must be gone by frame 85.
  game.MoveMouse(80, 200, 100);
  game.Run(90);
  ASSERT_EQ(game.Scenes().front(), SCENE_TUTORIAL);
  EXPECT_EQ(seen[10].item, -1) << "nothing is picked before the sixteenth frame";
  const auto firstPicked = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.item == 0; });
  ASSERT_NE(firstPicked, seen.end());
  EXPECT_EQ(firstPicked - seen.begin(), 16);
  EXPECT_TRUE(firstPicked->popupShown);
  // Rules out the next comparison passing on two empty strings.
  EXPECT_NE(firstPicked->expected, "");
  EXPECT_EQ(firstPicked->text, firstPicked->expected);
  EXPECT_EQ(seen[60].item, 3);
  EXPECT_EQ(seen[60].text, seen[60].expected);
  EXPECT_FALSE(seen[60].popupBusy) << "revealed, and it waits for no click";
  EXPECT_EQ(seen[85].item, -1);
  EXPECT_FALSE(seen[85].popupShown) << "off the items the explanation goes";
}

TEST_F(TutorialSceneTest, KeysStepThroughTheLessonsAndTheBackItem) {
  game.Key(20, kDown);
  game.Key(40, kRight);
  // Down follows the lesson order, not the columns: from lesson 1 at the top right it goes to
  // lesson 2 at the bottom left.
  game.Key(60, kDown);
  // Two steps lead from lesson 2 to the back item; the five presses show that further ones do not
  // wrap round to the first lesson.
  for (std::uint32_t f = 80; f <= 120; f += 10) game.Key(f, kDown);
  game.Run(140);
  EXPECT_EQ(seen[38].item, 0) << "the first key glides to the first lesson";
  EXPECT_EQ(seen[58].item, 1);
  EXPECT_EQ(seen[78].item, 2);
  EXPECT_EQ(seen[138].item, 4) << "the back item is the last";
}

TEST_F(TutorialSceneTest, ALessonIsNotChosenWhileItsExplanationIsStillRevealing) {
  game.MoveMouse(3, kLessonX[1], kLessonY[1]);
  // Two frames after picking begins, so the click falls while the text is still being revealed.
  game.Click(18, kLessonX[1], kLessonY[1]);
  game.Run(40);
  EXPECT_TRUE(seen[18].popupBusy);
  EXPECT_EQ(game.SceneChanges(), std::vector<int>{SCENE_TUTORIAL});
  EXPECT_EQ(CountSound(EffectRequest(3)), 0u) << "nothing was tried";
}

TEST_F(TutorialSceneTest, TheBackItemReturnsToTheMainMenu) {
  // Inside the back item, which spans 630..780 by 530..576, and well after frame 16, when items
  // can first be picked.
  game.Click(30, 700, 550);
  game.Run(60);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_TUTORIAL, SCENE_MAIN_MENU}));
}

}  // namespace
