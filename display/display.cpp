#include "display/display.h"

#include "display/surface.h"

CDisplay::CDisplay() : m_tableImages([]() -> CTableImage* { return new CSurface; }) {}
