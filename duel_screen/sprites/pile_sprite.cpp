#include "duel_screen/sprites/pile_sprite.h"

#include <algorithm>

#include "duel_screen/board_geometry.h"

namespace duel_screen {

void CPileSprite::SetPile(int player, int location) {
  const bool faceUp = location == kGraveyard || location == kRemovedPile;
  SetPosition(engine::make_location_word(player, location, 0, false, faceUp));
  SnapToPosition();
  m_count = 0;
  SetCard(0);
}

void CPileSprite::SetCount(int count) {
  m_count = std::max(count, 0);
  if (GetLocation() != kDeck) ReplacePosition(WithIndex(GetPosition(), std::max(m_count - 1, 0)));
}

void CPileSprite::Push(int card, bool onTop) {
  SetCount(m_count + 1);
  if (onTop) SetCard(card);
}

void CPileSprite::Pop() { SetCount(m_count - 1); }

void CPileSprite::Draw(CImage* target) {
  if (m_count > 0) CCardSprite::Draw(target);
}

bool CPileSprite::HitTest(int x, int y) const { return m_count > 0 && CCardSprite::HitTest(x, y); }

}  // namespace duel_screen
