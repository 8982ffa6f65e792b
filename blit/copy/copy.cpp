#include "blit/copy/copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blit/copy/convert.h"
#include "blit/core/format_table.h"

namespace blit {

namespace {

// Rows: source format; columns: destination format (both PAL8, RGB565,
// RGB555, RGB888, BGR888, XRGB8888, XBGR8888, RGB565A4, RGB555A4, ARGB8888,
// ABGR8888). c copies an equal layout, v converts, p maps through the
// palette, - refuses the pair, . draws nothing (a source without colours).
constexpr PairMatrix kBltMatrix = {
    "...........",  // PAL8
    "-cvvvvvv---",  // RGB565
    "pvcvvvv-v--",  // RGB555
    "-vvcvvv--v-",  // RGB888
    "-vvvcvv--vv",  // BGR888
    "-vvvvcv--v-",  // XRGB8888
    "-vvvvvc--vv",  // XBGR8888
    "-vvvvvvcvvv",  // RGB565A4
    "-vvvvvvvcvv",  // RGB555A4
    "-vvvvvvvvcv",  // ARGB8888
    "-vvvvvvvvvc",  // ABGR8888
};

struct CopyFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) {
    const char e = PairEntry(kBltMatrix, dst, src);
    return e == 'c' || e == 'v' || e == 'p';
  }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    return ConvertBlit<D, S>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip);
  }
};

constexpr PairTable<BlitFn> kCopyWorkers = MakePairTable<CopyFamily>();

// The pixel value a clear writes, in the format's Word.
template <class T>
constexpr typename T::Word ClearWord(std::uint32_t c) {
  if constexpr (T::kAlphaBits == 4) return c & 0xFFFF;      // alpha 0
  else if constexpr (T::kAlphaBits == 8 || T::kBytes == 3) return c & 0xFFFFFF;  // alpha 0, or no byte 3
  else return static_cast<typename T::Word>(c);
}

// --- clear ------------------------------------------------------------------------

// The 16 bytes of a run of pixels of `bytes` bytes each holding `value`.
template <class Word>
struct Pattern16 {
  alignas(16) std::uint8_t bytes[16];
  explicit Pattern16(Word value) {
    for (std::size_t i = 0; i < 16; i += sizeof(Word)) std::memcpy(bytes + i, &value, sizeof(Word));
  }
};

// `length` bytes at d, which starts a pixel of the pattern's word size and
// lies on that size, filled with the pattern. The pattern repeats every word,
// so a store at any later word boundary writes it unchanged: one unaligned
// store for the start, aligned stores from the first 16-byte boundary on, and
// one unaligned store that ends exactly at the end.
inline void FillPattern(std::uint8_t* d, std::size_t length, const std::uint8_t (&pattern)[16]) {
  if (length < 16) {
    std::memcpy(d, pattern, length);
    return;
  }
#if defined(__SSE2__)
  const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern));
  std::uint8_t* const end = d + length;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  std::uint8_t* p = reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(d) + 16) & ~std::uintptr_t{15});
  for (; p + 64 <= end; p += 64) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 32), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 48), v);
  }
  for (; p + 16 <= end; p += 16) _mm_store_si128(reinterpret_cast<__m128i*>(p), v);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(end - 16), v);
#else
  std::size_t i = 0;
  for (; i + 16 <= length; i += 16) std::memcpy(d + i, pattern, 16);
  std::memcpy(d + i, pattern, length - i);
#endif
}

// Whole 4-byte pixels of a 4-bit-alpha format: the colour word and the alpha
// byte take the value, byte 3 of every pixel stays as it was.
inline void FillKeepingByte3(std::uint8_t* d, std::size_t pixels, std::uint32_t value) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i keep = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i put = _mm_set1_epi32(static_cast<int>(value & 0x00FFFFFFu));
  for (; i + 4 <= pixels; i += 4) {
    auto* p = reinterpret_cast<__m128i*>(d + 4 * i);
    _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep), put));
  }
