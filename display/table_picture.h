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

// A picture's size; {0, 0} for none.
inline Size PictureSize(CImage* image) {
  Size size;
  if (image != nullptr) image->GetSize(&size.width, &size.height);
  return size;
}
