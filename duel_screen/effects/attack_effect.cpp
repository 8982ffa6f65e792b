/*
 * Plays one battle as a state machine over a single counter, m_t. Begin, Aim, Hold, Strike and
 * ShowDamage choose the state, Update moves the counter, and Draw works out angle, place and
 * opacity afresh from both. A strike runs out by itself into kStruck and rests there until
 * ShowDamage brings the result. ShowDamage must follow Strike, since the target side and zone
 * stored there decide between the shine and the immediate damage. The result reaches the card
 * sprites and life-point counters once, in the first update of kDamage.
 */
#include "duel_screen/effects/attack_effect.h"

#include <algorithm>

#include "display/surface.h"
#include "display/transform/sprite_transform.h"
#include "card_view/card_pictures.h"
#include "duel_screen/sprites/card_sprite_manager.h"
#include "duel_screen/status/duel_status.h"
#include "engine/state/board_lists.h"
#include "engine/state/card_rules.h"
#include "engine/state/duel.h"
#include "shell/sound/sound_requests.h"

namespace duel_screen {

namespace {

constexpr std::int32_t kScaleOne = 65536;
constexpr int kMonsterZoneCount = 5;
constexpr int kMarkerOpacity = 160;
constexpr int kHalfTurn = 256;
constexpr int kTurned = 128;
constexpr int kStrikeEnd = 512;
// The last counter value of the state, not its length: 0 to 496 in steps of 16 is 31 updates, and
// a 32nd finds 496 and leaves. kDamageLast works alike in steps of 8. Both are tested for
// equality, so they must stay multiples of their step.
constexpr int kRepelLast = 496;
constexpr int kDamageLast = 248;

// Battle result flags (one byte per player).
constexpr int kFlagDefence = 1 << 0;
constexpr int kFlagDestroyed = 1 << 1;
constexpr int kFlagOtherCounter = 1 << 3;
constexpr int kFlagNoZone = 1 << 4;
// Bits 2 to 4 together. Comparing them with bit 2 alone picks damage that stays on its own
// player's counter and has a zone: flags 4 match, flags 12 or 20 do not.
constexpr int kDamageBits = 0x1C;
constexpr int kDamageTakenOnly = 1 << 2;

enum Picture : int { kArrow = 0, kArrowAtImpact = 1, kBurst = 2, kShine = 3 };

// Null both for a missing picture and for an image that is not a CSurface, so one check at the
// caller covers the two.
CSurface* SurfaceOf(CImage* image) { return dynamic_cast<CSurface*>(image); }

bool IsMonsterZone(int zone) { return zone >= 0 && zone < kMonsterZoneCount; }

}  // namespace

// Tries all 512 rotations and keeps the one whose direction has the largest dot product with (dx,
// dy). For (10, 0) the dot is 10 * Cos(a - 128), greatest at a = 128, a quarter turn clockwise.
int ArrowAngle(int dx, int dy) {
  int best = 0;
  std::int64_t bestDot = 0;
  for (int a = 0; a < 512; ++a) {
    // Rotation a points along (sin a, -cos a) on the screen.
    const std::int64_t dot = static_cast<std::int64_t>(dx) * Cos(a - 128) - static_cast<std::int64_t>(dy) * Cos(a);
    // Rotation 0 seeds the maximum, as the dots may be negative. The strict comparison keeps the
    // smallest angle on a tie.
    if (a == 0 || dot > bestDot) {
      best = a;
      bestDot = dot;
    }
  }
  return dx == 0 && dy == 0 ? 0 : best;
}

int TurnBetween(int from, int to) {
  // The remainder of a negative number is negative in C++, hence the added 512: from 500 to 12
  // gives -488, then 24. From 0 to 500 gives 500, which the next line turns into -12.
  const int turn = ((to - from) % 512 + 512) % 512;
  return turn > kHalfTurn ? turn - 512 : turn;
}

CAttackEffect::CAttackEffect(const DuelEffectContext& context, AttackEffectParts parts)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN, kSortKey, "duel/effect/attack.txt", true), m_parts(std::move(parts)) {}

