// A letter card lights its letter over its spell zone: a turning glyph grows
// above the card, the letter comes in row by row with a calming ripple (a
// scrolling texture and a light through the letter's shape), and a base
// drops in under it. At the special win by the five letter cards, one task
// per letter starts 18 frames after the one before; the letters glide into
// a row in the middle of the screen, (200 + 100 k, 300), and bob there over
// the closed curtain (group mask 3: the task also runs while the curtain is
// closed). The counter advances in the draw.
#pragma once

#include <cstdint>

#include "display/surface.h"
#include "duel_screen/effects/effect_task.h"

namespace duel_screen {

// "Tesk" names the special win of the satchel (1528) and its four sealed
// letters (1541-1544): each of the five cards lights a letter.
class CTeskEffect : public CDuelEffectTask {
 public:
  // "duel/effect/tesk.txt": 0 the glyph, 1 the base, 2 the light over the
  // letter (strips; numbers cells x 1000 + the picture's vertical offset:
  // the glyph's above the card's place, the base's below), 3 the five letter
  // masks side by side (its number how far the letter's centre stands above
  // the place), 4 the letter's texture. A letter index outside 0-4 draws no
  // letter.
  CTeskEffect(const DuelEffectContext& context, int letter, std::uint16_t word, bool winMode);
  bool IsBusy() const override { return IsAlive() && m_t <= m_last + 64; }
  void Draw(CImage* target) override;

  int GetLetter() const { return m_letter; }
  bool IsWinMode() const { return m_win; }
  // Where the letter stands at the counter.
  ScreenPoint Place() const;

  static constexpr std::int32_t kStep = 4;
  static constexpr std::int32_t kHandSortKey = 513;
  static constexpr std::int32_t kBoardSortKey = 288;
  static constexpr int kLetters = 5;

 private:
  void DrawLetter(CSurface& target, ScreenPoint at, int f);
  void DrawBase(CImage& target, ScreenPoint at, int f);

  int m_letter;
  bool m_win;
  // The counter at which the letter starts to fade: U.
  std::int32_t m_last;
  CSurface m_letterSurface;
  bool m_hasLetterSurface = false;
};

}  // namespace duel_screen
