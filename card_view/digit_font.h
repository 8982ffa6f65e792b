// Numbers drawn from a digit strip: a picture of equal cells, 0-9 first, then
// (in strips of 12 or more cells) a plus and a minus; the ATK and DEF strips
// have a separator in cell 10. The screen's number fonts live in one table,
// "duel/font/number.txt", shared by every holder while any exists; each
// entry's number is its cell count.
#pragma once

#include "card_view/shared_layout.h"
#include "platform/files/image_table.h"

class CImage;

namespace duel_screen {

// The number font table's entries.
enum NumberFont : int {
  kFontPile = 0,
  kFontStatEqual = 1,
  kFontStatAbove = 2,
  kFontStatBelow = 3,
  kFontLoss = 6,
  kFontGain = 7,
  kFontCounter = 8,
};

// A hold on the shared number font table: the first holder loads it, the last
// deletes it.
class CNumberFontTable {
 public:
  CNumberFontTable();

  CLocalizedImageTable& Table() { return m_hold.Table(); }
  static int HolderCount();

 private:
  CSharedLayoutHold m_hold;
};

class CDigitFont {
 public:
  static constexpr int kPlusCell = 10;
  static constexpr int kMinusCell = 11;
  static constexpr int kSeparatorCell = 10;

  CDigitFont() = default;
  // A strip of `cells` cells; 0 or fewer cells are taken as 10.
  CDigitFont(CImage* strip, int cells) { Set(strip, cells); }
  void Set(CImage* strip, int cells);
  // The picture and cell count of a table entry.
  void SetFromTable(CImageTableBase& table, int entry);

  bool HasPicture() const { return m_strip != nullptr; }
  int GetCells() const { return m_cells; }
  int GetHeight() const { return m_height; }
  int GetCellWidth() const { return m_cellWidth; }
  // Digits x spacing, plus one spacing for the sign when asked for and the
  // strip has a sign (spacing 0: the cell width).
  int GetNumberWidth(int value, bool withSign, int spacing) const;

  // One cell, keyed, its left edge at x - spacing (so it ends at x when the
  // spacing is the cell width); the alpha form blends below 256.
  void DrawCell(CImage* target, int x, int y, int cell, int spacing) const;
  void DrawCellAlpha(CImage* target, int x, int y, int cell, int alpha, int spacing) const;
  // The digits of |value| leftward from x, then the sign (minus for a
  // negative value, plus when asked for) in strips that have one; the left x
  // of what was drawn.
  int DrawRight(CImage* target, int x, int y, int value, bool showPlus, int spacing) const;
  int DrawRightAlpha(CImage* target, int x, int y, int value, int alpha, bool showPlus, int spacing) const;
  // DrawRight centred on (x, y).
  void DrawCentered(CImage* target, int x, int y, int value, bool showPlus, int spacing) const;
  // The characters hop in one after another as the phase rises (0-255);
  // nothing at phase 0 or below, DrawRight above 255.
  void DrawPop(CImage* target, int x, int y, int value, int phase, bool showPlus, int spacing) const;

 private:
  bool HasSign() const { return m_cells > 11; }
  int Spacing(int spacing) const { return spacing != 0 ? spacing : m_cellWidth; }
  // The cells of a number, last digit first; how many.
  int Characters(int value, bool showPlus, int* cells) const;

  CImage* m_strip = nullptr;
  int m_cells = 10;
  int m_cellWidth = 0;
  int m_height = 0;
};

}  // namespace duel_screen
