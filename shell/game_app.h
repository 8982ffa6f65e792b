// The game's application: supplies the main window's caption and class name
// and runs the frame loop. Until the game object exists, its loop shows an
// empty 800 x 600 screen and answers the window's menu commands.
#pragma once

#include "platform/app/application.h"

class CGameApp : public CApplication {
 public:
  int Configure(WindowSettings& settings) override;
  void MainLoop() override;
};
