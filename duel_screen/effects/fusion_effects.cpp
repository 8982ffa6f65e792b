/*
 * Draws five unrelated effects of the duel screen: a fusion presentation, looping frames over a
 * card, a deck shuffle, a hand card that drifts off and fades, and a picture strip played once.
 * The first four place and blend their pictures by the counter m_t, which Draw reads but does not
 * move. The fusion also adds up its ring angle and orbit from draw to draw, and the strip steps
 * its frame in Draw, so both need exactly one draw per step. Sounds start at exact counts, before
 * any test for a missing target.
 */
#include "duel_screen/effects/fusion_effects.h"

#include <algorithm>

#include "display/surface.h"
#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/effects/arrival_effects.h"
#include "duel_screen/effects/duel_curtain.h"
#include "duel_screen/sprites/card_sprite.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr ScreenPoint kScreenCentre{400, 300};
constexpr std::int32_t kOne = 65536;
constexpr int kOpaque = 256;
constexpr int kWhole = 256;

CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

// The point at an angle and radius from the screen's centre.
ScreenPoint OnCircle(std::int32_t angle, std::int32_t radius) {
  // Angle 0 lies to the right and 128 below the centre, as y grows downwards: with radius 256
  // these are (656, 300) and (400, 556).
  return {kScreenCentre.x + (Cos(angle) * radius >> 16), kScreenCentre.y + (Cos(angle - 128) * radius >> 16)};
}

// The sparkle frames in turn (layout entries; 0 draws nothing).
constexpr int kSparkleFrames[12] = {3, 4, 5, 4, 3, 0, 6, 7, 8, 7, 6, 0};

}  // namespace

// --- fusion ------------------------------------------------------------------------

CFusionEffect::CFusionEffect(const DuelEffectContext& context, int fusionCard, std::array<int, 3> materials,
                             FusionVoice voice, std::function<void()> chooseMusic)
    : CDuelEffectTask(context, TASK_GROUP_OVERLAY, 0, "duel/effect/fusion.txt", true),
      m_count(materials[2] != 0 ? 3 : 2),
      m_voice(voice),
      m_chooseMusic(std::move(chooseMusic)) {
  m_centre = kScreenCentre;
  // Slot 0 is the fusion card, slots 1 to 3 are the materials. Only a missing third material
  // lowers m_count, so the first two are expected to be there.
  m_cards[0].SetCard(fusionCard);
  for (int i = 0; i < 3; ++i) m_cards[i + 1].SetCard(materials[i]);
  if (context.curtain != nullptr) context.curtain->Close(CURTAIN_BAND_DARK);
}

// The moments are tested for equality, so each must be a value the counter really takes, and a
// second draw at the same count would play the sound again.
void CFusionEffect::PlaySounds() const {
  if (m_t == kStep) PlaySound(EffectRequest(kStartSound), 0);
  if (m_t == 384) PlaySound(EffectRequest(kBurstSound), 0);
  if (!m_voice.speaks) return;
  if (m_voice.localFusing ? m_t == kLocalVoiceAt : m_t == kOpponentVoiceAt)
    PlaySound(EffectRequest(m_voice.localFusing ? kLocalVoice : kOpponentVoice), 0);
}

void CFusionEffect::Draw(CImage* target) {
  // Everything but the pictures runs on frames that are not drawn too.
  DrawClosedPicture(target);
  PlaySounds();
  CSurface* surface = SurfaceOf(target);
  // The ring comes before the sparkles because it moves m_ringAngle, which their places are
  // computed from.
  DrawRing(surface);
  DrawSparkles(target);
  if (m_t < 384) {
    DrawMaterials(target);
  } else {
    DrawFusionCard(surface);
  }
  if (m_t >= kEnd) {
    Kill();
    if (m_context.curtain != nullptr) m_context.curtain->Open();
    if (m_chooseMusic) m_chooseMusic();
  }
}

void CFusionEffect::DrawRing(CSurface* surface) {
  const int t = m_t;
  std::int32_t scale = 0, opacity = 0;
  if (t < 128) {
    // The spin gathers speed from 0 to 8 a draw over the first 128 counts, while the ring grows to
    // full size. At 64 it turns by 5, at half scale (32768).
    m_ringAngle -= Cos(t - 128) * 8 >> 16;
    scale = t * 512;
    opacity = Cos(t - 128) >> 8;
  } else {
    m_ringAngle -= 8;
    if (t < 384) {
      scale = kOne;
      opacity = 256;
    } else if (t < 448) {
      // From 384 to 448 the ring shrinks to nothing and fades. The burst does the opposite in
      // size, growing from one half towards two and a half times while its opacity falls from 256
      // to 0.
      scale = (448 - t) * 1024;
      opacity = Cos(2 * t - 256) >> 8;
    }
  }
  auto* ring = SurfaceOf(Picture(1));
  if (surface != nullptr && ring != nullptr && scale > 0 && opacity > 0)
    BltRotoZoomAlpha(surface, ring, kScreenCentre.x, kScreenCentre.y, m_ringAngle, scale, scale, opacity);
  auto* burst = SurfaceOf(Picture(2));
  if (surface != nullptr && burst != nullptr && t >= 384 && t < 448) {
    const std::int32_t burstScale = Cos(2 * t + 128) * 2 + 32768;
    const std::int32_t burstOpacity = Cos(2 * t - 256) >> 8;
    if (burstOpacity > 0)
      BltRotoZoomAlpha(surface, burst, kScreenCentre.x, kScreenCentre.y, m_ringAngle, burstScale, burstScale,
                       burstOpacity);
  }
}

