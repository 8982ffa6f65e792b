/*
 * Turns the program's arguments into the global settings declared here. ReadCommandLineSwitches()
 * reads them along two paths: plain switches are searched for as text in the joined line, while
 * the duel switches are matched as whole arguments, because a replay's file name may contain
 * spaces.
 */
#include "shell/game/command_line.h"

#include "display/display.h"
#include "platform/app/application.h"

bool g_NoSound = false;
bool g_ShowFps = false;
std::int32_t g_TargetFps = 30;
// -1 stands for no depth switch; -win gives 0.
std::int32_t g_DisplayDepth = -1;
std::int32_t g_LanguageSwitch = -1;
DuelSwitch g_DuelSwitch;

namespace {

// The switches in the order they are tested, each with what it does.
struct Switch {
  std::string_view text;
  void (*apply)(CommandLineSwitches&);
};

// When switches conflict, the later row wins, wherever they stand on the command line: "-32 -win"
// gives depth 32.
constexpr Switch kSwitches[] = {
    {"-e", [](CommandLineSwitches& s) { s.emulationOnly = true; }},
    {"-h", [](CommandLineSwitches& s) { s.emulationOnly = false; }},
    {"-nosound", [](CommandLineSwitches& s) { s.noSound = true; }},
    {"-fps", [](CommandLineSwitches& s) { s.showFps = true; }},
    {"-speedy", [](CommandLineSwitches& s) { s.targetFps = 60; }},
    {"-win", [](CommandLineSwitches& s) { s.displayDepth = 0; }},
    {"-16", [](CommandLineSwitches& s) { s.displayDepth = 16; }},
    {"-24", [](CommandLineSwitches& s) { s.displayDepth = 24; }},
    {"-32", [](CommandLineSwitches& s) { s.displayDepth = 32; }},
    {"-Ljpn", [](CommandLineSwitches& s) { s.languageSwitch = 0; }},
    {"-Leng", [](CommandLineSwitches& s) { s.languageSwitch = 1; }},
    {"-Lger", [](CommandLineSwitches& s) { s.languageSwitch = 2; }},
    {"-Lfra", [](CommandLineSwitches& s) { s.languageSwitch = 3; }},
    {"-Lita", [](CommandLineSwitches& s) { s.languageSwitch = 4; }},
    {"-Lspa", [](CommandLineSwitches& s) { s.languageSwitch = 5; }},
};

}  // namespace

CommandLineSwitches ParseCommandLineSwitches(std::string_view commandLine) {
  CommandLineSwitches switches;
  for (const Switch& s : kSwitches) {
    // The text matches anywhere in the line, even inside a longer word, and case counts.
    if (commandLine.find(s.text) != std::string_view::npos) s.apply(switches);
  }
  return switches;
}

std::vector<std::string_view> CommandLineSwitchNames() {
  std::vector<std::string_view> names;
  for (const Switch& s : kSwitches) names.push_back(s.text);
  // Listed apart because ParseDuelSwitch() handles them and kSwitches has no rows for them.
  for (const std::string_view duel : {"-duel", "-autoduel", "-replay"}) names.push_back(duel);
  return names;
}

DuelSwitch ParseDuelSwitch(const std::vector<std::string>& arguments) {
  DuelSwitch duel;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "-duel") {
      duel = {0, {}};
    } else if (arguments[i] == "-autoduel") {
      duel = {7, {}};
    } else if (arguments[i] == "-replay" && i + 1 < arguments.size()) {
      // The file name is consumed here, so one spelled "-duel" is not taken for a switch. A
      // "-replay" at the very end has no file and leaves the earlier choice standing.
      duel = {4, arguments[++i]};
    }
  }
  return duel;
}

std::string JoinedCommandLine() {
  const std::vector<std::string>& args = GetCommandLineArgs();
  std::string line;
  // Starts at 1 to leave out the program's own name.
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (i > 1) line += ' ';
    line += args[i];
  }
  return line;
}

void ReadCommandLineSwitches() {
  const CommandLineSwitches s = ParseCommandLineSwitches(JoinedCommandLine());
  CDisplay::SetDirectDrawEmulationOnly(s.emulationOnly);
  g_NoSound = s.noSound;
  g_ShowFps = s.showFps;
  g_TargetFps = s.targetFps;
  g_DisplayDepth = s.displayDepth;
  g_LanguageSwitch = s.languageSwitch;
  const std::vector<std::string>& args = GetCommandLineArgs();
  // The check for an empty list is needed because begin() + 1 would step past its end.
  g_DuelSwitch = ParseDuelSwitch(args.empty() ? args : std::vector<std::string>(args.begin() + 1, args.end()));
}
