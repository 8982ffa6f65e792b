// The movie scene: plays "test.avi" over the whole screen, then the main
// menu. No screen leads here; ZANTRI_START_SCENE=1 starts with it. A movie
// that cannot be played ends the scene on its first frame.
#pragma once

#include "platform/audio/video_player.h"
#include "shell/core/scene.h"

class CMovieScene : public CScene {
 public:
  void Enter() override;
  int Frame(CImage* target) override;

 private:
  CMediaProxy m_player;
};

inline constexpr const char* kMovieFile = "test.avi";
