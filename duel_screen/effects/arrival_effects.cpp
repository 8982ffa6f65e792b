/*
 * Plays four counter-driven animations at a card's place on the duel screen: set, summon, special
 * summon and activation. A constructor fixes the place, the card picture and any sparks or
 * surfaces; Update then moves the counter m_t, and Draw works out sizes, angles and opacities from
 * m_t. The arithmetic treats Cos as 16.16 with 512 steps to the turn, so Cos(x - 128) serves as
 * the sine and 128 is a quarter turn.
 */
#include "duel_screen/effects/arrival_effects.h"

#include <algorithm>

#include "display/table_picture.h"
#include "display/transform/sprite_transform.h"
#include "engine/cards/card_db.h"
#include "engine/state/card_word.h"
#include "platform/app/random.h"
#include "shell/sound/sound_requests.h"
#include "shell/transitions/transition.h"

namespace duel_screen {

namespace {

constexpr int kHandLocation = 11;
constexpr int kWhite = 0xFFFFFF;

// Null for a null image as well as for one that is no CSurface, so callers need a single test
// before drawing.
CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

// 16.16 scale of a counter over 256 (t + add) / 256.
std::int32_t ScaleOf(std::int32_t t, std::int32_t add) { return (t + add) * 256; }

}  // namespace

// Hand cards lie 16 keys apart: index 2 gives 545.
std::int32_t SortKeyOverHandCard(int handIndex) { return 513 + 16 * handIndex; }

// The sign test must come first, since a negative index would turn into a huge unsigned one in the
// cast.
bool IsMonsterCard(int cardIndex) { return cardIndex > 0 && card_is_monster(static_cast<unsigned>(cardIndex)) != 0; }

// Cuts a window of `height` rows into runs of a texture h0 rows high that repeats downwards.
// Offset 5, height 10, h0 8 gives rows 5-8 at 0, then rows 0-7 at 3. An empty window or texture
// gives no bands, which also keeps the modulo from dividing by zero.
std::vector<TextureBand> WrappedTextureBands(int offset, int height, int h0) {
  std::vector<TextureBand> bands;
  if (h0 <= 0 || height <= 0) return bands;
  // The second modulo brings a negative offset into range: -3 with h0 8 becomes 5.
  int source = ((offset % h0) + h0) % h0;
  for (int at = 0; at < height;) {
    const int rows = std::min(h0 - source, height - at);
    bands.push_back({source, source + rows, at});
    at += rows;
    source = 0;
  }
  return bands;
}

// Sparks sit 64 steps apart in angle, each at its own random radius of 16 to 47 pixels.
SparkRing MakeSparkRing(ScreenPoint centre) {
  SparkRing sparks{};
  for (int k = 0; k < kRingSparks; ++k) {
    const std::int32_t r = 16 + static_cast<std::int32_t>(g_Random.Next() & 31);
    sparks[k] = {centre.x + (r * Cos(64 * k) >> 16), centre.y + (r * Cos(64 * k - 128) >> 16)};
  }
  return sparks;
}

// Spark k waits until t reaches 16k, then swaps frames every 8 counts and rises by the square of
// its step over 16, so it speeds up. At t 80, spark 1 is at step 8: frame0, 4 pixels up. Both
// frames are centred by frame0's size.
void DrawRisingSparks(CSurface& surface, const SparkRing& sparks, int t, CImage* frame0, CImage* frame1, int weight) {
  if (frame0 == nullptr) return;
  int w = 0, h = 0;
  frame0->GetSize(&w, &h);
  for (int k = 0; k < kRingSparks; ++k) {
    const int d = t - 16 * k;
    if (d < 0) continue;
    const int step = d / 8;
    CImage* frame = (step & 1) != 0 ? frame1 : frame0;
    if (frame == nullptr) continue;
    surface.AddKeyedAlpha(frame, sparks[k].x - w / 2, sparks[k].y - step * step / 16 - h / 2, weight);
  }
}

// --- set ---------------------------------------------------------------------------

CSetEffect::CSetEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/set.txt", true),
      m_monster(IsMonsterCard(cardIndex)) {
  PlaceAt(word);
  // A face-down card is passed on as 0, while m_monster still follows the real card and picks the
  // glyph and sparks.
  m_pictures.SetCard(engine::location_word_face_up(word) ? cardIndex : 0);
  m_sparks = MakeSparkRing(m_centre);
}

void CSetEffect::Update() {
  Advance(kStep, kEnd);
}

void CSetEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  const std::int32_t bump = Bump(m_t);
  const int alpha = bump * 176 >> 16;
  if (CSurface* card = m_pictures.GetSmall(90 * m_turn)) {
    int w = 0, h = 0;
    card->GetSize(&w, &h);
    surface->AddAlpha(card, m_centre.x - w / 2, m_centre.y - h / 2, bump >> 9);
  }
  if (CSurface* glyph = SurfaceOf(Picture(m_monster ? 0 : 1))) {
    // Full size until 128, then growing without a jump: 128 * 512 is 65536, and 192 gives one and
    // a half times. The angle unwinds from half a turn at 0 to upright at 256.
    const std::int32_t scale = m_t < 128 ? 65536 : m_t * 512;
    BltRotoZoomAlpha(surface, glyph, m_centre.x, m_centre.y, -(Cos(m_t / 2) >> 8), scale, scale, alpha);
  }
  const int firstFrame = m_monster ? 2 : 4;
  DrawRisingSparks(*surface, m_sparks, m_t, Picture(firstFrame), Picture(firstFrame + 1), alpha);
}

