/*
 * Requests 800 by 600 full-screen modes from the wanted depth upwards, then a window.
 */
#include "game/display_mode.h"

#include "display/display.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

}  // namespace

int SetDisplayMode(CDisplay& display, int depth) {
  display.ReleaseMode();
  static constexpr int kFrom16[] = {16, 24, 32};
  // Index into kFrom16: 24 gives 1, requesting 24 then 32; 0 gives 3, skipping the loop; -1 starts
  // at 16.
  const int first = depth == 0 ? 3 : depth == 32 ? 2 : depth == 24 ? 1 : 0;
  for (int i = first; i < 3; ++i) display.SetMode(kScreenWidth, kScreenHeight, true, kFrom16[i]);
  display.SetMode(kScreenWidth, kScreenHeight, false, 0);
  display.FinishModeChange();
  return display.IsFullscreen() ? display.GetDesktopBitDepth() : 0;
}