#endif
  for (; i < pixels; ++i) {
    std::uint32_t w;
    std::memcpy(&w, d + 4 * i, 4);
    w = (w & 0xFF000000u) | (value & 0x00FFFFFFu);
    std::memcpy(d + 4 * i, &w, 4);
  }
}

// The rows of a rectangle as runs of bytes: one run when the rows follow one
// another without a gap (the rectangle spans the whole pitch), else one a row.
template <class T, class Fill>
int FillRows(const PixelBuffer& b, const Rect* rect, Fill fill) {
  const Rect r = b.ClipRect(rect);
  if (r.IsEmpty()) return kBlitDone;
  const auto rowBytes = static_cast<std::size_t>(r.Width()) * T::kBytes;
  std::uint8_t* row = PixelAt<T>(b, r.left, r.top);
  if (static_cast<std::size_t>(b.pitch) == rowBytes) {
    fill(row, rowBytes * static_cast<std::size_t>(r.Height()));
    return kBlitDone;
  }
  for (std::int32_t y = r.top; y < r.bottom; ++y, row += b.pitch) fill(row, rowBytes);
  return kBlitDone;
}

struct ClearFamily {
  static constexpr bool Accepts(std::int32_t f) { return f != PF_PAL8; }
  template <class T>
  static int Run(const FillArgs& a) {
    const typename T::Word value = ClearWord<T>(a.dst.clearValue);
    if constexpr (T::kBytes == 3) {
      return FillThreeByteRows<T>(a.dst.pixels, a.rect, value);
    } else if constexpr (T::kAlphaBits == 4) {
      return FillRows<T>(a.dst.pixels, a.rect, [value](std::uint8_t* d, std::size_t bytes) {
        FillKeepingByte3(d, bytes / 4, value);
      });
    } else {
      using Word = typename T::Word;
      static_assert(sizeof(Word) == T::kBytes);
      if (IsAligned<Word>(a.dst.pixels)) {
        const Pattern16<Word> pattern(value);
        return FillRows<T>(a.dst.pixels, a.rect,
                           [&pattern](std::uint8_t* d, std::size_t bytes) { FillPattern(d, bytes, pattern.bytes); });
      }
      WalkRect<T>(a.dst.pixels, a.rect, [value](std::uint8_t* d) { T::Store(d, value); });
      return kBlitDone;
    }
  }

 private:
  template <class Word>
  static bool IsAligned(const PixelBuffer& b) {
    return reinterpret_cast<std::uintptr_t>(b.bits) % alignof(Word) == 0 && b.pitch % alignof(Word) == 0;
  }
  // 3-byte pixels four at a time as three words, then the rest.
  template <class T>
  static int FillThreeByteRows(const PixelBuffer& b, const Rect* rect, typename T::Word value) {
    const Rect r = b.ClipRect(rect);
    if (r.IsEmpty()) return kBlitDone;
    const typename T::Word four[4] = {value, value, value, value};
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      std::uint8_t* d = PixelAt<T>(b, r.left, y);
      std::int32_t i = 0;
      for (; i + 4 <= r.Width(); i += 4, d += 12) StoreFour<T>(d, four);
      for (; i < r.Width(); ++i, d += 3) T::Store(d, value);
    }
    return kBlitDone;
  }
};

constexpr FormatTable<FillFn> kClearWorkers = MakeFormatTable<ClearFamily, FillFn>();

// A 32-bit image drawn into a surface: the image pixel read as PF_ARGB8888
// (or PF_XRGB8888 without alpha); a PF_XRGB8888 surface takes the whole
// pixel, alpha byte included, in either case.
struct FromImageFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) {
    return dst != PF_PAL8 && (src == PF_ARGB8888 || src == PF_XRGB8888);
  }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    using Image = std::conditional_t<D::kFormat == PF_XRGB8888, Xrgb8888, S>;
    return ConvertBlit<D, Image>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip);
  }
};

