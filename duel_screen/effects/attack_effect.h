// The attack effect: the battle on the duel screen. During the battle phase
// it marks every monster of the attacking side that may still attack; an
// arrow turns from the attacker toward the pointer (while the player holds an
// attack) or toward its target, flies there and strikes with a burst; a
// defender that repels the attack gets a shine swept over its card; then the
// monsters the battle destroyed shake and the damage pops up on the
// life-point counters.
//
// One instance lives with the duel scene, outside the running-effect list;
// the engine drives it through the screen port (begin, aim, hold, strike,
// show damage, reset, end) and waits while it is busy (strike, repel,
// damage).
//
// The damage only shows: each amount pops on its counter and is held there;
// the engine's life-point event releases it and rolls the counter to the
// new total.
//
// "duel/effect/attack.txt": 0 the arrow, pointing up (also the ready
// marker), 1 the arrow at impact, 2 the impact burst, 3 the repel shine
// (added to the board, its black adds nothing).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "duel_screen/effects/effect_task.h"

class CSurface;

namespace engine {
struct Duel;
}

namespace duel_screen {

class CCardSpriteManager;
class CDuelStatus;

// The rotation (1/512 of a turn, clockwise, 0 pointing up the screen) that
// points from a point along (dx, dy): the nearest of the 512 directions of
// the cosine table, found in integers so that every machine draws the same
// frames. 0 for no direction.
int ArrowAngle(int dx, int dy);
// The turn from one rotation to another the short way, -255 .. 256.
int TurnBetween(int from, int to);

// What the attack effect reads and drives besides its pictures.
struct AttackEffectParts {
  engine::Duel* duel = nullptr;
  CCardSpriteManager* sprites = nullptr;
  const CBoardGeometry* geometry = nullptr;
  // The life-point counters the damage pops on.
  CDuelStatus* status = nullptr;
  // The pointer on the screen (empty: none; the held arrow then stays).
  std::function<ScreenPoint()> pointer;
};

class CAttackEffect : public CDuelEffectTask {
 public:
  enum State : int {
    kIdle = 0,
    kReady = 1,
    kAiming = 2,
    kHeld = 3,
    kStrike = 4,
    kStruck = 5,
    kRepelled = 6,
    kDamage = 7,
    kDone = 8,
  };
  static constexpr std::int32_t kSortKey = 264;
  static constexpr int kSoundStrike = 6;
  static constexpr int kSoundDamage = 9;
  // Where a direct attack flies: at the other duelist, above or below.
  static constexpr ScreenPoint kDirectAtFarSide{525, 64};
  static constexpr ScreenPoint kDirectAtNearSide{525, 536};

  CAttackEffect(const DuelEffectContext& context, AttackEffectParts parts);

  // The battle phase of `side` begins: its monsters get their markers.
  void Begin(int side);
  // The battle phase is left.
  void End() { m_state = kIdle; }
  void ResetAim();
  // The attacker's zone; the counter restarts only for a first aim.
  void Aim(int zone);
  // The arrow follows the pointer.
  void Hold() { m_state = kHeld; }
  // The arrow flies at the zone of the side (-1: the attacker's opponent);
  // a zone outside 0-4 is a direct attack.
  void Strike(int side, int zone);
  // The battle's result: damage to players 0 and 1 and their result flags
  // (bit 0 defence, bit 1 destroyed, bit 2 damage taken, bit 3 the damage
  // shows on the other counter, bit 4 no zone).
  void ShowDamage(int damage0, int damage1, int flags0, int flags1);

  // Strike, repel and damage.
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

  int GetState() const { return m_state; }
  int GetTargetSide() const { return m_targetSide; }
  bool IsDirect() const { return m_targetZone < 0 || m_targetZone > 4; }
  // Where the arrow flies.
  ScreenPoint TargetPoint() const;
  // The arrow's rotation while it turns toward the target (t up to 128).
  int StrikeTurn() const;
  // Golden frames and tests set the state directly.
  void SetState(int state) { m_state = state; }

 private:
  // The monster zone's point on the screen.
  ScreenPoint ZonePoint(int side, int zone) const;
  bool MayAttack(int zone) const;
  void DrawReadyMarkers(CSurface& surface);
  void DrawHeldArrow(CSurface& surface);
  void DrawStrike(CSurface& surface);
  void DrawShine(CSurface& surface);
  // Shakes the destroyed monsters and pops the damage on the counters.
  void ShowBattleResult();

  AttackEffectParts m_parts;
  int m_state = kIdle;
  int m_attackerSide = 0;
  int m_attackerZone = -1;
  int m_targetSide = 1;
  int m_targetZone = -1;
  std::array<int, 2> m_damage{};
  std::array<int, 2> m_flags{};
};

}  // namespace duel_screen
