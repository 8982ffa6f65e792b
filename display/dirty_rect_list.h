// The rectangles of the screen to repaint, and those not to paint over. The
// display fills it when the window asks for a repaint in full screen: the
// update rectangle goes in, the windows the game owns go in as exclusions,
// and what comes out is a short list that covers the update area without
// them. The list stays short by merging the pair whose union adds the least
// area. The display also keeps such lists of what was drawn into its back
// buffer and of what changed on the screen, so that a frame presents only
// that (display.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "blit/core/geometry.h"

// The number of rectangles the display's lists keep.
inline constexpr int kDisplayDirtyRects = 5;
// The number of rectangles the display notes of what was drawn into its back
// buffer in a frame: more than it sends, so that the parts of a screen drawn
// every frame (cards, texts) are compared with the frame before apart, not as
// a few unions that cover half the screen.
inline constexpr int kDrawnRects = 12;

class CDirtyRectList {
 public:
  explicit CDirtyRectList(int capacity = 0) { Init(capacity); }
  virtual ~CDirtyRectList() = default;

  // Room for capacity + 1 rectangles; empties the list.
  void Init(int capacity);
  // Adds a rectangle. When the list already holds `max`, the two of the
  // max + 1 whose union adds the least area become their union (the first
  // such pair in order on ties), so the count stays at max. The room grows
  // to max + 1 first when max exceeds it.
  void Add(int left, int top, int right, int bottom, int max);
  void AddExclusion(int left, int top, int right, int bottom);
  // Merges the rectangles whose union costs nothing, then cuts every
  // exclusion out of them (each rectangle becomes at most four pieces:
  // above, left, right and below the exclusion) and empties the exclusions.
  void Optimise();
  // No rectangles and no exclusions.
  void Clear();

  int Count() const { return count_; }
  // The number of rectangles the list keeps when drawings are noted in it.
  int Capacity() const { return capacity_; }
  std::span<const Rect> Rects() const { return {rects_.data(), static_cast<std::size_t>(count_)}; }

 private:
  void Grow(int max);

  std::vector<Rect> rects_;
  std::vector<std::int64_t> areas_;
  int count_ = 0;
  int capacity_ = 0;
  std::vector<Rect> exclusions_;
};
