/*
 * Draws SVG documents into pictures, measures their elements and saves pictures as PNG, by way of
 * librsvg and cairo. RenderSvg and MeasureElements share the same parsing and size rules and use a
 * viewport of the same whole-pixel size, so measured boxes are in the pixel coordinates of the
 * drawn picture. Pictures hold straight colour while cairo works with premultiplied colour, so
 * RenderSvg converts after drawing and WritePng converts back before saving. Failure shows in the
 * return value; WritePng alone gives no message with it.
 */
#include "tools/gen_assets/svg_render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <memory>
#include <regex>

namespace {

// These deleters let the unique_ptr aliases below give back the libraries' objects on every early
// return.
struct HandleUnref {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
struct SurfaceUnref {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextUnref {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleUnref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceUnref>;
using Context = std::unique_ptr<cairo_t, ContextUnref>;

// "label:LINE: message" when the library's message names a line, else
// "label: message".
std::string Describe(std::string_view label, GError* gerror) {
  // Takes over the error: the message is copied first, because g_error_free releases its text.
  std::string message = gerror != nullptr ? gerror->message : "unknown failure";
  if (gerror != nullptr) g_error_free(gerror);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  std::smatch line;
  // Static, so the pattern is compiled once. The match points into message, which must not change
  // between the search and its use.
  static const std::regex kLine("on line ([0-9]+)");
  if (std::regex_search(message, line, kLine)) return std::string(label) + ":" + line[1].str() + ": " + message;
  return std::string(label) + ": " + message;
}

Handle Parse(std::string_view svg, std::string_view label, std::string* error) {
  GError* gerror = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
  if (handle == nullptr) {
    *error = Describe(label, gerror);
    return nullptr;
  }
  return Handle(handle);
}

bool PixelSize(RsvgHandle* handle, std::string_view label, int* w, int* h, std::string* error) {
  gdouble width = 0;
  gdouble height = 0;
  // The limits apply before rounding up, so a width of 0.5 is refused and one of 100.2 becomes
  // 101; the results lie between 1 and 16384.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) || width < 1 || height < 1 ||
      width > 16384 || height > 16384) {
    *error = std::string(label) + ": the svg element needs a width and a height in pixels (1 to 16384)";
    return false;
  }
  *w = static_cast<int>(std::ceil(width));
  *h = static_cast<int>(std::ceil(height));
  return true;
}

std::uint32_t Unpremultiply(std::uint32_t premultiplied) {
  const std::uint32_t a = AlphaOf(premultiplied);
  // Without alpha there is no colour to recover, and the division below would be by zero.
  if (a == 0) return 0;
  if (a == 255) return premultiplied;
  // Adding half of the alpha rounds to the nearest value: channel 64 at alpha 128 gives (16320 +
  // 64) / 128 = 128. The cap keeps a channel larger than its alpha from spilling into the next
  // one.
  auto channel = [a](std::uint32_t c) { return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a); };
  return Argb(a, channel((premultiplied >> 16) & 0xFF), channel((premultiplied >> 8) & 0xFF),
              channel(premultiplied & 0xFF));
}

}  // namespace

std::optional<RgbaImage> RenderSvg(std::string_view svg, std::string_view label, std::string* error) {
  Handle handle = Parse(svg, label, error);
  if (!handle) return std::nullopt;
  int w = 0;
  int h = 0;
  if (!PixelSize(handle.get(), label, &w, &h, error)) return std::nullopt;
  // The library draws straight into the picture's words (premultiplied
  // 0xAARRGGBB, the layout of its ARGB32 surfaces), which are then made
  // straight in place.
  RgbaImage image(w, h);
  // The surface borrows the picture's memory and does not own it, so it must be gone before the
  // picture is handed out. A stride of w * 4 means rows without padding, as the picture stores
  // them.
  Surface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, w, h, w * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    *error = std::string(label) + ": cannot draw " + std::to_string(w) + "x" + std::to_string(h) + " pixels";
    return std::nullopt;
  }
  Context context(cairo_create(surface.get()));
  const RsvgRectangle viewport{0, 0, static_cast<double>(w), static_cast<double>(h)};
  GError* gerror = nullptr;
  if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &gerror)) {
    *error = Describe(label, gerror);
    return std::nullopt;
  }
  // The context holds a reference to the surface, so both are released here to finish the drawing
  // before the loop reads and rewrites the same memory.
  context.reset();
  surface.reset();
  for (std::uint32_t& pixel : image.pixels) pixel = Unpremultiply(pixel);
  return image;
}

std::optional<DocumentGeometry> MeasureElements(std::string_view svg, const std::vector<std::string>& ids,
                                                std::string_view label, std::string* error) {
  Handle handle = Parse(svg, label, error);
  if (!handle) return std::nullopt;
  DocumentGeometry geometry;
  if (!PixelSize(handle.get(), label, &geometry.width, &geometry.height, error)) return std::nullopt;
  const RsvgRectangle viewport{0, 0, static_cast<double>(geometry.width), static_cast<double>(geometry.height)};
  // Turns position and size into edges: x 8 and width 104 become left 8 and right 112.
  auto box = [](const RsvgRectangle& r) { return SvgBox{r.x, r.y, r.x + r.width, r.y + r.height}; };
  for (const std::string& id : ids) {
    const std::string selector = "#" + id;
    RsvgRectangle ink{};
    RsvgRectangle logical{};
    GError* gerror = nullptr;
    // The first id that cannot be measured fails the whole call, and no partial geometry is
    // returned. The library may fail without setting an error, hence the second message.
    if (!rsvg_handle_get_geometry_for_layer(handle.get(), selector.c_str(), &viewport, &ink, &logical, &gerror)) {
      *error = gerror != nullptr ? Describe(label, gerror)
                                 : std::string(label) + ": no element with id \"" + id + "\"";
      return std::nullopt;
    }
    // One entry per id, in the order asked and with repeats, which is what lets CheckCaptions find
    // captions and boxes by index.
    geometry.elements.push_back({box(ink), box(logical)});
  }
  return geometry;
}

bool WritePng(const RgbaImage& image, const std::string& hostPath) {
  // A surface of its own is needed because the picture is const and must keep its straight
  // colours.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  // Cairo asks for a flush before its pixels are touched directly and for the mark as dirty
  // afterwards, so that it does not work from stale contents.
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < image.height; ++y) {
    // Rows are found by the surface's stride, which may be wider than the picture; the cast keeps
    // the product out of int arithmetic.
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.At(x, y);
      const std::uint32_t a = AlphaOf(p);
      // Adding 127 rounds to the nearest value: channel 128 at alpha 128 gives (16384 + 127) / 255
      // = 64, which Unpremultiply turns back into 128. At alpha 255 the channel stays as it is.
      auto premultiply = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = Argb(a, premultiply((p >> 16) & 0xFF), premultiply((p >> 8) & 0xFF), premultiply(p & 0xFF));
    }
  }
  cairo_surface_mark_dirty(surface.get());
  return cairo_surface_write_to_png(surface.get(), hostPath.c_str()) == CAIRO_STATUS_SUCCESS;
}
