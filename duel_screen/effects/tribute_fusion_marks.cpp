/*
 * Marks cards chosen as tributes or fusion materials with a spinning ring that opens, waits at
 * kRest and plays out once released. Both kinds share DrawRing and the place test IsAt; a tribute
 * mark stays on its zone and adds a glyph and sparks, while a material mark follows its card's
 * sprite. CTributeFusionEffects is the way in: it looks for a living mark at a place with FindAt,
 * then adds one or releases the one it found. Only released marks count as busy, so a waiting mark
 * holds nothing up.
 */
#include "duel_screen/effects/tribute_fusion_marks.h"

#include <algorithm>

#include "display/surface.h"
#include "display/transform/sprite_transform.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "engine/state/board_lists.h"
#include "engine/state/duel.h"
#include "engine/state/flags.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr std::int32_t kScaleOne = 65536;
constexpr int kMonsterZoneCount = 5;
constexpr int kHandLocation = 11;
constexpr int kTributeRestOpacity = 128;
constexpr int kFusionRestOpacity = 160;
constexpr std::uint16_t kFaceUpBit = 0x8000;
constexpr std::uint16_t kDefenceBit = 0x4000;

enum TributePicture : int { kGlyph = 0, kTributeRing = 1, kSpark0 = 2, kSpark1 = 3 };
constexpr int kMaterialRing = 0;

CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

// An eighth-bit turn of 128 is a quarter turn, as 512 units make a full one.
int DefenceTurn(std::uint16_t word) { return (word & kDefenceBit) != 0 ? 128 : 0; }

}  // namespace

// --- both marks ----------------------------------------------------------------------

CTributeFusionMark::CTributeFusionMark(const DuelEffectContext& context, std::string_view layout, std::uint16_t word,
                                       bool released)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, layout, true), m_released(released) {
  PlaceAt(word);
}

// Compares the sum of location and index, so zone 3 matches both as location 3 with index 0 and as
// location 0 with index 3; hand card 2 is 11 + 2 = 13. The word comes from GetPositionWord, which
// a material mark refreshes from its sprite first.
bool CTributeFusionMark::IsAt(int player, int n) {
  const std::uint16_t word = *GetPositionWord();
  return engine::location_word_player(word) == (player & 1) &&
         engine::location_word_location(word) + engine::location_word_index(word) == n;
}

void CTributeFusionMark::DrawRing(CSurface& surface, CImage* ringImage, ScreenPoint centre, int restOpacity) {
  std::int32_t scale = kScaleOne;
  int opacity = restOpacity;
  if (m_t < kRest) {
    const std::int32_t bump = Bump(m_t);
    // The spin is added up here, not derived from the counter, so it advances once per call, even
    // when the ring's picture is missing.
    m_rotation += bump >> 14;
    scale = m_t * 512;
    // The resting opacity also tells the two marks apart. The factors lead to the matching rest
    // value: a bump of 65536 gives 128 for a tribute and 160 for a material.
    opacity = restOpacity == kTributeRestOpacity ? bump >> 9 : bump * 5 >> 11;
  } else if (m_t == kRest) {
    m_rotation += 4;
  } else {
    // Released: the spin speeds up, the ring grows from t 256 and fades.
    m_rotation += (Cos((m_t - kRest) / 2 - 128) >> 14) + 4;
    if (m_t >= 256) scale = (m_t - kRest) * 512;
    opacity = Cos((m_t - kRest) / 2) * 176 >> 16;
  }
  CSurface* ring = SurfaceOf(ringImage);
  if (ring == nullptr || scale <= 0) return;
  BltRotoZoomAlpha(&surface, ring, centre.x, centre.y, -m_rotation, scale, scale, opacity);
}

// --- tribute -------------------------------------------------------------------------

CTributeEffect::CTributeEffect(const DuelEffectContext& context, int player, int zone, bool defence, bool released)
    : CTributeFusionMark(context, "duel/effect/sacrifice.txt",
                         static_cast<std::uint16_t>((zone & 0x1F) << 1 | (player & 1) | kFaceUpBit |
                                                    (defence ? kDefenceBit : 0)),
                         released) {
  // Needs m_centre, which the base constructor has already set from the word.
  m_sparks = MakeSparkRing(m_centre);
}

bool CTributeEffect::IsBusy() const { return IsAlive() && m_released && m_t < kBusyUntil; }

void CTributeEffect::Update() {
  Step();
  if (m_t == kSoundAt) PlaySound(EffectRequest(kSound), 0);
  if (m_t > kEnd) Kill();
}

void CTributeEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr) return;
  // Strongest at t 256, where the cosine's argument is 0, and capped at 255; the glyph and the
  // sparks share it.
  const int c = std::min(Cos(m_t - 256) >> 8, 255);
  const bool playingOut = m_t > kRest;
  if (playingOut) {
    if (CSurface* glyph = SurfaceOf(Picture(kGlyph))) {
      const int turn = DefenceTurn(m_word);
      if (m_t < 256) {
        BltRotoZoomAlpha(surface, glyph, m_centre.x, m_centre.y, turn, kScaleOne, kScaleOne, c);
      } else {
        // The glyph spins away while it shrinks to half, trailed by a fainter copy.
        const std::int32_t scale = (512 - m_t) * 256;
        // e equals the card's own turn at t 256, so the spin starts without a jump. At t 320 the
        // glyph has turned by 192 and its copy by 160, both at three quarters of full size.
        const int e = 3 * m_t + turn - 768;
        BltRotoZoomAlpha(surface, glyph, m_centre.x, m_centre.y, e - (m_t - 256) / 2, scale, scale, c / 2);
        BltRotoZoomAlpha(surface, glyph, m_centre.x, m_centre.y, e, scale, scale, c);
      }
    }
  }
  DrawRing(*surface, Picture(kTributeRing), m_centre, kTributeRestOpacity);
  if (playingOut) DrawRisingSparks(*surface, m_sparks, m_t - kRest, Picture(kSpark0), Picture(kSpark1), c);
}

