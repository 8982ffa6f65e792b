/*
 * Shows the pictures that open and end a duel, both over the closed curtain. Building either
 * effect asks the curtain to close; then Update advances a counter and Draw turns it into alpha,
 * and for the start picture into scale too. The start effect kills itself and reopens the curtain,
 * while the end effect only stops being busy and stays.
 */
#include "duel_screen/effects/duel_start_end.h"

#include "display/image.h"
#include "duel_screen/effects/duel_curtain.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr ScreenPoint kScreenCentre{400, 300};
constexpr int kStartSound = 4;
constexpr int kWonStream = 9;
constexpr int kLostStream = 10;
constexpr int kMusicParameter = 15;
constexpr int kFullAlpha = 255;

void CloseCurtain(const DuelEffectContext& context) {
  if (context.curtain != nullptr) context.curtain->Close(CURTAIN_BAND_DARK);
}

// The start picture's scale (256 = 100 %): 150 % at t = 0 easing to 100 % by
// t = 64.
int StartScale(int t) { return t < 64 ? Cos(2 * (t & 255)) / 512 + 256 : 256; }

// Its alpha: fading in up to t = 63, whole up to 256, fading out after.
int StartAlpha(int t) {
  if (t <= 63) return Cos(2 * t - 128) >> 8;
  if (t < 257) return 256;
  // At t = 288 the masked count is 32 and the alpha about 181; at 320 it reaches 0.
  return Cos(2 * (t & 255)) >> 8;
}

}  // namespace

CDuelStartEffect::CDuelStartEffect(const DuelEffectContext& context)
    : CDuelEffectTask(context, TASK_GROUP_OVERLAY, 0, "duel/effect/duelstart.txt", true) {
  m_centre = kScreenCentre;
  CloseCurtain(context);
}

void CDuelStartEffect::Update() {
  if (m_t == 0) PlaySound(EffectRequest(kStartSound), 0);
  m_t += kStep;
}

void CDuelStartEffect::Draw(CImage* target) {
  DrawClosedPicture(target);
  DrawCentred(target, Picture(0), nullptr, m_centre, StartScale(m_t), StartAlpha(m_t));
  // The end is tested after drawing, so the last count is still shown, at alpha 0, before the
  // curtain is told to open.
  if (m_t >= kEnd) {
    Kill();
    if (m_context.curtain != nullptr) m_context.curtain->Open();
  }
}

int ResultPictureOf(int result, bool surrendered) {
  if (surrendered && result == kResultWon) return kResultRivalGaveUp;
  if (surrendered && result == kResultLost) return kResultGaveUp;
  return result;
}

CDuelEndEffect::CDuelEndEffect(const DuelEffectContext& context, int result, bool surrendered,
                               std::int32_t startCounter)
    : CDuelEffectTask(context, TASK_GROUP_OVERLAY, 0, "duel/effect/duelend.txt", true),
      m_result(result),
      m_picture(ResultPictureOf(result, surrendered)) {
  m_t = startCounter;
  m_centre = kScreenCentre;
  CloseCurtain(context);
  PlaySound(StreamRequest(result == 0 ? kWonStream : kLostStream), kMusicParameter);
}

void CDuelEndEffect::Update() {
  // Tested before the step: from 0 the count reaches 512 on update 128, and busy clears on the
  // next one.
  if (m_t >= kEnd) {
    m_t = kEnd;
    m_busy = false;
  } else {
    m_t += kStep;
  }
}

void CDuelEndEffect::Draw(CImage* target) {
  DrawClosedPicture(target);
  if (target == nullptr) return;
  const int alpha = m_t <= 127 ? Cos(m_t - 128) >> 8 : kFullAlpha;
  target->DrawAnchored(Picture(m_picture), m_centre.x, m_centre.y, ANCHOR_CENTRE, alpha);
}

}  // namespace duel_screen
