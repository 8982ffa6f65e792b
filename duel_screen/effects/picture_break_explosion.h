// Three effects of cards shown and destroyed, each a group-1 task:
//   CCardPictureEffect  the large picture of a card without a sprite on the
//                       board (activated from a pile, revealed), grown into the
//                       middle of the board with an activation's rings over
//                       it, held and faded (32 frames);
//   CBreakEffect        a destroyed card breaking into flying blocks while
//                       five shards fly out; the engine goes on after 4
//                       frames, the pieces fly on for 15; effect 8;
//   CExplosionEffect    two flashes and five frames of an explosion over a
//                       zone; effect 7. It ends in its draw, so while its
//                       group is not drawn (the curtain closed) it lives on.
#pragma once

#include <cstdint>

#include "card_view/card_pictures.h"
#include "duel_screen/effects/arrival_effects.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

class CCardPictureEffect : public CActivateEffect {
 public:
  CCardPictureEffect(const DuelEffectContext& context, int cardIndex);
  void Draw(CImage* target) override;

  // An activation over hand card 0, face up: its flash has half the large
  // picture's size.
  static constexpr std::uint16_t kHandWord = 0x8016;
  static constexpr ScreenPoint kCentre{525, 300};
  static constexpr std::int32_t kStart = -128;
  static constexpr std::int32_t kEnd = 384;

 private:
  int m_card = 0;
};

class CBreakEffect : public CDuelEffectTask {
 public:
  // "duel/effect/break.txt": 0 a shard.
  CBreakEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  bool IsBusy() const override { return IsAlive() && m_t < kBusyEnd; }
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 16;
  static constexpr std::int32_t kEnd = 256;
  static constexpr std::int32_t kBusyEnd = 64;
  static constexpr int kShards = 5;
  static constexpr int kSound = 8;

 private:
  bool m_inHand = false;
  CCardPictures m_pictures;
};

class CExplosionEffect : public CDuelEffectTask {
 public:
  // "duel/effect/explosion.txt": 0-1 the flashes, 2-6 the explosion's frames
  // (pictures with alpha).
  CExplosionEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  void Update() override { m_t += kStep; }
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kLastDrawn = 207;
  static constexpr int kSound = 7;
};

}  // namespace duel_screen
