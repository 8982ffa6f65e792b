// The game object in the whole game, run by the harness: the switches, the
// start-up with its save data, the frame loop with its transitions, the
// overlay, the window commands and activation.
#include "game/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "deck/deck_edit_scene.h"
#include "deck/file_selector.h"
#include "display/image_factory.h"
#include "display/surface.h"
#include "shell/core/scene_ids.h"
#include "shell/cursor/cursor_layer.h"
#include "shell/core/scene_manager.h"
#include "shell/input/game_mouse.h"
#include "game/command_line.h"
#include "game/picture_seen.h"
#include "game/scene_factory.h"
#include "game/testing/game_harness.h"
#include "platform/os/fake/child_process.h"
#include "platform/os/fake/file_size_limit.h"
#include "platform/os/fake/peak_memory.h"
#include "platform/os/files.h"
#include "shell/language/language.h"
#include "platform/files/installed_files.h"
#include "platform/files/paths.h"
#include "shell/save/collection.h"
#include "shell/save/deck_slots.h"
#include "shell/save/registry_store.h"
#include "shell/save/save_block.h"
#include "shell/save/save_notices.h"
#include "shell/save/system_file.h"
#include "shell/sound/sound_requests.h"

namespace {

namespace fs = std::filesystem;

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

// Before anything starts: "--help" prints every option (status 0), an
// argument that begins with "-" and is no option is told (status 2), and
// anything else starts the game; a word holding a switch is no option.
TEST(CommandLineSwitches, HelpAndUnknownOptionsAreAnsweredBeforeTheGameStarts) {
  const struct {
    std::vector<std::string> arguments;
    std::optional<int> status;
    const char* told;  // on standard error
  } cases[] = {
      {{}, std::nullopt, ""},
      {{"-win", "-Lger", "-nosound"}, std::nullopt, ""},
      {{"-replay", "-odd name.vdr"}, std::nullopt, ""},  // the file, whatever it looks like
      {{"/games/x-window/saves"}, std::nullopt, ""},
      {{"--help"}, 0, ""},
      {{"-win", "--help", "--bogus"}, 0, ""},
      {{"--bogus"}, kCommandLineMisused, "unknown option --bogus"},
      {{"-NOSOUND"}, kCommandLineMisused, "unknown option -NOSOUND"},
      {{"-win", "-winx"}, kCommandLineMisused, "unknown option -winx"},
      {{"-replay"}, kCommandLineMisused, "-replay needs a FILE"},
  };
  for (const auto& c : cases) {
    std::ostringstream out, err;
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(AnswerCommandLine(c.arguments, out, err), c.status) << shown;
    EXPECT_NE(err.str().find(c.told), std::string::npos) << shown << ": " << err.str();
    EXPECT_EQ(err.str().empty(), c.status.value_or(0) == 0) << shown;
    EXPECT_EQ(out.str().empty(), c.status != 0) << shown;
  }
  std::ostringstream help;
  PrintCommandLineHelp(help);
  for (const std::string_view name : CommandLineSwitchNames())
    EXPECT_NE(help.str().find("  " + std::string(name) + " "), std::string::npos) << name;
}

// The README's table of switches names every switch the game reads.
TEST(CommandLine, TheReadmeListsEverySwitch) {
  std::ifstream in(ZANTRI_README);
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t from = readme.find("Command-line switches");
  const std::size_t to = readme.find("Window commands", from);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  const std::string table = readme.substr(from, to - from);
  for (const std::string_view name : CommandLineSwitchNames()) {
    // "`-win`", or with its argument: "`-replay FILE`".
    const bool listed = table.find("`" + std::string(name) + "`") != std::string::npos ||
                        table.find("`" + std::string(name) + " ") != std::string::npos;
    EXPECT_TRUE(listed) << name;
  }
}

std::vector<char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GameStartUp, AFirstRunMakesTheCommonFolderTheSystemFileAndTheDeck) {
  GameHarness game;
  std::string commonDir;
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

TEST(GameStartUp, ADamagedSystemFileIsKeptAsABackupAndReplaced) {
  GameHarness game;
  ASSERT_EQ(game.Run(1), 0);
  const std::vector<char> deck = ReadBytes(game.CommonFile("deck.vdc"));
  {
    std::ofstream damage(game.CommonFile("system.dat"), std::ios::binary | std::ios::trunc);
    damage << "not a system file";
  }
  // A save interrupted before its rename leaves a temporary file behind.
  std::ofstream(game.CommonFile(".system.dat.A1B2C3D4.tmp")) << "half";
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_EQ(fs::file_size(game.CommonFile("system.dat")), kSystemImageSize);
  EXPECT_EQ(ReadBytes(game.CommonFile("system.dat.bak")), std::vector<char>({'n', 'o', 't', ' ', 'a', ' ', 's', 'y',
                                                                              's', 't', 'e', 'm', ' ', 'f', 'i', 'l',
                                                                              'e'}));
  EXPECT_FALSE(fs::exists(game.CommonFile(".system.dat.A1B2C3D4.tmp")));
  EXPECT_EQ(ReadBytes(game.CommonFile("deck.vdc.bak")), deck) << "the deck is kept before it is rewritten";
  EXPECT_TRUE(fs::is_regular_file(game.CommonFile("deck.vdc")));
}

// ---- Save data that cannot be used -------------------------------------------

std::vector<char> ReadOrNothing(const std::string& path) {
  return fs::exists(path) ? ReadBytes(path) : std::vector<char>{};
}

void WriteBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::string& path) {
  const std::vector<char> bytes = ReadOrNothing(path);
  return std::string(bytes.begin(), bytes.end());
}

// The progress a test looks for: a reward gauge and a card the starter
// collection does not give.
constexpr std::uint8_t kGauge = 42;
constexpr std::uint16_t kWonCard = 900;

struct Progress {
  int gauge = -1;
  int wonCopies = -1;
  bool operator==(const Progress&) const = default;
};

// One start of the game: what it held after start-up and the boxes it showed.
struct Start {
  Progress progress;
  std::vector<std::string> boxes;
};

Start StartOnce(GameHarness& game, std::function<void(CGame&)> firstFrame = {}) {
  Start start;
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    if (frame != 0) return;
    start.progress = {g_SaveBlock.reward_gauge(), collection_word::owned(g_SaveBlock.card_count(kWonCard))};
    if (firstFrame) firstFrame(g);
  });
  EXPECT_EQ(game.Run(1), 0);
  for (const auto& box : game.Boxes()) start.boxes.push_back(box.text);
  return start;
}

// A player's progress, saved twice, so that the previous generation holds it too.
Progress MakeProgress(GameHarness& game) {
  StartOnce(game, [](CGame&) {
    ReloadModifySave([](SaveBlock& block) {
      block.reward_gauge() = kGauge;
      block.set_card_count(kWonCard, 1);
    });
  });
  const Start again = StartOnce(game);
  EXPECT_TRUE(again.boxes.empty());
  return again.progress;
}

