/*
 * Chooses an image's concrete type from the calling thread's render kind, and builds copies and
 * stage layers on that choice, so both come back empty where CreateImage gives null.
 */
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

ImageHandle MakeStageLayer() {
  std::unique_ptr<CImage> image = CreateImage();
  if (!image) return nullptr;
  // The kind is tested first because static_cast does not check that the object really is a
  // CSurface.
  if (image->GetKind() == IMAGE_KIND_SURFACE) static_cast<CSurface*>(image.get())->SetKeepContents(true);
  if (image->Create(kStageWidth, kStageHeight, false) != 0) return nullptr;
  return ImageHandle(std::move(image));
}