void CFusionEffect::DrawSparkles(CImage* target) {
  if (target == nullptr) return;
  const int t = m_t;
  // A group of four sparkles is born every 32 counts from 32 to 256, and each falls from radius
  // 512 to the centre within 128 counts. At count 200 the groups of 192, 160, 128 and 96 are in
  // flight and those of 64 and 32 are over. The last group ends at 384, just when the fusion card
  // appears.
  for (int f = std::min(t / 32 * 32, 256); f >= 32; f -= 32) {
    const int age = t - f;
    if (age >= 128) continue;
    const std::int32_t radius = Cos(age) >> 7;
    for (int j = 0; j < 4; ++j) {
      const int entry = kSparkleFrames[(t + t / 4 - f + j) % 12];
      CImage* sparkle = entry != 0 ? Picture(entry) : nullptr;
      DrawCentred(target, sparkle, nullptr, OnCircle(128 * j + 2 * f - t + m_ringAngle, radius), kWhole, kOpaque);
    }
  }
}

void CFusionEffect::DrawMaterials(CImage* target) {
  const int t = m_t;
  std::int32_t radius = 256;
  if (t < 32) {
    m_orbit = -128;
  } else if (t >= 128) {
    const std::int32_t c = Cos((t - 128) / 2);
    // The orbit speeds up from 1 to nearly 65 a draw while the radius falls from 256 to 0 between
    // counts 128 and 384, so the materials spiral into the centre.
    m_orbit -= 1 + ((kOne - c) * 64 >> 16);
    radius = c >> 8;
  }
  for (int i = 0; i < m_count; ++i) {
    // Three materials start at -128, 42 and 213, the first at the top. Two get an extra quarter
    // turn and start at 0 and 256, right and left of the centre.
    const std::int32_t angle = m_orbit + i * 512 / m_count + (m_count == 2 ? 128 : 0);
    // The centre is stored before the picture is tested, so it stays up to date for a material
    // that cannot be drawn.
    m_materialCentres[i] = OnCircle(angle, radius);
    CImage* picture = m_cards[i + 1].GetSmall(0);
    if (target == nullptr || picture == nullptr) continue;
    const Size whole = PictureSize(picture);
    // Unfolding from a thin tall strip over the first 32 steps.
    const Size size = t < 32 ? Size{whole.width * t / 32, 2 * whole.height - whole.height * t / 32} : whole;
    // At count 0 the strip has no width and is left out; at 16 it is half as wide as the card and
    // one and a half times as tall.
    if (size.width > 0 && size.height > 0) BltCentred(target, picture, m_materialCentres[i], &size);
  }
}

void CFusionEffect::DrawFusionCard(CSurface* surface) {
  CImage* picture = m_cards[0].GetSmall(0);
  if (surface == nullptr || picture == nullptr) return;
  BltCentred(surface, picture, kScreenCentre);
  if (m_t >= 512) return;
  const Size size = PictureSize(picture);
  // The card is added onto itself as a glow: 255 at count 384, 128 at 448, gone at 512.
  surface->AddAlpha(picture, kScreenCentre.x - size.width / 2, kScreenCentre.y - size.height / 2,
                    std::min(2 * (512 - m_t), 255));
}

// --- negate ------------------------------------------------------------------------

CNegateEffect::CNegateEffect(const DuelEffectContext& context, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, "duel/chain/disable.txt", true) {
  PlaceAt(word);
}

void CNegateEffect::Draw(CImage* target) {
  // The card may have moved since: its place is read again each time.
  PlaceAt(m_word);
  // Each frame stays for two counts, and the frames repeat for as long as the effect lives.
  CImage* frame = Picture(m_t / 2 % kFrames);
  if (!WordDefence(m_word)) {
    DrawCentred(target, frame, nullptr, m_centre, kWhole, kOpaque);
    return;
  }
  auto* surface = SurfaceOf(target);
  auto* picture = SurfaceOf(frame);
  if (surface == nullptr || picture == nullptr) return;
  const Size size = PictureSize(frame);
  // A quarter turn swaps width and height, so the corner is offset by half of each other's size: a
  // 60 x 80 picture starts 40 left of and 30 above the centre.
  BltRotated90Keyed(surface, picture, m_centre.x - size.height / 2, m_centre.y - size.width / 2, 90, kOne);
}

