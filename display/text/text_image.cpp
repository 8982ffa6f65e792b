/*
 * Measures a label, draws it through a device context and turns the result into pixels, either as
 * drawn or as averaged coverage. A smooth render changes the label's colours, quality and height
 * while it works and puts them back before it returns. Vertical text is drawn upright into a
 * working image first, then copied over turned. A text surface passes its settings to a temporary
 * image, copies the finished pixels in and remembers the mode for the next restore.
 */
#include "display/text/text_image.h"

#include <utility>

namespace {

// The vertical form of the label's face and the turned shadow offset, for
// the length of a vertical render.
class VerticalForm {
 public:
  // The old face and offset are saved before anything changes, so the destructor can put them back
  // on every return path. A face that already starts with "@" is kept.
  VerticalForm(CTextLabel& label, bool vertical, bool turnShadow)
      : label_(label), active_(vertical), face_(label.FaceName()), dx_(label.ShadowDx()), dy_(label.ShadowDy()) {
    if (!active_) return;
    if (face_.empty() || face_.front() != '@') label_.SetFaceName("@" + face_);
    // The later quarter turn sends an offset (x, y) to (-y, x), so the shadow is turned the other
    // way first. An offset of (2, 1) becomes (1, -2) here and lands at (2, 1) again in the turned
    // picture.
    if (turnShadow) label_.SetShadowOffset(dy_, -dx_);
  }
  ~VerticalForm() {
    if (!active_) return;
    label_.SetFaceName(face_);
    label_.SetShadowOffset(dx_, dy_);
  }
  VerticalForm(const VerticalForm&) = delete;
  VerticalForm& operator=(const VerticalForm&) = delete;