// --- summon ------------------------------------------------------------------------

CSummonEffect::CSummonEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/summon.txt", true) {
  PlaceAt(word);
  m_pictures.SetCard(engine::location_word_face_up(word) ? cardIndex : 0);
  m_card = m_pictures.GetCard();
}

void CSummonEffect::Update() {
  Advance(kStep, kEnd);
}

void CSummonEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  if (m_t <= kSwellEnd) {
    DrawSwell(*surface);
  } else {
    DrawLight(*surface);
  }
}

void CSummonEffect::DrawSwell(CSurface& target) {
  CLocalizedImageTable* large = CCardPictures::LargeTable();
  CSurface* picture = large != nullptr ? SurfaceOf(TablePicture(*large, m_card)) : nullptr;
  if (picture == nullptr) return;
  // Grows from a quarter of the large picture's size at 0, while the opacity falls to nothing at
  // 72, where the cosine's argument reaches 128.
  const std::int32_t scale = ScaleOf(m_t, 64);
  BltRotoZoomAlpha(&target, picture, m_centre.x, m_centre.y, 128 * m_turn, scale, scale, Cos(m_t + 56) >> 8);
}

void CSummonEffect::DrawLight(CSurface& target) {
  CImage* texture = Picture(0);
  if (texture == nullptr) return;
  int tw = 0, h0 = 0;
  texture->GetSize(&tw, &h0);
  CardPictureSize window = CCardPictures::SmallSize();
  // A card lying sideways covers a window with its sides exchanged.
  if (m_turn & 1) std::swap(window.width, window.height);
  // Peaks at 192 when m_t is 160.
  const int alpha = std::min(Cos(m_t - 160) * 3 >> 10, 255);
  const int left = m_centre.x - window.width / 2, top = m_centre.y - window.height / 2;
  const int width = std::min(window.width, tw);
  // The texture scrolls five rows for every eight counts and wraps inside the card's window; bands
  // keep each source rectangle within the texture.
  for (const TextureBand& band : WrappedTextureBands(5 * m_t / 8, window.height, h0)) {
    const Rect rows{0, band.top, width, band.bottom};
    target.BltAlpha(texture, left, top + band.at, alpha, &rows);
  }
}

// --- special summon ----------------------------------------------------------------

