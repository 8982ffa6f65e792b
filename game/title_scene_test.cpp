// The title scene in the whole game: its fade steps, the pictures it shows,
// what skips a picture and what does not.
#include "game/title_scene.h"

#include <gtest/gtest.h>

#include "display/image_factory.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "platform/files/image_table.h"
#include "game/game.h"
#include "game/testing/game_harness.h"

namespace {

TEST(TitleFade, StepsInAndOutOverThirtyFramesAndHoldsBetween) {
  const struct {
    std::int32_t t;
    int level;
    bool secondHalf;
  } cases[] = {
      {0, 0, false},     {4, 0, true},      {8, 17, false},    {12, 17, true},    {60, 119, true},
      {116, 238, true},  {120, 255, false}, {124, 256, true},  {356, 256, true},  {360, 255, false},
      {364, 238, true},  {368, 238, false}, {472, 17, false},  {476, 0, true},
  };
  for (const auto& c : cases) {
    const CTitleScene::FadeStep step = CTitleScene::FadeAt(c.t);
    EXPECT_EQ(step.level, c.level) << "t " << c.t;
    EXPECT_EQ(step.secondHalf, c.secondHalf) << "t " << c.t;
  }
}

// The first picture runs frames 0-120 (t = 0 .. 480), each later one 120
// frames (t = 4 .. 480); the frame where t reaches 480 clears the screen.
constexpr std::uint32_t kPictureStart[] = {0, 121, 241};
constexpr std::uint32_t kClearFrame[] = {120, 240, 360};

// Points spread over the picture.
struct Probe {
  int x;
  int y;
};
constexpr Probe kProbes[] = {{400, 300}, {100, 100}, {700, 500}, {400, 80}, {230, 470}};

std::uint32_t Xrgb(ColorRef c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// The title picture as the game's loaders read it, 0x00RRGGBB.
std::uint32_t PicturePixel(int slot, int x, int y) {
  CLocalizedImageTable table;
  if (table.LoadFromDataFolder(kTitleLayout) != 0) return 0xFFFFFFFF;
  auto* picture = dynamic_cast<CSurface*>(TablePicture(table, slot));
  return picture != nullptr ? Xrgb(picture->GetPixel(x, y)) : 0xFFFFFFFF;
}

TEST(TitleScene, ShowsThreePicturesOfFourSecondsThenTheMainMenu) {
  GameHarness game;
  std::vector<std::vector<std::uint32_t>> held;  // per picture: shown, expected, shown, ...
  std::vector<std::uint32_t> cleared;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    CSurface& screen = g.GetDisplay().GetBackBuffer();
    for (int k = 0; k < 3; ++k) {
      if (frame == kPictureStart[k] + 60) {
        std::vector<std::uint32_t> pixels;
        for (const Probe& p : kProbes) {
          pixels.push_back(Xrgb(screen.GetPixel(p.x, p.y)));
          pixels.push_back(PicturePixel(k, p.x, p.y));
        }
        held.push_back(pixels);
      }
      if (frame == kClearFrame[k] && k < 2) {
        bool black = true;
        for (const Probe& p : kProbes) black = black && Xrgb(screen.GetPixel(p.x, p.y)) == 0;
        if (black) cleared.push_back(frame);
      }
    }
  });
  game.Run(kClearFrame[2] + 2);
  const std::vector<int>& scenes = game.Scenes();
  ASSERT_EQ(scenes.size(), kClearFrame[2] + 2);
  EXPECT_EQ(scenes[kClearFrame[2] - 1], SCENE_TITLE);
  EXPECT_EQ(scenes[kClearFrame[2]], SCENE_MAIN_MENU) << "the main menu follows in the third picture's last frame";
  ASSERT_EQ(held.size(), 3u);
  for (std::size_t k = 0; k < held.size(); ++k) {
    for (std::size_t i = 0; i < held[k].size(); i += 2) {
      EXPECT_NE(held[k][i + 1], 0xFFFFFFFFu) << "picture " << k << " loads";
      EXPECT_EQ(held[k][i], held[k][i + 1]) << "picture " << k << " probe " << i / 2;
    }
  }
  EXPECT_NE(held[0], held[1]) << "three different pictures";
  EXPECT_NE(held[1], held[2]);
  EXPECT_EQ(cleared, (std::vector<std::uint32_t>{kClearFrame[0], kClearFrame[1]}))
      << "the frame in which a picture ends shows a cleared screen";
}

