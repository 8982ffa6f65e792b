// The system graphics library's own blits over caller-owned pixel memory,
// kept only so that benchmarks can compare the game's blitters with them.
#pragma once

#include <cstdint>
#include <memory>

namespace os {

// Pixel memory described by depth and channel masks (alpha mask 0: none).
struct RawPixels {
  void* bits = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bitsPerPixel = 0;
  std::uint32_t redMask = 0;
  std::uint32_t greenMask = 0;
  std::uint32_t blueMask = 0;
  std::uint32_t alphaMask = 0;
};

enum class ForeignBlitKind {
  Copy,   // opaque copy with conversion
  Clear,  // fill the destination with a value (the source is not used)
  Keyed,  // copy skipping the source's key value
  Blend,  // constant alpha
  Alpha,  // per-pixel alpha of the source
  AlphaOpacity,  // per-pixel alpha of the source scaled by a constant opacity
  Add,    // saturating add
};

class ForeignBlit {
 public:
  virtual ~ForeignBlit() = default;
  // One whole-surface operation.
  virtual void Run() = 0;
};

// Null when the library has no such operation for these layouts. `value` is
// the key (Keyed), the alpha (Blend), the opacity (AlphaOpacity) or the fill
// value (Clear).
std::unique_ptr<ForeignBlit> MakeForeignBlit(ForeignBlitKind kind, const RawPixels& dst, const RawPixels& src,
                                             std::uint32_t value);

}  // namespace os
