/*
 * Turns the program's arguments into start-up settings by two kinds of matching. Display, sound,
 * speed and language switches are found as substrings of the joined line, while duel switches,
 * "--help" and "--check-data" are compared with whole arguments. ReadCommandLineSwitches runs both
 * parsers over the stored arguments and writes the globals and the display's emulation choice;
 * AnswerCommandLine only prints or refuses and sets no global. The two tables feed the parsers,
 * the name list and the help text, so a new row reaches all of them.
 */
#include "game/command_line.h"

#include <algorithm>
#include <iterator>
#include <ostream>

#include "display/display.h"
#include "platform/app/application.h"

bool g_NoSound = false;
bool g_ShowFps = false;
std::int32_t g_TargetFps = 30;
std::int32_t g_DisplayDepth = -1;
std::int32_t g_LanguageSwitch = -1;
DuelSwitch g_DuelSwitch;

namespace {

// The switches in the order they are tested, each with what it does and
// the words `--help` prints for it.
struct Switch {
  std::string_view text;
  // A plain function pointer, so only lambdas without captures fit; that is what lets the table be
  // constexpr.
  void (*apply)(CommandLineSwitches&);
  std::string_view told;
};

// Row order settles conflicts, because a later row overwrites the same field: "-16 -win" and "-win
// -16" both end with depth 16. A text that is part of another word also matches, as "-h" does
// inside "-hero", so a new text must not contain an existing one.
constexpr Switch kSwitches[] = {
    {"-e", [](CommandLineSwitches& s) { s.emulationOnly = true; }, "software drawing only (the default)"},
    {"-h", [](CommandLineSwitches& s) { s.emulationOnly = false; },
     "the graphics processor's drawing where the machine has one"},
    {"-nosound", [](CommandLineSwitches& s) { s.noSound = true; }, "no sound at all"},
    {"-fps", [](CommandLineSwitches& s) { s.showFps = true; }, "the frame rate in the top left corner"},
    {"-speedy", [](CommandLineSwitches& s) { s.targetFps = 60; }, "60 frames per second instead of 30"},
    {"-win", [](CommandLineSwitches& s) { s.displayDepth = 0; }, "in a window, whatever the saved settings hold"},
    {"-16", [](CommandLineSwitches& s) { s.displayDepth = 16; }, "full screen at 16 bits"},
    {"-24", [](CommandLineSwitches& s) { s.displayDepth = 24; }, "full screen at 24 bits"},
    {"-32", [](CommandLineSwitches& s) { s.displayDepth = 32; }, "full screen at 32 bits"},
    {"-Ljpn", [](CommandLineSwitches& s) { s.languageSwitch = 0; }, "Japanese texts and pictures"},
    {"-Leng", [](CommandLineSwitches& s) { s.languageSwitch = 1; }, "English texts and pictures"},
    {"-Lger", [](CommandLineSwitches& s) { s.languageSwitch = 2; }, "German texts and pictures"},
    {"-Lfra", [](CommandLineSwitches& s) { s.languageSwitch = 3; }, "French texts and pictures"},
    {"-Lita", [](CommandLineSwitches& s) { s.languageSwitch = 4; }, "Italian texts and pictures"},
    {"-Lspa", [](CommandLineSwitches& s) { s.languageSwitch = 5; }, "Spanish texts and pictures"},
};

// The duel switches, each a whole argument; "-replay" takes the file after it.
struct DuelOption {
  std::string_view text;
  int mode;
  // Also decides parsing: when not empty, the option consumes the next argument, and this word
  // stands for it in the help and the error text.
  std::string_view argument;  // "" none
  std::string_view told;
};

constexpr DuelOption kDuelOptions[] = {
    {"-duel", 0, "", "a single duel against a CPU deck of the player's CPU level"},
    {"-autoduel", 7, "", "two CPU sides duel; any key or click leaves"},
    {"-replay", 4, "FILE", "plays a replay file (\".vdr\") back; Escape leaves"},
};

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kCheckDataOption = "--check-data";

}  // namespace

CommandLineSwitches ParseCommandLineSwitches(std::string_view commandLine) {
  CommandLineSwitches switches;
  for (const Switch& s : kSwitches) {
    // There is no break after a hit, so switches of different kinds add up: "-fps -speedy" sets
    // both showFps and 60 frames.
    if (commandLine.find(s.text) != std::string_view::npos) s.apply(switches);
  }
  return switches;
}

std::vector<std::string_view> CommandLineSwitchNames() {
  std::vector<std::string_view> names;
  for (const Switch& s : kSwitches) names.push_back(s.text);
  for (const DuelOption& duel : kDuelOptions) names.push_back(duel.text);
  return names;
}

