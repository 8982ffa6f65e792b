/*
 * Names the main window and runs one game.
 */
#include "game/game_app.h"

#include "game/game.h"

int CGameApp::Configure(WindowSettings& settings) {
  settings.caption = kGameCaption;
  settings.className = kGameClassName;
  return 0;
}

void CGameApp::MainLoop() {
  CGame game;
  game.SetApplication(GetThreadApp());
  // Reported while the game and its globals still exist.
  if (game.Run() != 0) ReportStartFailed();
}
