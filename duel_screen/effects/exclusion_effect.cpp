/*
 * Shows a card at its pile being squeezed away by light, from one counter that Draw itself steps
 * from 64 to 256 by 8. The constructor fixes the place and starts the sound; each Draw then picks
 * its layers by comparing the counter with 128. Since drawing moves time, Draw has to be called
 * exactly once a frame.
 */
#include "duel_screen/effects/exclusion_effect.h"

#include <algorithm>

#include "display/image.h"
#include "display/surface.h"
#include "engine/state/card_word.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr const char* kLayout = "duel/effect/exclusion.txt";
constexpr int kBurstFrames = 6;
constexpr int kOpaque = 256;
constexpr int kHalf = 128;
constexpr int kBarCount = 3;

}  // namespace

CExclusionEffect::CExclusionEffect(const DuelEffectContext& context, int card, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, kLayout, true),
      m_card(engine::location_word_face_up(word) ? card : 0) {
  PlaceAt(word);
  m_t = kFirstStep;
  PlaySound(EffectRequest(kSound), 0);
}

void CExclusionEffect::DrawBars(CImage* target) {
  CImage* bar = Picture(kExclusionBar);
  if (bar == nullptr) return;
  // The bars widen and brighten together: a is about 49 of 256 at the first drawn count, 72, and
  // 256 at count 128.
  const int a = Cos(2 * m_t - 256) >> 8;
  int w = 0, h = 0;
  bar->GetSize(&w, &h);
  const Size size{w * a / 256, h};
  if (size.width <= 0 || a <= 0) return;
  for (int i = 0; i < kBarCount; ++i) {
    const int centre = m_centre.x + (i - 1) * (w + 1);
    target->Draw(bar, centre - size.width / 2, m_centre.y - h / 2, std::min(a, kOpaque), nullptr, &size);
  }
}

void CExclusionEffect::Draw(CImage* target) {
  m_t += kStep;
  if (m_t >= kLastStep) {
    Kill();
    return;
  }
  if (target == nullptr) return;
  if (m_t < kHalf) {
    BltCentred(target, m_card.GetSmall(m_turn >= 2 ? 180 : 0), m_centre);
  }
  if (m_t <= kHalf) DrawBars(target);
  const int fade = Cos(m_t - kHalf);
  // Past 128 burst and glow shrink from full size towards half while they fade; the burst's
  // doubled alpha keeps it opaque until fade falls below about half.
  const int scale = m_t <= kHalf ? 256 : (fade >> 9) + kHalf;
  if (m_t > kHalf) {
    const int alpha = fade >> 7;
    DrawCentred(target, Picture(kExclusionBurst + (m_t / 8) % kBurstFrames), nullptr, m_centre, scale,
                alpha > 254 ? kOpaque : alpha);
  }
  if (m_t >= 96) {
    const int glow = (m_t <= kHalf ? Cos(4 * m_t) : fade) >> 8;
    DrawCentred(target, Picture(kExclusionGlow), nullptr, m_centre, scale, glow);
  }
}

}  // namespace duel_screen
