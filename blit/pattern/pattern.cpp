#include "blit/pattern/pattern.h"

#include <cstddef>

#include "blit/blend/blend_pixels.h"
#include "blit/core/blit_loops.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

constexpr bool IsPatternPair(std::int32_t dst, std::int32_t src) {
  if (dst == src) return dst != PF_PAL8 && IsDisplayFormat(dst);
  return IsAlphaBlendPair(dst, src);
}

// The pattern entry of a source pixel, found from its address: the row is
// worked out again only when the address leaves the row found last (once a
// row, or once a repeated row when stretching); the column is the offset in
// the row. Pitches are positive.
template <class S>
class PatternLookup {
 public:
  PatternLookup(const PixelBuffer& src, const std::uint8_t* pattern)
      : m_bits(src.bits), m_pitch(src.pitch), m_rowStart(src.bits), m_pattern(pattern) {}

  std::uint8_t Entry(const std::uint8_t* s) {
    if (static_cast<std::size_t>(s - m_rowStart) >= static_cast<std::size_t>(m_pitch)) {
      const std::ptrdiff_t row = (s - m_bits) / m_pitch;
      m_rowStart = m_bits + row * m_pitch;
      m_tileRow = m_pattern + (row & 15) * 16;
    }
    return m_tileRow[((s - m_rowStart) / S::kBytes) & 15];
  }

 private:
  const std::uint8_t* m_bits;
  std::ptrdiff_t m_pitch;
  const std::uint8_t* m_rowStart;
  const std::uint8_t* m_pattern;
  const std::uint8_t* m_tileRow = m_pattern;
};

struct PatternFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) { return IsPatternPair(dst, src); }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    PatternLookup<S> lookup(a.src.pixels, a.table);
    return RunBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                         [&lookup](std::uint8_t* d, const std::uint8_t* s) {
                           BlendPixel<D, S>(d, s, lookup.Entry(s));
                         });
  }
};

constexpr PairTable<BlitFn> kPatternWorkers = MakePairTable<PatternFamily>();

const BlitRegistration kRegister(BlitOp::BlendPattern, BlendPatternBlt);

}  // namespace

int BlendPatternBlt(const BlitArgs& args) {
  BlitFn worker = FindWorker(kPatternWorkers, args.dst.format, args.src.format);
  if (worker == nullptr) return args.dst.format == args.src.format ? kBlitDone : kBlitNoPixels;
  if (args.table == nullptr) return kBlitNoPixels;
  worker(args);
  return kBlitDone;
}

}  // namespace blit
