// The game's application: supplies the main window's caption and class name
// and, as its main routine, builds the game object, runs it and destroys it.
#pragma once

#include "platform/app/application.h"

class CGameApp : public CApplication {
 public:
  int Configure(WindowSettings& settings) override;
  void MainLoop() override;
};

inline constexpr const char* kGameCaption = "Zantri! Vexen's Morvane MOD";
inline constexpr const char* kGameClassName = "ZANTRIAPPLICATION";
