// Every screen looks the same after the player changed the display mode and
// came back: the window commands switch to full screen at 16, 24 and 32 bits
// and back to the window while a screen is up, and the frame after is
// compared with the same frame of a run without the switches. (The switches
// cost the clock the same time in both runs, so the screens stay in step.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/core/scene_ids.h"
#include "shell/core/stage.h"
#include "shell/game/testing/game_harness.h"
#include "shell/screens/bust_up/bust_up_scene.h"

namespace {

// The window commands: windowed, full screen at 16, 24 and 32 bits.
constexpr std::uint32_t kWindowed = 40002;
constexpr std::uint32_t kFullScreen16 = 40003;
constexpr std::uint32_t kFullScreen24 = 40004;
constexpr std::uint32_t kFullScreen32 = 40008;
// A switch into, within or out of full screen waits this long for the screen.
constexpr std::uint32_t kSwitchWaitMs = 500;

struct ScreenCase {
  const char* name;
  const char* switches;
  int scene;  // -1: the first scene the switches give
  std::uint32_t switchAt;  // the frame of the first switch; the screen has settled
};

const ScreenCase kScreens[] = {
    {"Title", "-win", -1, 40},
    {"MainMenu", "-win", SCENE_MAIN_MENU, 40},
    {"Duel", "-win -duel", -1, 150},
    {"MatchEnd", "-win", SCENE_MATCH_END, 60},
    {"CardList", "-win", SCENE_CARD_LIST, 60},
    {"Portrait", "-win", SCENE_BUSTUP, 70},
    {"RockPaperScissors", "-win", SCENE_JANKEN, 60},
    {"DeckConstruction", "-win", SCENE_DECK_EDIT, 90},
    {"Tutorial", "-win", SCENE_TUTORIAL, 60},
    {"DeckSwap", "-win", SCENE_DECK_SWAP, 90},
    {"LanConnect", "-win", SCENE_LAN_CONNECT, 60},
    {"Ending", "-win", SCENE_ENDING, 60},
};

// Frames after the last switch before the screens are compared.
constexpr std::uint32_t kAfter = 6;

std::vector<std::uint32_t> RunScreen(const ScreenCase& screen, bool switchModes) {
  g_PortraitMode = kPortraitBeforeDuel;
  g_PortraitNextScene = SCENE_MAIN_MENU;
  g_FrameCounter = 0;
  GameHarness game(screen.switches);
  if (screen.scene >= 0) game.StartAt(screen.scene);
  const std::uint32_t commands[] = {kFullScreen16, kFullScreen24, kFullScreen32, kWindowed};
  std::uint32_t frame = screen.switchAt;
  for (const std::uint32_t command : commands) {
    if (switchModes) {
      game.Command(frame, command);
    } else {
      game.At(frame, [](GameHarness& g) { g.Clock().Advance(kSwitchWaitMs); });
    }
    frame += 2;
  }
  game.Run(frame + kAfter);
  EXPECT_EQ(game.FramesRun(), frame + kAfter) << "the screen ended early";
  return game.Screen();
}

void WritePpm(const std::vector<std::uint32_t>& pixels, const std::string& path) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  std::fprintf(f, "P6\n800 600\n255\n");
  for (const std::uint32_t p : pixels) {
    const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                  static_cast<unsigned char>(p)};
    std::fwrite(rgb, 1, 3, f);
  }
  std::fclose(f);
}

class ModeChange : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ModeChange, TheScreenLooksTheSameAfterwards) {
  const ScreenCase& screen = GetParam();
  const auto before = RunScreen(screen, false);
  const auto after = RunScreen(screen, true);
  ASSERT_EQ(before.size(), 800u * 600u);
  ASSERT_EQ(after.size(), before.size());
  int differing = 0, firstX = -1, firstY = -1;
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    if (differing++ == 0) {
      firstX = static_cast<int>(i % 800);
      firstY = static_cast<int>(i / 800);
    }
  }
  if (differing != 0) {
    const std::string folder = std::string("test_output/mode_change/") + screen.name;
    WritePpm(before, folder + "_unchanged.ppm");
    WritePpm(after, folder + "_switched.ppm");
  }
  EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ModeChange, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

}  // namespace
