/*
 * Loads three picture tables and composes them back to front into one frame, chosen wholly by the
 * frame number. Load() must succeed first: it builds the sine table and the card count that
 * drawing relies on. Draw() then lays down the backdrop, glow, emblem, large cards and turning
 * card, while MovingAreas() works out the regions that differ between frames from the same layout
 * constants, so a change to either must be matched in the other.
 */
#include "shell/game/check_screen.h"

#include <cmath>

#include "blit/polygon/cos_table.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"

namespace {

using namespace check_layout;

enum { kSlotBackdrop = 0, kSlotEmblem = 1, kSlotGlow = 2 };

constexpr int kShadowOffset = 8;
constexpr int kShadowLevel = 110;  // of 255

// Null when there is no picture or it is not a surface, so callers need a single test.
CSurface* SurfaceAt(CImageTableBase& table, int slot) { return dynamic_cast<CSurface*>(TablePicture(table, slot)); }

}  // namespace

int CCheckScreen::Load() {
  BuildCosTable();
  if (m_check.LoadFromDataFolder("check/check.txt") != 0 || m_cards.Load("Vask/card/list_card.txt") != 0 ||
      m_smallCards.Load("Vask/mini/list_card.txt") != 0) {
    return 1;
  }
  for (int slot : {kSlotBackdrop, kSlotEmblem, kSlotGlow}) {
    if (SurfaceAt(m_check, slot) == nullptr) return 1;
  }
  for (int index : kCardIndexes) {
    if (SurfaceAt(m_cards, index) == nullptr) return 1;
  }
  m_smallCardCount = m_smallCards.GetCount();
  // Slot 0 is the back, so at least two pictures are needed. Small cards are fetched when their
  // turn comes, not here.
  return m_smallCardCount > 1 ? 0 : 1;
}

void CCheckScreen::Draw(CSurface& target, std::uint32_t frame) {
  CSurface* backdrop = SurfaceAt(m_check, kSlotBackdrop);
  if (backdrop == nullptr) {
    target.Clear();
    return;
  }
  target.Blt(backdrop, 0, 0);

  // The moon's glow breathes: its opacity swings between 160 and 255 over
  // four seconds.
  if (CSurface* glow = SurfaceAt(m_check, kSlotGlow)) {
    int w = 0, h = 0;
    glow->GetSize(&w, &h);
    // At sine 0 the swing is 65536 and the opacity 160 + 47 = 207. A cycle takes 128 frames.
    const int swing = SinOfAngle(static_cast<std::int32_t>(frame * 4)) + 65536;  // 0 .. 131072
    target.BltSrcAlphaOpacity(glow, kMoonX - w / 2, kMoonY - h / 2, 160 + swing * 95 / 131072);
  }
  if (CSurface* emblem = SurfaceAt(m_check, kSlotEmblem)) target.BltKeyed(emblem, kEmblemX, kEmblemY);

  for (int i = 0; i < kCardCount; ++i) {
    CSurface* card = SurfaceAt(m_cards, kCardIndexes[i]);
    if (card == nullptr) continue;
    int w = 0, h = 0;
    card->GetSize(&w, &h);
    // Laid down before its card, so just a strip of 8 pixels shows at the right and bottom. The
    // first shadow ends at 118 + 180 + 8 = 306, short of the next card at 310.
    const Rect shadow{kCardX[i] + kShadowOffset, kCardY + kShadowOffset, kCardX[i] + w + kShadowOffset,
                      kCardY + h + kShadowOffset};
    target.Fade(kShadowLevel, &shadow);
    target.Blt(card, kCardX[i], kCardY);
  }

  DrawSmallCard(target, frame);
}

std::vector<Rect> CCheckScreen::MovingAreas() {
  std::vector<Rect> areas;
  if (CSurface* glow = SurfaceAt(m_check, kSlotGlow)) {
    int w = 0, h = 0;
    glow->GetSize(&w, &h);
    // Adding w to the left edge keeps the last column of an odd width: 101 gives 350 to 451.
    areas.push_back({kMoonX - w / 2, kMoonY - h / 2, kMoonX - w / 2 + w, kMoonY - h / 2 + h});
  }
  if (CSurface* small = m_smallCardCount > 1 ? SurfaceAt(m_smallCards, 1) : nullptr) {
    int w = 0, h = 0;
    small->GetSize(&w, &h);
    // The turning card stays within the circle of its zoomed diagonal.
    const int radius = static_cast<int>(std::ceil(std::hypot(w, h) * kSmallCardZoom / 65536.0 / 2)) + 2;
    areas.push_back({kSmallCardX - radius, kSmallCardY - radius, kSmallCardX + radius, kSmallCardY + radius});
  }
  return areas;
}

void CCheckScreen::DrawSmallCard(CSurface& target, std::uint32_t frame) {
  if (m_smallCardCount < 2) return;
  // Cards 1 .. count - 1 in turn, one per turn; the back is never shown.
  const auto turn = static_cast<int>(frame / kFramesPerTurn);
  // With three pictures the turns show cards 1, 2, 1. The early return keeps the divisor above
  // zero. Unloading must come before the fetch: with two pictures the card let go is the one drawn
  // next.
  const int index = 1 + turn % (m_smallCardCount - 1);
  // One small picture is held at a time: the last turn's card is let go.
  if (frame % kFramesPerTurn == 0 && turn > 0) m_smallCards.Unload(1 + (turn - 1) % (m_smallCardCount - 1));
  if (CSurface* small = SurfaceAt(m_smallCards, index)) {
    const auto angle = static_cast<std::int32_t>(frame % kFramesPerTurn * 512 / kFramesPerTurn);
    BltRotoZoom(&target, small, kSmallCardX, kSmallCardY, angle, kSmallCardZoom, kSmallCardZoom);
  }
}
