// The deck screens' scroll bar: the trunk list's, the card detail's and the
// file selector's. Its layout holds 0 the thumb and 2 and 3 the arrows held
// down; the bar's groove and its resting arrows are painted in the picture
// under it. The arrows are as long as picture 2 is tall, the thumb as long as
// picture 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/files/image_table.h"
#include "shell/widgets/list_widget.h"

class CDeckScrollBar : public CListWidget {
 public:
  enum Picture : int { kThumb = 0, kFirstArrowPressed = 2, kLastArrowPressed = 3 };

  CDeckScrollBar() = default;
  ~CDeckScrollBar() override;

  // Loads "Vask/y/" + the layout and takes the arrow and thumb lengths from
  // its pictures; vertical.
  void Setup(std::string_view layout, std::int32_t trackLength, std::int32_t pageStep);
  // At the bar's place.
  int Draw(CImage* target) override;
  // While the bar is enabled: the held arrow and the thumb, the bar's top at
  // (x, y). An empty range keeps the thumb at the top of its track.
  void DrawAt(CImage* target, int x, int y);

  CLocalizedImageTable& Images() { return m_images; }

 private:
  CLocalizedImageTable m_images;
};