void CAttackEffect::Begin(int side) {
  m_state = kReady;
  m_attackerSide = side & 1;
  m_targetSide = m_attackerSide ^ 1;
  m_t = 0;
  m_attackerZone = m_targetZone = -1;
}

void CAttackEffect::ResetAim() {
  m_state = kReady;
  m_t = 0;
  m_attackerZone = m_targetZone = -1;
}

void CAttackEffect::Aim(int zone) {
  m_state = kAiming;
  // A negative zone means no attacker was chosen since Begin or ResetAim. Changing from one
  // attacker to another keeps the counter, and with it how far the arrow has turned.
  if (m_attackerZone < 0) m_t = 0;
  m_attackerZone = zone;
}

void CAttackEffect::Strike(int side, int zone) {
  m_state = kStrike;
  // A held arrow has already turned, so its strike goes on from there: 24 updates from 128 against
  // 32 from 0. The cap also stops a larger old counter from skipping the flight.
  m_t = std::min(m_t, kTurned);
  m_targetSide = side >= 0 ? side & 1 : m_attackerSide ^ 1;
  m_targetZone = zone;
}

void CAttackEffect::ShowDamage(int damage0, int damage1, int flags0, int flags1) {
  m_damage = {damage0, damage1};
  m_flags = {flags0, flags1};
  m_t = 0;
  // Reads the damage and flags stored just above, for the target's side only; what the attacker's
  // player loses does not matter here.
  const bool repelled =
      !IsDirect() && (m_flags[m_targetSide] & kFlagDestroyed) == 0 && m_damage[m_targetSide] == 0;
  m_state = repelled ? kRepelled : kDamage;
}

bool CAttackEffect::IsBusy() const { return m_state == kStrike || m_state == kRepelled || m_state == kDamage; }

void CAttackEffect::Update() {
  switch (m_state) {
    case kHeld:
      if (m_t < kTurned) m_t += 16;
      break;
    case kStrike:
      m_t += 16;
      // 144 is the first step after the turn, so the sound comes as the arrow starts to fly. The
      // counter must be a multiple of 16 to hit it.
      if (m_t == 144) PlaySound(EffectRequest(kSoundStrike), 0);
      if (m_t >= kStrikeEnd) m_state = kStruck;
      break;
    case kRepelled:
      if (m_t == kRepelLast) {
        // The counter has to return to 0, because the damage state shows the result only at 0.
        m_t = 0;
        m_state = kDamage;
      } else {
        m_t += 16;
      }
      break;
    case kDamage:
      if (m_t == 0) ShowBattleResult();
      if (m_t == kDamageLast) {
        m_t = 0;
        m_state = kDone;
      } else {
        m_t += 8;
      }
      break;
    default: break;
  }
}

void CAttackEffect::ShowBattleResult() {
  bool flashed = false;
  const auto flash = [&](int side, int zone) {
    const int flags = m_flags[side & 1];
    // A monster shakes if it was destroyed, or if its player's damage has bit 2 alone among bits 2
    // to 4.
    if (!IsMonsterZone(zone) || ((flags & kFlagDestroyed) == 0 && (flags & kDamageBits) != kDamageTakenOnly)) return;
    if (m_parts.sprites == nullptr) return;
    if (CCardSprite* sprite = m_parts.sprites->GetSprite(side, kMonsterZones, zone)) {
      sprite->SetAnimation(kAnimShake, CCardSprite::kAtRest);
      flashed = true;
    }
  };
  if (!IsDirect()) flash(m_targetSide, m_targetZone);
  flash(m_attackerSide, m_attackerZone);
  bool shown = false;
  for (int player = 0; player < 2; ++player) {
    const int damage = m_damage[player];
    if (damage == 0) continue;
    const int flags = m_flags[player];
    // Bit 3 moves the number to the other player's counter and also drops the zone. Player 1
    // losing 700 with flags 12 shows -700 on counter 0 with zone -1.
    const int counter = player ^ ((flags & kFlagOtherCounter) != 0 ? 1 : 0);
    int zone = player == m_attackerSide ? m_attackerZone : m_targetZone;
    if (IsDirect() || (flags & (kFlagOtherCounter | kFlagNoZone)) != 0 || !IsMonsterZone(zone)) zone = -1;
    if (m_parts.status != nullptr) m_parts.status->Counter(counter).ShowChange(-damage, zone, true);
    shown = true;
  }
  // Sounds only if a sprite really shook and neither player had damage.
  if (!shown && flashed) PlaySound(EffectRequest(kSoundDamage), 0);
}

