// The special win of the five pieces, full screen over the closed curtain
// (task group 2), after the five hand cards have risen out of the hand:
//   1 (t 0-315)     five seals drop onto a circle, one every 16 frames
//                   (effects 19-23);
//   2 (316-443)     the seals are wiped away from the top, sparks leaping off
//                   the wipe line, showing the five cards (effect 24);
//   3 (444-507)     the cards stand;
//   4 (508-571)     they grow and fade (effect 25);
//   5 (572-643)     the warden assembles: arms, breastplate, and the head
//                   pulsing as it grows (effect 26);
//   6 (644-835)     it blinks, its runes alight every other 8 steps;
//   7 (836-1027)    it rises winged and the view rushes into its crown
//                   (effect 27);
//   8 (1028-1059)   the picture folds into a horizontal line;
//   9 (from 1060)   the dark board; the engine goes on (busy 265 frames from
//                   the closed curtain), the task two frames later.
// The curtain stays closed: the duel end draws over its picture, which the
// animation leaves in stage layer 2; layer 1 holds the figure while it blinks
// and zooms.
//
// "duel/ormath/ormath.txt": 0 the seal (number modulo 1000: the rows at its
// top and bottom that make no sparks), 1 the spark strip (number: its
// frames), 2-11 the figure's parts placed by their numbers X x 1000 + Y
// (a single part centred on (400 + X, Y); the pairs 4/5, 7/8, 10/11 by the
// first's number on (400 - X, Y) and (400 + X, Y)); 6-8 are 3-5 alight.
#pragma once

#include <array>
#include <cstdint>

#include "card_view/card_pictures.h"
#include "duel_screen/effects/effect_task.h"
#include "engine/cards/card_names.h"
#include "shell/core/task.h"

namespace duel_screen {

// "Ormath" names the special win of the five pieces (engine::kPieceCards in
// one hand).
class COrmathEffect : public CDuelEffectTask {
 public:
  // The card numbers of the five pieces in drawing order.
  static constexpr std::array<engine::CardNumber, 5> kPieceNumbers = {engine::card::kNormalPsion300, engine::card::kNormalMachine300,
                                                      engine::card::kNormalKnight800, engine::card::kNormalTidal300,
                                                      engine::card::kNormalPsion1200};
  static constexpr std::int32_t kStart = -4;
  static constexpr std::int32_t kStep = 4;
  static constexpr std::int32_t kBusyEnd = 1060;
  static constexpr int kFirstSealSound = 19;

  // The phases' first counts (phase n + 1 starts at kPhaseStart[n]).
  static constexpr std::array<std::int32_t, 9> kPhaseStart = {0, 316, 444, 508, 572, 644, 836, 1028, 1060};

  explicit COrmathEffect(const DuelEffectContext& context);
  bool IsBusy() const override { return IsAlive() && m_busy; }
  void Update() override { m_t += kStep; }
  void Draw(CImage* target) override;

  // Piece k's place on the circle of radius 200 around the screen's centre.
  static ScreenPoint PiecePlace(int k);
  // The phase (1-9) of a count; 0 before the first draw.
  static int PhaseOf(std::int32_t t);
  // Where a figure part is centred: a single part on (400 + X, Y), the
  // second of a pair on (400 + X, Y) and the first on (400 - X, Y), with
  // the number X x 1000 + Y of the part (or of the pair's first).
  ScreenPoint PartPlace(int part) const;
  // The same from a number: the first of a pair is mirrored to the left.
  static ScreenPoint PlaceByNumber(std::int32_t number, bool pairFirst);
  // Piece k's seal's opacity at a count (it lands once it reaches 255).
  static int SealAlpha(int k, std::int32_t t);
  // Whether the wipe line at a row of the seal makes sparks.
  static bool SparksAtRow(int row, int margin, int sealHeight) { return margin < row && row < sealHeight - margin; }
  const CTaskList& GetSparks() const { return m_sparks; }
  int GetSparkMargin() const;

 private:
  void DrawSeals(CImage* target);
  void DrawWipe(CImage* target, int u);
  void DrawPieces(CImage* target, int u, bool fading);
  void DrawAssembly(CImage* target, int u);
  void DrawBlink(CImage* target, int u);
  void DrawZoom(CImage* target, int u);
  // A part drawn centred on its place, lowered by `drop`, with an alpha
  // (256: opaque) and scaled by scale / 256.
  void DrawPart(CImage* target, int part, int alpha, int drop = 0, int scale = 256);
  CImage* PieceLarge(int k);
  CImage* Layer(int index);

  bool m_busy = true;
  std::array<CCardPictures, 5> m_pieces;
  CTaskList m_sparks;
};

}  // namespace duel_screen
