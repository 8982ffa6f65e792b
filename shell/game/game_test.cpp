// The game object in the whole game, run by the harness: the switches, the
// start-up with its save data, the frame loop with its transitions, the
// overlay, the window commands and activation.
#include "shell/game/game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "display/surface.h"
#include "shell/core/scene_ids.h"
#include "shell/core/scene_manager.h"
#include "shell/game/command_line.h"
#include "shell/game/placeholder_scene.h"
#include "shell/game/scene_factory.h"
#include "shell/game/testing/game_harness.h"
#include "shell/save/save_block.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

namespace fs = std::filesystem;

// Each row gives one command line and every result expected from it; -1 stands for no depth or
// language switch given. The order on the line does not count: "-32 -16 -24 -win" still ends at
// 32, and "-e -h" and "-h -e" both turn emulation off. The path row yields depth 0 because the
// parser looks for substrings, not whole words.
TEST(CommandLineSwitches, AreSubstringsAndTheOneTestedLastWins) {
  const struct {
    const char* line;
    bool emulationOnly;
    bool noSound;
    bool showFps;
    int fps;
    int depth;
    int language;
  } cases[] = {
      {"", true, false, false, 30, -1, -1},
      {"-16 -32", true, false, false, 30, 32, -1},
      {"-32 -16 -24 -win", true, false, false, 30, 32, -1},
      {"-e -h", false, false, false, 30, -1, -1},
      {"-h -e", false, false, false, 30, -1, -1},
      {"-Leng -Lfra", true, false, false, 30, -1, 3},
      {"-Lspa -Ljpn", true, false, false, 30, -1, 5},
      {"/games/x-window/saves", true, false, false, 30, 0, -1},  // "-win" inside a word
      {"-nosound -fps -speedy", true, true, true, 60, -1, -1},
      {"-NOSOUND -Win", true, false, false, 30, -1, -1},  // case counts
  };
  for (const auto& c : cases) {
    const CommandLineSwitches s = ParseCommandLineSwitches(c.line);
    EXPECT_EQ(s.emulationOnly, c.emulationOnly) << c.line;
    EXPECT_EQ(s.noSound, c.noSound) << c.line;
    EXPECT_EQ(s.showFps, c.showFps) << c.line;
    EXPECT_EQ(s.targetFps, c.fps) << c.line;
    EXPECT_EQ(s.displayDepth, c.depth) << c.line;
    EXPECT_EQ(s.languageSwitch, c.language) << c.line;
  }
}

// The README's table of switches names every switch the game reads.
TEST(CommandLine, TheReadmeListsEverySwitch) {
  std::ifstream in(ZANTRI_README);
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Both searches come before the asserts because a missing first heading makes the second search
  // fail too. The asserts must stay ahead of substr, which throws when its start is npos; an
  // unreadable README gives an empty string and stops there as well.
  const std::size_t from = readme.find("Command-line switches");
  const std::size_t to = readme.find("Window commands", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string table = readme.substr(from, to - from);
  // The backtick in front and the backtick or space behind bound the name, so a longer switch that
  // merely begins with the same letters does not count as a listing.
  for (const std::string_view name : CommandLineSwitchNames()) {
    // "`-win`", or with its argument: "`-replay FILE`".
    const bool listed = table.find("`" + std::string(name) + "`") != std::string::npos ||
                        table.find("`" + std::string(name) + " ") != std::string::npos;
    EXPECT_TRUE(listed) << name;
  }
}

// Reads the whole file unformatted, so line ends and zero bytes come through as stored. A file
// that cannot be opened gives an empty vector, the same as an empty file.
std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameStartUp, AFirstRunMakesTheCommonFolderTheSystemFileAndTheDeck) {
  GameHarness game;
  std::string commonDir;
  // The game object is handed to the test only inside the callback, so the folder is copied out
  // there and compared once the run is over.
  game.AfterFrame([&](CGame& g, std::uint32_t) { commonDir = g.GetCommonFolder(); });
  EXPECT_EQ(game.Run(3), 0);
  EXPECT_EQ(game.FramesRun(), 3u);
  EXPECT_EQ(commonDir, game.CommonFolder());
  EXPECT_TRUE(fs::is_regular_file(game.CommonFile("system.dat")));
  EXPECT_EQ(fs::file_size(game.CommonFile("system.dat")), kSystemImageSize);
  EXPECT_TRUE(fs::is_regular_file(game.CommonFile("deck.vdc")));
  // The folder is written back into the settings.
  std::ifstream settings(game.SettingsFile());
  const std::string text{std::istreambuf_iterator<char>(settings), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("CommonDir"), std::string::npos);
  EXPECT_NE(text.find("Zantri! Morvane Common"), std::string::npos);
  EXPECT_TRUE(game.Boxes().empty());
}

