#include "blit/copy/copy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "blit/copy/convert.h"
#include "blit/core/cpu_level.h"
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

// The bytes of a pixel value repeated: byte i of a run that starts on a
// pixel is pattern[i % pixel bytes], so a run that starts `phase` bytes
// into the pattern reads it from pattern + phase. Long enough for a 64-byte
// store at any phase.
struct FillPattern {
  alignas(64) std::uint8_t bytes[128];
  std::size_t period;
  FillPattern(std::uint32_t value, std::size_t pixelBytes) : period(pixelBytes) {
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * (i % period)));
  }
  // Whether every byte of the run is the same (a clear to black, say).
  bool Uniform() const {
    for (std::size_t i = 1; i < period; ++i)
      if (bytes[i] != bytes[0]) return false;
    return true;
  }
  const std::uint8_t* At(std::size_t phase) const { return bytes + phase % period; }
};

// `length` bytes from d, which starts a pixel, filled with the pattern in
// vectors of WIDTH bytes (LOAD and STORE unaligned): one store at d, aligned
// stores from the first boundary on (the pattern's phase there is the
// offset from d; three vectors bring any pixel size round to the same
// phase), then one store that ends exactly at the end.
#define ZANTRI_FILL_RUN_BODY(WIDTH, VEC, LOAD, STORE)                                                        \
  if (length < (WIDTH)) {                                                                                    \
    std::memcpy(d, pattern.bytes, length);                                                                   \
    return;                                                                                                  \
  }                                                                                                          \
  std::uint8_t* const end = d + length;                                                                      \
  STORE(d, LOAD(pattern.bytes));                                                                             \
  std::uint8_t* p =                                                                                          \
      reinterpret_cast<std::uint8_t*>((reinterpret_cast<std::uintptr_t>(d) + (WIDTH)) & ~std::uintptr_t{(WIDTH) - 1}); \
  const std::size_t phase = static_cast<std::size_t>(p - d);                                                 \
  const VEC v0 = LOAD(pattern.At(phase)), v1 = LOAD(pattern.At(phase + (WIDTH))),                            \
            v2 = LOAD(pattern.At(phase + 2 * (WIDTH)));                                                      \
  for (; p + 3 * (WIDTH) <= end; p += 3 * (WIDTH)) {                                                         \
    STORE(p, v0);                                                                                            \
    STORE(p + (WIDTH), v1);                                                                                  \
    STORE(p + 2 * (WIDTH), v2);                                                                              \
  }                                                                                                          \
  if (p + (WIDTH) <= end) STORE(p, v0), p += (WIDTH);                                                        \
  if (p + (WIDTH) <= end) STORE(p, v1);                                                                      \
  STORE(end - (WIDTH), LOAD(pattern.At(length - (WIDTH))));

#if defined(__SSE2__)
#define ZANTRI_LOAD128(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define ZANTRI_STORE128(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define ZANTRI_LOAD256(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))
#define ZANTRI_STORE256(p, v) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v)
#define ZANTRI_LOAD512(p) _mm512_loadu_si512(p)
#define ZANTRI_STORE512(p, v) _mm512_storeu_si512(p, v)
void FillRunSse2(std::uint8_t* d, std::size_t length, const FillPattern& pattern) {
  ZANTRI_FILL_RUN_BODY(16, __m128i, ZANTRI_LOAD128, ZANTRI_STORE128)
}
[[gnu::target("avx2")]] void FillRunAvx2(std::uint8_t* d, std::size_t length, const FillPattern& pattern) {
  ZANTRI_FILL_RUN_BODY(32, __m256i, ZANTRI_LOAD256, ZANTRI_STORE256)
}
[[gnu::target("avx512f")]] void FillRunAvx512(std::uint8_t* d, std::size_t length, const FillPattern& pattern) {
  ZANTRI_FILL_RUN_BODY(64, __m512i, ZANTRI_LOAD512, ZANTRI_STORE512)
}
#undef ZANTRI_LOAD128
#undef ZANTRI_STORE128
#undef ZANTRI_LOAD256
#undef ZANTRI_STORE256
#undef ZANTRI_LOAD512
#undef ZANTRI_STORE512
#endif
#undef ZANTRI_FILL_RUN_BODY

// The widest fill of a run the processor has.
using FillRunFn = void (*)(std::uint8_t*, std::size_t, const FillPattern&);
inline FillRunFn WidestFillRun() {
#if defined(__SSE2__)
  if (CpuHasAvx512Bw()) return FillRunAvx512;
  if (CpuHasAvx2()) return FillRunAvx2;
  return FillRunSse2;
#else
  return [](std::uint8_t* d, std::size_t length, const FillPattern& pattern) {
    for (std::size_t i = 0; i < length; ++i) d[i] = pattern.bytes[i % pattern.period];
  };
#endif
}

