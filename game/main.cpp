// Program entry: keeps the command line, makes sure only one copy runs,
// reads the switches, builds the game's application and runs it on this
// thread.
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
  app.Execute();
  return 0;
}