 private:
  CTextLabel& label_;
  bool active_;
  std::string face_;
  int dx_;
  int dy_;
};

// A failed or empty measure becomes 1 x 1, so callers never create an image without pixels.
Size MeasuredSize(const CTextLabel& label) {
  int w = 0, h = 0;
  if (label.Measure(w, h) != 0 || w <= 0 || h <= 0) return Size{1, 1};
  return Size{w, h};
}

// Source pixel (x, y) to (W - 1 - y, x) of the target, W the target's width.
void CopyTurnedClockwise(const CSurface32& from, CSurface32& to) {
  int sw = 0, sh = 0, tw = 0, th = 0;
  from.GetSize(&sw, &sh);
  to.GetSize(&tw, &th);
  for (int y = 0; y < sh; ++y) {
    const std::uint32_t* row = from.Row(y);
    const int tx = tw - 1 - y;
    // An image that was already loaded may be smaller than the turned source; what falls outside
    // is dropped. With a target 3 wide, source row 0 fills column 2 and row 3 is skipped.
    if (tx < 0 || tx >= tw) continue;
    for (int x = 0; x < sw && x < th; ++x) to.Row(x)[tx] = row[x];
  }
}

// A ColorRef holds red in its low byte, the pixels hold it in bits 16 to 23: 0x0000FF becomes
// 0xFF0000.
std::uint32_t ColorRefToRgb(ColorRef c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

Size TextPictureSize(const CTextLabel& label, bool vertical) {
  // The face is switched on a copy, since the caller's label is const. An upright measure of 40 x
  // 20 gives a vertical picture of 20 x 40.
  CTextLabel measured = label;
  VerticalForm form(measured, vertical, false);
  const Size s = MeasuredSize(measured);
  return vertical ? Size{s.height, s.width} : s;
}

// --- CTextImage ---------------------------------------------------------------

CTextImage::CTextImage() { Surface().SetUseDibSection(true); }

CTextImage::~CTextImage() = default;

int CTextImage::RenderPlain() {
  // Must come before the measuring, so that size and drawing both use the vertical face.
  VerticalForm form(label, vertical, true);
  const Size s = MeasuredSize(label);
  if (!vertical) {
    // An image that is already loaded keeps its size, whatever the label measures.
    if (!IsLoaded() && Create(s.width, s.height, false) != 0) return 1;
    label.Draw(Surface().GetDC(), offsetX, offsetY);
    *Surface().AlphaFlag() = 0;
    return 0;
  }
  if (!IsLoaded() && Create(s.height, s.width, false) != 0) return 1;
  CImage32 upright;
  upright.Surface().SetUseDibSection(true);
  if (upright.Create(s.width, s.height, false) != 0) return 2;
  label.Draw(upright.Surface().GetDC(), offsetX, offsetY);
  CopyTurnedClockwise(upright.Surface(), Surface());
  *Surface().AlphaFlag() = 0;
  return 0;
}

int CTextImage::RenderSmooth(int k) {
  VerticalForm form(label, vertical, true);
  const Size s = MeasuredSize(label);
  if (!vertical) {
    if (!IsLoaded() && Create(s.width, s.height, false) != 0) return 1;
    if (const int r = RenderSmoothInto(k, Surface()); r != 0) return r;
  } else {
    if (!IsLoaded() && Create(s.height, s.width, false) != 0) return 1;
    // Takes averaged pixels written row by row and no device context drawing.
    CImage32 upright;
    if (upright.Create(s.width, s.height, false) != 0) return 2;
    if (const int r = RenderSmoothInto(k, upright.Surface()); r != 0) return r;
    CopyTurnedClockwise(upright.Surface(), Surface());
  }
  *Surface().AlphaFlag() = 1;
  return 0;
}

int CTextImage::RenderSmoothInto(int k, CSurface32& out) {
  const ColorRef textColor = label.TextColor();
  const ColorRef shadowColor = label.ShadowColor();
  const int quality = label.Quality();
  const int height = label.FontHeight();
  const int pitch = label.LinePitch();
  auto restoreStyle = [&] {
    label.SetQualityValue(quality);
    label.SetTextColor(textColor);
    label.SetShadowColor(shadowColor);
  };

  // White coverage, drawn k times as large.
  label.SetTextColor(0xFFFFFF);
  // Drawn white without a shadow or font smoothing, a pixel's low byte is its coverage, whatever
  // the text colour.
  label.SetShadowColor(kNoColor);
  label.SetQualityValue(NONANTIALIASED_QUALITY);
  label.SetFontHeight(height * k);
  label.SetLinePitch(pitch * k);
  const Size big = MeasuredSize(label);
  CImage32 work;
  work.Surface().SetUseDibSection(true);
  if (work.Create(big.width, big.height, false) != 0) {
    // The height and pitch are put back separately from the other style because the normal path
    // needs them earlier, before the shadow is rendered.
    label.SetFontHeight(height);
    label.SetLinePitch(pitch);
    restoreStyle();
    return 2;
  }
  label.Draw(work.Surface().GetDC(), offsetX * k, offsetY * k);

  // Each covered pixel: the text colour, alpha the mean of its k x k block.
  int ow = 0, oh = 0;
  out.GetSize(&ow, &oh);
  // The enlarged text need not measure exactly k times the normal size, and the target may be
  // smaller; the smaller of the two bounds both loops.
  const int cw = std::min(big.width / k, ow);
  const int ch = std::min(big.height / k, oh);
  const std::uint32_t rgb = ColorRefToRgb(textColor);
  for (int y = 0; y < ch; ++y) {
    std::uint32_t* row = out.Row(y);
    for (int x = 0; x < cw; ++x) {
      unsigned sum = 0;
      for (int by = 0; by < k; ++by) {
        const std::uint32_t* block = work.Surface().Row(y * k + by) + x * k;
        for (int bx = 0; bx < k; ++bx) sum += block[bx] & 0xFF;
      }
      // At k = 2, one white pixel in the block of four gives 255 / 4 = 63 as alpha.
      row[x] = (sum / static_cast<unsigned>(k * k)) << 24 | rgb;
    }
  }
  // Needed before the label is copied for the shadow: the nested render multiplies by k itself and
  // would otherwise enlarge twice.
  label.SetFontHeight(height);
  label.SetLinePitch(pitch);

  // The shadow: the same render in the shadow colour at the shadow offset,
  // composed under the text.
  if (shadowColor != kNoColor) {
    CTextImage shadow;
    shadow.label = label;
    shadow.label.SetTextColor(shadowColor);
    // Without a shadow colour the nested call skips this branch, which ends the recursion after
    // one level.
    shadow.label.SetShadowColor(kNoColor);
    shadow.offsetX = label.ShadowDx();
    shadow.offsetY = label.ShadowDy();
    if (shadow.Create(ow, oh, false) != 0) {
      restoreStyle();
      return 2;
    }
    if (const int r = shadow.RenderSmoothInto(k, shadow.Surface()); r != 0) {
      restoreStyle();
      return r;
    }
    for (int y = 0; y < ch; ++y) {
      std::uint32_t* row = out.Row(y);
      const std::uint32_t* under = shadow.Surface().Row(y);
      for (int x = 0; x < cw; ++x) {
        const std::uint32_t t = row[x];
        const std::uint32_t s = under[x];
        const unsigned d = t >> 24;
        // The shadow counts only where the text lets it through. Text alpha 128 over shadow alpha
        // 255 gives f = 127 and g = 255, and each channel is weighted 128 to 127.
        const unsigned f = (s >> 24) * (255 - d) / 255;
        const unsigned g = f + d;
        // Without shadow the text pixel stays as it is; this also keeps the division by g from
        // meeting zero.
        if (g == 0 || f == 0) continue;
        std::uint32_t mixed = g << 24;
        for (int shift = 0; shift < 24; shift += 8) {
          const unsigned tc = t >> shift & 0xFF;
          const unsigned sc = s >> shift & 0xFF;
          mixed |= ((tc * d + sc * f) / g) << shift;
        }
        row[x] = mixed;
      }
    }
  }
  restoreStyle();
  return 0;
}

// --- CTextSurface -------------------------------------------------------------

CTextSurface::~CTextSurface() = default;

// With no mode set, or an unknown one, a restore succeeds without creating or drawing anything.
int CTextSurface::Render() {
  switch (mode) {
    case TEXT_RENDER_PLAIN:
    case TEXT_RENDER_SMOOTH2:
    case TEXT_RENDER_SMOOTH4: return RenderIn(mode);
    default: return 0;
  }
}

int CTextSurface::RenderPlain() { return RenderIn(TEXT_RENDER_PLAIN); }

int CTextSurface::RenderIn(int renderMode) {
  const bool smooth = renderMode != TEXT_RENDER_PLAIN;
  if (!IsLoaded()) {
    const Size s = TextPictureSize(label, vertical);
    if (Create(s.width, s.height, smooth) != 0) return 1;
  }
  CTextImage image;
  image.label = label;
  image.offsetX = offsetX;
  image.offsetY = offsetY;
  image.vertical = vertical;
  const int r = renderMode == TEXT_RENDER_PLAIN     ? image.RenderPlain()
                : renderMode == TEXT_RENDER_SMOOTH2 ? image.RenderSmooth2()
                                                    : image.RenderSmooth4();
  // A failed render leaves the old mode in place, so the next restore repeats the last one that
  // succeeded.
  if (r != 0) return r;
  BltFromImage32(image, 0, 0);
  mode = renderMode;
  return 0;
}
