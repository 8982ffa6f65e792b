// The swap screen's count of the cards moved between the rows of the deck
// between two duels of a match: each card moved into the side or extra deck
// counts +1, each card moved into the main deck -1. The screen can only be
// left while the count is 0. The panel stands on the screen's right edge: a
// plate of the count's sign (positive, zero, negative) slides in from the
// right whenever the sign changes, the plate of the old sign sliding out,
// under the fixed frame pictures and the number of cards (|count|), which
// reads 0 at rest, where the legend says the next duel can start.
#pragma once

#include <array>

#include "deck/number_label.h"
#include "display/surface.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"

class CSwapCountPanel : public CTask {
 public:
  // The count always lies within -kLimit..kLimit.
  static constexpr int kLimit = 15;
  // The slide counter stops here.
  static constexpr int kSlideEnd = 256;
  // A plate slides over this many frames; the new one starts this late.
  static constexpr int kSlideFrames = 10;
  static constexpr int kNewPlateDelay = 15;
  // The pictures of "deck_c/kaban_swap.txt": the plates of each sign, slid
  // in and slid out; the fixed frame pictures (8 keyed, 9-11 opaque).
  static constexpr int kInPositive = 2;
  static constexpr int kInZero = 3;
  static constexpr int kInNegative = 4;
  static constexpr int kOutPositive = 5;
  static constexpr int kOutZero = 6;
  static constexpr int kOutNegative = 7;
  static constexpr int kWindowFrame = 8;
  static constexpr int kWindowCap = 9;
  static constexpr int kCaption = 10;
  static constexpr int kLegend = 11;
  // The plates' top; the number's place.
  static constexpr int kPlateY = 295;
  static constexpr int kLabelX = 757;
  static constexpr int kLabelY = 339;
  // The number font's picture of the counts 1-15 (cells 0-14) and of 0
  // (the cell after them), and its cell width.
  static constexpr int kDigitsImage = 12;
  static constexpr int kDigitsCellWidth = 26;
  static constexpr int kZeroCell = kLimit;
  // The cell of the font picture that shows a count.
  static int CountCell(int count);

  // Count 0, the slide at its end; a screen task with sort key 0. Loads the
  // pictures and makes the two sliding surfaces at the zero plate's size.
  CSwapCountPanel();

  // n more cards in the side or extra deck; nothing when the count would
  // leave the limits.
  void Add(int n);
  // n more cards in the main deck; nothing when the count would leave the
  // limits.
  void Sub(int n);

  // The number shows |count|.
  void Update() override;
  // The plates, the fixed pictures and the number; the slide moves on.
  void Draw(CImage* target) override;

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
  // Where the plates stand at a slide value for the plate width w: the old
  // one sliding out, the new one sliding in (800 when out of sight).
  static int OldPlateX(int slide, int w);
  static int NewPlateX(int slide, int w);
  CNumberLabel& Label() { return m_label; }

 private:
  void Change(int inPicture, int outPicture);
  void Compose(int surface, int picture);

  CLocalizedImageTable m_images;
  int m_count = 0;
  int m_previousCount = 0;
  int m_slide = kSlideEnd;
  std::array<CSurface, 2> m_surfaces;
  int m_new = 0;
  int m_old = 1;
  std::array<int, 2> m_pictures{-1, -1};
  CNumberLabel m_label;
};
