// Still screens in the whole game: a frame sends the screen only what
// changed, and nothing when nothing did; the title's held picture and a menu
// at rest are not drawn again; what the window shows is, after every frame,
// the back buffer the frame was drawn in.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/thread_display.h"
#include "game/game.h"
#include "game/screens/main_menu_scene.h"
#include "game/testing/game_harness.h"
#include "game/title_scene.h"
#include "shell/core/scene_ids.h"
#include "shell/core/stage.h"

namespace {

// The window shows the back buffer, byte for byte (the fake desktop takes
// the display's format).
bool WindowShowsBackBuffer(CGame& game, const os::FakeWindow& window) {
  CSurface& back = game.GetDisplay().GetBackBuffer();
  int w = 0, h = 0;
  back.GetSize(&w, &h);
  const std::size_t row = static_cast<std::size_t>(w) * BytesPerPixel(back.GetFormat());
  if (window.lastFrame().size() < row * h || static_cast<std::size_t>(window.lastPitch()) != row) return false;
  for (int y = 0; y < h; ++y) {
    if (std::memcmp(&window.lastFrame()[row * y], back.GetPixelBuffer().Row(y), row) != 0) return false;
  }
  return true;
}

// What each frame sent to the screen and drew into the back buffer.
struct Sent {
  std::vector<os::ScreenRect> uploads;
  int shows = 0;
  std::uint64_t draws = 0;
};

class StillScreensTest : public ::testing::Test {
 protected:
  StillScreensTest() {
    game.AfterFrame([this](CGame& g, std::uint32_t) {
      os::FakeWindow& window = *game.Window();
      Sent sent{window.uploads(), window.presentCount() - shows, g.GetDisplay().GetBackBuffer().DrawCount() - draws};
      shows = window.presentCount();
      draws = g.GetDisplay().GetBackBuffer().DrawCount();
      window.ClearRecords();
      frames.push_back(sent);
      if (!WindowShowsBackBuffer(g, window)) mismatches.push_back(static_cast<std::uint32_t>(frames.size() - 1));
    });
  }
  // Frames [from, to) sent nothing to the screen.
  ::testing::AssertionResult NothingSent(std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t f = from; f < to && f < frames.size(); ++f) {
      if (!frames[f].uploads.empty() || frames[f].shows != 0) {
        return ::testing::AssertionFailure() << "frame " << f << " sent " << frames[f].uploads.size()
                                             << " rectangles";
      }
    }
    return ::testing::AssertionSuccess();
  }

  GameHarness game;
  std::vector<Sent> frames;
  std::vector<std::uint32_t> mismatches;
  int shows = 0;
  std::uint64_t draws = 0;
};

// Debug builds draw a kept picture to check that it stays the same.
#ifdef NDEBUG
constexpr bool kKeptIsDrawn = false;
#else
constexpr bool kKeptIsDrawn = true;
#endif
// A frame at rest draws only the pointer, over the finished frame.
constexpr std::uint64_t kPointerDraws = 1;

TEST_F(StillScreensTest, TheTitlesHeldPictureIsDrawnOnceAndTheFadesSendEveryOtherFrame) {
  game.MoveMouse(0, 790, 590);
  game.Run(125);
  EXPECT_TRUE(mismatches.empty()) << "first frame the window does not show: " << mismatches.front();
  // The first picture is held from frame 31 to 89; the pointer rests.
  EXPECT_TRUE(NothingSent(33, 89));
  if (!kKeptIsDrawn) {
    for (std::uint32_t f = 33; f < 89; ++f) EXPECT_EQ(frames[f].draws, kPointerDraws) << "frame " << f;
  }
  // Fading, the picture completes every second frame; in between the
  // screen holds it.
  int fadeShows = 0;
  for (std::uint32_t f = 91; f < 119; ++f) fadeShows += frames[f].shows;
  EXPECT_EQ(fadeShows, 14);
}

