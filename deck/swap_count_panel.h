// The swap screen's count of the cards moved between the rows of the deck
// between two duels of a match: each card moved into the side or extra deck
// counts +1, each card moved into the main deck -1. The screen can only be
// left while the count is 0. The panel slides its picture of the count's
// sign (positive, zero, negative) in from the right edge whenever the sign
// changes, the picture of the old sign sliding out.
#pragma once

#include <array>

#include "shell/core/task.h"

class CSwapCountPanel : public CTask {
 public:
  // The count always lies within -kLimit..kLimit.
  static constexpr int kLimit = 15;
  // The slide counter stops here.
  static constexpr int kSlideEnd = 256;
  // The panel pictures of each sign: slid in, and slid out.
  static constexpr int kInPositive = 2;
  static constexpr int kInZero = 3;
  static constexpr int kInNegative = 4;
  static constexpr int kOutPositive = 5;
  static constexpr int kOutZero = 6;
  static constexpr int kOutNegative = 7;

  // Count 0, the slide at its end; a screen task with sort key 0.
  CSwapCountPanel();

  // n more cards in the side or extra deck; nothing when the count would
  // leave the limits.
  void Add(int n);
  // n more cards in the main deck; nothing when the count would leave the
  // limits.
  void Sub(int n);

  int GetCount() const { return m_count; }
  // The count before the last change.
  int GetPreviousCount() const { return m_previousCount; }
  // Frames since the sign last changed (up to kSlideEnd).
  int GetSlide() const { return m_slide; }
  // The two sliding surfaces: the one that slides in, and the one that
  // slides out.
  int NewSurface() const { return m_new; }
  int OldSurface() const { return m_old; }
  // The panel picture that sliding surface 0 or 1 shows (-1 before any).
  int SurfacePicture(int surface) const { return m_pictures[static_cast<std::size_t>(surface & 1)]; }

 private:
  void Change(int inPicture, int outPicture);

  int m_count = 0;
  int m_previousCount = 0;
  int m_slide = kSlideEnd;
  int m_new = 0;
  int m_old = 1;
  std::array<int, 2> m_pictures{-1, -1};
};