CSpecialSummonEffect::CSpecialSummonEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kBoardEffectSortKey, "duel/effect/sp_summon.txt", false) {
  PlaceAt(word);
  m_firstFrame = (m_turn & 1) ? 4 : 0;
  // Takes only the four frames of this orientation, stopping early if the layout holds fewer.
  for (int n = m_firstFrame; n < m_firstFrame + 4 && n < m_layout.GetCount(); ++n) m_layout.Acquire(n, -1);
  m_pictures.SetCard(engine::location_word_face_up(word) ? cardIndex : 0);
  if (CSurface* card = m_pictures.GetSmall(90 * m_turn)) {
    int w = 0, h = 0;
    card->GetSize(&w, &h);
    // Create returns 0 on success; m_hasBright stays unset otherwise, and Draw leaves the jitter
    // out.
    if (m_bright.Create(w, h, false) == 0) {
      m_bright.Blt(card, 0, 0);
      m_bright.AddAlpha(card, 0, 0, 64);
      m_hasBright = true;
    }
  }
  PlaySound(EffectRequest(kSound), 0);
}

void CSpecialSummonEffect::Update() {
  Advance(kStep, kEnd);
}

void CSpecialSummonEffect::Draw(CImage* target) {
  if (target == nullptr) return;
  if (m_hasBright && m_t >= 64 && m_t < kEnd) {
    int w = 0, h = 0;
    m_bright.GetSize(&w, &h);
    TransitionRowJitter(target, &m_bright, m_centre.x - w / 2, m_centre.y - h / 2, 256 - (Cos(m_t - 192) >> 13), 0,
                        255, nullptr);
  }
  // Drawn after the jittered card, so the frames lie on top. Each lasts 16 counts and the four
  // repeat: m_t 80 shows the second. Opacity is highest at 96, where 256 is capped to 255.
  if (m_t < 192) {
    const int alpha = std::min(Cos(m_t - 96) >> 8, 255);
    target->DrawAnchored(Picture(m_firstFrame + (m_t / 16) % 4), m_centre.x, m_centre.y, ANCHOR_CENTRE, alpha);
  }
}

// --- activation --------------------------------------------------------------------

CActivateEffect::CActivateEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kActivateSortKey, "duel/effect/activate.txt", true),
      m_monster(IsMonsterCard(cardIndex)) {
  PlaceAt(word);
  const bool inHand = engine::location_word_location(word) == kHandLocation;
  if (inHand) SetSortKey(SortKeyOverHandCard(engine::location_word_index(word)));
  CardPictureSize size = CCardPictures::SmallSize();
  if (inHand) {
    // In the hand the plate takes half the large picture's size and is never turned; elsewhere it
    // takes the small size, turned with the card.
    size = CCardPictures::LargeSize();
    size.width /= 2;
    size.height /= 2;
  } else if (m_turn & 1) {
    std::swap(size.width, size.height);
  }
  if (size.width > 0 && size.height > 0 && m_plate.Create(size.width, size.height, false) == 0) {
    m_plate.SetClearColor(kWhite);
    m_plate.Clear();
    m_hasPlate = true;
  }
}

void CActivateEffect::Update() {
  // Tested before Advance moves the counter off 0, so the sound goes with the first update, not
  // with construction.
  if (m_t == 0) PlaySound(EffectRequest(kSound), 0);
  Advance(kStep, m_end);
}

void CActivateEffect::Draw(CImage* target) {
  if (CSurface* surface = SurfaceOf(target)) DrawRings(*surface);
}

// One value drives both size and opacity: at 65536 the rings are full size at 255 and the plate is
// at 128. Monsters use pictures 2 and 3, other cards 0 and 1. The plate lies between the rings,
// and the outer one turns twice as fast as the inner.
void CActivateEffect::DrawRings(CSurface& target) {
  const std::int32_t a = Bump(m_t);
  const int alpha = std::min(a >> 8, 255);
  const int m = m_monster ? 1 : 0;
  if (CSurface* inner = SurfaceOf(Picture(2 * m + 1)))
    BltRotoZoomAlpha(&target, inner, m_centre.x, m_centre.y, m_t / 2, a, a, alpha);
  if (m_hasPlate) {
    int w = 0, h = 0;
    m_plate.GetSize(&w, &h);
    target.Draw(&m_plate, m_centre.x - w / 2, m_centre.y - h / 2, a >> 9);
  }
  if (CSurface* outer = SurfaceOf(Picture(2 * m)))
    BltRotoZoomAlpha(&target, outer, m_centre.x, m_centre.y, m_t, a, a, alpha);
}

}  // namespace duel_screen
