// Text as pictures. A CTextImage is a 32-bit image that renders a label into
// its own pixels: plainly (keyed on black: no alpha, the background 0), or
// smooth, drawn at two or four times the size and averaged into alpha
// coverage of the text colour with the shadow composed under it. Vertical
// text is drawn in the face's vertical form and turned a quarter clockwise.
//
// A CTextSurface is a surface of the display's format that shows one label:
// it renders through a temporary text image and copies it in, and renders
// again whenever the display restores its surfaces (a mode change).
#pragma once

#include "blit/core/geometry.h"
#include "display/image32.h"
#include "display/surface.h"
#include "display/text/text_label.h"

// The size of the label's picture: its measure (1 x 1 when that fails or
// gives 0), measured in the vertical form of the face and turned when
// vertical.
Size TextPictureSize(const CTextLabel& label, bool vertical);

class CTextImage : public CImage32 {
 public:
  CTextImage();
  ~CTextImage() override;

  void SetVertical(bool flag) { vertical = flag; }

  // 0; 1 when the image cannot be made, 2 when a working image cannot.
  int RenderPlain();
  int RenderSmooth2() { return RenderSmooth(2); }
  int RenderSmooth4() { return RenderSmooth(4); }

  // Set by the owner before rendering.
  CTextLabel label;
  int offsetX = 0;
  int offsetY = 0;
  bool vertical = false;

 private:
  int RenderSmooth(int k);
  // The smooth render at the factor k into `out` (upright), the covered area
  // limited to out's size: 0, or 2 when a working image cannot be made.
  int RenderSmoothInto(int k, CSurface32& out);
};

enum TextRenderMode : int {
  TEXT_RENDER_NONE = 0,
  TEXT_RENDER_PLAIN = 1,
  TEXT_RENDER_SMOOTH2 = 2,
  TEXT_RENDER_SMOOTH4 = 3,
};

class CTextSurface : public CSurface {
 public:
  CTextSurface() = default;
  ~CTextSurface() override;

  // Renders by the mode: plain, smooth at 2x or 4x; nothing (0) in mode none.
  int Render();
  // Renders plainly and sets the mode to plain.
  int RenderPlain();
  // A restore of the display draws the text again.
  int OnRestored() override { return Render(); }

  // Set by the owner before rendering.
  CTextLabel label;
  int offsetX = 0;
  int offsetY = 0;
  bool vertical = false;
  int mode = TEXT_RENDER_NONE;

 private:
  // Renders in the mode (plain, smooth at 2x or 4x) and keeps it.
  int RenderIn(int renderMode);
};
