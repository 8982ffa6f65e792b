// The picture behind a slot of an image table, as an image the display
// draws: the display's pictures are both table images and images.
#pragma once

#include "display/image.h"
#include "platform/files/image_table.h"

// Null for no such slot, no image factory, or a picture that did not load.
inline CImage* TablePicture(CImageTableBase& table, int slot) {
  auto* image = dynamic_cast<CImage*>(table.GetImage(slot));
  if (image == nullptr) return nullptr;
  int w = 0, h = 0;
  image->GetSize(&w, &h);
  return w > 0 && h > 0 ? image : nullptr;
}

// A cell of a strip of `cells` equal cells side by side: `cell` taken
// modulo the count. False (and no rectangle) for no strip, a count below 1 or
// cells narrower than a pixel: such a strip draws nothing.
inline bool StripCellRect(CImage* strip, int cells, int cell, Rect* source) {
  if (strip == nullptr || cells < 1) return false;
  int w = 0, h = 0;
  strip->GetSize(&w, &h);
  const int cw = w / cells;
  if (cw <= 0 || h <= 0) return false;
  const int at = ((cell % cells) + cells) % cells;
  *source = Rect{at * cw, 0, (at + 1) * cw, h};
  return true;
}

// A picture's size; {0, 0} for none.
inline Size PictureSize(CImage* image) {
  Size size;
  if (image != nullptr) image->GetSize(&size.width, &size.height);
  return size;
}
