/*
 * Turns pixel-format codes into constant strings, for instance for test failure messages.
 */
#include "blit/core/pixel_format.h"

const char* PixelFormatName(std::int32_t f) {
  switch (f) {
    case PF_NONE: return "NONE";
    case PF_PAL8: return "PAL8";
    case PF_RGB565: return "RGB565";
    case PF_RGB555: return "RGB555";
    case PF_RGB888: return "RGB888";
    case PF_BGR888: return "BGR888";
    case PF_XRGB8888: return "XRGB8888";
    case PF_XBGR8888: return "XBGR8888";
    case PF_RGB565A4: return "RGB565A4";
    case PF_RGB555A4: return "RGB555A4";
    case PF_ARGB8888: return "ARGB8888";
    case PF_ABGR8888: return "ABGR8888";
    // PF_NO_SURFACE, PF_UNRECOGNISED and the unused code 9 also end here, so the result is never
    // null.
    default: return "UNRECOGNISED";
  }
}
