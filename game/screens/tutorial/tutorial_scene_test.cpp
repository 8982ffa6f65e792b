// The tutorial menu in the whole game: picking lessons with the pointer and
// the keys, the explanation popup, and the ways out of the menu.
#include "game/screens/tutorial/tutorial_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "duel_screen/duel_scene.h"
#include "engine/cards/card_db.h"
#include "engine/flow/duel_flow.h"
#include "engine/flow/event_codes.h"
#include "engine/flow/event_queue.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "game/game.h"
#include "game/testing/game_harness.h"
#include "shell/sound/sound_requests.h"

namespace {

constexpr std::uint8_t kDown = 208;
constexpr std::uint8_t kRight = 205;

// The plaques are 210 x 100 from (330, 180), (560, 180), (330, 310),
// (560, 310); the back item 150 x 46 at (630, 530).
constexpr int kLessonX[] = {430, 660, 430, 660};
constexpr int kLessonY[] = {230, 230, 360, 360};

CTutorialScene* Tutorial(CGame& g) {
  return g.GetSceneManager() ? dynamic_cast<CTutorialScene*>(g.GetSceneManager()->GetCurrent()) : nullptr;
}

struct Seen {
  std::string expected;  // the explanation of the picked lesson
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
        if (s.item >= 0 && s.item < 4) s.expected = card_get_dlg_text(CTutorialScene::kFirstLessonText + s.item);
      }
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

// Whichever lesson the pointer rests on, its explanation stands clear of
// the lessons and of the back item: its frame ends above the plaques' top.
TEST_F(TutorialSceneTest, TheExplanationCoversNeitherALessonNorTheBackItem) {
  constexpr int kPlaquesTop = 180;
  for (int lesson = 0; lesson < 4; ++lesson) game.MoveMouse(3 + 40 * lesson, kLessonX[lesson], kLessonY[lesson]);
  std::vector<int> bottoms(4, -1);
  game.AfterFrame([&bottoms](CGame& g, std::uint32_t) {
    CTutorialScene* scene = Tutorial(g);
    if (scene == nullptr || !scene->GetPopup().IsShown() || scene->GetItem() < 0 || scene->GetItem() > 3) return;
    CTutorialPopup& popup = scene->GetPopup();
    bottoms[static_cast<std::size_t>(scene->GetItem())] = popup.GetY() + popup.FrameHeight() / 2;
  });
  game.Run(170);
  for (int lesson = 0; lesson < 4; ++lesson) {
    ASSERT_GE(bottoms[static_cast<std::size_t>(lesson)], 0) << "lesson " << lesson + 1 << " explained";
    EXPECT_LE(bottoms[static_cast<std::size_t>(lesson)], kPlaquesTop) << "lesson " << lesson + 1;
  }
}

TEST_F(TutorialSceneTest, ThePointerPicksALessonFromTheSixteenthFrameAndItsExplanationShows) {
  game.MoveMouse(3, kLessonX[0], kLessonY[0]);
  game.MoveMouse(40, kLessonX[3], kLessonY[3]);
  game.MoveMouse(80, 200, 100);
  game.Run(90);
  ASSERT_EQ(game.Scenes().front(), SCENE_TUTORIAL);
  EXPECT_EQ(seen[10].item, -1) << "nothing is picked before the sixteenth frame";
  const auto firstPicked = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.item == 0; });
  ASSERT_NE(firstPicked, seen.end());
  EXPECT_EQ(firstPicked - seen.begin(), 16);
  EXPECT_TRUE(firstPicked->popupShown);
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
  game.Key(60, kDown);
  for (std::uint32_t f = 80; f <= 120; f += 10) game.Key(f, kDown);
  game.Run(140);
  EXPECT_EQ(seen[38].item, 0) << "the first key glides to the first lesson";
  EXPECT_EQ(seen[58].item, 1);
  EXPECT_EQ(seen[78].item, 2);
  EXPECT_EQ(seen[138].item, 4) << "the back item is the last";
}

