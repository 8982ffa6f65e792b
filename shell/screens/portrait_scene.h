// The opponent's portrait scene: before a duel it greets the player, after a
// match it comments on the result, then it hands over to the scene it was
// told to go on to. Until the portraits are drawn, the scene goes straight on.
#pragma once

#include <cstdint>

#include "shell/core/scene.h"

// What the screen that asks for the portrait sets: the portrait's kind and
// the scene that follows it.
inline constexpr std::int32_t kPortraitBeforeDuel = 0;
inline constexpr std::int32_t kPortraitAfterMatch = 1;
extern std::int32_t g_PortraitMode;
extern std::int32_t g_PortraitNextScene;

class CPortraitScene : public CScene {
 public:
  void Enter() override;
  int Frame(CImage* target) override;
};
