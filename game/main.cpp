// Program entry: answers "--help" and an unknown option before anything
// starts, keeps the command line, makes sure only one copy runs, reads the
// switches, builds the game's application and runs it on this thread. The
// exit status is 0 when the game ran (or the options were printed), 1 when it
// could not be started (no display, no data, no window or screen), 2 when
// the command line was misused, so that a launcher or a script can tell.
// "--check-data" checks the data alone and ends, 1 when it is not whole.
#include <iostream>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/app/named_mutex.h"
#include "game/command_line.h"
#include "game/game_app.h"
#include "game/data_check.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = argc > 1 ? std::vector<std::string>(argv + 1, argv + argc)
                                                      : std::vector<std::string>();
  if (const auto answered = AnswerCommandLine(arguments, std::cout, std::cerr)) return *answered;
  StoreWinMainArgs(argc, argv);
  if (AsksForDataCheck(arguments)) return CheckInstalledDataAlone(std::cout, std::cerr);
  CSingleInstance guard;
  if (!guard.IsFirst()) return 0;  // the running copy was asked to come to the front
  ReadCommandLineSwitches();
  CGameApp app;
  if (app.Execute() != 0 || app.startStatus() != 0) return 1;
  return 0;
}