TEST(GameStartUp, SaveDataThatCannotBeUsedIsToldKeptAndReadTheSameAtTheNextStart) {
  struct Case {
    const char* name;
    std::function<void(GameHarness&)> damage;
    // Pieces of the notice: the files it names, with {settings} for the settings file.
    std::vector<std::string> told;
    bool progressKept;
    std::vector<std::string> kept;  // backups that must exist afterwards
  };
  const auto flipByte = [](GameHarness& g) {
    std::vector<char> bytes = ReadBytes(g.CommonFile("system.dat"));
    bytes[2000] ^= 1;
    WriteBytes(g.CommonFile("system.dat"), bytes);
  };
  const auto editSettings = [](const std::string& from, const std::string& to) {
    return [from, to](GameHarness& g) {
      std::string text = ReadText(g.SettingsFile());
      const auto at = text.find(from);
      ASSERT_NE(at, std::string::npos) << text;
      text.replace(at, from.size(), to);
      WriteBytes(g.SettingsFile(), std::vector<char>(text.begin(), text.end()));
    };
  };
  const Case cases[] = {
      {"one byte of system.dat changed", flipByte, {"system.dat\"", "system.dat.prev", "system.dat.bak"}, true,
       {"system.dat.bak"}},
      {"the previous generation only", [](GameHarness& g) { fs::remove(g.CommonFile("system.dat")); },
       {"system.dat\"", "system.dat.prev"}, true, {}},
      {"no previous generation either",
       [&](GameHarness& g) {
         flipByte(g);
         fs::remove(g.CommonFile("system.dat.prev"));
       },
       {"system.dat\"", "starter collection", "system.dat.bak", "deck.vdc.bak"}, false,
       {"system.dat.bak", "deck.vdc.bak"}},
      {"both progress files gone, the deck left",
       [](GameHarness& g) {
         fs::remove(g.CommonFile("system.dat"));
         fs::remove(g.CommonFile("system.dat.prev"));
       },
       {"system.dat\" is missing", "starter collection", "deck.vdc.bak"}, false, {"deck.vdc.bak"}},
      {"the identity line missing", editSettings("binary \"flcrc\"", "# binary \"flcrc\""), {"{settings}", "system.dat"},
       true, {}},
      {"the identity line damaged", editSettings("binary \"flcrc\" ", "binary \"flcrc\" z"),
       {"{settings}", "{settings}.bak", "system.dat"}, true, {}},
      {"the key line damaged", editSettings("key \"", "kez \""), {"{settings}", "{settings}.bak", "system.dat"}, true,
       {}},
      {"the settings file unreadable, the settings from their earlier copy",
       [](GameHarness& g) { WriteBytes(g.SettingsFile(), std::vector<char>((std::size_t{4} << 20) + 1, '#')); },
       {"{settings}", "{settings}.bak", "{settings}.prev"}, true, {}},
      {"the settings file unreadable, no earlier copy",
       [](GameHarness& g) {
         WriteBytes(g.SettingsFile(), std::vector<char>((std::size_t{4} << 20) + 1, '#'));
         fs::remove(g.SettingsFile() + ".prev");
       },
       {"{settings}", "{settings}.bak", "system.dat"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    const Progress progress = MakeProgress(game);
    ASSERT_EQ(progress, (Progress{kGauge, 1}));
    const std::vector<char> previous = ReadBytes(game.CommonFile("system.dat.prev"));
    c.damage(game);
    const std::vector<char> damaged = ReadOrNothing(game.CommonFile("system.dat"));

    const Start first = StartOnce(game);
    ASSERT_EQ(first.boxes.size(), 1u) << "one notice, naming the files";
    for (std::string piece : c.told) {
      if (piece.starts_with("{settings}")) piece.replace(0, 10, game.SettingsFile());
      EXPECT_NE(first.boxes[0].find(piece), std::string::npos) << piece << " in: " << first.boxes[0];
    }
    EXPECT_EQ(first.boxes[0].find("Z:"), std::string::npos) << "real paths";
    if (c.progressKept) {
      EXPECT_EQ(first.progress, progress);
    } else {
      EXPECT_EQ(first.progress, (Progress{0, 0})) << "the starter collection";
    }
    for (const std::string& backup : c.kept) EXPECT_TRUE(fs::exists(game.CommonFile(backup))) << backup;
    if (!damaged.empty()) {
      const bool systemKept = std::find(c.kept.begin(), c.kept.end(), "system.dat.bak") != c.kept.end();
      if (systemKept) {
        EXPECT_EQ(ReadBytes(game.CommonFile("system.dat.bak")), damaged);
      }
    }
    if (c.progressKept) {
      EXPECT_EQ(ReadBytes(game.CommonFile("system.dat.prev")), previous) << "overwrites nothing";
    }

    const Start second = StartOnce(game);
    EXPECT_TRUE(second.boxes.empty()) << (second.boxes.empty() ? "" : second.boxes[0]);
    EXPECT_EQ(second.progress, first.progress);
    for (const std::string& backup : c.kept) EXPECT_TRUE(fs::exists(game.CommonFile(backup))) << backup;
  }
}

TEST(GameStartUp, ASaveFolderThatCannotBeWrittenIsToldAndOverwritesNothing) {
  GameHarness game;
  const Progress progress = MakeProgress(game);
  const std::vector<char> image = ReadBytes(game.CommonFile("system.dat"));
  const std::vector<char> deck = ReadBytes(game.CommonFile("deck.vdc"));
  Start first;
  {
    os::ScopedFileSizeLimit unwritable(64);  // no save file fits
    first = StartOnce(game);
  }
  ASSERT_EQ(first.boxes.size(), 1u);
  EXPECT_NE(first.boxes[0].find(os::ToHostPath(game.CommonFolder() + "\\system.dat").value()), std::string::npos)
      << first.boxes[0];
  EXPECT_EQ(first.progress, progress);
  EXPECT_EQ(ReadBytes(game.CommonFile("system.dat")), image);
  EXPECT_EQ(ReadBytes(game.CommonFile("deck.vdc")), deck);
  const Start second = StartOnce(game);
  EXPECT_TRUE(second.boxes.empty());
  EXPECT_EQ(second.progress, progress);

  // A damaged file in a folder that cannot be written: the box tells first
  // what was found and that the file stays as it is, then that the progress
  // could not be saved; the next start that can write keeps it as a backup.
  std::vector<char> damaged = image;
  damaged[2000] ^= 1;
  WriteBytes(game.CommonFile("system.dat"), damaged);
  Start third;
  {
    os::ScopedFileSizeLimit unwritable(64);
    third = StartOnce(game);
  }
  ASSERT_EQ(third.boxes.size(), 1u);
  const std::string& box = third.boxes[0];
  const auto found = box.find("is damaged");
  const auto leftAlone = box.find("left as it was");
  const auto notSaved = box.find("could not be saved");
  ASSERT_NE(found, std::string::npos) << box;
  ASSERT_NE(leftAlone, std::string::npos) << box;
  ASSERT_NE(notSaved, std::string::npos) << box;
  EXPECT_LT(leftAlone, notSaved) << box;
  EXPECT_EQ(third.progress, progress) << "from the previous generation";
  EXPECT_EQ(ReadBytes(game.CommonFile("system.dat")), damaged);
  EXPECT_FALSE(fs::exists(game.CommonFile("system.dat.bak")));
  const Start fourth = StartOnce(game);
  ASSERT_EQ(fourth.boxes.size(), 1u);
  EXPECT_NE(fourth.boxes[0].find("system.dat.bak"), std::string::npos) << fourth.boxes[0];
  EXPECT_EQ(ReadBytes(game.CommonFile("system.dat.bak")), damaged);
  EXPECT_EQ(fourth.progress, progress);
}

// The identity lines ("binary \"flcrc\" ...") of a settings file.
std::vector<std::string> IdentityLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream text(ReadText(path));
  for (std::string line; std::getline(text, line);) {
    if (line.starts_with("binary \"flcrc\"")) lines.push_back(line);
  }
  return lines;
}

// An identity taken back from the saves is the only one the settings ever
// hold: none made up in the meantime reaches the settings or their previous
// generation, which the player may put back.
TEST(GameStartUp, TheSettingsNeverHoldAnIdentityMadeUpBeforeItWasTakenBack) {
  const struct {
    const char* name;
    std::string from, to;
  } cases[] = {
      {"the identity line missing", "binary \"flcrc\"", "# binary \"flcrc\""},
      {"the identity line damaged", "binary \"flcrc\" ", "binary \"flcrc\" z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    MakeProgress(game);
    const std::vector<std::string> own = IdentityLines(game.SettingsFile());
    ASSERT_EQ(own.size(), 1u);
    std::string text = ReadText(game.SettingsFile());
    text.replace(text.find(c.from), c.from.size(), c.to);
    WriteBytes(game.SettingsFile(), std::vector<char>(text.begin(), text.end()));
    const Start start = StartOnce(game);
    ASSERT_EQ(start.boxes.size(), 1u);
    EXPECT_EQ(start.progress, (Progress{kGauge, 1}));
    EXPECT_EQ(IdentityLines(game.SettingsFile()), own);
    for (const std::string& line : IdentityLines(game.SettingsFile() + ".prev")) EXPECT_EQ(line, own[0]);
    // The previous generation put back, as a player may: the saves are still theirs.
    fs::copy_file(game.SettingsFile() + ".prev", game.SettingsFile(), fs::copy_options::overwrite_existing);
    const Start again = StartOnce(game);
    EXPECT_EQ(again.progress, (Progress{kGauge, 1}));
    for (const auto& box : again.boxes) EXPECT_EQ(box.find("another installation"), std::string::npos) << box;
  }
}

// A child: starts the game once to make its save data, then again with its
// system file and deck grown to 300 MB each (sparse, so that the test costs
// no disk). Reports what the second start took in memory beyond the first,
// whether both files were kept, and the notice.
TEST(GameStartUpChild, DISABLED_StartWithHugeSaveFiles) {
  GameHarness game;
  if (game.Run(1) != 0) return os::ReportToParent("no first start");
  for (const char* name : {"system.dat", "deck.vdc"}) fs::resize_file(game.CommonFile(name), 300ull << 20);
  const std::uint64_t normal = os::PeakMemoryBytes();
  const Start start = StartOnce(game);
  const std::uint64_t extra = os::PeakMemoryBytes() - normal;
  const bool kept = fs::file_size(game.CommonFile("system.dat.bak")) == (300ull << 20) &&
                    fs::file_size(game.CommonFile("deck.vdc.bak")) == (300ull << 20) &&
                    fs::file_size(game.CommonFile("system.dat")) == kSystemImageSize;
  std::string notice = start.boxes.empty() ? "" : start.boxes[0];
  std::replace(notice.begin(), notice.end(), '\n', ' ');
  os::ReportToParent(std::to_string(extra) + (kept ? " kept " : " lost ") + notice);
}

TEST(GameStartUp, HugeSaveFilesAreToldAndKeptWithoutTheirSizeInMemory) {
  std::string report;
  {
    os::ChildProcess child("GameStartUpChild.DISABLED_StartWithHugeSaveFiles", {});
    report = child.ReadLine();
  }
  std::istringstream in(report);
  std::uint64_t extra = 0;
  std::string kept, notice;
  in >> extra >> kept;
  std::getline(in, notice);
  ASSERT_EQ(kept, "kept") << report;
  EXPECT_LT(extra, 24ull << 20) << "bytes of memory beyond a normal start";
  for (const char* told : {"system.dat\" could not be read", "system.dat.bak", "deck.vdc.bak"}) {
    EXPECT_NE(notice.find(told), std::string::npos) << told << " in: " << notice;
  }
}

TEST(GameStartUp, NoticesAreInThePlayersLanguage) {
  GameHarness game("-win -Lger");
  MakeProgress(game);
  fs::remove(game.CommonFile("system.dat"));
  const Start start = StartOnce(game);
  ASSERT_EQ(start.boxes.size(), 1u);
  EXPECT_NE(start.boxes[0].find("Spielstandsdatei"), std::string::npos) << start.boxes[0];
  EXPECT_NE(start.boxes[0].find("„"), std::string::npos) << "UTF-8 from the German table";
}

// The pointers' layout script is read before the first frame: without it
// the start stops at once, naming the script it looked for last.
TEST(GameStartUp, WithoutTheCursorLayoutTheGameEndsWithAFatalErrorNamingTheScript) {
  GameHarness game;
  game.HideData("Vask/cursor");
  EXPECT_EQ(game.Run(5), 0);
  EXPECT_EQ(game.FramesRun(), 0u);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_TRUE(game.Boxes()[0].text.starts_with("Fatal Error!\n\n")) << game.Boxes()[0].text;
  EXPECT_NE(game.Boxes()[0].text.find(NoticeText(notice_text::kDataFileMissing,
                                                 {game.Root() + "/base/Vask/cursor/cursor_e.txt"})),
            std::string::npos)
      << game.Boxes()[0].text;
  EXPECT_EQ(game.Boxes()[0].caption, "Zantri! Vexen's Morvane MOD");
}

// With no data folder at all, the box names the one the game looks for
// first, beside the program, not the working folder it tried last.
TEST(GameStartUp, WithoutAnyDataTheFatalErrorNamesTheDataFolderBesideTheProgram) {
  GameHarness game;
  game.HideData("Vask");
  EXPECT_EQ(game.Run(5), 0);
  ASSERT_EQ(game.Boxes().size(), 1u);
  std::string beside = os::ExecutablePath();
  beside.erase(beside.find_last_of('\\') + 1);
  const std::string expected = "\"" + os::ToHostPath(beside + "data\\Vask").value() + "\"";
  EXPECT_NE(game.Boxes()[0].text.find(expected), std::string::npos) << expected << " in: " << game.Boxes()[0].text;
}

// The lines of the settings file that were left out are counted in words
// that fit their number.
TEST(GameStartUp, OneDamagedSettingsLineIsToldAsOne) {
  for (const int damaged : {1, 2}) {
    SCOPED_TRACE(damaged);
    GameHarness game;
    MakeProgress(game);
    std::string text = ReadText(game.SettingsFile());
    for (int i = 0; i < damaged; ++i) text += "garbage line " + std::to_string(i) + "\n";
    WriteBytes(game.SettingsFile(), std::vector<char>(text.begin(), text.end()));
    const Start start = StartOnce(game);
    ASSERT_EQ(start.boxes.size(), 1u);
    const std::string expected =
        damaged == 1 ? "One line of the settings file \"" + game.SettingsFile() + "\" could not be read and was left out"
                     : "2 lines of the settings file \"" + game.SettingsFile() + "\" could not be read and were left out";
    EXPECT_NE(start.boxes[0].find(expected), std::string::npos) << start.boxes[0];
  }
}

TEST(GameStartUp, AnIdentityThatDoesNotDecodeEndsStartUpWithABox) {
  GameHarness game;
  {
    std::ofstream settings(game.SettingsFile());
    settings << "key \"SOFTWARE\\\\VELDAK\\\\Zantri! Morvane\\\\system\"\n"
             << "binary \"flcrc\" 00112233445566778899aabbcc\n";
  }
  EXPECT_EQ(game.Run(5), 0);
  EXPECT_EQ(game.FramesRun(), 0u);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_NE(game.Boxes()[0].text.find(game.SettingsFile()), std::string::npos) << game.Boxes()[0].text;
  EXPECT_FALSE(fs::exists(game.CommonFile("system.dat"))) << "nothing else starts";
}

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
  fullScreen = false;
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_TRUE(fullScreen);
  EXPECT_EQ(g_DisplayDepth, -1) << "the globals are the harness's again after a run";
}

// A plain screen of one colour that leaves for the main menu on the frame
// its question answers yes; the question may ask for a transition as a
// leaving screen does.
class LeavingScene : public CScene {
 public:
  static constexpr ColorRef kColor = 0x00402060;
  static std::function<bool()>& Leave() {
    static std::function<bool()> leave;
    return leave;
  }

  void Enter() override {
    m_picture = MakeStageLayer();
    if (auto* surface = dynamic_cast<CSurface*>(m_picture.get())) {
      surface->SetClearColor(kColor);
      surface->Clear();
    }
  }
  void Process(CImage*) override {
    if (!Leave() || !Leave()()) return;
    if (CSceneManager* manager = GetManager()) manager->Replace(SCENE_MAIN_MENU);
  }
  int Draw(CImage* target) override {
    if (target == nullptr || !m_picture) return 1;
    return target->Blt(m_picture.get(), 0, 0);
  }

 private:
  ImageHandle m_picture;
};

TEST(GameLoop, AReplaceWithATransitionCapturesTheNewScreenAndDrawsSixteenFrames) {
  // The leaving screen plays the deck swap's part.
  const SceneMaker swapMaker = GameSceneMakers()[SCENE_DECK_SWAP];
  ReplaceGameSceneMaker(SCENE_DECK_SWAP, [](int) -> std::unique_ptr<CScene> {
    return std::make_unique<LeavingScene>();
  });
  struct Restore {
    SceneMaker maker;
    ~Restore() { ReplaceGameSceneMaker(SCENE_DECK_SWAP, maker); }
  } restore{swapMaker};
  GameHarness game;
  game.StartAt(SCENE_DECK_SWAP);
  std::uint32_t leaveFrame = 5;
  std::uint32_t frameNow = 0;
  struct ForgetQuery {  // the query captures this test's locals: never leave it behind
    ~ForgetQuery() { LeavingScene::Leave() = nullptr; }
  } forgetQuery;
  LeavingScene::Leave() = [&] {
    if (frameNow != leaveFrame) return false;
    CGame& g = *g_Game;
    g.GetStage()->GetLayer(kStageOldScreenLayer)->Blt(&g.GetDisplay().GetBackBuffer(), 0, 0);
    g.GetStage()->RequestTransition(0, kTransitionStep, 0, kTransitionEnd);
    return true;
  };
  struct Seen {
    bool running;
    int progress;
    ColorRef layer2;
    ColorRef screen;
  };
  std::vector<Seen> seen;
  game.At(0, [&](GameHarness&) {});
  game.AfterFrame([&](CGame& g, std::uint32_t frame) {
    frameNow = frame + 1;
    CStage& stage = *g.GetStage();
    seen.push_back({stage.IsRunning(), stage.GetProgress(), static_cast<CSurface*>(stage.GetLayer(kStageNewScreenLayer))->GetPixel(400, 300),
                    g.GetDisplay().GetBackBuffer().GetPixel(400, 300) & 0xFFFFFF});
  });
  ASSERT_EQ(game.Run(leaveFrame + 20), 0);
  ASSERT_EQ(seen.size(), leaveFrame + 20u);
  // The frame that asked: the new screen is made, captured and the first
  // transition frame (progress 0) presented.
  EXPECT_EQ(game.Scenes()[leaveFrame], SCENE_MAIN_MENU);
  // The main menu's intro shows its backdrop there.
  EXPECT_NE(seen[leaveFrame].layer2 & 0xFFFFFF, LeavingScene::kColor);
  EXPECT_NE(seen[leaveFrame].layer2 & 0xFFFFFF, 0u);
  for (std::uint32_t i = 0; i < 16; ++i) {
    const Seen& s = seen[leaveFrame + i];
    EXPECT_EQ(s.running, i < 15) << i;
    EXPECT_EQ(s.progress, static_cast<int>(16 * (i + 1))) << "progress " << 16 * i << " was drawn in frame " << i;
  }
  EXPECT_EQ(seen[leaveFrame - 1].screen, LeavingScene::kColor);
  EXPECT_EQ(seen[leaveFrame + 16].screen, seen[leaveFrame].layer2 & 0xFFFFFF) << "the scene runs again on the 17th";
}

TEST(GameLoop, TheFrameRateOverlayFollowsShiftOnlyWithFps) {
  for (const bool fps : {true, false}) {
    GameHarness game(fps ? "-win -fps" : "-win");
    game.Key(40, GameHarness::kLeftShift);
    game.Key(50, GameHarness::kLeftShift);
    std::vector<std::pair<bool, std::string>> seen;
    game.AfterFrame([&](CGame& g, std::uint32_t) {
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

// What the game holds because it could not be saved (its own deck, its
// progress) is saved once more when the game is quit, whichever way: by the
// quit command and its Yes, or by closing the window (a stop request from
// the system ends the loop as a close does). What still cannot be saved is
// told before the game ends, naming each file.
TEST(GameQuit, TriesOnceMoreToSaveWhatItHoldsAndTellsWhatIsLost) {
  const struct {
    const char* name;
    bool byQuitCommand;
    bool writableAtQuit;
  } cases[] = {
      {"quit command, the folder writable again", true, true},
      {"quit command, still unwritable", true, false},
      {"window closed, the folder writable again", false, true},
      {"window closed, still unwritable", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    ASSERT_EQ(game.Run(1), 0);
    const std::vector<char> deckBefore = ReadBytes(game.CommonFile("deck.vdc"));
    const std::vector<char> progressBefore = ReadBytes(game.CommonFile("system.dat"));
    std::unique_ptr<os::ScopedFileSizeLimit> full;
    game.At(2, [&](GameHarness&) {
      full = std::make_unique<os::ScopedFileSizeLimit>(64);
      DeckRecord& deck = g_DeckSlots[0];
      deck.side[deck.side_count++] = deck.main[0];
      EXPECT_NE(g_Game->WriteOwnDeck(), 0);
      ReloadModifySave([](SaveBlock& block) { block.reward_gauge() = 9; });
      EXPECT_TRUE(g_Game->GetSaveArchive()->HoldsUnsavedOwnDeck());
      if (c.writableAtQuit) full.reset();
    });
    if (c.byQuitCommand) {
      game.AnswerBoxes({os::kIdOk, os::kIdYes});
      game.Command(4, kCmdQuit);
      ASSERT_EQ(game.Run(100), 0);
      EXPECT_EQ(game.FramesRun(), 4u);
    } else {
      ASSERT_EQ(game.Run(6), 0);
    }
    full.reset();
    const std::string deckFile = os::ToHostPath(game.CommonFolder() + "\\deck.vdc").value();
    const std::string progressFile = os::ToHostPath(game.CommonFolder() + "\\system.dat").value();
    ASSERT_FALSE(game.Boxes().empty());
    const std::string& last = game.Boxes().back().text;
    if (c.writableAtQuit) {
      EXPECT_EQ(last.find("before the game ended"), std::string::npos) << last;
      EXPECT_NE(ReadBytes(game.CommonFile("deck.vdc")), deckBefore) << "the held deck was written at quit";
      EXPECT_NE(ReadBytes(game.CommonFile("system.dat")), progressBefore) << "the progress was written at quit";
      // The next start finds what the run held.
      std::uint8_t gauge = 0;
      game.AfterFrame([&](CGame&, std::uint32_t) { gauge = g_SaveBlock.reward_gauge(); });
      game.AnswerBoxes({});
      ASSERT_EQ(game.Run(1), 0);
      EXPECT_EQ(gauge, 9);
    } else {
      EXPECT_EQ(ReadBytes(game.CommonFile("deck.vdc")), deckBefore);
      EXPECT_EQ(ReadBytes(game.CommonFile("system.dat")), progressBefore);
      EXPECT_NE(last.find("Your deck could not be saved to \"" + deckFile + "\" before the game ended"),
                std::string::npos)
          << last;
      EXPECT_NE(last.find("Your progress could not be saved to \"" + progressFile + "\" before the game ended"),
                std::string::npos)
          << last;
    }
  }
}

// A write interrupted before its rename leaves its temporary file beside the
// file it was to replace: the next start clears every folder the game keeps
// its files in of them, the save folder and the settings' folder alike.
// The own deck file is checked whole when the game starts: what a file of
// the game never holds (bytes after the last card, a card number that names
// no card) and a folder in its place are told then, not first when a duel
// refuses the deck; a folder is never written over, and at quit the starter
// deck that stood in for it is told as what it is: nothing the player built.
TEST(GameStartUp, AnOwnDeckFileThatCannotBeUsedAsItStandsIsToldAtTheStart) {
  struct Case {
    const char* name;
    std::function<void(const std::string& deck)> damage;
    std::vector<unsigned> told;  // the notices, each naming the deck file where it names a file
    std::vector<std::string> kept;
  };
  const auto flip = [](std::size_t at) {
    return [at](const std::string& deck) {
      std::vector<char> bytes = ReadBytes(deck);
      bytes[at] = static_cast<char>(0xFF);
      bytes[at + 1] = static_cast<char>(0x0F);  // card number 4095: no card
      WriteBytes(deck, bytes);
    };
  };
  const Case cases[] = {
      {"seven bytes after the last card",
       [](const std::string& deck) { std::ofstream(deck, std::ios::binary | std::ios::app) << "7 bytes"; },
       {notice_text::kDeckDamaged, notice_text::kFileKeptAs},
       {"deck.vdc.bak"}},
      {"a card number that names no card", flip(8 + 2), {notice_text::kDeckTrimmed}, {}},
      {"a folder in its place",
       [](const std::string& deck) {
         fs::remove(deck);
         fs::create_directory(deck);
       },
       {notice_text::kFileIsAFolder, notice_text::kDeckUnreadable, notice_text::kNothingSavedOverFolder,
        notice_text::kStarterDeckNotSavedAtQuit},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    ASSERT_EQ(game.Run(1), 0);
    const std::string deck = game.CommonFile("deck.vdc");
    c.damage(deck);
    const Start start = StartOnce(game);
    std::string all;
    for (const std::string& box : start.boxes) all += box + "\n";
    for (unsigned id : c.told) {
      const std::string words = NoticeText(id, {id == notice_text::kFileKeptAs ? deck + ".bak" : deck});
      EXPECT_NE(all.find(words), std::string::npos) << id << " in: " << all;
    }
    EXPECT_EQ(all.find("the deck you built in this run is lost"), std::string::npos) << all;
    for (const std::string& backup : c.kept) EXPECT_TRUE(fs::exists(game.CommonFile(backup))) << backup;
    EXPECT_TRUE(fs::is_directory(deck) == (c.told.front() == notice_text::kFileIsAFolder)) << "never written over";
  }
}

// A folder where the progress file or the settings file belongs is named
// as the cause, at the start and when the file could not be written, never
// taken for a file that could not be read or a folder that cannot be
// written to; the folder itself is kept, where it stands or moved aside.
// The settings' earlier copy ("settings.prev") keeps the player's last
// settings through the start, and the settings go on from it once the
// folder has left the file's place.
TEST(GameStartUp, AFolderInTheProgressOrSettingsFilesPlaceIsNamedAsTheCause) {
  struct Case {
    const char* name;
    std::function<std::string(GameHarness&)> place;  // makes the folder; the file it stands for
    // Each naming that file ({file}.bak for kFolderMovedTo, {file}.prev for kSettingsFromPrevious).
    std::vector<unsigned> told;
    bool movedAside;
    // The LAN names the player set last, in "settings.prev" before the start:
    // still there after it, and in the settings where they start from them.
    bool lastSettings;
  };
  const auto folderAt = [](const std::string& file) {
    fs::remove(file);
    fs::create_directory(file);
    std::ofstream(file + "/someone's.txt") << "kept";
  };
  // The LAN names of a settings file ("" where it has none).
  const auto lanNames = [](const std::string& file) {
    os::SettingsStore store(file);
    RegistryStore registry(store);
    std::string player, host;
    registry.ReadString(kRegistrySystemKey, kRegPlayerName, player);
    registry.ReadString(kRegistrySystemKey, kRegHostName, host);
    return player + " " + host;
  };
  // The player sets the LAN names, then sets them again: the earlier copy holds them.
  const auto setLanNames = [](GameHarness& g) {
    os::SettingsStore store(g.SettingsFile());
    RegistryStore registry(store);
    for (int time = 0; time < 2; ++time) {
      ASSERT_EQ(registry.WriteString(kRegistrySystemKey, kRegPlayerName, "Ana"), os::kSettingsOk);
      ASSERT_EQ(registry.WriteString(kRegistrySystemKey, kRegHostName, "ana-pc"), os::kSettingsOk);
    }
  };
  const std::string kLastNames = "Ana ana-pc";
  const Case cases[] = {
      {"the progress file",
       [&](GameHarness& g) {
         folderAt(g.CommonFile("system.dat"));
         fs::remove(g.CommonFile("system.dat.prev"));
         return g.CommonFile("system.dat");
       },
       {notice_text::kFileIsAFolder, notice_text::kProgressNotSavedThere},
       false,
       false},
      {"the settings file, moved aside, the settings from their earlier copy",
       [&](GameHarness& g) {
         setLanNames(g);
         folderAt(g.SettingsFile());
         return g.SettingsFile();
       },
       {notice_text::kFileIsAFolder, notice_text::kSettingsFromPrevious, notice_text::kFolderMovedTo},
       true,
       true},
      {"the settings file, moved aside, no earlier copy",
       [&](GameHarness& g) {
         folderAt(g.SettingsFile());
         fs::remove(g.SettingsFile() + ".prev");
         return g.SettingsFile();
       },
       {notice_text::kFileIsAFolder, notice_text::kSettingsDefaultsInstead, notice_text::kFolderMovedTo},
       true,
       false},
      {"the settings file, every name to move it to taken",
       [&](GameHarness& g) {
         setLanNames(g);
         folderAt(g.SettingsFile());
         std::ofstream(g.SettingsFile() + ".bak") << "x";
         for (int n = 2; n <= 100; ++n) std::ofstream(g.SettingsFile() + "." + std::to_string(n) + ".bak") << "x";
         return g.SettingsFile();
       },
       {notice_text::kFileIsAFolder, notice_text::kSettingsDefaultsInstead, notice_text::kSettingsNotSavedThere},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    MakeProgress(game);
    const std::string file = c.place(game);
    const Start start = StartOnce(game);
    std::string all;
    for (const std::string& box : start.boxes) all += box + "\n";
    const auto pathIn = [&file](unsigned id) {
      return id == notice_text::kFolderMovedTo          ? file + ".bak"
             : id == notice_text::kSettingsFromPrevious ? file + ".prev"
                                                        : file;
    };
    for (unsigned id : c.told) {
      EXPECT_NE(all.find(NoticeText(id, {pathIn(id)})), std::string::npos) << id << " in: " << all;
    }
    // The words of other causes: a file that could not be read, a folder
    // that cannot be written to, a damaged file kept; and the settings' other start.
    const bool fromEarlierCopy = std::ranges::count(c.told, notice_text::kSettingsFromPrevious) != 0;
    for (const std::string& unfit :
         {NoticeText(notice_text::kProgressUnreadable, {file}), NoticeText(notice_text::kSettingsUnreadable, {file}),
          NoticeText(notice_text::kProgressNotSaved, {file}), NoticeText(notice_text::kSettingsNotWritten, {file}),
          NoticeText(notice_text::kFileKeptAs, {file + ".bak"}),
          fromEarlierCopy ? NoticeText(notice_text::kSettingsDefaultsInstead)
                          : NoticeText(notice_text::kSettingsFromPrevious, {file + ".prev"})}) {
      EXPECT_EQ(all.find(unfit), std::string::npos) << unfit << " in: " << all;
    }
    const std::string folder = c.movedAside ? file + ".bak" : file;
    EXPECT_EQ(ReadText(folder + "/someone's.txt"), "kept");
    if (c.lastSettings) {
      EXPECT_EQ(lanNames(file + ".prev"), kLastNames) << "the earlier copy";
      if (fromEarlierCopy) {
        EXPECT_EQ(lanNames(file), kLastNames) << "the settings";
      }
    }
  }
}

// Damaged or missing installed data, the way a player meets it: what the
// start says, in a box naming the file (and counting any more), and whether
// the game goes on. A layout script or a card table stops the game; a
// picture or a piece of music is left out. A damaged text table leaves the
// words in English. The card tables are checked before the first frame;
// everything else once the first picture is shown (or after a second of
// frames without one, as behind a title whose script is damaged), whatever
// the list of the installed files holds: an emptied or a missing list is
// told, and the layout scripts are checked through their own reader.
TEST(GameStartUp, DamagedOrMissingInstalledDataIsToldAtTheStart) {
  const std::string script = "Vask/y/title/title.txt";
  const std::string list = "Vask/contents.lst";
  const std::string picture = "Vask/y/title/menu_back.bmp";
  const std::string otherPicture = "Vask/y/title/title_2.bmp";
  const std::string music = "Audio/Pell/English/Stream/m_menu.wav";
  const std::string germanTexts = "Vask/bin#/DLG_TextGER.bin";
  const auto bytesOf = [](const std::string& relative) {
    const std::vector<char> bytes = ReadBytes(os::ToHostPath(NormalizePath(relative)).value());
    return std::string(bytes.begin(), bytes.end());
  };
  const auto halved = [&](const std::string& relative) {
    const std::string bytes = bytesOf(relative);
    return bytes.substr(0, bytes.size() / 2);
  };
  const auto random = [&](const std::string& relative) {
    std::string bytes = bytesOf(relative);
    std::mt19937 noise(7);
    for (char& c : bytes) c = static_cast<char>(noise());
    return bytes;
  };
  constexpr std::uint32_t kFrames = 40;
  struct Case {
    const char* name;
    std::string switches;
    std::function<void(GameHarness&)> damage;
    std::vector<std::string> files;  // named and counted, the first by its path
    unsigned said;                   // the words naming the first
    bool stops;
    std::uint32_t frames;  // the frames run: to the end, or to the first picture (8) or a second without one
  };
  const Case cases[] = {
      {"a picture of other bytes", "-win", [&](GameHarness& g) { g.ReplaceData(picture, random(picture)); }, {picture},
       notice_text::kDataFileDamaged, false, kFrames},
      {"a picture deleted", "-win", [&](GameHarness& g) { g.HideData(picture); }, {picture},
       notice_text::kDataFileMissing, false, kFrames},
      {"two pictures cut", "-win",
       [&](GameHarness& g) {
         g.ReplaceData(picture, halved(picture));
         g.ReplaceData(otherPicture, halved(otherPicture));
       },
       {picture, otherPicture}, notice_text::kDataFileDamaged, false, kFrames},
      {"the title's layout script emptied", "-win", [&](GameHarness& g) { g.ReplaceData(script, ""); }, {script},
       notice_text::kDataFileDamaged, true, 30},
      {"the title's layout script deleted", "-win", [&](GameHarness& g) { g.HideData(script); }, {script},
       notice_text::kDataFileMissing, true, 30},
      {"the title's layout script cut, in German", "-win -Lger",
       [&](GameHarness& g) { g.ReplaceData(script, halved(script)); }, {script}, notice_text::kDataFileDamaged, true,
       8},
      {"the list emptied", "-win", [&](GameHarness& g) { g.ReplaceData(list, ""); }, {list},
       notice_text::kDataListMissing, false, kFrames},
      {"the list emptied and the title's script of other bytes", "-win",
       [&](GameHarness& g) {
         g.ReplaceData(list, "");
         g.ReplaceData(script, random(script));
       },
       {script, list}, notice_text::kDataFileDamaged, true, 30},
      {"the list deleted and the title's script cut", "-win",
       [&](GameHarness& g) {
         g.HideData(list);
         g.ReplaceData(script, halved(script));
       },
       {script, list}, notice_text::kDataFileDamaged, true, 8},
      {"the German game texts of other bytes", "-win -Lger",
       [&](GameHarness& g) { g.ReplaceData(germanTexts, random(germanTexts)); }, {germanTexts},
       notice_text::kDataFileDamaged, true, 0},
      {"a piece of music cut", "-win",
       [&](GameHarness& g) {
         g.WithSound();
         g.ReplaceData(music, halved(music));
       },
       {music}, notice_text::kDataFileDamaged, false, kFrames},
      {"a piece of music deleted", "-win",
       [&](GameHarness& g) {
         g.WithSound();
         g.HideData(music);
       },
       {music}, notice_text::kDataFileMissing, false, kFrames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game(c.switches);
    c.damage(game);
    game.Run(kFrames);
    const bool german = c.switches.find("-Lger") != std::string::npos && c.files.front() != germanTexts;
    SelectLanguage(german ? LANG_GERMAN : LANG_ENGLISH);
    SetEnglishNotices(!german);
    std::vector<std::string> words{NoticeText(c.said, {game.Root() + "/base/" + c.files.front()})};
    if (c.files.size() == 2) words.push_back(NoticeText(notice_text::kOneMoreDataFileDamaged));
    words.push_back(NoticeText(notice_text::kInstallAgain));
    std::string expected = JoinSentences(words);
    if (c.stops) expected = "Fatal Error!\n\n" + expected;
    SetEnglishNotices(false);
    SelectLanguage(LANG_ENGLISH);
    ASSERT_EQ(game.Boxes().size(), 1u);
    EXPECT_EQ(game.Boxes()[0].text, expected);
    EXPECT_EQ(game.FramesRun(), c.frames);
  }
}

// Without its data folder the game says so first and alone: not a word on
// the save data it could not check (the deck's cards, whose tables never
// loaded), not a file of the folder called missing one by one; and the
// save files stay as they were. So also when the card tables' own folder,
// named apart from the game's (ZANTRI_DATA_DIR), is missing: the present
// files of the game's folder are not called missing.
TEST(GameStartUp, AMissingDataFolderIsToldFirstAndAlone) {
  std::string beside = os::ExecutablePath();
  beside.erase(beside.find_last_of('\\') + 1);
  const std::string besideProgram = os::ToHostPath(beside + "data\\Vask").value();
  struct Case {
    const char* name;
    std::function<void(GameHarness&)> take;
    std::function<std::string(GameHarness&)> folder;  // named in the box
  };
  const Case cases[] = {
      {"the game's data folder", [](GameHarness& g) { g.HideData("Vask"); },
       [&](GameHarness&) { return besideProgram; }},
      {"the card tables' folder", [](GameHarness& g) { g.ReadCardTablesFrom(g.Root() + "/no-such-folder"); },
       [](GameHarness& g) { return g.Root() + "/no-such-folder/Vask"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameHarness game;
    MakeProgress(game);
    const std::vector<char> progress = ReadBytes(game.CommonFile("system.dat"));
    const std::vector<char> deck = ReadBytes(game.CommonFile("deck.vdc"));
    c.take(game);
    game.Run(5);
    SetEnglishNotices(true);
    const std::string expected =
        "Fatal Error!\n\n" + NoticeText(notice_text::kDataFolderMissing, {c.folder(game)});
    SetEnglishNotices(false);
    ASSERT_EQ(game.Boxes().size(), 1u);
    EXPECT_EQ(game.Boxes()[0].text, expected);
    EXPECT_EQ(ReadBytes(game.CommonFile("system.dat")), progress);
    EXPECT_EQ(ReadBytes(game.CommonFile("deck.vdc")), deck);
  }
}

// The check of the installed files stays off the path to the first picture:
// before it, the start opens the files it shows and plays, a small share of
// those the data tree installs; the check reads all of them once the first
// picture is shown. (Before, the start read every installed file first.)
TEST(GameStartUp, TheInstalledFilesAreCheckedOnlyOnceTheFirstPictureIsShown) {
  GameHarness game;
  ASSERT_EQ(game.Run(1), 0);  // the settings and save data of an earlier start
  const std::string listText = ReadText(os::ToHostPath(NormalizePath(kInstalledListPath)).value());
  const std::size_t installed = ParseInstalledList(listText).value_or(std::vector<InstalledFile>{}).size();
  ASSERT_GT(installed, 1000u);
  std::optional<std::uint64_t> atPicture;
  game.AfterFrame([&](CGame&, std::uint32_t) {
    const std::vector<std::uint32_t> screen = game.Window()->LastFrameXrgb();
    const bool seen = PlayerSeesPicture(
        800, 600, [&](int x, int y) { return screen[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)]; });
    if (seen && !atPicture) atPicture = os::FilesOpenedForReading();
  });
  const std::uint64_t atStart = os::FilesOpenedForReading();
  ASSERT_EQ(game.Run(20), 0);
  const std::uint64_t atEnd = os::FilesOpenedForReading();
  ASSERT_TRUE(atPicture) << "no picture in 20 frames";
  EXPECT_LT(*atPicture - atStart, installed / 4) << "files opened before the first picture";
  EXPECT_GE(atEnd - *atPicture, installed) << "the check read every installed file after it";
  EXPECT_TRUE(game.Boxes().empty());
}

TEST(GameStartUp, TemporaryFilesOfInterruptedWritesAreRemovedFromTheGamesFolders) {
  GameHarness game;
  ASSERT_EQ(game.Run(1), 0);
  const std::string settingsTemp = fs::path(game.SettingsFile()).parent_path().string() + "/.settings.0A1B2C3D.tmp";
  const std::string saveTemp = game.CommonFile(".deck.vdc.0A1B2C3D.tmp");
  std::ofstream(settingsTemp) << "half";
  std::ofstream(saveTemp) << "half";
  ASSERT_EQ(game.Run(1), 0);
  EXPECT_FALSE(fs::exists(settingsTemp));
  EXPECT_FALSE(fs::exists(saveTemp));
  EXPECT_TRUE(fs::exists(game.SettingsFile()));
  EXPECT_TRUE(game.Boxes().empty());
}

// The settings may stand in a folder shared with other programs, and a
// second copy of the game may be writing beside them: a start removes only
// the game's own temporary files that no writer holds any more.
TEST(GameStartUp, TheStartLeavesOtherProgramsFilesAndLiveWritesBesideTheSettings) {
  GameHarness game;
  ASSERT_EQ(game.Run(1), 0);
  const fs::path folder = fs::path(game.SettingsFile()).parent_path();
  const std::vector<std::string> foreign = {".x.tmp", ".editor-backup.tmp", ".notes.txt.12345.tmp",
                                            ".settingsfile.0A1B2C3D.tmp"};
  for (const std::string& name : foreign) std::ofstream(folder / name) << "theirs";
  const std::string leftOver = (folder / ".settings.prev.0A1B2C3D.tmp").string();
  std::ofstream(leftOver) << "half";
  const std::string settingsSaved = (folder / "settings.saved").string();
  os::FileReplacement live(*os::ToProgramPath(settingsSaved));
  const std::vector<std::uint8_t> half = {'h', 'a', 'l', 'f'};
  ASSERT_TRUE(live.Write(half));
  ASSERT_EQ(game.Run(1), 0);
  for (const std::string& name : foreign) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_FALSE(fs::exists(leftOver));
  EXPECT_TRUE(os::FileExists(live.temp_path())) << "another copy's write in progress";
  ASSERT_TRUE(live.Write(half));
  ASSERT_TRUE(live.Commit());
  EXPECT_EQ(ReadBytes(settingsSaved), std::vector<char>({'h', 'a', 'l', 'f', 'h', 'a', 'l', 'f'}));
}

// Every folder the game clears of what its interrupted writes left: the
// folder of the settings and the save folder at each start, and the folder a
// deck or replay is about to be written into when the file selector opens
// for it. Each sweep removes the temporary files of the names it writes
// there, in the form its writers make them, and nothing else: the folders
// may be shared with other programs, whose names may begin as ours do.
struct SweptFolder {
  const char* what;
  bool settingsFolder;  // else the save folder
  // Runs the game through the sweep; `plant` puts the files in place first.
  std::function<void(GameHarness&, const std::function<void()>& plant)> sweep;
  std::vector<std::string> removed;  // what interrupted writes of the game left
  std::vector<std::string> kept;     // another program's, or the game's of another kind
};

void SweepAtStart(GameHarness& game, const std::function<void()>& plant) {
  plant();
  ASSERT_EQ(game.Run(1), 0);
}

// The file selector sweeps its folder when it opens; the files are put there
// after the start's own sweep.
void SweepOnExportingTheDeck(GameHarness& game, const std::function<void()>& plant) {
  game.StartAt(SCENE_DECK_EDIT);
  game.At(5, [&](GameHarness&) { plant(); });
  game.Click(10, 6 + 33, 24 + 17);  // Save
  bool opened = false;
  game.At(30, [&](GameHarness&) {
    const auto* selector = g_DeckEditScene == nullptr || g_DeckEditScene->Popups().IsEmpty()
                               ? nullptr
                               : dynamic_cast<CFileSelector*>(g_DeckEditScene->Popups()[0]);
    opened = selector != nullptr && selector->GetMode() == FILE_MODE_DECK_EXPORT;
  });
  game.Run(31);
  EXPECT_TRUE(opened);
}

void SweepOnSavingAReplay(GameHarness& game, const std::function<void()>& plant) {
  game.StartAt(SCENE_MAIN_MENU);
  game.At(5, [&](GameHarness&) {
    plant();
    CFileSelector selector(g_Mouse);
    selector.Open(FILE_MODE_REPLAY_SAVE, 400, 300, kCommonFolderName, kReplayFilePattern);
  });
  game.Run(6);
}

const std::vector<SweptFolder>& SweptFolders() {
  static const std::vector<SweptFolder> folders = {
      {"the settings' folder at a start",
       true,
       SweepAtStart,
       {".settings.0A1B2C3D.tmp", ".settings.prev.0A1B2C3D.tmp", ".settings.bak.0A1B2C3D.tmp",
        ".settings.2.bak.0A1B2C3D.tmp", ".settings.100.bak.0A1B2C3D.tmp"},
       {".settings.json.12345.tmp", ".settings.txt.AbCdEf12.tmp", ".settings.old.Q1w2E3r4.tmp",
        ".settings.lock.0A1B2C3D.tmp", ".settings.d.tmp", ".settings.json.0A1B2C3D.tmp",
        ".settings.1.bak.0A1B2C3D.tmp", ".settings.02.bak.0A1B2C3D.tmp", ".settings.101.bak.0A1B2C3D.tmp",
        ".settings.bak.bak.0A1B2C3D.tmp", ".settings.prev.0a1b2c3d.tmp", ".settingsfile.0A1B2C3D.tmp", ".x.tmp",
        ".editor-backup.tmp", "settings.0A1B2C3D.tmp"}},
      {"the save folder at a start",
       false,
       SweepAtStart,
       {".system.dat.0A1B2C3D.tmp", ".system.dat.prev.0A1B2C3D.tmp", ".deck.vdc.0A1B2C3D.tmp",
        ".mine.vdc.0A1B2C3D.tmp", ".duel.vdr.0A1B2C3D.tmp"},
       {".system.dat.d.tmp", ".system.dat.a1B2c3.tmp", ".system.dat.json.0A1B2C3D.tmp",
        ".system.dat.bak.0A1B2C3D.tmp", ".deck.vdc.12345.tmp", ".deck.vdc.bak.0A1B2C3D.tmp", ".notes.txt.0A1B2C3D.tmp",
        ".system.data.0A1B2C3D.tmp"}},
      {"the export folder as the deck is exported",
       false,
       SweepOnExportingTheDeck,
       {".walk.vdc.0A1B2C3D.tmp"},
       {".walk.vdc.12345.tmp", ".walk.vdc.d.tmp", ".notes.txt.0A1B2C3D.tmp", ".duel.vdr.0A1B2C3D.tmp"}},
      {"the replay folder as a replay is saved",
       false,
       SweepOnSavingAReplay,
       {".duel.vdr.0A1B2C3D.tmp"},
       {".duel.vdr.12345.tmp", ".duel.vdr.d.tmp", ".notes.txt.0A1B2C3D.tmp", ".walk.vdc.0A1B2C3D.tmp"}},
  };
  return folders;
}

TEST(GameFiles, EverySweepRemovesOnlyWhatTheGamesOwnWritesLeft) {
  for (const SweptFolder& c : SweptFolders()) {
    SCOPED_TRACE(c.what);
    GameHarness game;
    ASSERT_EQ(game.Run(1), 0);  // the folders are made
    const fs::path folder = c.settingsFolder ? fs::path(game.SettingsFile()).parent_path()
                                             : fs::path(game.CommonFile("deck.vdc")).parent_path();
    const auto plant = [&] {
      for (const auto* names : {&c.removed, &c.kept}) {
        for (const std::string& name : *names) std::ofstream(folder / name) << "written";
      }
    };
    c.sweep(game, plant);
    for (const std::string& name : c.removed) EXPECT_FALSE(fs::exists(folder / name)) << name;
    for (const std::string& name : c.kept) EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
}

// The game draws its own pointer; where its picture cannot be used (a
// damaged cursor picture, left out at the start), the system's pointer
// stands in, in a window and on a full screen alike: no frame is without a
// pointer a player sees.
TEST(GamePointer, APointerWithoutItsPictureIsTheSystemsInEveryScreenMode) {
  struct Case {
    const char* what;
    const char* switches;
    bool damaged;
  } cases[] = {
      {"in a window, the picture damaged", "-win", true},
      {"on a full screen, the picture damaged", "-16", true},
      {"in a window (control)", "-win", false},
      {"on a full screen (control)", "-16", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameHarness game(c.switches);
    if (c.damaged) game.ReplaceData("Vask/cursor/arrow.zga", "not a picture");
    game.StartAt(SCENE_MAIN_MENU);
    game.MoveMouse(5, 400, 300);
    int unseen = 0, systemShown = 0, ownDrawn = 0;
    game.AfterFrame([&](CGame&, std::uint32_t frame) {
      if (frame < 10 || g_CursorLayer == nullptr || game.Window() == nullptr) return;
      const bool own = g_CursorLayer->GetDrawnSlot() >= 0;
      const bool system = game.Window()->cursorShown();
      unseen += !own && !system ? 1 : 0;
      systemShown += system ? 1 : 0;
      ownDrawn += own ? 1 : 0;
    });
    game.Run(40);
    EXPECT_EQ(unseen, 0) << "frames without a pointer";
    EXPECT_EQ(systemShown > 0, c.damaged);
    EXPECT_EQ(ownDrawn > 0, !c.damaged);
  }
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
  EXPECT_EQ(seen[1], std::make_pair(false, static_cast<std::uint32_t>(kCmdWindowed)));
  EXPECT_EQ(seen[2], std::make_pair(true, static_cast<std::uint32_t>(kCmdFullScreen32)));
  EXPECT_EQ(seen[4], std::make_pair(false, static_cast<std::uint32_t>(kCmdWindowed)));
  EXPECT_TRUE(option);
}

// Ctrl+2, 3 and 4 where the desktop keeps the window (no window manager
// makes it full screen): the window stays, and a box says why, in the
// player's language, as the Options screen says it.
TEST(GameLoop, FullScreenCommandsTheDesktopRefusesSayWhy) {
  const struct {
    const char* language;
    const char* words;
  } languages[] = {
      {"-Ljpn", "\u30D5\u30EB\u30B9\u30AF\u30EA\u30FC\u30F3"}, {"-Leng", "no window manager"},
      {"-Lger", "Fenstermanager"}, {"-Lfra", "plein \u00E9cran"}, {"-Lita", "schermo intero"},
      {"-Lspa", "pantalla completa"},
  };
  for (const auto& l : languages) {
    SCOPED_TRACE(l.language);
    GameHarness game(std::string("-win ") + l.language);
    game.At(1, [](GameHarness& h) { h.Window()->SetRefuseFullScreen(true); });
    game.Command(2, kCmdFullScreen16);
    game.Command(4, kCmdFullScreen24);
    game.Command(6, kCmdFullScreen32);
    game.Command(8, kCmdWindowed);
    std::vector<bool> fullScreen;
    game.AfterFrame([&](CGame& g, std::uint32_t) { fullScreen.push_back(g.GetDisplay().IsFullscreen()); });
    ASSERT_EQ(game.Run(10), 0);
    EXPECT_EQ(std::count(fullScreen.begin(), fullScreen.end(), true), 0) << "the window stays";
    ASSERT_EQ(game.Boxes().size(), 3u) << "one box for each full-screen command, none for the window's";
    for (const auto& box : game.Boxes()) EXPECT_NE(box.text.find(l.words), std::string::npos) << box.text;
  }
}

TEST(GameLoop, TheVersionBoxNamesTheGameAndItsEdition) {
  GameHarness game;
  game.Command(1, kCmdVersion);
  ASSERT_EQ(game.Run(3), 0);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_EQ(game.Boxes()[0].caption, "Zantri! Vexen's Morvane MOD");
  EXPECT_NE(game.Boxes()[0].text.find("1.3.00"), std::string::npos) << game.Boxes()[0].text;
}

TEST(GameLoop, TheCursorLayerDrawsThePointerOverEveryFrame) {
  GameHarness game;
  game.MoveMouse(2, 300, 200);
  ASSERT_EQ(game.Run(70), 0);
  EXPECT_EQ(g_CursorLayer, nullptr) << "the globals end with the game";
  // The plain pointer's ink lies near its hot spot (3, 2).
  bool pointer = false;
  for (int dy = 0; dy < 12 && !pointer; ++dy) {
    for (int dx = 0; dx < 8; ++dx) {
      const std::uint32_t c = game.ScreenAt(300 - 3 + dx + 2, 200 - 2 + dy + 4);
      if ((c >> 16 & 0xFF) > 0xC0 && (c >> 8 & 0xFF) > 0xB0) pointer = true;
    }
  }
  EXPECT_TRUE(pointer) << "a light pointer over the title";
}

}  // namespace

namespace {

TEST(GameSound, NoSoundAndVolumeZeroNeverOpenTheSoundSystem) {
  GameHarness game;
  bool open = true;
  game.AfterFrame([&](CGame&, std::uint32_t frame) {
    open = IsSoundOpen();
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

TEST(GameSound, WithoutASoundDeviceTheSoundErrorBoxShowsOnceAndTheGameGoesOnInSilence) {
  GameHarness game;
  game.WithoutSoundDevice();
  ASSERT_EQ(game.Run(5), 0);
  EXPECT_EQ(game.FramesRun(), 5u);
  ASSERT_EQ(game.Boxes().size(), 1u);
  EXPECT_TRUE(game.Boxes()[0].text.starts_with("Sound Error!\n\n")) << game.Boxes()[0].text;
  EXPECT_GT(game.Boxes()[0].text.size(), 20u) << "and says what the player can do";
  // With a device, nothing is said.
  GameHarness withDevice;
  withDevice.WithSound();
  ASSERT_EQ(withDevice.Run(2), 0);
  EXPECT_TRUE(withDevice.Boxes().empty());
  // Without the sound files, the box names their folder.
  withDevice.HideData("Audio");
  ASSERT_EQ(withDevice.Run(2), 0);
  EXPECT_EQ(withDevice.FramesRun(), 2u);
  ASSERT_EQ(withDevice.Boxes().size(), 1u);
  EXPECT_NE(withDevice.Boxes()[0].text.find("/base/Audio/Pell/English\""), std::string::npos)
      << withDevice.Boxes()[0].text;
  // In another language too: the voice the game installs is English.
  GameHarness german("-win -Lger");
  german.WithSound();
  german.HideData("Audio");
  ASSERT_EQ(german.Run(2), 0);
  ASSERT_EQ(german.Boxes().size(), 1u);
  EXPECT_NE(german.Boxes()[0].text.find("/base/Audio/Pell/English“"), std::string::npos) << german.Boxes()[0].text;
}

TEST(GameSound, DeactivationMutesTheMusicAndActivationRestoresItOncePerChange) {
  GameHarness game;
  game.WithSound();
  bool open = false;
  game.AfterFrame([&](CGame&, std::uint32_t frame) {
    open = IsSoundOpen();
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
  ASSERT_GE(volumes.size(), 3u);
  const std::int32_t playing = volumes[volumes.size() - 3];
  EXPECT_GT(playing, -10000);
  EXPECT_EQ(volumes[volumes.size() - 2], -10000) << "muted once";
  EXPECT_EQ(volumes.back(), playing) << "restored once";
}

}  // namespace
