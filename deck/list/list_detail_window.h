// The card list's detail window: a frame on the left of the card list screen
// with the chosen card's large picture painted into it and the card's text
// below, in a scrolling area with a bar of its own pictures. The frame's
// layout is "list/list_detail.txt": entry 0 the frame (its number the
// picture's place), 1 and 2 the text rectangle's corners, 3 the ATK/DEF plate
// (its number the plate's x), 4 the bar's layout name under "list/" (its
// number the bar's place).
#pragma once

#include <cstdint>
#include <string_view>

#include "card_view/card_info_panel.h"
#include "platform/files/image_table.h"
#include "shell/widgets/list_widget.h"

// The bar's geometry as entry 0 of its layout packs it: bar width x 10^7 +
// arrow length x 10^5 + thumb length x 1000 + track length.
struct DetailBarGeometry {
  std::int32_t barWidth = 0;
  std::int32_t arrowLength = 0;
  std::int32_t thumbLength = 0;
  std::int32_t trackLength = 0;
};
DetailBarGeometry UnpackDetailBarGeometry(std::int32_t packed);

// The detail window's vertical scroll bar, drawn from alpha pictures: 0 the
// track; 1-3 the thumb, 4-6 the first arrow, 7-9 the last arrow, each idle,
// under the pointer, held. Only its pictures' opaque pixels take the pointer.
class CDetailScrollList : public CListWidget {
 public:
  static constexpr std::int32_t kPageStep = 19;
  // How far the thumb leans right at the top of its range.
  static constexpr int kThumbLean = 8;

  enum Picture : int { kTrack = 0, kThumb = 1, kFirstArrow = 4, kLastArrow = 7 };

  // Loads "Vask/y/" + the layout (a path under it), takes the geometry from
  // its entry 0; page step 19; vertical.
  void Setup(std::string_view layout);
  int Draw(CImage* target) override;
  std::int32_t HitTestScrollBar() override;

  // The thumb's place relative to the bar's position while it is not
  // dragged; the top of the track for an empty range.
  void ThumbPlace(int* dx, int* dy) const;
  CLocalizedImageTable& Images() { return m_images; }

 private:
  // The picture of a part: idle, +1 under the pointer, +2 held.
  int PartPicture(int first, std::int32_t part) const;
  void DrawPart(CImage* target, int picture, int x, int y);

  CLocalizedImageTable m_images;
};

class CListDetailWindow : public duel_screen::CCardInfoPanel {
 public:
  enum Entry : int { kFrame = 0, kTextCorner1 = 1, kTextCorner2 = 2, kStatsPlate = 3, kBar = 4 };

  CListDetailWindow();
  // The same window on another frame layout of the same entries, with the
  // bar of `barLayout` (a path under "Vask/y/") when its entry 4 names none.
  CListDetailWindow(std::string_view layout, std::string_view barLayout);

  // The panel's update; when the requested card is not the one shown, its
  // large picture is painted into the frame at once.
  void Update() override;
  void DrawBackground(CImage* target) override;
  void DrawStatusBack(CImage* target, int y) override;

  CDetailScrollList& Bar() { return m_bar; }
  CLocalizedImageTable& Images() { return m_images; }
  // The card whose picture is in the frame (-1 none yet).
  int GetPaintedCard() const { return m_painted; }

 private:
  void PaintPicture(int card);

  CLocalizedImageTable m_images;
  CDetailScrollList m_bar;
  int m_painted = -1;
};
