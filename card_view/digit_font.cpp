/*
 * Turns integers into cell numbers of a digit strip and blits them from right to left. Characters
 * lists the cells last digit first, and the drawing methods walk that list while x steps left by
 * the spacing, so the right edge stays put however long the number is. Set must have measured a
 * strip before anything shows: without one, the cell drawing returns at once. The font keeps a
 * bare pointer, so the strip has to outlive it.
 */
#include "card_view/digit_font.h"

#include <memory>

#include "blit/polygon/cos_table.h"
#include "display/image.h"
#include "display/table_picture.h"

namespace duel_screen {

namespace {

constexpr const char* kNumberFontList = "duel/font/number.txt";
constexpr int kDigitCells = 10;
constexpr int kOpaque = 256;
// A number has at most 10 digits and a sign.
constexpr int kMostCharacters = 11;

}  // namespace

CNumberFontTable::CNumberFontTable() : m_hold(kNumberFontList, {.magentaKey = true}) {}

int CNumberFontTable::HolderCount() { return CSharedLayoutHold::Holders(kNumberFontList); }

void CDigitFont::Set(CImage* strip, int cells) {
  m_strip = strip;
  // The fallback also keeps the divisor below above zero. Width left over by that division is not
  // drawn: 125 pixels in 12 cells give 10 each and 5 unused.
  m_cells = cells > 0 ? cells : kDigitCells;
  int w = 0, h = 0;
  if (strip != nullptr) strip->GetSize(&w, &h);
  m_cellWidth = w / m_cells;
  m_height = h;
}

void CDigitFont::SetFromTable(CImageTableBase& table, int entry) { Set(TablePicture(table, entry), table.GetValue(entry)); }

int CDigitFont::Characters(int value, bool showPlus, int* cells) const {
  // The magnitude as unsigned, so the most negative int has its digits too.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  int n = 0;
  // Runs at least once, so 0 still yields one digit; 1205 gives 5, 0, 2, 1.
  do {
    cells[n++] = static_cast<int>(magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (HasSign() && (value < 0 || showPlus)) cells[n++] = value < 0 ? kMinusCell : kPlusCell;
  return n;
}

int CDigitFont::GetNumberWidth(int value, bool withSign, int spacing) const {
  int cells[kMostCharacters];
  const int digits = Characters(value, false, cells);
  return (digits + (withSign && HasSign() ? 1 : 0)) * Spacing(spacing);
}

void CDigitFont::DrawCellAlpha(CImage* target, int x, int y, int cell, int alpha, int spacing) const {
  if (target == nullptr || m_strip == nullptr || cell < 0 || cell >= m_cells) return;
  const Rect source{cell * m_cellWidth, 0, (cell + 1) * m_cellWidth, m_height};
  const int left = x - Spacing(spacing);
  if (alpha >= kOpaque) {
    target->BltKeyed(m_strip, left, y, &source);
  } else {
    target->BltAlphaKeyed(m_strip, left, y, alpha, &source);
  }
}

void CDigitFont::DrawCell(CImage* target, int x, int y, int cell, int spacing) const {
  DrawCellAlpha(target, x, y, cell, kOpaque, spacing);
}

int CDigitFont::DrawRightAlpha(CImage* target, int x, int y, int value, int alpha, bool showPlus,
                               int spacing) const {
  int cells[kMostCharacters];
  const int n = Characters(value, showPlus, cells);
  const int step = Spacing(spacing);
  for (int i = 0; i < n; ++i) {
    DrawCellAlpha(target, x, y, cells[i], alpha, spacing);
    x -= step;
  }
  return x;
}

int CDigitFont::DrawRight(CImage* target, int x, int y, int value, bool showPlus, int spacing) const {
  return DrawRightAlpha(target, x, y, value, kOpaque, showPlus, spacing);
}

void CDigitFont::DrawCentered(CImage* target, int x, int y, int value, bool showPlus, int spacing) const {
  const int width = GetNumberWidth(value, showPlus || value < 0, spacing);
  DrawRight(target, x + width / 2, y - m_height / 2, value, showPlus, spacing);
}

void CDigitFont::DrawPop(CImage* target, int x, int y, int value, int phase, bool showPlus, int spacing) const {
  if (phase <= 0) return;
  if (phase > 255) {
    DrawRight(target, x, y, value, showPlus, spacing);
    return;
  }
  BuildCosTable();
  int cells[kMostCharacters];
  const int n = Characters(value, showPlus, cells);
  // Spreads the starts over at most 64 phases: three characters start at 0, 32 and 64. Each moves
  // for 192 phases, so the last one settles by 256, where the plain drawing takes over.
  const int lag = n > 1 ? 64 / (n - 1) : 0;
  const int step = Spacing(spacing);
  for (int i = 0; i < n; ++i, x -= step) {
    const int q = phase - i * lag;
    if (q < 0) continue;
    int top = y;
    if (q < 128) {
      // The cosine peaks at angle 0, so at q 64 the character is one full height up, and near q 0
      // and 128 it is back at y.
      top = y - static_cast<int>((static_cast<std::int64_t>(m_height) * CosOfAngle(2 * q - 128)) >> 16);
    } else if (q < 192) {
      // The second hop peaks at q 160, where 4 * 160 - 128 is 512, a whole turn; from 192 on the
      // character rests at y.
      top = y - static_cast<int>((static_cast<std::int64_t>(m_height / 4) * CosOfAngle(4 * q - 128)) >> 16);
    }
    DrawCell(target, x, top, cells[i], spacing);
  }
}

}  // namespace duel_screen
