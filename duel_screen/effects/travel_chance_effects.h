// Three group-1 effects of things moving over the board, each waited on by
// the engine for its whole life:
//   CCardTravelEffect  a card's large picture swells in place (16 frames),
//                      then flies half transparent to its destination (8),
//                      upside down when it leaves the far side; effect 10 as
//                      it arrives;
//   CDiceEffect        a die grows from its thrower's side, hops twice
//                      (effect 28 at each landing), rolls on to the board's
//                      centre and shows its result's pips before fading
//                      (128 frames);
//   CCoinEffect        one or three coins tossed in turn from a place to
//                      rest 100 pixels apart in the middle of the board
//                      (effect 29 at each toss), turning five times (heads)
//                      or four and a half (tails); a coin that shows the
//                      called side glints and sparkles.
// Strip cell counts come from the layout's numbers: a count below 1 draws no
// strip. A die result outside 1-6 draws no pips; a coin count other than 3
// tosses one coin. Lifetimes never depend on pictures.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

class CCardTravelEffect : public CDuelEffectTask {
 public:
  CCardTravelEffect(const DuelEffectContext& context, int cardIndex, std::uint16_t from, std::uint16_t to);
  void Update() override { m_t += kStep; }
  void Draw(CImage* target) override;

  // Where the picture is drawn at the counter, its scale (16.16) and
  // rotation (1/512 turn).
  ScreenPoint PictureCentre() const;
  std::int32_t PictureScale() const;
  int Rotation() const { return m_rotation; }

  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kArrival = 192;
  static constexpr int kOpacity = 128;
  static constexpr int kSound = 10;

 private:
  ScreenPoint m_to;
  int m_rotation = 0;
  int m_card = 0;
  CCardPictures m_pictures;
};

class CDiceEffect : public CDuelEffectTask {
 public:
  // "duel/effect/dice.txt": 0/1 the rolling die and its shadow before the
  // first landing, 2/3 and 4/5 the two final rolls with their shadows (strips,
  // cells in the numbers), 6 the face plate, 7-12 the pips of 1-6.
  CDiceEffect(const DuelEffectContext& context, std::uint16_t word, int result);
  void Update() override;
  void Draw(CImage* target) override;

  ScreenPoint GetPosition() const { return m_centre; }
  bool IsUpper() const { return m_upper; }
  // The strip (image) and its cell that the rolling die shows at the counter
  // (-1 for no strip).
  int RollStrip() const;
  int RollCell(int strip) const;
  // The pip picture drawn from t = 448 on (-1 for none).
  int PipsImage() const { return m_result >= 1 && m_result <= 6 ? m_result + 6 : -1; }

  static constexpr std::int32_t kStart = -256;
  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kEnd = 768;
  static constexpr std::int32_t kFirstLanding = 256;
  static constexpr std::int32_t kSecondLanding = 384;
  static constexpr std::int32_t kShown = 448;
  static constexpr ScreenPoint kRest{525, 300};
  static constexpr int kSound = 28;

 private:
  int m_result;
  bool m_upper;
};

class CCoinEffect : public CDuelEffectTask {
 public:
  // "duel/effect/coin.txt": 0 the spinning coin strip (cells 6 and 13 its two
  // faces lying flat), 1 the shadow strip, 2 the landing flash, 3 the coin's
  // mask, 4 the light band, 5 the sparkle strip. Bit i of `results` is coin
  // i's result; a coin whose bit equals `called` glints.
  CCoinEffect(const DuelEffectContext& context, std::uint16_t word, int results, int called, int coins);
  void Update() override;
  void Draw(CImage* target) override;

  int GetCoins() const { return m_coins; }
  // Coin i's resting point and its place at the counter.
  ScreenPoint RestingPoint(int coin) const;
  ScreenPoint CoinPlace(int coin) const;
  // Whether coin i glints (its result is the called side) and does so at the
  // counter.
  bool Glints(int coin) const { return ((m_results >> coin) & 1) == m_called; }
  bool IsGlinting(int coin) const;

  static constexpr std::int32_t kStart = -128;
  static constexpr std::int32_t kStep = 8;
  static constexpr std::int32_t kPerCoin = 128;
  static constexpr int kSound = 29;

 private:
  void DrawCoin(CSurface& target, int coin);
  void DrawGlint(CSurface& target, int coin, ScreenPoint place, int e);

  int m_results;
  int m_called;
  int m_coins;
  CSurface m_glint;
  bool m_hasGlint = false;
};

}  // namespace duel_screen
