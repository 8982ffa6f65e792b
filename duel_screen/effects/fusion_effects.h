// The fusion presentation and four smaller effects of the duel board:
//   CFusionEffect     full screen over the closed curtain: a great ring turns
//                     up, sparkles circle out, the two or three materials
//                     unfold on a circle, orbit ever faster and spiral into
//                     the centre, a burst, and the fusion monster appears
//                     with a fading flash; then the curtain opens again
//                     (160 frames from the closed curtain). Effects 32 and 33,
//                     and a voice line of the character;
//   CNegateEffect     a negated card's mark, six frames played twice
//                     (24 frames), turned with a defence card;
//   CShuffleEffect    a deck flying from its pile to the middle of the board,
//                     riffling (effect 15 at every turn of the riffle) and
//                     flying back (41 frames);
//   CCardRiseEffect   a hand card's picture rising out of the hand (the other
//                     side's sinking) while it fades (32 frames);
//   CStripAnimEffect  one frame of a picture strip per drawn frame, standing
//                     on its point (the special win's sparks).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"
#include "duel_screen/sprites/card_sprite.h"

class CImageTableBase;

namespace duel_screen {

class CCardSpriteManager;

// Who fuses, and what the presentation says and does around it.
struct FusionVoice {
  // The fusing player is the local one (else the opponent).
  bool localFusing = false;
  // Whether the character speaks at all (not in a lesson or a LAN duel).
  bool speaks = true;
};

class CFusionEffect : public CDuelEffectTask {
 public:
  // "duel/effect/fusion.txt": 1 the turning ring, 2 the burst, 3-8 the
  // sparkle frames. Card indexes: the fusion monster and its materials
  // (m3 0 with two). `chooseMusic` picks the duel music again at the end.
  CFusionEffect(const DuelEffectContext& context, int fusionCard, std::array<int, 3> materials, FusionVoice voice,
                std::function<void()> chooseMusic);
  void Update() override { m_t += kStep; }
  void Draw(CImage* target) override;

  int GetMaterialCount() const { return m_count; }
  // Where material i stands now (its picture's centre), as last drawn.
  ScreenPoint GetMaterialCentre(int i) const { return m_materialCentres[i]; }

  static constexpr std::int32_t kStep = 4;
  static constexpr std::int32_t kEnd = 640;
  static constexpr int kStartSound = 32;
  static constexpr int kBurstSound = 33;
  static constexpr int kOpponentVoice = 49;
  static constexpr int kOpponentVoiceAt = 64;
  static constexpr int kLocalVoice = 86;
  static constexpr int kLocalVoiceAt = 128;

 private:
  void PlaySounds() const;
  void DrawRing(CSurface* surface);
  void DrawSparkles(CImage* target);
  void DrawMaterials(CImage* target);
  void DrawFusionCard(CSurface* surface);

  int m_count = 2;
  std::int32_t m_ringAngle = 0;
  std::int32_t m_orbit = -128;
  FusionVoice m_voice;
  std::function<void()> m_chooseMusic;
  // The fusion monster (0) and the materials (1-3): their small pictures.
  std::array<CCardPictures, 4> m_cards;
  std::array<ScreenPoint, 3> m_materialCentres{};
};

class CNegateEffect : public CDuelEffectTask {
 public:
  // "duel/chain/disable.txt": 0-5 the mark's frames.
  CNegateEffect(const DuelEffectContext& context, std::uint16_t word);
  void Update() override { Advance(1, kEnd - 1); }
  void Draw(CImage* target) override;

  static constexpr std::int32_t kSortKey = 273;
  static constexpr std::int32_t kEnd = 24;
  static constexpr int kFrames = 6;
};

class CShuffleEffect : public CDuelEffectTask {
 public:
  // "duel/effect/shuffle.txt": 0 the deck, 1-5 the riffle's frames.
  CShuffleEffect(const DuelEffectContext& context, int player);
  void Update() override { Advance(kStep, kEnd - 1); }
  void Draw(CImage* target) override;

  static constexpr std::int32_t kSortKey = 1792;
  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 324;
  static constexpr int kSound = 15;
  // The middle of the board, where the deck riffles.
  static constexpr ScreenPoint kMiddle{525, 300};

 private:
  int m_player;
};

class CCardRiseEffect : public CDuelEffectTask {
 public:
  // The sprite is one of the manager's hand sprites (hidden by the caller);
  // the effect draws what that sprite shows while the manager still holds it.
  CCardRiseEffect(const DuelEffectContext& context, const CCardSpriteManager& sprites, CCardSprite& sprite);
  void Update() override { Advance(kStep, kEnd - 1); }
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 256;

 private:
  const CCardSpriteManager& m_sprites;
  SpriteRef m_sprite;
  bool m_farSide = false;
};

// The first of the player's hand sprites that shows the card, is visible and
// can rise; null when none does.
CCardSprite* HandSpriteShowing(const CCardSpriteManager& sprites, int player, int card);

class CStripAnimEffect : public CTask {
 public:
  // Picture 1 of the table is a strip of n equal frames side by side, n the
  // number of its layout line; the table must outlive the task.
  CStripAnimEffect(CImageTableBase& table, int x, int y);
  void Draw(CImage* target) override;

  int GetFrame() const { return m_frame; }

  static constexpr int kStripEntry = 1;

 private:
  CImageTableBase& m_table;
  int m_x, m_y;
  int m_frame = 0;
};

}  // namespace duel_screen
