// Worker tables indexed by pixel-format code. A family states which formats
// (or format pairs) it accepts as a compile-time rule; the table is built from
// that rule so that exactly the accepted workers are instantiated, and a
// dispatcher finds its worker with one look-up instead of a chain of tests.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "blit/core/operations.h"
#include "blit/core/pixel_traits.h"

namespace blit {

// Codes 0 .. PF_ABGR8888 index the tables.
inline constexpr int kFormatCodeCount = PF_ABGR8888 + 1;

constexpr bool IsTableCode(std::int32_t f) { return f >= 0 && f < kFormatCodeCount; }

// Every format with a pixel layout, PF_PAL8 first.
template <class Fn>
constexpr void ForEachPixelFormat(Fn&& fn) {
  fn(Pal8Traits{});
  ForEachColourFormat(fn);
}

// The position of a code in kPixelFormats, or -1.
constexpr int PixelFormatIndex(std::int32_t f) {
  for (int i = 0; i < static_cast<int>(std::size(kPixelFormats)); ++i) {
    if (kPixelFormats[i] == f) return i;
  }
  return -1;
}

// A pair matrix written as text: one row per source format and one column per
// destination format, both in kPixelFormats order. The character at the
// crossing (or ' ' for codes without a layout) is what the family makes of it.
using PairMatrix = std::array<std::string_view, std::size(kPixelFormats)>;

constexpr char PairEntry(const PairMatrix& m, std::int32_t dst, std::int32_t src) {
  const int d = PixelFormatIndex(dst), s = PixelFormatIndex(src);
  return d < 0 || s < 0 ? ' ' : m[s][d];
}

template <class Fn>
using PairTable = std::array<std::array<Fn, kFormatCodeCount>, kFormatCodeCount>;
template <class Fn>
using FormatTable = std::array<Fn, kFormatCodeCount>;

// Family::Accepts(dst, src) is a constexpr rule; Family::Run<DstT, SrcT> the
// worker of an accepted pair.
template <class Family>
constexpr PairTable<BlitFn> MakePairTable() {
  PairTable<BlitFn> table{};
  ForEachPixelFormat([&](auto d) {
    ForEachPixelFormat([&](auto s) {
      using D = decltype(d);
      using S = decltype(s);
      if constexpr (Family::Accepts(D::kFormat, S::kFormat)) {
        table[D::kFormat][S::kFormat] = &Family::template Run<D, S>;
      }
    });
  });
  return table;
}

// Family::Accepts(format) and Family::Run<T> for single-format operations
// (Fn is the worker's pointer type).
template <class Family, class Fn>
constexpr FormatTable<Fn> MakeFormatTable() {
  FormatTable<Fn> table{};
  ForEachPixelFormat([&](auto f) {
    using T = decltype(f);
    if constexpr (Family::Accepts(T::kFormat)) table[T::kFormat] = &Family::template Run<T>;
  });
  return table;
}

template <class Fn>
constexpr Fn FindWorker(const PairTable<Fn>& table, std::int32_t dst, std::int32_t src) {
  return IsTableCode(dst) && IsTableCode(src) ? table[dst][src] : nullptr;
}

template <class Fn>
constexpr Fn FindWorker(const FormatTable<Fn>& table, std::int32_t format) {
  return IsTableCode(format) ? table[format] : nullptr;
}

// The one result rule most two-surface operations share: a pair with a
// worker runs it (0 whatever it answers), equal formats without one draw
// nothing (0), any other pair is refused (kBlitUnsupported).
inline int RunPairOrRefuse(const PairTable<BlitFn>& table, const BlitArgs& args) {
  if (BlitFn worker = FindWorker(table, args.dst.format, args.src.format)) {
    worker(args);
    return kBlitDone;
  }
  return args.dst.format == args.src.format ? kBlitDone : kBlitUnsupported;
}

}  // namespace blit
