/*
 * Draws textured polygons in three transparency modes through one routine. Draw turns away format
 * pairs without a rasteriser, lets ShapeOfPolygonCall check the call and cut the clip, then picks
 * the texel rule for the mode and formats and passes it to ScanPolygon. Static registrations enter
 * the three public functions in the operation table.
 */
#include "blit/polygon/polygon.h"

#include "blit/core/pixel_traits.h"
#include "blit/polygon/texel_rules.h"

namespace blit {

namespace {

// Right and bottom are exclusive: with right = 8, x = 7 is inside and x = 8 is not.
bool Inside(const Rect& r, const Point& p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

enum class Transparency { Opaque, Keyed, Alpha };

int Draw(const PolygonArgs& args, Transparency transparency) {
  const std::int32_t dst = args.dst.format, src = args.src.format;
  if (!IsPolygonPair(dst, src)) return dst == src ? kBlitDone : kBlitUnsupported;
  PolygonShape shape;
  if (!ShapeOfPolygonCall(args, &shape)) return kBlitDone;
  VisitColourFormatPair(dst, src, [&](auto d, auto s) {
    using D = decltype(d);
    using S = decltype(s);
    // Drops the body at compile time for pairs without a rasteriser; at run time the check above
    // has already returned for them.
    if constexpr (IsPolygonPair(D::kFormat, S::kFormat)) {
      const PixelBuffer& out = args.dst.pixels;
      const PixelBuffer& in = args.src.pixels;
      if (transparency == Transparency::Opaque) {
        ScanPolygon(shape, TexelSpanStep<D, S, OpaqueTexel<D, S>>{out, in, {}});
      } else if (transparency == Transparency::Alpha) {
        const QuadAlphaTexel<D, S> rule{args.src.colorKey, static_cast<std::uint32_t>(args.alpha) & 0xFF};
        ScanPolygon(shape, TexelSpanStep<D, S, QuadAlphaTexel<D, S>>{out, in, rule});
      } else if constexpr (BlendsByTexelAlpha(D::kFormat, S::kFormat)) {
        ScanPolygon(shape, TexelSpanStep<D, S, AlphaTexel<D, S>>{out, in, {}});
      } else {
        ScanPolygon(shape, TexelSpanStep<D, S, KeyedTexel<D, S>>{out, in, {args.src.colorKey}});
      }
    }
  });
  return kBlitDone;
}

}  // namespace

// On false, *shape is left as it was.
bool ShapeOfPolygonCall(const PolygonArgs& args, PolygonShape* shape) {
  if (args.dstPoints == nullptr || args.srcPoints == nullptr || args.count < 2) return false;
  if (args.dst.pixels.bits == nullptr || args.src.pixels.bits == nullptr) return false;
  const Rect clip = args.dst.pixels.ClipRect(args.clip);
  if (clip.IsEmpty()) return false;
  // Every texel read lies inside the bounding box of the source points.
  for (std::int32_t i = 0; i < args.count; ++i) {
    if (!Inside(args.src.pixels.clip, args.srcPoints[i])) return false;
  }
  *shape = PolygonShape{args.dstPoints, args.srcPoints, args.count, clip, (args.flag & 0xFF) != 0};
  return true;
}

int DrawPolygon(const PolygonArgs& args) { return Draw(args, Transparency::Opaque); }
int DrawPolygonKeyed(const PolygonArgs& args) { return Draw(args, Transparency::Keyed); }

int DrawQuadAlpha(const PolygonArgs& args) {
  // The whole value is tested before Draw keeps the low byte; otherwise 256 would become opacity 0
  // and draw nothing.
  return Draw(args, args.alpha >= 256 ? Transparency::Keyed : Transparency::Alpha);
}

namespace {
const BlitRegistration kPolygon(PolygonOp::Polygon, DrawPolygon);
const BlitRegistration kPolygonKeyed(PolygonOp::PolygonKeyed, DrawPolygonKeyed);
const BlitRegistration kQuadAlpha(PolygonOp::QuadAlpha, DrawQuadAlpha);
}  // namespace

}  // namespace blit
