// Colour references to native pixel values and back, through the pixel
// traits of each format.
#pragma once

#include <cstdint>

#include "blit/core/pixel_format.h"

// Colour reference to native pixel value: alpha and pad bits 0; PF_PAL8 keeps
// the value; -1 stays -1; any other code gives -1.
std::int32_t ColorToNative(std::int32_t format, ColorRef color);

// Native pixel value to colour reference, the dropped low bits left 0;
// PF_PAL8 and every unrecognised code give 0.
ColorRef NativeToColor(std::int32_t format, std::uint32_t native);
