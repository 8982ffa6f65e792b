// The plain and MMX-level variants of the 32-bit image's blitters: one body
// per operation, the formulas coming from the variant's policy.
#include "display/blit32_pixels.h"
#include "display/image.h"
#include "display/surface32.h"

using blit32::AddOp;
using blit32::AverageOp;
using blit32::CopyKeepAlphaOp;
using blit32::CopyNoAlphaOp;
using blit32::CopyOp;
using blit32::SrcAlphaOp;
using blit32::SrcAlphaWeightedOp;
using blit32::SubOp;
using blit32::WeightOp;

// Every blit form below ends up here: Mirrored picks the setup routine, both flags pick the
// DrawBlit32 instance, and op combines the pixels. The result is 1 only when either side has no
// valid pixels or SurfaceOf32 gives null; a blit with nothing to draw still returns 0.
template <class Policy>
template <bool Mirrored, bool Keyed, class Op>
int CSurface32Blitters<Policy>::Blit(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,
                                     const Rect* clip, const Op& op) {
  const CSurface32* source = SurfaceOf32(src);
  const PixelBuffer& dst = GetPixelBuffer();
  if (!dst.valid || source == nullptr || !source->GetPixelBuffer().valid) return 1;
  const PixelBuffer& from = source->GetPixelBuffer();
  // A non-zero result means there is nothing to draw, and DrawBlit32 is then skipped. setup_ is a
  // member that each call hands over to be filled again, so one object can't run two blits at
  // once.
  const int nothing = Mirrored ? SetupBlit32Mirrored(dst, from, x, y, &setup_, srcRect, dstSize, clip)
                               : SetupBlit32(dst, from, x, y, &setup_, srcRect, dstSize, clip);
  if (nothing == 0) blit32::DrawBlit32<Mirrored, Keyed>(setup_, dst, from, source->GetColorKey(), op);
  return 0;
}

// Changes the image in place, with the fixed colour standing where a blit would have a source
// pixel. Unlike Blit, it returns 1 when the clipped area is empty, so a caller can't read 1 as
// missing pixels alone.
template <class Policy>
template <class Op>
int CSurface32Blitters<Policy>::ApplyColour(std::uint32_t colour, const Rect* rect, const Op& op) {
  const PixelBuffer& pixels = GetPixelBuffer();
  // A rectangle with right below left is refused before clipping; one with right equal to left
  // passes this test and is left to the IsEmpty check.
  if (!pixels.valid || (rect != nullptr && rect->right < rect->left)) return 1;
  // The clipped area goes into the same setup_ that Blit uses, so it replaces what the last blit
  // left there.
  setup_.dst = pixels.ClipRect(rect);
  if (setup_.dst.IsEmpty()) return 1;
  for (std::int32_t y = setup_.dst.top; y < setup_.dst.bottom; ++y) {
    std::uint32_t* row = Row(y);
    // x counts from the start of the image row, not of the rectangle, and right is exclusive: left
    // 10 and right 13 change pixels 10, 11 and 12.
    for (std::int32_t x = setup_.dst.left; x < setup_.dst.right; ++x) row[x] = op(row[x], colour);
  }
  return 0;
}

// The sixteen operations come as keyed and plain pairs, each in a forward
// and a mirrored form.
#define ZANTRI_BLIT32_FORMS(Name, Keyed, OpExpr)                                                                 \
  template <class Policy>                                                                                      \
  int CSurface32Blitters<Policy>::Name(CImage* src, int x, int y, const Rect* srcRect, const Size* dstSize,    \
                                       const Rect* clip) {                                                     \
    return Blit<false, Keyed>(src, x, y, srcRect, dstSize, clip, OpExpr);                                      \
  }                                                                                                            \
  template <class Policy>                                                                                      \
  int CSurface32Blitters<Policy>::Name##Mirrored(CImage* src, int x, int y, const Rect* srcRect,                \
                                                 const Size* dstSize, const Rect* clip) {                      \
    return Blit<true, Keyed>(src, x, y, srcRect, dstSize, clip, OpExpr);                                       \
  }

