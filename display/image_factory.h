// Images of the kind that suits the calling thread's screen, and copies.
#pragma once

#include <memory>

#include "display/image.h"

// The shared handle of images. It stands in for the ring-linked handle of the
// platform library and is used only through this name.
using ImageHandle = std::shared_ptr<CImage>;

// A new, empty image for the thread's screen: a CSurface on a display; null
// when the thread has no screen. The caller owns it.
std::unique_ptr<CImage> CreateImage();

// The stage's full-screen layers: the size every one of them has.
inline constexpr int kStageWidth = 800;
inline constexpr int kStageHeight = 600;

// A new stage layer: an 800 x 600 image of the screen's kind without alpha
// that keeps its pixels across a display-mode change, cleared; empty when no
// image can be made (no screen on this thread). The stage and the fades that
// work in its layers both make them here, so either leaves the same layer.
ImageHandle MakeStageLayer();

// A new image of the image's size without alpha, holding a copy of its
// pixels; empty when no image can be made.
ImageHandle Clone(CImage& image);
