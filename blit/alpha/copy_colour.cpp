/*
 * Copies colour between two surfaces of one alpha format and leaves the destination's alpha as it
 * was. The entry point sorts out the refusals, then hands over to the worker generated for the
 * format.
 */
#include "blit/alpha/copy_colour.h"

#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

struct CopyColourFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return dst == src && IsAlphaFormat(dst); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                         [](std::uint8_t* d, const std::uint8_t* s) {
                           if constexpr (D::kAlphaBits == 4) {
                             // The colour word is bytes 0 and 1; bytes 2 and 3, alpha and the
                             // spare byte, stay unwritten.
                             d[0] = s[0], d[1] = s[1];
                           } else {
                             D::Store(d, (D::Load(d) & 0xFF000000u) | D::ColourWord(S::Load(s)));
                           }
                         });
  }
};

constexpr PairTable<BlitFn> kCopyColourWorkers = MakePairTable<CopyColourFamily>();

const BlitRegistration kRegister(BlitOp::CopyColourKeepAlpha, CopyColourKeepAlphaBlt);

}  // namespace

int CopyColourKeepAlphaBlt(const BlitArgs& args) {
  // This test comes first so that a missing worker below can only mean equal formats without
  // alpha.
  if (args.dst.format != args.src.format) return kBlitUnsupported;
  BlitFn worker = FindWorker(kCopyColourWorkers, args.dst.format, args.src.format);
  if (worker == nullptr) return kCopyColourNoAlpha;
  worker(args);
  return kBlitDone;
}

}  // namespace blit
