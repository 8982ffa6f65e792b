// The duel screen's card detail window: the card info panel in the screen's
// left column, over its own background ("duel/detail/detail.txt": 0 the
// column with the large card's place at (2, 74), 1 the status line's plate,
// 2 the scroll bar's strip), with the shown card's large picture painted
// into the background and a vertical scroll bar beside the text.
#pragma once

#include "card_view/card_info_panel.h"
#include "display/kept_backdrop.h"
#include "platform/files/image_table.h"
#include "shell/widgets/list_widget.h"

namespace duel_screen {

// The detail text's scroll bar, drawn from one strip 48 pixels wide: column
// 0-15 the bar while disabled (full height); column 16-31 the arrows (top
// and bottom cells) and the thumb (the cell below the top arrow); column
// 32-47 the arrows while held. The strip is the track plus two arrows high.
class CDetailScrollBar : public CListWidget {
 public:
  static constexpr int kCell = 16;
  static constexpr std::int32_t kPageStep = 19;
  static constexpr int kX = 186;
  static constexpr int kY = 364;

  // Geometry from the strip (null: no track); disabled.
  void Init(CImage* strip);
  int Draw(CImage* target) override;

 private:
  CImage* m_strip = nullptr;
};

class CCardDetailWindow : public CCardInfoPanel {
 public:
  enum Entry : int { kBackground = 0, kStatusBack = 1, kScrollStrip = 2 };
  static constexpr int kPictureX = 2;
  static constexpr int kPictureY = 74;

  CCardDetailWindow();

  // The panel's update; a newly requested card's large picture is painted
  // into the background at once (and kept across display restores).
  void Update() override;
  void DrawBackground(CImage* target) override;
  // Whether the background is there, which covers the column left of the
  // board.
  bool HasBackground();
  // The background is drawn through the screen's backdrop (none: whole).
  void SetBackdrop(CKeptBackdrop* backdrop) { m_backdrop = backdrop; }
  void DrawStatusBack(CImage* target, int y) override;

  CDetailScrollBar& Bar() { return m_bar; }
  CLocalizedImageTable& Images() { return m_images; }

 private:
  CKeptBackdrop* m_backdrop = nullptr;
  CLocalizedImageTable m_images;
  CDetailScrollBar m_bar;
};

}  // namespace duel_screen
