/*
 * Draws one lit letter as three layers on one counter: a growing glyph, a letter cut to shape off
 * screen, and a base that drops in. Draw is the clock as well as the painter: it moves m_t on,
 * asks Place for the position, calls DrawBase from t 32 and DrawLetter from t 64, and ends the
 * task once the fade is over. The constructor picks the start and fade times, so that the letters
 * of a win begin one by one but fade together.
 */
#include "duel_screen/effects/tesk_effect.h"

#include <algorithm>
#include <array>

#include "display/table_picture.h"
#include "engine/state/card_word.h"

namespace duel_screen {

namespace {

constexpr int kGlyph = 0;
constexpr int kBase = 1;
constexpr int kLight = 2;
constexpr int kMasks = 3;
constexpr int kTexture = 4;
constexpr int kHandLocation = 11;
// The letters' row in the middle of the screen.
constexpr int kRowStep = 100;
constexpr int kRowY = 300;
// The base's shimmer once it has dropped in.
constexpr std::array<int, 4> kBaseShimmer = {2, 3, 4, 3};

// A layout number of 12040 means 12 cells and an offset of 40.
int StripCells(int number) { return number / 1000; }
int StripOffset(int number) { return number % 1000; }

}  // namespace

CTeskEffect::CTeskEffect(const DuelEffectContext& context, int letter, std::uint16_t word, bool winMode)
    : CDuelEffectTask(context, TASK_GROUP_SCREEN | TASK_GROUP_OVERLAY, kBoardSortKey, "duel/effect/tesk.txt", true),
      m_letter(letter),
      m_win(winMode) {
  PlaceAt(word);
  if (engine::location_word_location(word) == kHandLocation)
    SetSortKey(kHandSortKey + 16 * engine::location_word_index(word));
  // In the win the letters start 18 frames apart (the engine names 0-4).
  const int order = m_win ? std::clamp(letter, 0, kLetters - 1) : 0;
  // Draw adds kStep before it uses the counter, so letter 2 is first drawn at t -144, and its
  // m_last of 496 comes 160 draws later, just as 640 does for letter 0.
  m_t = -72 * order - kStep;
  m_last = m_win ? 640 - 72 * order : 320;
  const Size masks = PictureSize(Picture(kMasks));
  const Size cell{masks.width / kLetters, masks.height};
  m_hasLetterSurface =
      cell.width > 0 && cell.height > 0 && m_letterSurface.Create(cell.width, cell.height, true) == 0;
}

ScreenPoint CTeskEffect::Place() const {
  if (!m_win) return m_centre;
  const int order = std::clamp(m_letter, 0, kLetters - 1);
  const int d = std::clamp(m_t, 64, 256);
  // 19200 is kRowY * 64, so y blends like x: all card place at d 64, all row at d 256.
  return {((256 - d) * m_centre.x + (order + 2) * kRowStep * (d - 64)) / 192,
          ((256 - d) * m_centre.y + kRowY * d - 19200) / 192 + (Cos(8 * m_t - 128) >> 13)};
}

void CTeskEffect::Draw(CImage* target) {
  m_t += kStep;
  if (m_t >= 0 && target != nullptr) {
    const ScreenPoint at = Place();
    // f falls from 256 to 0 over the 64 counts after m_last.
    const int f = m_t > m_last ? 256 - 4 * (m_t - m_last) : 256;
    const int g = std::min(4 * m_t, 256);
    // The glyph above the card, growing, then fading with the rest.
    CImage* glyph = Picture(kGlyph);
    const int glyphNumber = LayoutNumber(kGlyph);
    Rect cell;
    if (StripCellRect(glyph, StripCells(glyphNumber), m_t / 8, &cell)) {
      // Its top at y - (its scaled height) / 2 - its offset.
      DrawCentred(target, glyph, &cell, {at.x, at.y - StripOffset(glyphNumber)}, g, m_t > m_last ? f : g);
    }
    if (CSurface* surface = dynamic_cast<CSurface*>(target); surface != nullptr && m_t >= 64)
      DrawLetter(*surface, at, f);
    if (m_t >= 32) DrawBase(*target, at, f);
  }
  // Tested outside the target check, so the task also ends when it is drawn with no target.
  if (m_t >= m_last + 64) Kill();
}

void CTeskEffect::DrawLetter(CSurface& target, ScreenPoint at, int f) {
  CImage* masks = Picture(kMasks);
  if (!m_hasLetterSurface || masks == nullptr || m_letter < 0 || m_letter >= kLetters) return;
  int w = 0, h = 0;
  m_letterSurface.GetSize(&w, &h);
  // The texture scrolls 4 pixels a frame; the light runs over it.
  m_letterSurface.Clear();
  if (CImage* texture = Picture(kTexture)) {
    const int w4 = PictureSize(texture).width;
    if (w4 > 0) {
      // Two copies keep the scroll free of gaps if the texture is at least as wide as the letter:
      // with w4 100 and t 130 they start at 30 and -70.
      m_letterSurface.Blt(texture, m_t % w4, 0);
      m_letterSurface.Blt(texture, m_t % w4 - w4, 0);
    }
  }
  Rect cell;
  if (StripCellRect(Picture(kLight), StripCells(LayoutNumber(kLight)), m_t / 8, &cell))
    m_letterSurface.DrawOpaque(Picture(kLight), 0, 0, &cell);
  const Rect letter{m_letter * w, 0, (m_letter + 1) * w, h};
  // The mask comes last, so that it cuts both the texture and the light.
  m_letterSurface.AlphaRamp(masks, 0, 255, 0, 255, 0, 0, &letter);

  const int left = at.x - w / 2;
  const int top = at.y - LayoutNumber(kMasks) - h / 2;
  const int u = m_t - 64;
  if (u >= 128) {
    target.Draw(&m_letterSurface, left, top, f);
    return;
  }
  // Row by row, each shifted by a ripple that calms down.
  const int rows = std::min(u * h * 2 / 256, h);
  for (int row = 0; row < rows; ++row) {
    // The swing factor falls from 16 to 1 as u nears 128. These rows ignore f, which is still 256
    // here because no fade starts before t 320.
    const int shift = (Cos(8 * u - 128 + 16 * row) * (16 - u / 8)) >> 16;
    const Rect line{0, row, w, row + 1};
    target.DrawOpaque(&m_letterSurface, left + shift, top + row, &line);
  }
}

void CTeskEffect::DrawBase(CImage& target, ScreenPoint at, int f) {
  CImage* base = Picture(kBase);
  const int number = LayoutNumber(kBase);
  // One step a draw: t 48 gives step 4, cell 1 and a base 4 pixels above its resting place.
  const int step = (m_t - 32) / 4;
  // It drops in over 8 steps, then shimmers.
  const int cellIndex = step < 8 ? (m_t - 32) / 16 : kBaseShimmer[static_cast<std::size_t>((step - 8) % 4)];
  const int drop = step < 8 ? 8 - step : 0;
  Rect cell;
  if (!StripCellRect(base, StripCells(number), cellIndex, &cell)) return;
  DrawCentred(&target, base, &cell, {at.x, at.y + StripOffset(number) - drop}, 256, f);
}

}  // namespace duel_screen