constexpr PairTable<BlitFn> kFromImageWorkers = MakePairTable<FromImageFamily>();

// A surface copied into a 32-bit image: sources without alpha give alpha 0,
// except that a PF_XRGB8888 pad byte becomes the alpha.
template <class S>
inline void ToImagePixel(std::uint8_t* d, const std::uint8_t* s) {
  if constexpr (S::kAlphaBits == 0 && S::kFormat != PF_XRGB8888) {
    Rgba c = S::Decode(S::Load(s));
    c.a = 0;
    Argb8888::Store(d, Argb8888::Encode(c));
  } else {
    using Source = std::conditional_t<S::kFormat == PF_XRGB8888, Argb8888, S>;
    ConvertPixel<Argb8888, Source>(d, s);
  }
}

struct ToImageFamily {
  static constexpr bool Accepts(std::int32_t dst, std::int32_t src) {
    return dst == PF_ARGB8888 && src != PF_PAL8;
  }
  template <class D, class S>
  static int Run(const BlitArgs& a) {
    using Source = std::conditional_t<S::kFormat == PF_XRGB8888, Argb8888, S>;
    return RunConvertingBlit<D, Source>(a.dst.pixels, a.src.pixels, a.x, a.y, a.srcRect, a.dstSize, a.clip,
                                        [](std::uint8_t* d, const std::uint8_t* s) { ToImagePixel<S>(d, s); });
  }
};

constexpr PairTable<BlitFn> kToImageWorkers = MakePairTable<ToImageFamily>();

}  // namespace

int CopyBlt(const BlitArgs& a) {
  if (BlitFn worker = FindWorker(kCopyWorkers, a.dst.format, a.src.format)) {
    worker(a);
    return kBlitDone;
  }
  const bool sourceHasColours = PixelFormatIndex(a.src.format) > 0;
  return sourceHasColours ? kBlitUnsupported : kBlitDone;
}

int ClearFill(const FillArgs& a) {
  if (FillFn worker = FindWorker(kClearWorkers, a.dst.format)) worker(a);
  return kBlitDone;
}

int CopyFromImage32(const BlitArgs& a) {
  if (!a.src.pixels.valid) return kBlitNoPixels;
  const std::int32_t image = a.src.format == PF_XRGB8888 ? PF_XRGB8888 : PF_ARGB8888;
  if (BlitFn worker = FindWorker(kFromImageWorkers, a.dst.format, image)) worker(a);
  return kBlitDone;
}

int CopyToImage32(const BlitArgs& a) {
  if (!a.dst.pixels.valid) return kBlitNoPixels;
  if (BlitFn worker = FindWorker(kToImageWorkers, PF_ARGB8888, a.src.format)) worker(a);
  return kBlitDone;
}

int BltArgb8888To555A4(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
                       const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return ConvertBlit<Rgb555A4, Argb8888>(dst, src, x, y, srcRect, dstSize, clip);
}

int BltArgb8888ToAbgr8888(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
                          const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return ConvertBlit<Abgr8888, Argb8888>(dst, src, x, y, srcRect, dstSize, clip);
}

int BltCopy32(const PixelBuffer& src, const PixelBuffer& dst, std::int32_t x, std::int32_t y,
              const Rect* srcRect, const Size* dstSize, const Rect* clip) {
  return ConvertBlit<Argb8888, Argb8888>(dst, src, x, y, srcRect, dstSize, clip);
}

namespace {
const BlitRegistration kRegisterBlt(BlitOp::Blt, CopyBlt);
const BlitRegistration kRegisterClear(FillOp::Clear, ClearFill);
const BlitRegistration kRegisterFromImage(BlitOp::FromImage32, CopyFromImage32);
const BlitRegistration kRegisterToImage(BlitOp::ToImage32, CopyToImage32);
}  // namespace

}  // namespace blit