// The first click on a lesson starts it, also while its explanation is
// still being revealed (the player has chosen: a click that did nothing
// there, with nothing said why, was lost), and so does the first Enter on
// a lesson the keys went to.
TEST_F(TutorialSceneTest, TheFirstClickOnALessonStartsItWhileItsExplanationIsStillRevealing) {
  game.MoveMouse(3, kLessonX[1], kLessonY[1]);
  game.Click(18, kLessonX[1], kLessonY[1]);
  game.Run(40);
  ASSERT_GT(seen.size(), 18u);
  EXPECT_TRUE(seen[17].popupBusy) << "the explanation was still being revealed";
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_TUTORIAL, SCENE_DUEL}));
  EXPECT_EQ(CountSound(EffectRequest(3)), 0u) << "the lesson loaded";
}

TEST_F(TutorialSceneTest, TheFirstEnterOnALessonTheKeysWentToStartsIt) {
  // The pointer has glided to lesson 2 by frame 44; its explanation is
  // revealed a word a frame from then on.
  constexpr std::uint32_t kEnterFrame = 46;
  game.Key(20, kDown);
  game.Key(40, kRight);
  game.Key(kEnterFrame, GameHarness::kReturn);
  game.Run(90);
  ASSERT_GT(seen.size(), kEnterFrame);
  EXPECT_EQ(seen[kEnterFrame - 1].item, 1);
  EXPECT_TRUE(seen[kEnterFrame - 1].popupBusy) << "the explanation was still being revealed";
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_TUTORIAL, SCENE_DUEL}));
}

TEST_F(TutorialSceneTest, ALessonWhoseFileDoesNotLoadKeepsTheMenu) {
  game.HideData("Vask/y/file/tutorial1.vdr");
  game.MoveMouse(3, kLessonX[0], kLessonY[0]);
  game.Click(90, kLessonX[0], kLessonY[0]);
  game.Run(120);
  EXPECT_FALSE(seen[89].popupBusy);
  EXPECT_EQ(game.SceneChanges(), std::vector<int>{SCENE_TUTORIAL});
  EXPECT_EQ(CountSound(EffectRequest(3)), 1u) << "the unable sound";
}

TEST_F(TutorialSceneTest, TheBackItemReturnsToTheMainMenu) {
  game.Click(30, 700, 550);
  game.Run(60);
  EXPECT_EQ(game.SceneChanges(), (std::vector<int>{SCENE_TUTORIAL, SCENE_MAIN_MENU}));
}

// ---- the lessons, played through by a pupil that clicks what the guide asks ----