// Both runs use one harness and therefore one common folder: the first leaves good files, the test
// spoils them, and the second has to recover.
TEST(GameStartUp, ADamagedSystemFileIsKeptAsABackupAndReplaced) {
  GameHarness game;
  ASSERT_EQ(game.Run(1), 0);
  // Read between the runs, since the second start rewrites deck.vdc and its backup has to match
  // these earlier bytes.
  const std::vector<char> deck = ReadBytes(game.CommonFile("deck.vdc"));
  {
    // Truncating leaves exactly the 17 bytes written next, which the backup must hold unchanged.
    // The enclosing block closes the stream, so they are on disk before the second run opens the
    // file.
    std::ofstream damage(game.CommonFile("system.dat"), std::ios::binary | std::ios::trunc);
    damage << "not a system file";
  }
  // A save interrupted before its rename leaves a temporary file behind.
  std::ofstream(game.CommonFile(".system.dat.a1B2c3.tmp")) << "half";
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_EQ(fs::file_size(game.CommonFile("system.dat")), kSystemImageSize);
  EXPECT_EQ(ReadBytes(game.CommonFile("system.dat.bak")), std::vector<char>({'n', 'o', 't', ' ', 'a', ' ', 's', 'y',
                                                                              's', 't', 'e', 'm', ' ', 'f', 'i', 'l',
                                                                              'e'}));
  EXPECT_FALSE(fs::exists(game.CommonFile(".system.dat.a1B2c3.tmp")));
  EXPECT_EQ(ReadBytes(game.CommonFile("deck.vdc.bak")), deck) << "the deck is kept before it is rewritten";
  EXPECT_TRUE(fs::is_regular_file(game.CommonFile("deck.vdc")));
}

// Run returns 0 even when start-up fails, so the failure shows only in the frame count of 0 and
// the single message box.
TEST(GameStartUp, WithoutTheCursorLayoutTheGameEndsWithAFatalError) {
  GameHarness game;
  game.HideData("Vask/cursor");
  EXPECT_EQ(game.Run(5), 0);
  EXPECT_EQ(game.FramesRun(), 0u);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_EQ(game.Boxes()[0].text, "Fatal Error!");
  EXPECT_EQ(game.Boxes()[0].caption, "Zantri! Vexen's Morvane MOD");
}

TEST(GameStartUp, AnIdentityThatDoesNotDecodeEndsStartUpWithABox) {
  GameHarness game;
  {
    // The settings are written before the first run, so start-up meets this value at once. The
    // block closes the stream first; without it the text could still sit in the buffer when the
    // game reads the file.
    std::ofstream settings(game.SettingsFile());
    settings << "key \"SOFTWARE\\\\VELDAK\\\\Zantri! Morvane\\\\system\"\n"
             << "binary \"flcrc\" 00112233445566778899aabbcc\n";
  }
  EXPECT_EQ(game.Run(5), 0);
  EXPECT_EQ(game.FramesRun(), 0u);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_FALSE(game.Boxes()[0].text.empty());
  // The system file is made by a normal first run, so its absence shows that start-up stopped
  // before reaching that step.
  EXPECT_FALSE(fs::exists(game.CommonFile("system.dat"))) << "nothing else starts";
}

