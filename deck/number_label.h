// The small number display of the deck screens: counters, ATK and DEF, levels,
// the icons of attributes, types and kinds, the sort-key label and the swap
// counter. Every label draws from one image of the shared number font: the
// image is cut into equal cells, cells 0-9 being the digits and cell 10 the
// blank, and the icon strips use the same cells as icon numbers.
//
// A label is a screen task. In button mode it is a clickable cell drawn
// straight from the font (the sort-key label); otherwise it renders its value
// into its own surface when the value changes (and again when a mode change
// rebuilt the surface empty) and draws that keyed, at its place or
// scaled around its centre.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "blit/core/geometry.h"
#include "display/surface.h"
#include "platform/files/image_table.h"
#include "shell/core/task.h"
#include "shell/input/game_mouse.h"

class CImage;

// The blank cell of every strip, drawn for a space and for index -1.
inline constexpr int kNumberBlankCell = 10;

class CNumberLabel : public CTask {
 public:
  // The first living label makes the shared number font, which the last one
  // deletes.
  CNumberLabel();
  ~CNumberLabel() override;

  // Cell height = the image's height; cell width = the given width, or the
  // image's width / 11 when 0.
  void SetFontImage(int image, int cellWidth);
  // Renders the value formatted by a printf-style format: a digit takes its
  // own cell, a space the blank, any other character cell 0. Nothing when
  // the value is the one shown or the format is empty.
  void SetText(const char* format, int value);
  // Renders one cell (-1: the blank); in button mode only stores it.
  void SetDigit(int index);
  // Cell `index` of the font image (-1: the blank).
  Rect GetCellRect(int index) const;

  // Button mode with clicks on: hover over an opaque pixel of the cell, press
  // and release of the left button both over it make a click.
  void Update() override;
  void Draw(CImage* target) override;

  void SetPosition(int x, int y) {
    m_x = x;
    m_y = y;
  }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetValue() const { return m_value; }
  int GetFontImage() const { return m_fontImage; }
  int GetCellWidth() const { return m_cellWidth; }
  int GetCellHeight() const { return m_cellHeight; }
  void SetShown(bool shown) { m_shown = shown; }
  bool IsShown() const { return m_shown; }
  void SetScaledSize(int w, int h) { m_scaledSize = Size{w, h}; }
  void SetScaledOffset(int dx, int dy) { m_scaledOffset = Point{dx, dy}; }
  void SetScaled(bool scaled) { m_scaled = scaled; }
  void SetButtonMode(bool on) { m_buttonMode = on; }
  void SetPressedCellStep(int step) { m_pressedCellStep = step; }
  void SetClicksEnabled(bool on) { m_clicksEnabled = on; }
  bool IsHovered() const { return m_hovered; }
  bool IsPressed() const { return m_pressed; }
  bool IsReleasedThisFrame() const { return m_released; }
  bool IsClicked() const { return m_clicked; }
  // Whether the label has a rendered picture to draw (not in button mode).
  bool HasPicture() const { return m_hasPicture; }
  // The rendered picture, rendered again first when a mode change lost it.
  CSurface& GetSurface();

 private:
  // The font image; null when the shared table has no such picture.
  CImage* FontPicture() const;
  // The cell's rectangle, when it lies inside the font image.
  bool CellInside(int index, Rect* cell) const;
  void DrawPicture(CImage* target, CImage* source, int x, int y, const Rect* sourceRect,
                   const Size* size);

  // What the surface shows, so that it can be rendered again after a mode
  // change rebuilt it empty.
  enum class Rendered { kNothing, kText, kDigit };
  void RenderText();
  void RenderDigit();
  void RenderAgainIfLost();

  CRedrawnSurface m_surface;
  Rendered m_rendered = Rendered::kNothing;
  std::string m_textFormat;
  bool m_hasPicture = false;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  int m_fontImage = 0;
  int m_lastImage = -1;
  int m_x = 0;
  int m_y = 0;
  int m_value = -1;
  bool m_shown = true;
  Size m_scaledSize{65536, 65536};
  Point m_scaledOffset{0, 0};
  bool m_buttonMode = false;
  bool m_pressed = false;
  bool m_released = false;
  bool m_clicked = false;
  int m_pressedCellStep = 0;
  bool m_hovered = false;
  CGameMouse* m_pointer;
  bool m_scaled = false;
  bool m_clicksEnabled = true;
};

// The shared number font while any label lives; null otherwise.
CImageTable* NumberFontTable();
// (Re)loads "Vask/y/" + the layout into the shared table, then gives the
// label image 0 with cells of a 11th of its width.
void LoadNumberFont(CNumberLabel& label, std::string_view layoutName);