TEST(TitleScene, FadesInByHalvesShowingTheLastWholeFadedPicture) {
  // Frame 13 (t = 52) finishes the fade of level 102 begun in frame 12; frame
  // 14 starts level 119 and still shows the level-102 picture.
  GameHarness game;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;  // shown, expected
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    if (frame != 13 && frame != 14) return;
    CLocalizedImageTable table;
    ASSERT_EQ(table.LoadFromDataFolder(kTitleLayout), 0);
    std::unique_ptr<CImage> faded = CreateImage();
    auto* surface = static_cast<CSurface*>(faded.get());
    ASSERT_EQ(surface->Create(800, 600, false), 0);
    surface->Blt(TablePicture(table, 0), 0, 0);
    surface->Fade(CTitleScene::FadeAt(52).level);
    for (const Probe& p : kProbes) {
      seen.emplace_back(Xrgb(g.GetDisplay().GetBackBuffer().GetPixel(p.x, p.y)), Xrgb(surface->GetPixel(p.x, p.y)));
    }
  });
  game.Run(15);
  ASSERT_EQ(seen.size(), 2 * std::size(kProbes));
  for (const auto& [shown, expected] : seen) EXPECT_EQ(shown, expected);
  EXPECT_NE(seen[0].first, 0u);
}

TEST(TitleScene, ClicksAndTheDecideKeySkipOnlyTheHoldOfTheSecondAndThirdPictures) {
  GameHarness game;
  // First picture: a click in its hold and the decide key change nothing.
  game.Click(50, 400, 300);
  game.Key(70, GameHarness::kReturn);
  // Second picture (frames 121-240): a click in its fade-in does nothing, one
  // in its hold starts the fade-out at once.
  game.Click(121 + 10, 400, 300);
  game.Click(121 + 40, 400, 300);
  std::vector<std::int32_t> timers;
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    auto* title = dynamic_cast<CTitleScene*>(g.GetSceneManager()->GetCurrent());
    timers.push_back(title ? title->GetPictureCounter() * 1000 + title->GetTimer() : -1);
  });
  game.Run(121 + 60);
  ASSERT_EQ(timers.size(), 121u + 60);
  EXPECT_EQ(timers[120], 1000) << "the first picture ran its whole 4 seconds";
  EXPECT_EQ(timers[121 + 10], 1000 + 11 * 4) << "no skip during the fade-in";
  EXPECT_EQ(timers[121 + 40], 1000 + CTitleScene::kSkipTimer);
  EXPECT_EQ(timers[121 + 41], 1000 + CTitleScene::kHoldEnd) << "the fade-out starts on the next frame";
}

TEST(TitleScene, AKeyHeldWhenTheTitleStartsSkipsNothing) {
  // The decide key is held from the first frame through the second picture.
  GameHarness game;
  game.Key(0, GameHarness::kReturn, 200);
  std::vector<std::int32_t> timers;
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    auto* title = dynamic_cast<CTitleScene*>(g.GetSceneManager()->GetCurrent());
    timers.push_back(title ? title->GetPictureCounter() * 1000 + title->GetTimer() : -1);
  });
  game.Run(200);
  EXPECT_EQ(timers[0], 0);
  EXPECT_EQ(timers[120], 1000);
  EXPECT_EQ(timers[199], 1000 + 79 * 4) << "a held key is no new press";
}

}  // namespace
