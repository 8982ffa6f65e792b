// The effects that mark a card arriving on the board or becoming active, each
// a group-1 task over the card's place (the centre and turn of its position
// word) that the engine waits on for its whole life:
//   CSetEffect            a card played face down: a turning glyph, the card
//                         flashing and eight sparks rising (21 frames);
//   CSummonEffect         a normal summon: the large picture swelling into
//                         place, then light scrolling through the card (32);
//   CSpecialSummonEffect  a special summon: a sparkle, then the brightened
//                         card shaking row by row (40), effect 14 when built;
//   CActivateEffect       an activation: two rings turning at different
//                         speeds about a white flash of the card (16), effect
//                         13 with the first update.
// A card index 0 (a face-down card, or a face that may not be shown) shows
// the card back. A card whose picture is missing draws only the layout's
// pictures; a missing layout picture is left out; the lifetime never changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/surface.h"
#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

// Sort keys of the board effects: above the board's cards; over a hand card,
// just above that card.
inline constexpr std::int32_t kBoardEffectSortKey = 272;
inline constexpr std::int32_t kActivateSortKey = 288;
std::int32_t SortKeyOverHandCard(int handIndex);

// Whether the card index names a monster (0, the back, does not).
bool IsMonsterCard(int cardIndex);

// The pieces of a texture of height h0 that fill a window of `height` rows
// when read from row `offset` on, wrapping to the texture's top: the source
// rows [top, bottom) land at the window's row `at`.
struct TextureBand {
  int top = 0;
  int bottom = 0;
  int at = 0;
};
std::vector<TextureBand> WrappedTextureBands(int offset, int height, int h0);

// Eight sparks around a card: spark k at the angle 64 k and the radius
// 16 + (g_Random's next draw & 31) from the centre (eight draws).
inline constexpr int kRingSparks = 8;
using SparkRing = std::array<ScreenPoint, kRingSparks>;
SparkRing MakeSparkRing(ScreenPoint centre);
// The sparks rising: spark k, d = t - 16 k steps after it started (none while
// d < 0), alternates its two frames every 8 steps and rises by (d / 8)^2 / 16
// pixels; added with key and the weight. Frames of one size.
void DrawRisingSparks(CSurface& surface, const SparkRing& sparks, int t, CImage* frame0, CImage* frame1, int weight);

class CSetEffect : public CDuelEffectTask {
 public:
  // "duel/effect/set.txt": 0 the monster glyph, 1 the other cards' glyph, 2-3
  // a monster's spark frames, 4-5 another card's. The spark radii come from
  // g_Random.
  CSetEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 12;
  static constexpr std::int32_t kEnd = 256;
  static constexpr int kSparks = kRingSparks;

  const SparkRing& GetSparks() const { return m_sparks; }

 private:
  bool m_monster = false;
  CCardPictures m_pictures;
  SparkRing m_sparks{};
};

class CSummonEffect : public CDuelEffectTask {
 public:
  // "duel/effect/summon.txt": 0 a tall light texture scrolled through the
  // card's window.
  CSummonEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 256;
  static constexpr std::int32_t kSwellEnd = 64;

 private:
  void DrawSwell(CSurface& target);
  void DrawLight(CSurface& target);

  int m_card = 0;
  CCardPictures m_pictures;
};

class CSpecialSummonEffect : public CDuelEffectTask {
 public:
  // "duel/effect/sp_summon.txt": 0-3 the sparkle's frames upright, 4-7
  // sideways.
  CSpecialSummonEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 320;
  static constexpr int kSound = 14;

 private:
  int m_firstFrame = 0;
  CCardPictures m_pictures;
  CSurface m_bright;
  bool m_hasBright = false;
};

class CActivateEffect : public CDuelEffectTask {
 public:
  // "duel/effect/activate.txt": 0/1 the outer and inner ring of other cards,
  // 2/3 of monsters. Over a hand card the flash has half the large picture's
  // size, on the board the small picture's (sideways for a defence card).
  CActivateEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t word);
  void Update() override;
  void Draw(CImage* target) override;

  static constexpr std::int32_t kStep = 16;
  static constexpr std::int32_t kEnd = 256;
  static constexpr int kSound = 13;

  void GetPlateSize(int* w, int* h) const { m_plate.GetSize(w, h); }

 protected:
  // The rings and the flash about the centre at the counter.
  void DrawRings(CSurface& target);

  std::int32_t m_end = kEnd;
  bool m_monster = false;
  CCardPictures m_pictures;

 private:
  CSurface m_plate;
  bool m_hasPlate = false;
};

}  // namespace duel_screen
