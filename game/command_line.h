// The command-line switches of the game. Each switch is looked for as a
// plain, case-sensitive substring of the arguments after the program path
// joined by spaces, so "-win" inside a longer word counts too. They are
// tested in a fixed order and a later switch of the same kind wins: "-h"
// over "-e", "-32" over "-24" over "-16" over "-win", "-Lspa" over "-Lita"
// and so on back to "-Ljpn".
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Set by ReadCommandLineSwitches, read by the game object's start-up.
extern bool g_NoSound;                 // "-nosound": the sound system is never opened
extern bool g_ShowFps;                 // "-fps": the frame-rate overlay (shift toggles it)
extern std::int32_t g_TargetFps;       // 30, or 60 with "-speedy"
extern std::int32_t g_DisplayDepth;    // -1 none, 0 "-win", 16, 24, 32
extern std::int32_t g_LanguageSwitch;  // -1 none, 0 "-Ljpn" .. 5 "-Lspa"

// What one reading of the switches gives; the globals take it.
struct CommandLineSwitches {
  bool emulationOnly = true;  // "-e" software drawing, "-h" the host's accelerated drawing
  bool noSound = false;
  bool showFps = false;
  std::int32_t targetFps = 30;
  std::int32_t displayDepth = -1;
  std::int32_t languageSwitch = -1;
};

CommandLineSwitches ParseCommandLineSwitches(std::string_view commandLine);

// A duel started straight from the command line, each switch a whole
// argument (the last one wins): "-duel" a single duel against a CPU deck
// (mode 0), "-autoduel" two CPU sides (mode 7), "-replay FILE" the replay file
// played back (mode 4). Mode -1: none.
struct DuelSwitch {
  int mode = -1;
  std::string path;
  friend bool operator==(const DuelSwitch&, const DuelSwitch&) = default;
};
DuelSwitch ParseDuelSwitch(const std::vector<std::string>& arguments);
extern DuelSwitch g_DuelSwitch;

// The arguments after the program path, joined by single spaces.
std::string JoinedCommandLine();

// Every switch the game reads: those above and the duel switches.
std::vector<std::string_view> CommandLineSwitchNames();

// What the command line asks before the game starts: "--help" prints every
// option to `out` (status 0); an argument that begins with "-" and is no
// option, or "-replay" without its file, is told on `err` (status 2, the
// status of a command misused). Empty: the game starts. Words that are no
// options (a path holding "-win") are left to the switch search above.
inline constexpr int kCommandLineMisused = 2;
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err);
void PrintCommandLineHelp(std::ostream& out);

// "--check-data": the game's data is checked as a start checks it, without
// a window, and the program ends (game/data_check.h).
bool AsksForDataCheck(const std::vector<std::string>& arguments);

// Parses the stored command line into the globals above and the display's
// drawing choice ("-e" / "-h").
void ReadCommandLineSwitches();