ScreenPoint CAttackEffect::ZonePoint(int side, int zone) const {
  if (m_parts.geometry == nullptr) return {};
  return m_parts.geometry->GetCardScreenPos(side, kMonsterZones, zone);
}

ScreenPoint CAttackEffect::TargetPoint() const {
  if (!IsDirect()) return ZonePoint(m_targetSide, m_targetZone);
  const int local = m_parts.geometry != nullptr ? m_parts.geometry->GetLocalSide() : 0;
  return m_attackerSide == local ? kDirectAtFarSide : kDirectAtNearSide;
}

int CAttackEffect::StrikeTurn() const {
  const int local = m_parts.geometry != nullptr ? m_parts.geometry->GetLocalSide() : 0;
  // At rest the arrow points across the board, at the side attacked.
  const int rest = m_targetSide == local ? kHalfTurn : 0;
  const ScreenPoint p = ZonePoint(m_attackerSide, m_attackerZone);
  const ScreenPoint target = TargetPoint();
  const int aim = ArrowAngle(target.x - p.x, target.y - p.y);
  // Scales the short turn by the counter: from rest 256 to aim 320, t 64 gives 256 + 64 * 64 / 128
  // = 288. The result may leave 0 to 511, as from rest 0 to aim 500, which ends at -12.
  return rest + TurnBetween(rest, aim) * std::min(m_t, kTurned) / kTurned;
}

bool CAttackEffect::MayAttack(int zone) const {
  engine::Duel* duel = m_parts.duel;
  if (duel == nullptr) return false;
  // A question of the board only: the engine's refusal hints are for the
  // player's own attempts, not for drawing the markers.
  engine::HelpHintSink* hints = duel->io.hints;
  // The sink belongs to the shared duel, so it must be put back before any return from here.
  duel->io.hints = nullptr;
  const bool may = engine::zone_can_attack(*duel, m_attackerSide, zone, true);
  duel->io.hints = hints;
  return may;
}

void CAttackEffect::Draw(CImage* target) {
  CSurface* surface = SurfaceOf(target);
  if (surface == nullptr || m_state == kIdle) return;
  DrawReadyMarkers(*surface);
  switch (m_state) {
    case kHeld: DrawHeldArrow(*surface); break;
    case kStrike: DrawStrike(*surface); break;
    case kRepelled: DrawShine(*surface); break;
    default: break;
  }
}

void CAttackEffect::DrawReadyMarkers(CSurface& surface) {
  CSurface* arrow = SurfaceOf(Picture(kArrow));
  if (arrow == nullptr || m_parts.duel == nullptr || m_parts.sprites == nullptr || m_parts.geometry == nullptr) return;
  // While merely aiming, the attacker keeps its marker; from the hold until the strike has landed,
  // the arrow stands in for it.
  const bool arrowOut = m_state == kHeld || m_state == kStrike || m_state == kStruck;
  const int rotation = m_attackerSide != m_parts.geometry->GetLocalSide() ? kHalfTurn : 0;
  for (int zone = 0; zone < kMonsterZoneCount; ++zone) {
    if (arrowOut && zone == m_attackerZone) continue;
    if (engine::card_word_index(engine::zone_record(*m_parts.duel, m_attackerSide, zone).card) == 0) continue;
    if (!m_parts.sprites->IsSpriteAtRest(m_attackerSide, kMonsterZones, zone) || !MayAttack(zone)) continue;
    const ScreenPoint at = ZonePoint(m_attackerSide, zone);
    BltRotoZoomAlpha(&surface, arrow, at.x, at.y, rotation, kScaleOne, kScaleOne, kMarkerOpacity);
  }
}

