// Program entry: keeps the command line, builds the game's application and
// runs it on this thread.
#include "platform/app/application.h"
#include "shell/game_app.h"

int main(int argc, char** argv) {
  StoreWinMainArgs(argc, argv);
  CGameApp app;
  return app.Execute();
}
