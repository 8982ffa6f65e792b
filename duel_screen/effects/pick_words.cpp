/*
 * Draws the prompt for a pick: pulsing gold frames round the hand cards on offer, then the plaque
 * with the words, which lies over any frame it meets.
 */
#include "duel_screen/effects/pick_words.h"

#include "display/image.h"
#include "display/surface.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

namespace {

// The frames of the hand cards that may be picked.
constexpr int kMarkRings = 3;

}  // namespace

CPickWords::CPickWords() : CTask(TASK_GROUP_SCREEN) { SetSortKey(kSortKey); }

void CPickWords::DrawHandMarks(CImage* target) {
  auto* surface = dynamic_cast<CSurface*>(target);
  if (surface == nullptr) return;
  // A gold frame three pixels wide, brighter inward, pulsing with the
  // board's marks.
  const int pulse = (Cos(m_pulse - 128) >> 8) + 256;  // 0-512
  for (const Rect& r : m_handMarks) {
    for (int ring = 0; ring < kMarkRings; ++ring) {
      // m_pulse stays within 0-255, half a turn of Cos, so the glow swings between half and full
      // strength. At m_pulse 128 pulse is 512 and the rings get levels 256, 170 and 85 going
      // outward.
      const int level = pulse * (kMarkRings - ring) / (2 * kMarkRings);
      const ColorRef gold = MakeColorRef(level * 255 / 256, level * 200 / 256, level * 80 / 256);
      const Rect edge{r.left - ring, r.top - ring, r.right + ring, r.bottom + ring};
      // The side strips leave out the corner pixels, which additive filling would otherwise
      // brighten twice.
      const Rect sides[4] = {{edge.left, edge.top, edge.right, edge.top + 1},
                             {edge.left, edge.bottom - 1, edge.right, edge.bottom},
                             {edge.left, edge.top + 1, edge.left + 1, edge.bottom - 1},
                             {edge.right - 1, edge.top + 1, edge.right, edge.bottom - 1}};
      for (const Rect& side : sides) surface->AddFill(gold, &side);
    }
  }
}

void CPickWords::Draw(CImage* target) {
  if (target == nullptr) return;
  DrawHandMarks(target);
  m_plaque.Draw(target, {kCentre.x, kCentre.y});
}

}  // namespace duel_screen
