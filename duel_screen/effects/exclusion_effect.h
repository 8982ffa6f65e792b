// The banishing effect of a card joining the removed cards: the card stands
// at the pile for a moment, three bars of light squeeze it away, a swirling
// burst and a glow open over the pile and fade. 24 frames; the card is gone
// after the seventh. The engine waits for it (it lives in the scene's
// running-effect list).
#pragma once

#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

// The pictures of "duel/effect/exclusion.txt".
enum ExclusionPicture : int {
  kExclusionGlow = 0,
  kExclusionBar = 1,
  kExclusionBurst = 2,  // 2-7: six frames
};

class CExclusionEffect : public CDuelEffectTask {
 public:
  static constexpr int kSortKey = 288;
  static constexpr int kFirstStep = 64;
  static constexpr int kStep = 8;
  static constexpr int kLastStep = 256;
  static constexpr int kSound = 36;

  // The card shown is `card` when the pile's word is face up, else the back.
  CExclusionEffect(const DuelEffectContext& context, int card, std::uint16_t word);

  // Every draw steps the counter by 8 first (also a draw without a target);
  // at 256 the effect ends.
  void Draw(CImage* target) override;
  int GetShownCard() const { return m_card.GetCard(); }

 private:
  void DrawBars(CImage* target);

  CCardPictures m_card;
};

}  // namespace duel_screen
