/*
 * Draws three effects whose look follows from the count m_t: a card picture that grows in, stands
 * and fades; a card that breaks up amid flying shards; and an explosion of overlapping pictures.
 * The break and the explosion take their place from a card word and play their sound once, on
 * construction. Drawing needs a CSurface, and the explosion also ends itself from Draw, so it has
 * to be drawn to finish.
 */
#include "duel_screen/effects/picture_break_explosion.h"

#include <algorithm>

#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "engine/state/card_word.h"
#include "shell/sound/sound_requests.h"
#include "shell/transitions/transition.h"

namespace duel_screen {

namespace {

constexpr int kHandLocation = 11;

CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

}  // namespace

// --- card picture ------------------------------------------------------------------

CCardPictureEffect::CCardPictureEffect(const DuelEffectContext& context, int cardIndex)
    : CActivateEffect(context, cardIndex, kHandWord) {
  m_centre = kCentre;
  SetSortKey(kBoardEffectSortKey);
  m_t = kStart;
  m_end = kEnd;
  m_pictures.SetCard(cardIndex);
  m_card = m_pictures.GetCard();
}

void CCardPictureEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  // b is the scale and c the alpha. Before 0 both rise together, about 90 and 180 at t = -64, up
  // to half size and 256; from 256 on only the alpha falls, to about 181 at t = 320 and 0 at 384.
  const int b = m_t < 0 ? Cos(m_t) >> 9 : 128;
  const int c = m_t <= 255 ? 2 * b : Cos(m_t - 256) >> 8;
  CLocalizedImageTable* large = CCardPictures::LargeTable();
  DrawCentred(surface, large != nullptr ? TablePicture(*large, m_card) : nullptr, nullptr, m_centre, b, c);
  if (m_t >= 0 && m_t <= 256) DrawRings(*surface);
}

// --- break -------------------------------------------------------------------------

CBreakEffect::CBreakEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/break.txt", true) {
  PlaceAt(word);
  m_inHand = engine::location_word_location(word) == kHandLocation;
  if (m_inHand) SetSortKey(SortKeyOverHandCard(engine::location_word_index(word)));
  // A face-down card breaks as card 0, so its face is not given away.
  m_pictures.SetCard(engine::location_word_face_up(word) ? cardIndex : 0);
  PlaySound(EffectRequest(kSound), 0);
}

void CBreakEffect::Update() {
  // Alive while t < 256.
  Advance(kStep, kEnd - 1);
}

void CBreakEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  if (CImage* shard = Picture(0)) {
    int w = 0, h = 0;
    shard->GetSize(&w, &h);
    // The shards drift out from the centre as they fade: at t = 128 they are 16 pixels out with
    // alpha 127. The Update limit of t < 256 keeps that alpha from going negative.
    const int r = m_t / 8;
    for (int k = 0; k < kShards; ++k) {
      const int angle = k * 512 / kShards;
      surface->AddAlpha(shard, m_centre.x + (r * Cos(angle) >> 16) - w / 2,
                        m_centre.y + (r * Cos(angle - 128) >> 16) - h / 2, 255 - m_t);
    }
  }
  const bool farSide = m_turn >= 2;
  // A hand card uses the large picture, upright or upside down; elsewhere the small one takes
  // quarter turns.
  CSurface* card = m_inHand ? m_pictures.GetLarge(farSide ? 180 : 0) : m_pictures.GetSmall(90 * m_turn);
  if (card == nullptr) return;
  int w = 0, h = 0;
  card->GetSize(&w, &h);
  // The amount runs from 256 at t = 0 through about 75 at t = 128 towards 0, fast at first and
  // then slower.
  TransitionBlockScatter(surface, card, m_centre.x - w / 2, m_centre.y - h / 2, 256 - (Cos(m_t / 2 - 128) >> 8), 0,
                         255, nullptr);
}

// --- explosion ---------------------------------------------------------------------

CExplosionEffect::CExplosionEffect(const DuelEffectContext& context, int /*cardIndex*/, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/explosion.txt", true) {
  PlaceAt(word);
  PlaySound(EffectRequest(kSound), 0);
}

void CExplosionEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface != nullptr && m_t >= 32 && m_t < 144) {
    const std::int32_t scale = (m_t + 96) * 256;
    BltRotoZoomAlpha(surface, SurfaceOf(Picture(1)), m_centre.x, m_centre.y, 0, scale, scale,
                     std::min(m_t + 96, 255));
  }
  if (surface != nullptr && m_t >= 128 && m_t < 208) {
    // Steps through pictures 2 to 6, about 13 counts each: t = 160 gives frame 2, picture 4. From
    // t = 192 the frame passes 4 and nothing is drawn.
    const int frame = (5 * m_t - 640) / 64;
    if (frame <= 4) {
      if (CImage* picture = Picture(frame + 2)) {
        int w = 0, h = 0;
        picture->GetSize(&w, &h);
        surface->BltSrcAlpha(picture, m_centre.x - w / 2, m_centre.y - h / 2);
      }
    }
  }
  // Outside the surface checks, so the effect ends even when there is nothing to draw on.
  if (m_t > kLastDrawn) Kill();
  if (surface != nullptr && m_t <= 127) {
    // Drawn last, so it lies over picture 1 while both show (32-127). Its alpha peaks at t = 64,
    // where 256 is capped to 255.
    const std::int32_t scale = (m_t + 128) * 256;
    BltRotoZoomAlpha(surface, SurfaceOf(Picture(0)), m_centre.x, m_centre.y, m_t, scale, scale,
                     std::min(Cos(m_t - 64) >> 8, 255));
  }
}

}  // namespace duel_screen