TEST_F(StillScreensTest, AMenuAtRestIsNotDrawnAgainAndSendsOnlyThePointerAndTheHighlight) {
  constexpr std::uint32_t kRest = 80;  // the intro and the pointer's glide are over
  game.StartAt(SCENE_MAIN_MENU);
  game.MoveMouse(kRest, 700, 560);
  game.MoveMouse(kRest + 40, 702, 560);
  game.MoveMouse(kRest + 60, 400, 260);  // onto the first row: its highlight pulses
  game.MoveMouse(kRest + 120, 700, 560);
  // Where menu 1's picture lies, read while the game runs.
  int left = 0, top = 0, right = 0, bottom = 0;
  game.At(kRest, [&](GameHarness&) { CMainMenuScene::StillMenuChangingArea(1, &left, &top, &right, &bottom); });
  game.Run(kRest + 160);
  ASSERT_EQ(game.Scenes().back(), SCENE_MAIN_MENU);
  EXPECT_TRUE(mismatches.empty()) << "first frame the window does not show: " << mismatches.front();

  EXPECT_TRUE(NothingSent(kRest + 2, kRest + 40));
  if (!kKeptIsDrawn) {
    for (std::uint32_t f = kRest + 2; f < kRest + 40; ++f) EXPECT_EQ(frames[f].draws, kPointerDraws) << "frame " << f;
  }
  // A pointer moved two pixels: no more than where it was and where it is.
  ASSERT_EQ(frames[kRest + 40].shows, 1);
  for (const os::ScreenRect& r : frames[kRest + 40].uploads) {
    EXPECT_LE((r.right - r.left) * (r.bottom - r.top), 64 * 64);
  }
  EXPECT_TRUE(NothingSent(kRest + 42, kRest + 60));
  // The pulsing highlight sends only what lies inside the menu's picture.
  ASSERT_LT(left, right);
  int pulses = 0;
  for (std::uint32_t f = kRest + 70; f < kRest + 120; ++f) {
    pulses += frames[f].shows;
    for (const os::ScreenRect& r : frames[f].uploads) {
      EXPECT_TRUE(r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom) << "frame " << f;
    }
  }
  EXPECT_GT(pulses, 5);
  EXPECT_LE(pulses, 17) << "the pulse steps every third frame";
  EXPECT_TRUE(NothingSent(kRest + 125, kRest + 160)) << "at rest again once the pointer left";
}

// A moving screen: the duel of two CPU sides, with its board, cards,
// effects and texts, shows after every frame what the frame drew, most of
// it sent as the parts that changed.
TEST_F(StillScreensTest, ADuelOfTwoCpuSidesShowsEveryFrameItDraws) {
  game.SetSwitches("-win -autoduel");
  game.Run(900);
  EXPECT_TRUE(mismatches.empty()) << "first frame the window does not show: " << mismatches.front();
  std::size_t partial = 0;
  for (std::uint32_t f = 30; f < frames.size(); ++f) {
    std::int64_t area = 0;
    for (const os::ScreenRect& r : frames[f].uploads) area += std::int64_t{r.right - r.left} * (r.bottom - r.top);
    if (area < 800 * 600) ++partial;
  }
  EXPECT_GT(partial, (frames.size() - 30) / 2) << "most frames change a part of the screen";
}

// What the back buffer holds after each frame of a duel of two CPU sides, and
// how many drawings went into it; with `wholeBackdrop` the board and the
// column are drawn whole every frame (the back buffer counts as drawn before
// each frame, which no picture kept from the frame before survives).
struct DuelFrames {
  std::vector<std::uint64_t> pictures;
  std::vector<std::uint64_t> draws;
};
DuelFrames PlayDuelOfTwoCpuSides(std::uint32_t frameCount, bool wholeBackdrop) {
  g_FrameCounter = 0;
  GameHarness game;
  game.SetSwitches("-win -autoduel");
  DuelFrames seen;
  std::uint64_t drawsBefore = 0;
  for (std::uint32_t f = 0; f < frameCount && wholeBackdrop; ++f) {
    game.At(f, [](GameHarness&) {
      CSurface& back = ThreadDisplay()->GetBackBuffer();
      back.Lock();
      back.Unlock();
    });
  }
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    CSurface& back = g.GetDisplay().GetBackBuffer();
    int w = 0, h = 0;
    back.GetSize(&w, &h);
    const std::size_t row = static_cast<std::size_t>(w) * BytesPerPixel(back.GetFormat());
    std::uint64_t hash = 14695981039346656037ull;
    if (back.OpenPixels() == 0) {
      for (int y = 0; y < h; ++y) {
        const std::uint8_t* bytes = back.GetPixelBuffer().Row(y);
        for (std::size_t i = 0; i < row; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
      }
      back.Unlock();
    }
    seen.pictures.push_back(hash);
    seen.draws.push_back(back.DrawCount() - drawsBefore);
    drawsBefore = back.DrawCount();
  });
  game.Run(frameCount);
  return seen;
}

// The duel screen draws its board and column again only where something was
// drawn over them: while the cards move, the phase glow pulses and the texts
// change, every frame shows what the same frame drawn whole shows.
TEST(StillDuelScreenTest, AKeptBoardShowsEveryCardThatMovesOverIt) {
  constexpr std::uint32_t kFrames = 700;
  const DuelFrames kept = PlayDuelOfTwoCpuSides(kFrames, false);
  const DuelFrames whole = PlayDuelOfTwoCpuSides(kFrames, true);
  ASSERT_EQ(kept.pictures.size(), whole.pictures.size());
  int differ = 0;
  for (std::size_t f = 0; f < kept.pictures.size(); ++f) {
    if (kept.pictures[f] != whole.pictures[f] && ++differ <= 5) ADD_FAILURE() << "frame " << f << " differs";
  }
  EXPECT_EQ(differ, 0);
  EXPECT_NE(kept.draws, whole.draws) << "the board was drawn whole every frame";
}

}  // namespace
