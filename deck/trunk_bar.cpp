/*
 * Fits the bar's range to the number of shown entries and turns the mouse wheel into single-row
 * steps before the base class takes its own input.
 */
#include "deck/trunk_bar.h"

#include <algorithm>

#include "deck/editor/deck_editor.h"
#include "shell/input/game_mouse.h"

namespace {
constexpr const char* kBarLayout = "deck_c/kaban_bar.txt";
}  // namespace

CTrunkBar::CTrunkBar() {
  Setup(kBarLayout, kTrackLength, kPageStep);
  SetPosition(kX, kY);
}

void CTrunkBar::Fit(int shownEntries) {
  const bool wasEnabled = IsBarEnabled();
  if (shownEntries > kVisibleRows) {
    // The last position puts the last entry on the bottom row: 25 entries give 0 to 15.
    SetRange(0, shownEntries - kVisibleRows);
    SetBarEnabled(true);
  } else {
    SetBarEnabled(false);
  }
  if (wasEnabled != IsBarEnabled()) ResetPressedPart();
}

int CTrunkBar::UpdateScrollBar() {
  const CDeckEditor* editor = g_DeckEditor;
  if (g_DeckSpritesBusy || g_HeldSprite != nullptr || (editor != nullptr && editor->GetReplaceState() != 0)) return 0;
  if (IsBarEnabled() && g_Mouse != nullptr) {
    int x = 0, y = 0;
    g_Mouse->GetPosition(&x, &y);
    const std::int32_t wheel = g_Mouse->GetWheelDelta();
    if (wheel != 0 && x > kWheelLeft && x < kWheelRight && y > kWheelTop && y < kWheelBottom) {
      // One row per call, however large the delta; the clamp stops it at either end.
      SetScrollPos(std::clamp(m_position + (wheel > 0 ? -1 : 1), m_minimum, m_maximum));
    }
  }
  return CDeckScrollBar::UpdateScrollBar();
}
