/*
 * Keeps rectangles and their areas in two parallel arrays with one slot more than the capacity.
 * Add writes the newcomer into the slot after the last entry and then either counts it or merges a
 * pair to make it fit. Optimise merges, cuts out the exclusions and puts the pieces back through
 * Add.
 */
#include "display/dirty_rect_list.h"

#include <algorithm>

namespace {

// Widened before multiplying, so a large rectangle's area does not overflow an int.
std::int64_t Area(const Rect& r) {
  return static_cast<std::int64_t>(r.right - r.left) * static_cast<std::int64_t>(r.bottom - r.top);
}

// What is left of r outside e, appended to `pieces`. A rectangle that only
// touches e's top or left edge is cut too, and may leave empty pieces.
void CutOut(const Rect& r, const Rect& e, std::vector<Rect>* pieces) {
  if (r.top >= e.bottom || r.bottom < e.top || r.left >= e.right || r.right < e.left) {
    pieces->push_back(r);
    return;
  }
  if (r.left >= e.left && r.top >= e.top && r.right <= e.right && r.bottom <= e.bottom) return;
  if (r.top < e.top) pieces->push_back({r.left, r.top, r.right, e.top});
  // The side pieces span just the rows shared with e, since the pieces above and below take the
  // full width; that way no two pieces overlap.
  const int bandTop = std::max(r.top, e.top), bandBottom = std::min(r.bottom, e.bottom);
  if (r.left < e.left) pieces->push_back({r.left, bandTop, e.left, bandBottom});
  if (e.right < r.right) pieces->push_back({e.right, bandTop, r.right, bandBottom});
  if (e.bottom < r.bottom) pieces->push_back({r.left, e.bottom, r.right, r.bottom});
}

}  // namespace

void CDirtyRectList::Init(int capacity) {
  capacity_ = std::max(capacity, 0);
  rects_.assign(static_cast<std::size_t>(capacity_) + 1, Rect{});
  areas_.assign(rects_.size(), 0);
  count_ = 0;
}

void CDirtyRectList::Grow(int max) {
  if (max <= capacity_) return;
  capacity_ = max;
  rects_.resize(static_cast<std::size_t>(max) + 1);
  areas_.resize(rects_.size());
}

void CDirtyRectList::Add(int left, int top, int right, int bottom, int max) {
  Grow(max);
  const Rect rect{left, top, right, bottom};
  // Inside a rectangle already listed: nothing to add.
  for (int i = 0; i < count_; ++i) {
    const Rect& r = rects_[i];
    if (left >= r.left && top >= r.top && right <= r.right && bottom <= r.bottom) return;
  }
  rects_[count_] = rect;
  areas_[count_] = Area(rect);
  // Below `max` the entry just written is counted. At `max` it stays in the spare slot as entry
  // number count_ and takes part in the search below.
  if (count_ < max) {
    ++count_;
    return;
  }
  // The list is full: merge the cheapest pair among the count + 1 entries.
  const int last = count_;
  int bestI = -1, bestJ = -1;
  std::int64_t bestCost = 0;
  for (int i = 0; i < last; ++i) {
    for (int j = i + 1; j <= last; ++j) {
      // Negative when the two overlap: {0,0,10,10} and {5,0,15,10} give 150 - 100 - 100 = -50.
      const std::int64_t cost = Area(Union(rects_[i], rects_[j])) - areas_[i] - areas_[j];
      if (bestI < 0 || cost < bestCost) {
        bestI = i;
        bestJ = j;
        bestCost = cost;
      }
    }
  }
  // With a `max` of 0 there is no pair, and the rectangle is dropped.
  if (bestI < 0) return;
  rects_[bestI] = Union(rects_[bestI], rects_[bestJ]);
  areas_[bestI] = Area(rects_[bestI]);
  // The merge frees slot bestJ, and the newcomer moves there unless it was itself merged.
  if (bestJ != last) {
    rects_[bestJ] = rects_[last];
    areas_[bestJ] = areas_[last];
  }
}

void CDirtyRectList::AddExclusion(int left, int top, int right, int bottom) {
  exclusions_.push_back({left, top, right, bottom});
}

void CDirtyRectList::Optimise() {
  for (int i = 0; i < count_ - 1; ++i) {
    // j stays put after a merge, because the last entry has moved into slot j and has yet to be
    // compared with the grown rectangle.
    for (int j = i + 1; j < count_;) {
      const Rect merged = Union(rects_[i], rects_[j]);
      if (Area(merged) - areas_[i] - areas_[j] > 0) {
        ++j;
        continue;
      }
      rects_[i] = merged;
      areas_[i] = Area(merged);
      --count_;
      rects_[j] = rects_[count_];
      areas_[j] = areas_[count_];
    }
  }
  if (exclusions_.empty()) return;

  // Copied out first, since Clear and Add below reuse the same slots.
  std::vector<Rect> pieces(rects_.begin(), rects_.begin() + count_);
  for (const Rect& exclusion : exclusions_) {
    std::vector<Rect> left;
    for (const Rect& piece : pieces) CutOut(piece, exclusion, &left);
    pieces = std::move(left);
  }
  Clear();
  const int n = static_cast<int>(pieces.size());
  // With room for all n pieces, Add does not merge for lack of space, though it still drops a
  // piece that lies inside one already listed. The capacity stays raised if n exceeded it.
  for (const Rect& piece : pieces) Add(piece.left, piece.top, piece.right, piece.bottom, n);
}

void CDirtyRectList::Clear() {
  count_ = 0;
  exclusions_.clear();
}