// Two runs share the saved data. The first is given 16 by the switch and saves after its only
// frame; the second has no switch and must come up in full screen from the saved depth alone.
TEST(GameStartUp, ADepthSwitchReachesTheSystemFileAtItsNextSave) {
  GameHarness game("-16");
  bool fullScreen = false;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    fullScreen = g.GetDisplay().IsFullscreen();
    if (frame == 0) SaveSystemFile();
  });
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_TRUE(fullScreen);
  EXPECT_EQ(g_SaveBlock.colour_depth(), 16);
  // The next run without a switch starts as the settings say.
  game.SetSwitches("");
  // Cleared so that the value seen in the first run cannot satisfy the check on the second; the
  // callback has to set it again.
  fullScreen = false;
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_TRUE(fullScreen);
  EXPECT_EQ(g_DisplayDepth, -1) << "the globals are the harness's again after a run";
}

// A scene that leaves with a transition: the stand-in's leave question asks
// for the transition as a leaving screen does and answers yes.
TEST(GameLoop, AReplaceWithATransitionCapturesTheNewScreenAndDrawsSixteenFrames) {
  // The stand-in plays the deck swap's part.
  const SceneMaker swapMaker = GameSceneMakers()[SCENE_DECK_SWAP];
  ReplaceGameSceneMaker(SCENE_DECK_SWAP, [](int id) -> std::unique_ptr<CScene> {
    return std::make_unique<CPlaceholderScene>(id);
  });
  // The maker table outlives this test, so the destructor puts the former deck swap maker back
  // even when an ASSERT returns early. Otherwise later tests would get the placeholder.
  struct Restore {
    SceneMaker maker;
    ~Restore() { ReplaceGameSceneMaker(SCENE_DECK_SWAP, maker); }
  } restore{swapMaker};
  GameHarness game;
  game.StartAt(SCENE_DECK_SWAP);
  std::uint32_t leaveFrame = 5;
  std::uint32_t frameNow = 0;
  SetPlaceholderLeaveQuery([&] {
    if (frameNow != leaveFrame) return false;
    CGame& g = *g_Game;
    // The leaving picture has to be copied before the transition starts, because the new scene is
    // drawn within this same frame and the old picture would then be gone.
    g.GetStage()->GetLayer(kStageOldScreenLayer)->Blt(&g.GetDisplay().GetBackBuffer(), 0, 0);
    g.GetStage()->RequestTransition(0, kTransitionStep, 0, kTransitionEnd);
    return true;
  });
  struct Seen {
    bool running;
    int progress;
    ColorRef layer2;
    ColorRef screen;
  };
  std::vector<Seen> seen;
  game.At(0, [&](GameHarness&) {});
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    // Holds the number of the frame about to run: after frame 4 it becomes 5, so the leave query
    // first answers yes during frame 5.
    frameNow = frame + 1;
    CStage& stage = *g.GetStage();
    seen.push_back({stage.IsRunning(), stage.GetProgress(), static_cast<CSurface*>(stage.GetLayer(kStageNewScreenLayer))->GetPixel(400, 300),
                    g.GetDisplay().GetBackBuffer().GetPixel(400, 300) & 0xFFFFFF});
  });
  // Makes 25 frames: 0 to 4 show the old scene, 5 to 20 are the sixteen of the transition, and 21
  // to 24 belong to the new scene.
  ASSERT_EQ(game.Run(leaveFrame + 20), 0);
  SetPlaceholderLeaveQuery(nullptr);
  ASSERT_EQ(seen.size(), leaveFrame + 20u);
  // The frame that asked: the new screen is made, captured and the first
  // transition frame (progress 0) presented.
  EXPECT_EQ(game.Scenes()[leaveFrame], SCENE_MAIN_MENU);
  // The main menu's intro shows its backdrop there.
  EXPECT_NE(seen[leaveFrame].layer2 & 0xFFFFFF, PlaceholderColor(SCENE_DECK_SWAP));
  EXPECT_NE(seen[leaveFrame].layer2 & 0xFFFFFF, 0u);
  // Values are read after the frame, when the progress has already stepped by 16. At i = 0
  // progress 0 was drawn and 16 is read; at i = 15 progress 240 was drawn, 256 is read and the
  // transition has stopped.
  for (std::uint32_t i = 0; i < 16; ++i) {
    const Seen& s = seen[leaveFrame + i];
    EXPECT_EQ(s.running, i < 15) << i;
    EXPECT_EQ(s.progress, static_cast<int>(16 * (i + 1))) << "progress " << 16 * i << " was drawn in frame " << i;
  }
  EXPECT_EQ(seen[leaveFrame - 1].screen, PlaceholderColor(SCENE_DECK_SWAP));
  EXPECT_EQ(seen[leaveFrame + 16].screen, seen[leaveFrame].layer2 & 0xFFFFFF) << "the scene runs again on the 17th";
}