// Each match replaces the whole result, path included: "-replay a.vdr -duel" ends as mode 0 with
// an empty path. A "-replay" at the very end changes nothing, so "-duel -replay" stays mode 0.
DuelSwitch ParseDuelSwitch(const std::vector<std::string>& arguments) {
  DuelSwitch duel;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    for (const DuelOption& option : kDuelOptions) {
      if (arguments[i] != option.text) continue;
      if (option.argument.empty()) {
        duel = {option.mode, {}};
      } else if (i + 1 < arguments.size()) {
        // Moving `i` here keeps the file name from being read as a switch, but the inner loop goes
        // on with the moved index. That holds because "-replay" is the last row; a row after it
        // would be compared with the file name.
        duel = {option.mode, arguments[++i]};
      }
    }
  }
  return duel;
}

void PrintCommandLineHelp(std::ostream& out) {
  out << "Usage: zantri [OPTION]...\n"
         "Zantri! Vexen's Morvane MOD, a card-duel game. Without an option the saved screen mode\n"
         "and language hold.\n\n";
  const auto row = [&out](std::string_view option, std::string_view told) {
    // "-fps" gets 12 spaces of padding; a text of 16 characters or more still gets one.
    constexpr std::size_t kColumn = 16;
    out << "  " << option << std::string(option.size() < kColumn ? kColumn - option.size() : 1, ' ') << told << '\n';
  };
  for (const Switch& s : kSwitches) row(s.text, s.told);
  for (const DuelOption& duel : kDuelOptions) {
    // The joined string is a temporary that lives until the call ends, long enough for the view
    // `row` takes.
    row(duel.argument.empty() ? std::string(duel.text) : std::string(duel.text) + " " + std::string(duel.argument),
        duel.told);
  }
  row(kCheckDataOption, "checks the game's data as a start does, names on standard error each file missing or\n"
                        "                  damaged, and exits: status 0 when the data is whole, 1 when not");
  row(kHelpOption, "prints these options and exits");
}

// The first argument that decides ends the scan: "--help -x" prints the help and returns 0, "-x
// --help" returns 2.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
  // Compares whole words, stricter than the parser's search: "-windowed" is refused here although
  // "-win" is inside it.
  const auto known = [](std::string_view argument) {
    if (argument == kCheckDataOption) return true;
    for (const Switch& s : kSwitches)
      if (argument == s.text) return true;
    return false;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == kHelpOption) {
      PrintCommandLineHelp(out);
      return 0;
    }
    const auto duel = std::find_if(std::begin(kDuelOptions), std::end(kDuelOptions),
                                   [&](const DuelOption& option) { return argument == option.text; });
    // Duel options are handled before the dash test so that a file name after "-replay" is skipped
    // unread: "-replay --help" prints no help.
    if (duel != std::end(kDuelOptions)) {
      if (duel->argument.empty()) continue;
      if (i + 1 < arguments.size()) {
        ++i;  // the option's argument, whatever it looks like
        continue;
      }
      err << "zantri: the option " << argument << " needs a " << duel->argument << " after it\n"
          << "Try 'zantri --help' for the options.\n";
      return kCommandLineMisused;
    }
    // A word that is no option (a path holding "-win", say) is searched for
    // the switches as it stands.
    if (!argument.starts_with('-') || known(argument)) continue;
    err << "zantri: unknown option " << argument << "\n"
        << "Try 'zantri --help' for the options.\n";
    return kCommandLineMisused;
  }
  return std::nullopt;
}

bool AsksForDataCheck(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), kCheckDataOption) != arguments.end();
}

std::string JoinedCommandLine() {
  const std::vector<std::string>& args = GetCommandLineArgs();
  std::string line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // The space keeps a switch from forming across two arguments: "x-" and "win" become "x- win",
    // which does not hold "-win".
    if (i > 1) line += ' ';
    line += args[i];
  }
  return line;
}

void ReadCommandLineSwitches() {
  // Every setting is written even when no switch is given, so a second call puts absent ones back
  // to their defaults.
  const CommandLineSwitches s = ParseCommandLineSwitches(JoinedCommandLine());
  CDisplay::SetDirectDrawEmulationOnly(s.emulationOnly);
  g_NoSound = s.noSound;
  g_ShowFps = s.showFps;
  g_TargetFps = s.targetFps;
  g_DisplayDepth = s.displayDepth;
  g_LanguageSwitch = s.languageSwitch;
  const std::vector<std::string>& args = GetCommandLineArgs();
  // An empty list has no `begin() + 1`, so it is passed as it is; otherwise the program path is
  // dropped first.
  g_DuelSwitch = ParseDuelSwitch(args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end()));
}
