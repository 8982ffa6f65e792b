// SVG pictures rendered by the SVG library over its 2D graphics library: the
// gradients, shapes, filters and text of the art come from there; the
// generator only hands over the document and takes the pixels.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/gen_assets/rgba_image.h"

// Renders the document at its own size (the root's width and height in
// pixels, rounded up). `label` names the source in messages ("file:line: ...").
// Nothing and a message when the document does not parse or has no size.
std::optional<RgbaImage> RenderSvg(std::string_view svg, std::string_view label, std::string* error);

// A rectangle in a document's pixels, right and bottom exclusive.
struct SvgBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  double Width() const { return right - left; }
  double Height() const { return bottom - top; }
};

// Where an element lands in its document, with every inherited style and
// transform: its ink (strokes included) and its outline (the shape's own
// geometry, strokes left out). An element that draws nothing has empty ones.
struct ElementGeometry {
  SvgBox ink;
  SvgBox outline;
};

// A document's size in pixels and the geometry of the elements asked for,
// in the order of `ids`. Nothing and a message when the document does not
// parse or an id names no element.
struct DocumentGeometry {
  int width = 0;
  int height = 0;
  std::vector<ElementGeometry> elements;
};
std::optional<DocumentGeometry> MeasureElements(std::string_view svg, const std::vector<std::string>& ids,
                                                std::string_view label, std::string* error);

// Writes the picture as a PNG file (host path): the contact sheet's form.
bool WritePng(const RgbaImage& image, const std::string& hostPath);