void CAttackEffect::DrawHeldArrow(CSurface& surface) {
  CSurface* arrow = SurfaceOf(Picture(kArrow));
  if (arrow == nullptr || !IsMonsterZone(m_attackerZone)) return;
  const ScreenPoint p = ZonePoint(m_attackerSide, m_attackerZone);
  int angle = 0;
  if (m_parts.pointer) {
    const ScreenPoint pointer = m_parts.pointer();
    angle = TurnBetween(0, ArrowAngle(pointer.x - p.x, pointer.y - p.y)) * std::min(m_t, kTurned) / kTurned;
  }
  BltRotoZoomKeyed(&surface, arrow, p.x, p.y, angle, kScaleOne, kScaleOne);
}

void CAttackEffect::DrawStrike(CSurface& surface) {
  if (!IsMonsterZone(m_attackerZone)) return;
  const ScreenPoint p = ZonePoint(m_attackerSide, m_attackerZone);
  const ScreenPoint target = TargetPoint();
  const int along = ArrowAngle(target.x - p.x, target.y - p.y);
  if (m_t <= kTurned) {
    if (CSurface* arrow = SurfaceOf(Picture(kArrow))) BltRotoZoomKeyed(&surface, arrow, p.x, p.y, StrikeTurn(), kScaleOne, kScaleOne);
  } else if (m_t < 256) {
    // The arrow flies from the attacker to the target, slowing as it comes.
    const int c = Cos(m_t - 128) >> 8;
    const int x = (p.x * c + target.x * (256 - c)) / 256;
    const int y = (p.y * c + target.y * (256 - c)) / 256;
    if (CSurface* arrow = SurfaceOf(Picture(kArrow))) BltRotoZoomKeyed(&surface, arrow, x, y, along, kScaleOne, kScaleOne);
  } else {
    // The burst grows from nothing to full size at t 384 and on to nearly double, while the
    // opacity falls from 512 at t 256 to 32 at t 496, the last step drawn.
    const int opacity = std::max(2 * (kStrikeEnd - m_t), 0);
    const std::int32_t scale = (m_t - 256) * 512;
    if (CSurface* burst = SurfaceOf(Picture(kBurst))) BltRotoZoomAlpha(&surface, burst, target.x, target.y, 0, scale, scale, opacity);
    if (CSurface* impact = SurfaceOf(Picture(kArrowAtImpact)))
      BltRotoZoomAlpha(&surface, impact, target.x, target.y, along, kScaleOne, kScaleOne, opacity);
  }
}

void CAttackEffect::DrawShine(CSurface& surface) {
  CImage* shine = Picture(kShine);
  // The sweep takes the first half of the repel state; in the second half nothing is drawn over
  // the card before the damage begins.
  if (shine == nullptr || m_t >= 256 || IsDirect()) return;
  const CardPictureSize small = CCardPictures::SmallSize();
  const bool defence = (m_flags[m_targetSide] & kFlagDefence) != 0;
  const int w = defence ? small.height : small.width;
  const int h = defence ? small.width : small.height;
  const ScreenPoint target = TargetPoint();
  // Adding the whole width to the left edge, not half to the centre, keeps an odd size exact. The
  // rectangle confines the shine to the card.
  const Rect card{target.x - w / 2, target.y - h / 2, target.x - w / 2 + w, target.y - h / 2 + h};
  int w3 = 0, h3 = 0;
  shine->GetSize(&w3, &h3);
  // The shine sweeps over the card from its right edge out past its left.
  const int x = ((target.x + w / 2) * (256 - m_t) + (target.x - w / 2 - w3) * m_t) / 256;
  surface.AddKeyed(shine, x, target.y - h3 / 2, nullptr, nullptr, &card);
}

}  // namespace duel_screen