// A long run is filled by stores for its first block and by copies of that
// block for the rest: a copy of a block that sits in the core's second-level
// cache runs as the processor's string move, which writes whole lines
// without reading them first, as a memset's string store does; stores of a
// pattern read every line before they write it. The block is large, so that
// the copies are few (each string move has a start-up cost), and small
// enough to stay in a second-level cache of 256 KB and more.
inline void FillLongRun(std::uint8_t* d, std::size_t length, const FillPattern& pattern, FillRunFn fill) {
  constexpr std::size_t kBlock = 3 * 64 * 1024;  // whole pixels of 2, 3 and 4 bytes
  if (length < 2 * kBlock) {
    fill(d, length, pattern);
    return;
  }
  fill(d, kBlock, pattern);
  std::size_t done = kBlock;
  for (; done + kBlock <= length; done += kBlock) std::memcpy(d + done, d, kBlock);
  std::memcpy(d + done, d, length - done);
}

#if defined(__x86_64__)
// A long run of 2- or 4-byte pixels is stored by the processor's string
// store of the pattern's eight bytes, the instruction memset itself runs on
// runs of this size: whole lines are written without being read. Below a
// few pages its start-up costs more than the vector stores.
inline bool FillByStringStore(std::uint8_t* d, std::size_t length, const FillPattern& pattern) {
  constexpr std::size_t kLeast = 8192;
  if (length < kLeast || 8 % pattern.period != 0) return false;
  std::uint64_t word;
  std::memcpy(&word, pattern.bytes, 8);
  std::size_t words = length / 8;
  void* p = d;
  asm volatile("rep stosq" : "+D"(p), "+c"(words) : "a"(word) : "memory");
  std::memcpy(d + length / 8 * 8, pattern.bytes, length % 8);
  return true;
}
#else
inline bool FillByStringStore(std::uint8_t*, std::size_t, const FillPattern&) { return false; }
#endif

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

#if defined(__SSE2__)
// The same with byte-masked stores, one to each 64-byte line the run touches
// (the first and the last masked down to the run): byte 3 is neither read
// nor written. The value and the mask are turned by the run's start within a
// 4-byte step of the line, so that one of each serves every line. Each line
// is claimed for writing a few lines ahead of its store.
[[gnu::target("avx512bw,prfchw")]] void FillKeepingByte3Avx512(std::uint8_t* d, std::size_t pixels,
                                                              std::uint32_t value) {
  if (pixels == 0) return;
  constexpr std::uint64_t kBytes012 = 0x7777777777777777ull;
  constexpr std::size_t kAhead = 16 * 64;
  std::uint8_t* const end = d + 4 * pixels;
  auto* line = reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(d) & ~std::uintptr_t{63});
  const auto start = static_cast<unsigned>(d - line);
  const unsigned turn = start % 4;
  const std::uint32_t colour = value & 0x00FFFFFFu;
  const std::uint32_t turned = turn == 0 ? colour : colour << 8 * turn | colour >> (32 - 8 * turn);
  const __m512i put = _mm512_set1_epi32(static_cast<int>(turned));
  const std::uint64_t pixelBytes = turn == 0 ? kBytes012 : kBytes012 << turn | kBytes012 >> (64 - turn);
  std::uint64_t mask = pixelBytes & (~std::uint64_t{0} << start);
  for (; end - line > 64; line += 64, mask = pixelBytes) {
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(line) + kAhead), 1);
    _mm512_mask_storeu_epi8(line, mask, put);
  }
  const auto last = static_cast<unsigned>(end - line);  // 1 to 64
  _mm512_mask_storeu_epi8(line, mask & (~std::uint64_t{0} >> (64 - last)), put);
}
#endif

inline void (*FillKeepingByte3Widest())(std::uint8_t*, std::size_t, std::uint32_t) {
#if defined(__SSE2__)
  if (CpuHasAvx512Bw()) return FillKeepingByte3Avx512;
#endif
  return FillKeepingByte3;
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
    const std::uint32_t value = static_cast<std::uint32_t>(ClearWord<T>(a.dst.clearValue));
    if constexpr (T::kAlphaBits == 4) {
      const auto fill = FillKeepingByte3Widest();
      return FillRows<T>(a.dst.pixels, a.rect, [value, fill](std::uint8_t* d, std::size_t bytes) {
        fill(d, bytes / 4, value);
      });
    } else {
      const FillPattern pattern(value, T::kBytes);
      if (pattern.Uniform()) {
        const std::uint8_t byte = pattern.bytes[0];
        return FillRows<T>(a.dst.pixels, a.rect, [byte](std::uint8_t* d, std::size_t bytes) { std::memset(d, byte, bytes); });
      }
      const FillRunFn fill = WidestFillRun();
      return FillRows<T>(a.dst.pixels, a.rect,
                         [&pattern, fill](std::uint8_t* d, std::size_t bytes) {
                           if (!FillByStringStore(d, bytes, pattern)) FillLongRun(d, bytes, pattern, fill);
                         });
    }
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