namespace lesson_walk {

struct Walk {
  std::vector<int> scenes;
  bool faulted = false;
  int clicksOnCards = 0;
  int textsClicked = 0;
  // The screen's pixel below the lesson picture's drawing while the picture
  // shows with the curtain open, and while the spotlight's curtain is closed.
  std::uint32_t pictureOpen = 0, pictureClosed = 0;
};

// Each frame the pupil looks at the lesson's current event: a text that waits
// gets a click on the popup, a card the guide asks for gets the pointer and
// a click once it has the focus.
void Pupil(GameHarness& h, std::uint32_t frame, Walk& walk) {
  CSceneManager* manager = g_Game != nullptr ? g_Game->GetSceneManager() : nullptr;
  auto* duel = manager != nullptr ? dynamic_cast<CDuelScene*>(manager->GetCurrent()) : nullptr;
  if (duel == nullptr || frame % 4 != 0) return;
  const engine::Duel& d = duel->GetDuel();
  if (!engine::play_step_running(d)) return;
  const engine::DuelEvent& e = d.rec.events.current;
  const engine::u16 code = engine::event_code(e);
  if (code == engine::EVT_TUTORIAL_TEXT_SHOW && e.param3 == 0) {
    h.Click(frame + 1, 790, 300);
    ++walk.textsClicked;
  } else if (code == engine::EVT_TUTORIAL_EXPECT_CLICK) {
    const engine::u32 at = duel->GetScreenPort().card_screen_pos(engine::event_player(e), e.param2, e.param3);
    const int x = static_cast<int>(at & 0xFFFF);
    int y = static_cast<int>(at >> 16);
    // A hand card stands half below the screen's bottom edge: the pupil
    // points at the half that shows.
    if (e.param2 == duel_screen::kHand) y = std::min(y, 599 - duel_screen::CCardPictures::LargeSize().height / 8);
    const duel_screen::CCardSprite* focused = duel->GetSprites().View().focused;
    if (focused != nullptr && duel_screen::WordLocation(focused->GetPosition()) == e.param2 &&
        duel_screen::WordIndex(focused->GetPosition()) == e.param3) {
      h.Click(frame + 1, x, y);
      ++walk.clicksOnCards;
    } else {
      h.MoveMouse(frame + 1, x, y);
    }
  }
}

Walk PlayLesson(int lesson) {
  GameHarness game;
  game.StartAt(SCENE_TUTORIAL);
  Walk walk;
  // Each lesson is back in the menu after about 1100-1250 frames.
  constexpr std::uint32_t kFrames = 1800;
  game.MoveMouse(3, kLessonX[lesson], kLessonY[lesson]);
  game.Click(80, kLessonX[lesson], kLessonY[lesson]);
  for (std::uint32_t f = 100; f < kFrames; ++f) game.At(f, [&walk, f](GameHarness& h) { Pupil(h, f, walk); });
  game.AfterFrame([&walk, &game](CGame& g, std::uint32_t) {
    CSceneManager* manager = g.GetSceneManager();
    if (auto* duel = dynamic_cast<CDuelScene*>(manager->GetCurrent())) {
      walk.faulted |= engine::duel_get_fault(duel->GetDuel()).kind != engine::EngineFault::None;
      if (duel->GetDuelTaskMask() == TASK_GROUP_TUTORIAL) {
        const std::uint32_t pixel = game.Window()->LastFrameXrgb()[470 * 800 + 560];
        if (duel->GetCurtain().IsOpen()) walk.pictureOpen = pixel;
        if (duel->GetCurtain().IsClosed()) walk.pictureClosed = pixel;
      }
    }
    if (walk.scenes.empty() || walk.scenes.back() != manager->GetCurrentId()) walk.scenes.push_back(manager->GetCurrentId());
  });
  game.Run(kFrames);
  return walk;
}

}  // namespace lesson_walk

TEST(TutorialLessons, EveryLessonPlaysToItsEndWithThePupilClickingWhatTheGuideAsksAndReturnsToTheMenu) {
  for (int lesson = 0; lesson < 4; ++lesson) {
    const lesson_walk::Walk walk = lesson_walk::PlayLesson(lesson);
    EXPECT_EQ(walk.scenes, (std::vector<int>{SCENE_TUTORIAL, SCENE_DUEL, SCENE_TUTORIAL})) << "lesson " << lesson + 1;
    EXPECT_FALSE(walk.faulted) << "lesson " << lesson + 1 << ": the replay validates";
    EXPECT_GE(walk.clicksOnCards, 2) << "lesson " << lesson + 1;
    EXPECT_GE(walk.textsClicked, 3) << "lesson " << lesson + 1;
    if (lesson != 2) {
      EXPECT_NE(walk.pictureOpen, 0u) << "lesson " << lesson + 1 << " shows a lesson picture";
    }
  }
}

// Lesson 4 puts the spotlight over its picture: while the curtain is closed
// the darkened screen shows, not the picture.
TEST(TutorialLessons, TheLessonPictureGivesWayToTheSpotlightsCurtain) {
  const lesson_walk::Walk walk = lesson_walk::PlayLesson(3);
  ASSERT_NE(walk.pictureOpen, 0u);
  ASSERT_NE(walk.pictureClosed, 0u) << "the spotlight closed the curtain over the picture";
  for (int shift : {0, 8, 16}) {
    EXPECT_LT(walk.pictureClosed >> shift & 0xFF, walk.pictureOpen >> shift & 0xFF) << "channel at bit " << shift;
  }
}

}  // namespace
