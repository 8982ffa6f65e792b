// SVG pictures rendered by the SVG library over its 2D graphics library: the
// gradients, shapes, filters and text of the art come from there; the
// generator only hands over the document and takes the pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/gen_assets/rgba_image.h"

// Renders the document at its own size (the root's width and height in
// pixels, rounded up). `label` names the source in messages ("file:line: ...").
// Nothing and a message when the document does not parse or has no size.
std::optional<RgbaImage> RenderSvg(std::string_view svg, std::string_view label, std::string* error);

// The width of the ink of the element with this id, in the document's pixels
// (0 for an element that draws nothing). Nothing and a message when the
// document does not parse or has no such element.
std::optional<double> MeasureInkWidth(std::string_view svg, std::string_view id, std::string_view label,
                                      std::string* error);

// Writes the picture as a PNG file (host path): the contact sheet's form.
bool WritePng(const RgbaImage& image, const std::string& hostPath);
