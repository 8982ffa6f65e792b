// The 32-bit image's blits on full 800 x 600 frames: copy, per-pixel alpha
// and the weighted blend, in the plain and the MMX-level variant, named
// image32/OPERATION/VARIANT. Beside them, in the same program, the
// references: memcpy of the frame's bytes, and the display-format family's
// XRGB8888 copy and blends (surface/OPERATION/XRGB8888/SOURCE). Every
// benchmark reports "x_memcpy", its time per frame over the memcpy's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_format.h"
#include "display/image32.h"
#include "display/surface32.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight * 4;

std::vector<std::uint32_t> RandomPixels(std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(std::size_t{kWidth} * kHeight);
  std::mt19937 random(seed);
  for (std::uint32_t& p : pixels) p = static_cast<std::uint32_t>(random());
  return pixels;
}

// Seconds per frame of a memcpy between two frames in the cache, the best
// of 20, measured once.
double MemcpySeconds() {
  static const double best = [] {
    std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
    double least = 1e9;
    for (int i = 0; i < 20; ++i) {
      const auto start = std::chrono::steady_clock::now();
      std::memcpy(b.data(), a.data(), kFrameBytes);
      benchmark::DoNotOptimize(b.data());
      least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
  }();
  return best;
}

void RunFrames(benchmark::State& state, const std::function<void()>& frame) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (state.iterations() > 0) state.counters["x_memcpy"] = elapsed / static_cast<double>(state.iterations()) / MemcpySeconds();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFrameBytes));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> a(kFrameBytes, 1), b(kFrameBytes, 2);
  RunFrames(state, [&] { std::memcpy(b.data(), a.data(), kFrameBytes); });
}
BENCHMARK(BM_Memcpy)->Name("memcpy/XRGB8888")->Unit(benchmark::kMicrosecond);

enum class Image32Op { Copy, SrcAlpha, Weight };

// The operation drawn from a frame-sized 32-bit image with alpha onto a
// frame-sized bitmap of the variant, both of random pixels.
void BM_Image32(benchmark::State& state, Image32Op op, bool mmx) {
  std::unique_ptr<CSurface32> dst;
  if (mmx) {
    dst = std::make_unique<CSurface32Mmx>();
  } else {
    dst = std::make_unique<CSurface32Plain>();
  }
  CImage32 src;
  dst->Create(kWidth, kHeight);
  src.Create(kWidth, kHeight, false);
  const std::vector<std::uint32_t> under = RandomPixels(1), over = RandomPixels(2);
  std::memcpy(dst->GetBits(), under.data(), kFrameBytes);
  std::memcpy(src.Surface().GetBits(), over.data(), kFrameBytes);
  *src.Surface().AlphaFlag() = 1;
  CSurface32& d = *dst;
  switch (op) {
    case Image32Op::Copy: RunFrames(state, [&] { d.Copy(&src, 0, 0, nullptr, nullptr, nullptr); }); break;
    case Image32Op::SrcAlpha: RunFrames(state, [&] { d.SrcAlpha(&src, 0, 0, nullptr, nullptr, nullptr); }); break;
    case Image32Op::Weight:
      RunFrames(state, [&] { d.Weight(&src, 0, 0, 0x7F7F7F, 0x808080, nullptr, nullptr, nullptr); });
      break;
  }
}
BENCHMARK_CAPTURE(BM_Image32, copy_plain, Image32Op::Copy, false)
    ->Name("image32/copy/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Image32, copy_mmx, Image32Op::Copy, true)
    ->Name("image32/copy/mmx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Image32, srcalpha_plain, Image32Op::SrcAlpha, false)
    ->Name("image32/srcalpha/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Image32, srcalpha_mmx, Image32Op::SrcAlpha, true)
    ->Name("image32/srcalpha/mmx")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Image32, weight_plain, Image32Op::Weight, false)
    ->Name("image32/weight/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Image32, weight_mmx, Image32Op::Weight, true)
    ->Name("image32/weight/mmx")->Unit(benchmark::kMicrosecond);

// The display-format family on an XRGB8888 frame from a source of the
// given format, with the operation's first value.
void BM_Surface(benchmark::State& state, BlitOp op, std::int32_t srcFormat, std::int32_t value) {
  BuildBlendTables();
  std::vector<std::uint32_t> dst = RandomPixels(1), src = RandomPixels(2);
  auto view = [](std::vector<std::uint32_t>& p, std::int32_t format) {
    return SurfaceView{PixelBuffer{1, reinterpret_cast<std::uint8_t*>(p.data()), kWidth * 4, Rect{0, 0, kWidth, kHeight}},
                       format, 0, 0};
  };
  BlitArgs args;
  args.dst = view(dst, PF_XRGB8888);
  args.src = view(src, srcFormat);
  args.values[0] = value;
  args.values[1] = 127;
  if (GetBlitOperation(op) == nullptr) {
    state.SkipWithError("the display-format family has no such operation");
    return;
  }
  RunFrames(state, [&] { RunBlitOperation(op, args); });
}
BENCHMARK_CAPTURE(BM_Surface, copy, BlitOp::Blt, PF_XRGB8888, 0)
    ->Name("surface/copy/XRGB8888/XRGB8888")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Surface, blend, BlitOp::Blend, PF_XRGB8888, 128)
    ->Name("surface/blend/XRGB8888/XRGB8888")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Surface, weights, BlitOp::BlendWeights, PF_XRGB8888, 128)
    ->Name("surface/weights/XRGB8888/XRGB8888")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Surface, alpha, BlitOp::BlendSrcAlpha, PF_ARGB8888, 0)
    ->Name("surface/alpha/XRGB8888/ARGB8888")->Unit(benchmark::kMicrosecond);

}  // namespace