// --- fusion material -----------------------------------------------------------------

CFusionMaterialEffect::CFusionMaterialEffect(const DuelEffectContext& context, const CCardSpriteManager& sprites,
                                             std::uint16_t word)
    : CTributeFusionMark(context, "duel/effect/fusion.txt", word, false), m_sprites(sprites) {
  if (engine::location_word_location(word) == kHandLocation)
    SetSortKey(SortKeyOverHandCard(engine::location_word_index(word)));
  // A material mark has no place of its own, so without a sprite it ends in its constructor. What
  // is kept is the sprite's Ref, not the pointer; LiveSprite looks it up anew for each use.
  const CCardSprite* sprite = m_sprites.GetSprite(word);
  if (sprite == nullptr) {
    Kill();
    return;
  }
  m_sprite = sprite->Ref();
}

const CCardSprite* CFusionMaterialEffect::LiveSprite() const {
  const CCardSprite* sprite = m_sprites.FindSprite(m_sprite);
  return sprite != nullptr && sprite->IsAlive() ? sprite : nullptr;
}

// Updates m_word as a side effect. While the sprite is hidden or gone, the last known place stays
// valid for IsAt.
std::uint16_t* CFusionMaterialEffect::GetPositionWord() {
  if (const CCardSprite* sprite = LiveSprite(); sprite != nullptr && sprite->IsVisible())
    m_word = FoldPosition(sprite->GetPosition());
  return &m_word;
}

bool CFusionMaterialEffect::IsBusy() const { return IsAlive() && m_released && m_t < kEnd; }

void CFusionMaterialEffect::Update() {
  Step();
  if (m_t >= kEnd) Kill();
}

void CFusionMaterialEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  const CCardSprite* sprite = LiveSprite();
  // Without a living sprite nothing is drawn and the spin stands still, but the mark itself lives
  // on until Update or a Kill ends it.
  if (surface == nullptr || sprite == nullptr) return;
  DrawRing(*surface, Picture(kMaterialRing), {sprite->GetX(), sprite->GetY()}, kFusionRestOpacity);
}

// --- the list ------------------------------------------------------------------------

CTributeFusionMark* CTributeFusionEffects::FindAt(int player, int n) const {
  for (std::size_t i = 0; i < Size(); ++i) {
    auto* mark = dynamic_cast<CTributeFusionMark*>((*this)[i]);
    if (mark != nullptr && mark->IsAlive() && mark->IsAt(player, n)) return mark;
  }
  return nullptr;
}

bool CTributeFusionEffects::Defence(int player, int zone) const {
  // The range test comes first, so that zone_record is not asked for a zone outside 0-4.
  return zone >= 0 && zone < kMonsterZoneCount &&
         (engine::zone_record(m_duel, player & 1, zone).state & engine::zone_state::kDefence) != 0;
}

void CTributeFusionEffects::StartTributeEffect(int player, int zone) {
  if (FindAt(player, zone) != nullptr) return;
  Add(new CTributeEffect(m_context, player, zone, Defence(player, zone), false));
}

// With no mark waiting, a new one is made already released, so the tribute still gets its effect.
void CTributeFusionEffects::ReleaseTributeEffect(int player, int zone) {
  if (CTributeFusionMark* mark = FindAt(player, zone)) {
    mark->Release();
    return;
  }
  Add(new CTributeEffect(m_context, player, zone, Defence(player, zone), true));
}

void CTributeFusionEffects::StartFusionMaterialEffect(int player, int location, int index) {
  if (FindAt(player, location + index) != nullptr) return;
  // The index names a monster zone only at location 0; cards elsewhere carry no defence bit.
  const bool defence = location == 0 && Defence(player, index);
  // Player in bit 0, location from bit 1, index from bit 6: player 1's hand card 2 gives 0x8097.
  // The constructor finds the sprite by this word.
  const auto word = static_cast<std::uint16_t>((player & 1) | (location & 0x1F) << 1 | (index & 0xFF) << 6 |
                                               (defence ? kDefenceBit : 0) | kFaceUpBit);
  Add(new CFusionMaterialEffect(m_context, m_sprites, word));
}

void CTributeFusionEffects::ReleaseFusionMaterialEffect(int player, int location, int index) {
  // Unlike a tribute, a material without a mark is left alone.
  if (CTributeFusionMark* mark = FindAt(player, location + index)) mark->Release();
}

void CTributeFusionEffects::ClearTributeFusionEffects() {
  // Ends waiting and released marks alike, with no playing out.
  for (std::size_t i = 0; i < Size(); ++i) (*this)[i]->Kill();
}

}  // namespace duel_screen