TEST(GameLoop, TheFrameRateOverlayFollowsShiftOnlyWithFps) {
  // Each setting gets a fresh harness with the same two key presses, so only the switch can
  // account for the difference.
  for (const bool fps : {true, false}) {
    GameHarness game(fps ? "-win -fps" : "-win");
    game.Key(40, GameHarness::kLeftShift);
    game.Key(50, GameHarness::kLeftShift);
    std::vector<std::pair<bool, std::string>> seen;
    game.AfterFrame([&](CGame& g, std::uint32_t) {
      // The flag is sampled during the run because the harness restores the globals afterwards.
      // Without "-fps" there is no overlay object, hence the null test and the "none" entry.
      seen.emplace_back(g_ShowFps, g.GetFpsOverlay() ? g.GetFpsOverlay()->GetLabel().Text() : "none");
    });
    ASSERT_EQ(game.Run(55), 0);
    ASSERT_EQ(seen.size(), 55u);
    if (fps) {
      EXPECT_TRUE(seen[39].first);
      EXPECT_EQ(seen[39].second, "FPS:30/30");
      EXPECT_FALSE(seen[40].first) << "shift hides it";
      EXPECT_FALSE(seen[49].first);
      EXPECT_TRUE(seen[50].first) << "and shows it again";
    } else {
      for (const auto& s : seen) EXPECT_EQ(s, std::make_pair(false, std::string("none")));
    }
  }
}

TEST(GameLoop, QuitAsksAndEndsTheGameOnlyOnYes) {
  GameHarness game;
  // The answers are used in order: No at frame 3 lets the loop go on, Yes at frame 6 ends it.
  // Frames 0 to 5 have then run, which makes the 6 expected below; the 100 passed to Run is only
  // an upper limit.
  game.AnswerBoxes({os::kIdNo, os::kIdYes});
  game.Command(3, kCmdQuit);
  game.Command(6, kCmdQuit);
  EXPECT_EQ(game.Run(100), 0);
  EXPECT_EQ(game.FramesRun(), 6u) << "the pump that takes the command reports the stop";
  ASSERT_EQ(game.Boxes().size(), 2u);
  EXPECT_EQ(game.Boxes()[0].text, "Quit Zantri!?");
  EXPECT_EQ(game.Boxes()[0].caption, "Quit Game");
  EXPECT_NE(game.Boxes()[0].flags & os::kMbDefaultButton2, 0u) << "No is the default";
}

TEST(GameLoop, WindowCommandsChangeTheModeAndItsCheckMark) {
  GameHarness game;
  std::vector<std::pair<bool, std::uint32_t>> seen;
  game.Command(2, kCmdFullScreen32);
  game.Command(4, kCmdWindowed);
  game.Command(6, kCmdOption);
  bool option = false;
  game.AfterFrame([&](CGame& g, std::uint32_t) {
    seen.emplace_back(g.GetDisplay().IsFullscreen(), g.GetMenuCommands().GetCheckedModeCommand());
    option = g.GetMenuCommands().IsOptionChecked();
  });
  ASSERT_EQ(game.Run(8), 0);
  // A command given for frame 2 is handled before that frame ends, so entry 1 still shows the
  // window and entry 2 already full screen. The display and the check mark are compared as a pair,
  // so neither may change without the other.
  EXPECT_EQ(seen[1], std::make_pair(false, static_cast<std::uint32_t>(kCmdWindowed)));
  EXPECT_EQ(seen[2], std::make_pair(true, static_cast<std::uint32_t>(kCmdFullScreen32)));
  EXPECT_EQ(seen[4], std::make_pair(false, static_cast<std::uint32_t>(kCmdWindowed)));
  EXPECT_TRUE(option);
}

