#include "blit/copy/copy.h"

#include <algorithm>
#include <cstring>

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

struct ClearFamily {
  static constexpr bool Accepts(std::int32_t f) { return f != PF_PAL8; }
  template <class T>
  static int Run(const FillArgs& a) {
    const typename T::Word value = ClearWord<T>(a.dst.clearValue);
    if constexpr (sizeof(typename T::Word) == T::kBytes && T::kAlphaBits != 4) {  // byte 3 of A4 stays
      if (IsAligned<typename T::Word>(a.dst.pixels)) return FillWords<T>(a.dst.pixels, a.rect, value);
    }
    if constexpr (T::kBytes == 3) return FillThreeByteRows<T>(a.dst.pixels, a.rect, value);
    if constexpr (T::kAlphaBits == 4) {
      // Whole words rewritten with their byte 3 as it was: a row of plain
      // word stores instead of a two- and a one-byte store a pixel.
      WalkRect<T>(a.dst.pixels, a.rect, [value](std::uint8_t* d) {
        std::uint32_t w;
        std::memcpy(&w, d, 4);
        w = (w & 0xFF000000u) | value;
        std::memcpy(d, &w, 4);
      });
      return kBlitDone;
    }
    WalkRect<T>(a.dst.pixels, a.rect, [value](std::uint8_t* d) { T::Store(d, value); });
    return kBlitDone;
  }

 private:
  template <class Word>
  static bool IsAligned(const PixelBuffer& b) {
    return reinterpret_cast<std::uintptr_t>(b.bits) % alignof(Word) == 0 && b.pitch % alignof(Word) == 0;
  }
  // Whole-word pixels on aligned rows: each row filled as an array of words.
  template <class T>
  static int FillWords(const PixelBuffer& b, const Rect* rect, typename T::Word value) {
    const Rect r = b.ClipRect(rect);
    if (r.IsEmpty()) return kBlitDone;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
      std::fill_n(reinterpret_cast<typename T::Word*>(PixelAt<T>(b, r.left, y)), r.Width(), value);
    }
    return kBlitDone;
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
