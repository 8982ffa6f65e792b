// The trunk list's scroll bar at (775, 50): track 466, page 5. It scrolls
// the trunk's shown entries ten rows at a time; the wheel scrolls it by one
// row with the pointer over the deck rows and the trunk. Its groove and
// resting arrows are painted in the trunk panel's right edge.
#pragma once

#include "deck/scroll_bar.h"

class CTrunkBar : public CDeckScrollBar {
 public:
  static constexpr int kX = 775;
  static constexpr int kY = 50;
  static constexpr std::int32_t kTrackLength = 466;
  static constexpr std::int32_t kPageStep = 5;
  static constexpr int kVisibleRows = 10;
  // The wheel's area: strictly inside these bounds.
  static constexpr int kWheelLeft = 222;
  static constexpr int kWheelRight = 775;
  static constexpr int kWheelTop = 50;
  static constexpr int kWheelBottom = 557;

  CTrunkBar();

  // Enabled while more than ten entries are shown, over 0 ... count - 10;
  // switching it on or off lets go of a held part.
  void Fit(int shownEntries);
  // Nothing while a card moves, the rows are replaced or a card is held;
  // otherwise the wheel inside its area, then the bar's own input.
  int UpdateScrollBar() override;
};