// The destination's weights come before the source's, both here and in the op's constructor;
// swapping them would reverse the blend. CSurface32::Draw passes kColours - w and w, so opacity 64
// gives 0xBFBFBF for the destination and 0x404040 for the source, each byte pair adding up to 255.
#define ZANTRI_BLIT32_WEIGHTED_FORMS(Name, Keyed, OpType)                                                        \
  template <class Policy>                                                                                      \
  int CSurface32Blitters<Policy>::Name(CImage* src, int x, int y, std::uint32_t dstWeights,                    \
                                       std::uint32_t srcWeights, const Rect* srcRect, const Size* dstSize,     \
                                       const Rect* clip) {                                                     \
    return Blit<false, Keyed>(src, x, y, srcRect, dstSize, clip, OpType(dstWeights, srcWeights));              \
  }                                                                                                            \
  template <class Policy>                                                                                      \
  int CSurface32Blitters<Policy>::Name##Mirrored(CImage* src, int x, int y, std::uint32_t dstWeights,          \
                                                 std::uint32_t srcWeights, const Rect* srcRect,                \
                                                 const Size* dstSize, const Rect* clip) {                      \
    return Blit<true, Keyed>(src, x, y, srcRect, dstSize, clip, OpType(dstWeights, srcWeights));               \
  }

// Each line defines two methods, such as CopyKeyed and CopyKeyedMirrored. Only the ops that take
// Policy can differ between the variants. An op with a comma in its template list would be split
// into two macro arguments.
ZANTRI_BLIT32_FORMS(CopyKeyed, true, CopyOp{})
ZANTRI_BLIT32_FORMS(Copy, false, CopyOp{})
ZANTRI_BLIT32_FORMS(AverageKeyed, true, AverageOp{})
ZANTRI_BLIT32_FORMS(Average, false, AverageOp{})
ZANTRI_BLIT32_WEIGHTED_FORMS(WeightKeyed, true, WeightOp)
ZANTRI_BLIT32_WEIGHTED_FORMS(Weight, false, WeightOp)
ZANTRI_BLIT32_FORMS(AddKeyed, true, AddOp<Policy>{})
ZANTRI_BLIT32_FORMS(Add, false, AddOp<Policy>{})
ZANTRI_BLIT32_FORMS(SubKeyed, true, SubOp<Policy>{})
ZANTRI_BLIT32_FORMS(Sub, false, SubOp<Policy>{})
ZANTRI_BLIT32_FORMS(CopyNoAlphaKeyed, true, CopyNoAlphaOp{})
ZANTRI_BLIT32_FORMS(CopyNoAlpha, false, CopyNoAlphaOp{})
ZANTRI_BLIT32_WEIGHTED_FORMS(SrcAlphaWeighted, false, SrcAlphaWeightedOp)
ZANTRI_BLIT32_FORMS(SrcAlpha, false, SrcAlphaOp<Policy>{})
ZANTRI_BLIT32_FORMS(CopyKeepAlphaKeyed, true, CopyKeepAlphaOp{})
ZANTRI_BLIT32_FORMS(CopyKeepAlpha, false, CopyKeepAlphaOp{})

#undef ZANTRI_BLIT32_FORMS
#undef ZANTRI_BLIT32_WEIGHTED_FORMS

template <class Policy>
int CSurface32Blitters<Policy>::AddColour(std::uint32_t colour, const Rect* rect) {
  return ApplyColour(colour, rect, AddOp<Policy>{});
}

template <class Policy>
int CSurface32Blitters<Policy>::SubColour(std::uint32_t colour, const Rect* rect) {
  // The pixel is the op's first operand and the colour its second, an order that matters for
  // subtraction but not for addition.
  return ApplyColour(colour, rect, SubOp<Policy>{});
}

// The template bodies live in this .cpp, so other units can link only against the variants
// instantiated here; a further policy needs its own line. These lines must stay below the
// definitions, since members defined later would not be instantiated by them.
template class CSurface32Blitters<blit32::PlainPolicy>;
template class CSurface32Blitters<blit32::MmxPolicy>;
