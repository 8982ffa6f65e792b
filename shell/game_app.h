// The game's application: supplies the main window's caption and class name
// and runs the frame loop. Until the game object exists, its loop builds the
// display, sets the screen mode the command line asks for and shows the check
// screen at 30 frames per second; the window commands change the mode or quit.
#pragma once

#include "platform/app/application.h"

class CGameApp : public CApplication {
 public:
  int Configure(WindowSettings& settings) override;
  void MainLoop() override;
  // Frames the loop runs before it stops by itself; 0 (the default): until
  // the application stops. For tests.
  void SetFrameLimit(unsigned frames) { frameLimit_ = frames; }

 private:
  unsigned frameLimit_ = 0;
};

// The display depth the command line asks for: -1 none, 0 "-win", 16, 24 or
// 32 for "-16", "-24", "-32"; of several, the one tested last wins ("-32"
// over "-24" over "-16" over "-win").
int CommandLineDisplayDepth();
