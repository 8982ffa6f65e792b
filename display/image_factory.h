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

// A new image of the image's size without alpha, holding a copy of its
// pixels; empty when no image can be made.
ImageHandle Clone(CImage& image);