TEST(GameLoop, TheVersionBoxNamesTheGameAndItsEdition) {
  GameHarness game;
  game.Command(1, kCmdVersion);
  ASSERT_EQ(game.Run(3), 0);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_EQ(game.Boxes()[0].caption, "Zantri! Vexen's Morvane MOD");
  // Only the version number is searched for, which leaves the rest of the text free to change.
  EXPECT_NE(game.Boxes()[0].text.find("1.3.00"), std::string::npos) << game.Boxes()[0].text;
}

TEST(GameLoop, TheCursorLayerDrawsThePointerOverEveryFrame) {
  GameHarness game;
  game.MoveMouse(2, 300, 200);
  ASSERT_EQ(game.Run(70), 0);
  EXPECT_EQ(g_CursorLayer, nullptr) << "the globals end with the game";
  // The plain pointer's ink lies near its hot spot (3, 2).
  bool pointer = false;
  // Scans 8 by 12 pixels, x from 299 to 306 and y from 202 to 213, just below the hot spot at
  // (300, 200). One light pixel is enough, so the scan does not depend on the pointer's exact
  // shape.
  for (int dy = 0; dy < 12 && !pointer; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const std::uint32_t c = game.ScreenAt(300 - 3 + dx + 2, 200 - 2 + dy + 4);
      // Shifts bind tighter than the mask here, so each test isolates one 8-bit channel before
      // comparing it.
      if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xB0) pointer = true;
    }
  }
  EXPECT_TRUE(pointer) << "a light pointer over the title";
}

}  // namespace

namespace {

TEST(GameSound, NoSoundAndVolumeZeroNeverOpenTheSoundSystem) {
  GameHarness game;
  // Starts as true so that the check fails if the callback never runs; the same is done before the
  // second run.
  bool open = true;
  game.AfterFrame([&](CGame&, std::uint32_t frame) {
    open = IsSoundOpen();
    // Stores volume 0 in the saved data during the first run, which is what the second run, with
    // sound allowed, starts from.
    if (frame == 0) ReloadModifySave([](SaveBlock& block) { block.set_sound_volume(0); });
  });
  ASSERT_EQ(game.Run(2), 0);
  EXPECT_FALSE(open) << "-nosound";
  EXPECT_TRUE(game.Boxes().empty());
  // With sound, but the volume the player set to 0.
  game.WithSound();
  open = true;
  ASSERT_EQ(game.Run(2), 0);
  EXPECT_FALSE(open) << "volume 0";
  EXPECT_TRUE(game.Boxes().empty());
}

TEST(GameSound, DeactivationMutesTheMusicAndActivationRestoresItOncePerChange) {
  GameHarness game;
  game.WithSound();
  bool open = false;
  game.AfterFrame([&](CGame&, std::uint32_t frame) {
    open = IsSoundOpen();
    // The music starts well before the first deactivation at frame 10, so there is a playing
    // volume to mute and to come back to.
    if (frame == 1) PlaySound(StreamRequest(0));
  });
  game.Activate(10, false);
  game.Activate(12, false);  // again: no change
  game.Activate(14, true);
  game.Activate(16, true);
  ASSERT_EQ(game.Run(20), 0);
  ASSERT_TRUE(open) << "the voice folder of the data tree opens";
  EXPECT_TRUE(game.Boxes().empty());
  const std::vector<std::int32_t>& volumes = game.MusicVolumes();
  // Guards the indexing from the end: with fewer than three entries the unsigned subtraction would
  // wrap around.
  ASSERT_GE(volumes.size(), 3u);
  // The last three entries must be playing, muted, playing. Had the repeated deactivation muted
  // again, this entry would be -10000; had the repeated activation restored again, the entry
  // before the last would be the playing volume.
  const std::int32_t playing = volumes[volumes.size() - 3];
  EXPECT_GT(playing, -10000);
  EXPECT_EQ(volumes[volumes.size() - 2], -10000) << "muted once";
  EXPECT_EQ(volumes.back(), playing) << "restored once";
}

}  // namespace
