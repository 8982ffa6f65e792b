// Program entry: keeps the command line, makes sure only one copy runs,
// reads the switches, builds the game's application and runs it on this
// thread. The exit status is 0 when the game ran, 1 when it could not be
// started (no display, no data, no window or screen), so that a launcher or
// a script can tell.
#include "platform/app/application.h"
#include "platform/app/named_mutex.h"
#include "game/command_line.h"
#include "game/game_app.h"

int main(int argc, char** argv) {
  StoreWinMainArgs(argc, argv);
  CSingleInstance guard;
  if (!guard.IsFirst()) return 0;  // the running copy was asked to come to the front
  ReadCommandLineSwitches();
  CGameApp app;
  if (app.Execute() != 0 || app.startStatus() != 0) return 1;
  return 0;
}
