// Tribute and fusion-material marks: a monster chosen as a tribute for a
// summon, or a card chosen as a fusion material, gets a ring that spins up
// over it and rests while the choice is open. When the tribute or the fusion
// happens the mark is released and plays out: the ring spins faster, grows
// and fades; a tribute's card glyph shrinks and spins away and sparks rise
// (effect 12). The marks live in the scene's CTributeFusionEffects list,
// outside the running-effect list; the engine waits while a released mark
// plays out.
//
// "duel/effect/sacrifice.txt": 0 the card glyph, 1 the ring, 2-3 spark frames
// (added to the board); "duel/effect/fusion.txt" (shared with the fusion
// presentation): 0 the material ring.
#pragma once

#include <cstdint>

#include "duel_screen/effects/arrival_effects.h"
#include "duel_screen/effects/effect_task.h"
#include "duel_screen/sprites/card_sprite.h"

namespace engine {
struct Duel;
}

namespace duel_screen {

class CCardSpriteManager;

// What both marks share: the counter, the released flag, the ring's turning.
class CTributeFusionMark : public CDuelEffectTask {
 public:
  static constexpr std::int32_t kSortKey = 272;
  static constexpr int kRest = 128;
  static constexpr int kStep = 8;

  // The place the mark stands on (player, location, index, defence, face).
  virtual std::uint16_t* GetPositionWord() { return &m_word; }
  virtual void Release() { m_released = true; }
  // The player and location + index of the mark's place.
  bool IsAt(int player, int n);
  std::int32_t GetRotation() const { return m_rotation; }

 protected:
  CTributeFusionMark(const DuelEffectContext& context, std::string_view layout, std::uint16_t word, bool released);
  // The ring spinning up, resting, and after the release speeding up,
  // growing (from t 256) and fading; `restOpacity` while it rests.
  void DrawRing(CSurface& surface, CImage* ring, ScreenPoint centre, int restOpacity);
  void Step() {
    if (m_released || m_t < kRest) m_t += kStep;
  }

  bool m_released = false;
  std::int32_t m_rotation = 0;
};

class CTributeEffect : public CTributeFusionMark {
 public:
  static constexpr int kBusyUntil = 248;
  static constexpr int kEnd = 384;
  static constexpr int kSound = 12;
  static constexpr int kSoundAt = 136;

  // The mark of a tribute at the player's zone (defence: the card lies
  // sideways); `released` builds it playing out at once. The sparks' radii
  // come from g_Random.
  CTributeEffect(const DuelEffectContext& context, int player, int zone, bool defence, bool released);

  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

 private:
  SparkRing m_sparks{};
};

class CFusionMaterialEffect : public CTributeFusionMark {
 public:
  static constexpr int kEnd = 384;

  // The mark of a material at (player, location, index): it follows the card
  // sprite there; without one it is dead from the start. Over a hand card it
  // sorts above that card.
  CFusionMaterialEffect(const DuelEffectContext& context, const CCardSpriteManager& sprites, std::uint16_t word);

  // Refreshed from the sprite's place while the sprite shows.
  std::uint16_t* GetPositionWord() override;
  bool IsBusy() const override;
  void Update() override;
  void Draw(CImage* target) override;

 private:
  // The sprite while the manager still holds it.
  const CCardSprite* LiveSprite() const;

  const CCardSpriteManager& m_sprites;
  SpriteRef m_sprite;
};

class CTributeFusionEffects : public CTaskList {
 public:
  CTributeFusionEffects(const DuelEffectContext& context, const CCardSpriteManager& sprites, const engine::Duel& duel)
      : m_context(context), m_sprites(sprites), m_duel(duel) {}

  // A resting mark over the tribute, unless one stands there.
  void StartTributeEffect(int player, int zone);
  // The mark there plays out; without one, a released mark is made there.
  void ReleaseTributeEffect(int player, int zone);
  // A resting mark over the material at (player, location, index), unless
  // one stands there.
  void StartFusionMaterialEffect(int player, int location, int index);
  void ReleaseFusionMaterialEffect(int player, int location, int index);
  // Every mark ends in this frame.
  void ClearTributeFusionEffects();
  bool IsTributeFusionBusy() const { return AnyBusy(); }

  // The living mark at (player, location + index), null without one.
  CTributeFusionMark* FindAt(int player, int n) const;

 private:
  bool Defence(int player, int zone) const;

  DuelEffectContext m_context;
  const CCardSpriteManager& m_sprites;
  const engine::Duel& m_duel;
};

}  // namespace duel_screen
