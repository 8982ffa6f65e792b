// For tests: a font engine of box glyphs with exact metrics, so that text
// layout can be checked by arithmetic.
//
// A font of cell height H (a negative height counts as H = -height, 0 as 16)
// has ascent H * 3 / 4 and descent the rest. A full-width character advances
// H, any other H / 2, and a bold font (weight 600 and above) one pixel more.
// Each glyph is a box from the pen position, one pixel narrower than its
// advance and as tall as the ascent: mono coverage 255 throughout; grey
// coverage 128 on the box's border and 255 inside. A space has no pixels.
// Every character is the face's own.
// The underline is the row at the ascent, the strike-out the row at half of
// it, each one pixel thick.
#pragma once

#include <memory>
#include <vector>

#include "platform/os/font_engine.h"

namespace os {

class FakeFontEngine final : public FontEngine {
 public:
  std::shared_ptr<Font> Open(const FontRequest& request) override;

  // Every request opened, in order (failed opens too).
  const std::vector<FontRequest>& Opened() const { return opened_; }
  // While set, every open fails.
  void SetFailing(bool failing) { failing_ = failing; }

 private:
  std::vector<FontRequest> opened_;
  bool failing_ = false;
};

}  // namespace os