// --- shuffle -----------------------------------------------------------------------

CShuffleEffect::CShuffleEffect(const DuelEffectContext& context, int player)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, "duel/effect/shuffle.txt", true), m_player(player & 1) {
  m_centre = kMiddle;
}

void CShuffleEffect::Draw(CImage* target) {
  const int t = m_t;
  const bool riffling = t >= 64 && t <= 256;
  // With a counter that lands on them, this sounds at 64, 128, 192 and 256.
  if (riffling && t % 64 == 0) PlaySound(EffectRequest(kSound), 0);
  CImage* deck = Picture(0);
  if (target == nullptr || deck == nullptr) return;
  const Size deckSize = PictureSize(deck);
  if (!riffling) {
    // The way in and the way out mirror each other: c rises from 0 to 64, then falls from 64 back
    // to 0 at 320. At count 32, as at 288, d is 128: the deck is halfway between pile and middle,
    // at scale 192 and alpha 128. Without geometry it fades in place.
    const int c = t > 256 ? 320 - t : t;
    const int d = 4 * c;
    ScreenPoint pile = kMiddle;
    if (m_context.geometry != nullptr) pile = m_context.geometry->GetCardScreenPos(m_player, kDeck, 0);
    const ScreenPoint at{kMiddle.x + (pile.x - kMiddle.x) * (256 - d) / 256,
                         kMiddle.y + (pile.y - kMiddle.y) * (256 - d) / 256};
    DrawCentred(target, deck, nullptr, at, 2 * c + 128, d);
    return;
  }
  DrawCentred(target, deck, nullptr, kMiddle, kWhole, kOpaque);
  if (CImage* frame = Picture(t / 8 % 5 + 1)) {
    const Size size = PictureSize(frame);
    target->DrawOpaque(frame, kMiddle.x - size.width / 2, kMiddle.y + 26 - deckSize.height / 2);
  }
}

// --- card rise ---------------------------------------------------------------------

CCardSprite* HandSpriteShowing(const CCardSpriteManager& sprites, int player, int card) {
  // Of two equal cards the one with the lower index is taken. Hidden sprites are passed over, and
  // null means no visible sprite shows the card.
  for (int i = 0; i < sprites.GetHandCount(player); ++i) {
    CCardSprite* sprite = sprites.GetSprite(player, kHand, i);
    if (sprite != nullptr && sprite->IsVisible() && sprite->GetCard() == card) return sprite;
  }
  return nullptr;
}

CCardRiseEffect::CCardRiseEffect(const DuelEffectContext& context, const CCardSpriteManager& sprites,
                                 CCardSprite& sprite)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, SortKeyOverHandCard(WordIndex(sprite.GetPosition())), "", false),
      m_sprites(sprites),
      m_sprite(sprite.Ref()) {
  m_word = sprite.GetPosition();
  // The centre is taken once, so the drift starts from where the sprite stood when the effect was
  // built, even if the sprite moves on.
  m_centre = {sprite.GetX(), sprite.GetY()};
  const int local = context.geometry != nullptr ? context.geometry->GetLocalSide() : 0;
  m_farSide = WordPlayer(m_word) != local;
}

void CCardRiseEffect::Draw(CImage* target) {
  // A sprite the manager has let go of shows nothing any more.
  if (target == nullptr) return;
  CCardSprite* sprite = m_sprites.FindSprite(m_sprite);
  if (sprite == nullptr) return;
  CSurface* picture = sprite->RestPicture();
  if (picture == nullptr) return;
  const CardPictureSize large = CCardPictures::LargeSize();
  // The picture drifts one pixel every four counts, down on the far side and up on the near one,
  // and its alpha falls by one a count. The quarter offsets below centre it if it is half the
  // large size.
  const int dy = m_farSide ? m_t / 4 : -m_t / 4;
  target->BltAlpha(picture, m_centre.x - large.width / 4, m_centre.y + dy - large.height / 4, 255 - m_t);
}

// --- strips ------------------------------------------------------------------------

CStripAnimEffect::CStripAnimEffect(CImageTableBase& table, int x, int y)
    : CTask(TASK_GROUP_OVERLAY), m_table(table), m_x(x), m_y(y) {
  SetSortKey(y);
}

void CStripAnimEffect::Draw(CImage* target) {
  const int frames = m_table.GetValue(kStripEntry);
  // A strip of no frames has nothing to show.
  if (frames <= 0) {
    Kill();
    return;
  }
  CImage* strip = TablePicture(m_table, kStripEntry);
  Rect part;
  // Standing on its point: the frame's bottom centre.
  if (target != nullptr && StripCellRect(strip, frames, m_frame, &part))
    target->BltKeyed(strip, m_x - (part.right - part.left) / 2, m_y - part.bottom, &part);
  // The frame advances without a target or a loaded strip too, so the task always lasts as many
  // draws as the strip has frames.
  ++m_frame;
  if (m_frame >= frames) Kill();
}

}  // namespace duel_screen
