#include "display/image_factory.h"

#include "display/display.h"
#include "display/surface.h"

std::unique_ptr<CImage> CreateImage() {
  switch (GetThreadRenderKind()) {
    case RENDER_KIND_DISPLAY: return std::make_unique<CSurface>();
    default: return nullptr;  // a software canvas is never registered
  }
}

ImageHandle Clone(CImage& image) {
  std::unique_ptr<CImage> copy = CreateImage();
  if (!copy) return nullptr;
  int w = 0, h = 0;
  image.GetSize(&w, &h);
  copy->Create(w, h, false);
  copy->Blt(&image, 0, 0);
  return ImageHandle(std::move(copy));
}
