/*
 * Runs a blit between two pixel buffers of the caller through SDL. MakeForeignBlit wraps both as
 * surfaces, sets the source up for the kind asked (blend mode, colour key, alpha), and gives the
 * surfaces to an SdlBlit, whose Run then needs no further set-up. If SDL refuses a step the result
 * is null, so no blit exists that would draw by other rules.
 */
#include "platform/os/sdl_blit.h"

#include <SDL2/SDL.h>

namespace os {

namespace {

// SDL refers to the pixels without copying them: the buffer must outlive the surface, and freeing
// the surface leaves it alone.
SDL_Surface* Wrap(const RawPixels& p) {
  return SDL_CreateRGBSurfaceFrom(p.bits, p.width, p.height, p.bitsPerPixel, p.pitch, p.redMask, p.greenMask,
                                  p.blueMask, p.alphaMask);
}

class SdlBlit : public ForeignBlit {
 public:
  SdlBlit(ForeignBlitKind kind, SDL_Surface* dst, SDL_Surface* src, std::uint32_t value)
      : m_kind(kind), m_dst(dst), m_src(src), m_value(value) {}
  ~SdlBlit() override {
    SDL_FreeSurface(m_src);
    SDL_FreeSurface(m_dst);
  }
  void Run() override {
    if (m_kind == ForeignBlitKind::Clear) {
      SDL_FillRect(m_dst, nullptr, m_value);
    } else {
      SDL_BlitSurface(m_src, nullptr, m_dst, nullptr);
    }
  }

 private:
  ForeignBlitKind m_kind;
  SDL_Surface* m_dst;
  SDL_Surface* m_src;
  std::uint32_t m_value;
};

}  // namespace

std::unique_ptr<ForeignBlit> MakeForeignBlit(ForeignBlitKind kind, const RawPixels& dst, const RawPixels& src,
                                             std::uint32_t value) {
  SDL_Surface* d = Wrap(dst);
  SDL_Surface* s = Wrap(src);
  if (d == nullptr || s == nullptr || d->format->format == SDL_PIXELFORMAT_UNKNOWN ||
      s->format->format == SDL_PIXELFORMAT_UNKNOWN) {
    // Either may be null here, which SDL_FreeSurface ignores.
    SDL_FreeSurface(d);
    SDL_FreeSurface(s);
    return nullptr;
  }
  bool ok = true;
  switch (kind) {
    // SDL starts a surface that has an alpha mask in blend mode, so a plain copy must switch it
    // off.
    case ForeignBlitKind::Copy: ok = SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE) == 0; break;
    case ForeignBlitKind::Clear: break;
    case ForeignBlitKind::Keyed:
      ok = SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE) == 0 && SDL_SetColorKey(s, SDL_TRUE, value) == 0;
      break;
    case ForeignBlitKind::Blend:
      // Refused for a source with its own alpha, which SDL would multiply into the constant one.
      // Only the low byte of `value` counts: 0x180 gives 0x80, about half.
      ok = s->format->Amask == 0 && SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND) == 0 &&
           SDL_SetSurfaceAlphaMod(s, static_cast<Uint8>(value)) == 0;
      break;
    case ForeignBlitKind::Alpha: ok = s->format->Amask != 0 && SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND) == 0; break;
    case ForeignBlitKind::AlphaOpacity:
      ok = s->format->Amask != 0 && SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND) == 0 &&
           SDL_SetSurfaceAlphaMod(s, static_cast<Uint8>(value)) == 0;
      break;
    case ForeignBlitKind::Add: ok = SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_ADD) == 0; break;
  }
  if (!ok) {
    SDL_FreeSurface(d);
    SDL_FreeSurface(s);
    return nullptr;
  }
  return std::make_unique<SdlBlit>(kind, d, s, value);
}

}  // namespace os
