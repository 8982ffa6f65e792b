// Every blitter on full 800 x 600 frames, named OPERATION/DST_FORMAT/SRC_FORMAT
// (single-surface operations OPERATION/DST_FORMAT), with its time per frame
// and its ratio to a memcpy of the destination frame's bytes, twice: the
// counter "x_memcpy" against a frame that stays in the cache (as the blitter's
// own frames do between iterations), "x_memcpy_cold" against frames that do
// not fit in it. Only operations and format pairs that change the destination
// are measured. The references run in the same program: memcpy/FORMAT (a
// frame in the cache), memcpy_cold/FORMAT (a new frame each time, from a pool
// far larger than the cache) and memset/FORMAT, and SDL/OPERATION/DST/SRC
// where the system graphics library has the operation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_format.h"
#include "blit/polygon/rotate_scale.h"
#include "blit/polygon/scan_convert.h"
#include "platform/os/sdl_blit.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Frames whose registration is only probed (does the operation draw?) are
// small; what draws on a small frame draws on a large one.
constexpr int kProbeWidth = 32;
constexpr int kProbeHeight = 8;

struct Frame {
  std::int32_t format;
  int width;
  int height;
  std::vector<std::uint8_t> bytes;
  Frame(std::int32_t f, std::uint32_t seed, int w = kWidth, int h = kHeight)
      : format(f), width(w), height(h), bytes(FrameBytes(f, w, h)) {
    std::mt19937 random(seed);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  }
  static Frame Probe(std::int32_t f, std::uint32_t seed) { return Frame(f, seed, kProbeWidth, kProbeHeight); }
  static std::size_t FrameBytes(std::int32_t f, int w = kWidth, int h = kHeight) {
    return static_cast<std::size_t>(w) * h * BytesPerPixel(f);
  }
  SurfaceView View(std::uint32_t key = 0) {
    return SurfaceView{PixelBuffer{1, bytes.data(), width * BytesPerPixel(format), Rect{0, 0, width, height}},
                       format, key, 0};
  }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Seconds per frame of a memcpy of `bytes` between two frames that stay in
// the cache: the best of 20.
double MemcpySeconds(std::size_t bytes) {
  std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
  double best = 1e9;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// Frames enough to fill this many bytes on each side of a copy go round, so
// that no frame is still in the cache when its turn comes again.
constexpr std::size_t kColdPoolBytes = std::size_t{256} << 20;

// A pool of source and destination frames far larger than the cache.
struct ColdPool {
  std::size_t frameBytes;
  std::size_t frames;
  std::vector<std::uint8_t> src, dst;
  explicit ColdPool(std::size_t bytes)
      : frameBytes(bytes), frames(std::max<std::size_t>(2, kColdPoolBytes / bytes)),
        src(frames * bytes, 1), dst(frames * bytes, 2) {}
  void Copy(std::size_t i) {
    const std::size_t at = (i % frames) * frameBytes;
    std::memcpy(dst.data() + at, src.data() + at, frameBytes);
  }
};

// Seconds per frame of a memcpy of `bytes` from and to frames not in the
// cache: the average over two rounds of the pool.
double MemcpyColdSeconds(std::size_t bytes) {
  ColdPool pool(bytes);
  for (std::size_t i = 0; i < pool.frames; ++i) pool.Copy(i);  // every page touched once
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < 2 * pool.frames; ++i) pool.Copy(i);
  benchmark::DoNotOptimize(pool.dst.data());
  return Seconds(std::chrono::steady_clock::now() - start) / static_cast<double>(2 * pool.frames);
}

// Both baselines of a frame size, measured once.
struct Baselines {
  double hot;
  double cold;
};
const Baselines& BaselinesOf(std::size_t bytes) {
  static std::map<std::size_t, Baselines> measured;
  auto found = measured.find(bytes);
  if (found == measured.end()) found = measured.emplace(bytes, Baselines{MemcpySeconds(bytes), MemcpyColdSeconds(bytes)}).first;
  return found->second;
}

// Runs `frame` once per iteration and reports the ratios to both memcpy baselines.
void RunFrames(benchmark::State& state, std::size_t dstBytes, const std::function<void()>& frame) {
  const Baselines& reference = BaselinesOf(dstBytes);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
  if (state.iterations() > 0) {
    const double perFrame = elapsed / static_cast<double>(state.iterations());
    state.counters["x_memcpy"] = perFrame / reference.hot;
    state.counters["x_memcpy_cold"] = perFrame / reference.cold;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * dstBytes));
}

struct TwoSurfaceOperation {
  const char* name;
  BlitOp op;
  std::int32_t value;
  os::ForeignBlitKind foreign;
  bool hasForeign;
  std::int32_t moreValues[3] = {0, 0, 0};  // values[1..3] of the operation
};

constexpr TwoSurfaceOperation kTwoSurface[] = {
    {"copy", BlitOp::Blt, 0, os::ForeignBlitKind::Copy, true},
    {"keyed", BlitOp::BltKeyed, 0, os::ForeignBlitKind::Keyed, true},
    {"blend", BlitOp::Blend, 128, os::ForeignBlitKind::Blend, true},
    {"alpha", BlitOp::BlendSrcAlpha, 0, os::ForeignBlitKind::Alpha, true},
    {"alpha_opacity", BlitOp::BlendSrcAlphaOpacity, 128, os::ForeignBlitKind::AlphaOpacity, true},
    {"weights", BlitOp::BlendWeights, 128, os::ForeignBlitKind::Copy, false, {127}},
    {"weightskeyed", BlitOp::BlendWeightsKeyed, 128, os::ForeignBlitKind::Copy, false, {127}},
    {"pattern", BlitOp::BlendPattern, 0, os::ForeignBlitKind::Copy, false},
    {"alpharamp", BlitOp::AlphaRamp, 0, os::ForeignBlitKind::Copy, false, {255, 0, 255}},
    {"copycolour", BlitOp::CopyColourKeepAlpha, 0, os::ForeignBlitKind::Copy, false},
    {"add", BlitOp::Add, 0, os::ForeignBlitKind::Add, true},
    {"sub", BlitOp::Sub, 0, os::ForeignBlitKind::Copy, false},
    {"addkeyed", BlitOp::AddKeyed, 0, os::ForeignBlitKind::Copy, false},
    {"subkeyed", BlitOp::SubKeyed, 0, os::ForeignBlitKind::Copy, false},
    {"addalpha", BlitOp::AddAlpha, 128, os::ForeignBlitKind::Copy, false},
    {"subalpha", BlitOp::SubAlpha, 128, os::ForeignBlitKind::Copy, false},
    {"addkeyedalpha", BlitOp::AddKeyedAlpha, 128, os::ForeignBlitKind::Copy, false},
    {"subkeyedalpha", BlitOp::SubKeyedAlpha, 128, os::ForeignBlitKind::Copy, false},
};

struct FillOperation {
  const char* name;
  FillOp op;
  std::int32_t value;
};

constexpr FillOperation kFills[] = {{"clear", FillOp::Clear, 0},       {"fade", FillOp::Fade, 128},
                                    {"mosaic", FillOp::Mosaic, 8},      {"invert", FillOp::Invert, 0},
                                    {"addfill", FillOp::AddFill, 0x204060}, {"subfill", FillOp::SubFill, 0x204060}};

// A graded 16 x 16 weight tile for the pattern blend.
const std::uint8_t* BenchPattern() {
  static const auto pattern = [] {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i * 37);
    return p;
  }();
  return pattern.data();
}

// True when the operation answers 0 and changes the destination frame: only
// pairs and formats that are drawn are measured.
bool Draws(Frame& dst, const std::function<int()>& run) {
  const std::vector<std::uint8_t> before = dst.bytes;
  return run() == kBlitDone && dst.bytes != before;
}

std::string Name(const char* op, std::int32_t dst, std::int32_t src = PF_NONE) {
  std::string name = std::string(op) + "/" + PixelFormatName(dst);
  if (src != PF_NONE) name += std::string("/") + PixelFormatName(src);
  return name;
}

// The layout of a format as the system graphics library describes it, or
// bitsPerPixel 0 when it has none.
os::RawPixels Raw(Frame& f) {
  os::RawPixels r;
  r.bits = f.bytes.data();
  r.width = f.width;
  r.height = f.height;
  r.pitch = f.width * BytesPerPixel(f.format);
  switch (f.format) {
    case PF_RGB565: r.bitsPerPixel = 16, r.redMask = 0xF800, r.greenMask = 0x07E0, r.blueMask = 0x1F; break;
    case PF_RGB555: r.bitsPerPixel = 16, r.redMask = 0x7C00, r.greenMask = 0x03E0, r.blueMask = 0x1F; break;
    case PF_RGB888:
    case PF_XRGB8888:
    case PF_ARGB8888:
      r.bitsPerPixel = BytesPerPixel(f.format) * 8, r.redMask = 0xFF0000, r.greenMask = 0xFF00, r.blueMask = 0xFF;
      break;
    case PF_BGR888:
    case PF_XBGR8888:
    case PF_ABGR8888:
      r.bitsPerPixel = BytesPerPixel(f.format) * 8, r.redMask = 0xFF, r.greenMask = 0xFF00, r.blueMask = 0xFF0000;
      break;
    default: break;
  }
  if (f.format == PF_ARGB8888 || f.format == PF_ABGR8888) r.alphaMask = 0xFF000000;
  return r;
}

void RegisterReferences() {
  for (std::int32_t f : kPixelFormats) {
    const std::size_t bytes = Frame::FrameBytes(f);
    benchmark::RegisterBenchmark(Name("memcpy", f).c_str(), [bytes](benchmark::State& state) {
      std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
      RunFrames(state, bytes, [&] { std::memcpy(b.data(), a.data(), bytes); });
    });
    benchmark::RegisterBenchmark(Name("memcpy_cold", f).c_str(), [bytes](benchmark::State& state) {
      ColdPool pool(bytes);
      std::size_t next = 0;
      RunFrames(state, bytes, [&] { pool.Copy(next++); });
    });
    benchmark::RegisterBenchmark(Name("memset", f).c_str(), [bytes](benchmark::State& state) {
      std::vector<std::uint8_t> b(bytes, 2);
      RunFrames(state, bytes, [&] { std::memset(b.data(), 0x5A, bytes); });
    });
  }
}

BlitArgs ArgsOf(const TwoSurfaceOperation& o, const SurfaceView& dst, const SurfaceView& src) {
  BlitArgs args;
  args.dst = dst;
  args.src = src;
  args.values[0] = o.value;
  std::copy(std::begin(o.moreValues), std::end(o.moreValues), args.values + 1);
  args.table = BenchPattern();
  return args;
}

void RegisterTwoSurface() {
  for (const TwoSurfaceOperation& o : kTwoSurface) {
    for (std::int32_t d : kPixelFormats) {
      for (std::int32_t s : kPixelFormats) {
        // Ours, when a family answers for the pair.
        if (GetBlitOperation(o.op) != nullptr) {
          Frame dst = Frame::Probe(d, 1), src = Frame::Probe(s, 2);
          const BlitArgs probe = ArgsOf(o, dst.View(), src.View(ColorToNative(s, 0x00FF00FF)));
          if (Draws(dst, [&] { return RunBlitOperation(o.op, probe); })) {
            benchmark::RegisterBenchmark(Name(o.name, d, s).c_str(), [o, d, s](benchmark::State& state) {
              Frame dst(d, 1), src(s, 2);
              const BlitArgs args = ArgsOf(o, dst.View(), src.View(ColorToNative(s, 0x00FF00FF)));
              RunFrames(state, dst.bytes.size(), [&] { RunBlitOperation(o.op, args); });
            });
          }
        }
        if (!o.hasForeign) continue;
        Frame dst = Frame::Probe(d, 1), src = Frame::Probe(s, 2);
        const os::RawPixels rd = Raw(dst), rs = Raw(src);
        if (rd.bitsPerPixel == 0 || rs.bitsPerPixel == 0) continue;
        const std::uint32_t value = o.op == BlitOp::BltKeyed ? static_cast<std::uint32_t>(ColorToNative(s, 0x00FF00FF))
                                                            : static_cast<std::uint32_t>(o.value);
        if (!os::MakeForeignBlit(o.foreign, rd, rs, value)) continue;
        benchmark::RegisterBenchmark(("SDL/" + Name(o.name, d, s)).c_str(), [o, d, s, value](benchmark::State& state) {
          Frame dst(d, 1), src(s, 2);
          std::unique_ptr<os::ForeignBlit> blit = os::MakeForeignBlit(o.foreign, Raw(dst), Raw(src), value);
          RunFrames(state, dst.bytes.size(), [&] { blit->Run(); });
        });
      }
    }
  }
}

void RegisterFills() {
  for (const FillOperation& o : kFills) {
    for (std::int32_t d : kPixelFormats) {
      if (GetFillOperation(o.op) != nullptr) {
        Frame dst = Frame::Probe(d, 1);
        if (Draws(dst, [&] { return RunFillOperation(o.op, FillArgs{dst.View(), nullptr, o.value}); })) {
          benchmark::RegisterBenchmark(Name(o.name, d).c_str(), [o, d](benchmark::State& state) {
            Frame dst(d, 1);
            const FillArgs args{dst.View(), nullptr, o.value};
            RunFrames(state, dst.bytes.size(), [&] { RunFillOperation(o.op, args); });
          });
        }
      }
      if (o.op != FillOp::Clear) continue;
      Frame dst = Frame::Probe(d, 1);
      const os::RawPixels rd = Raw(dst);
      if (rd.bitsPerPixel == 0 || !os::MakeForeignBlit(os::ForeignBlitKind::Clear, rd, rd, 0)) continue;
      benchmark::RegisterBenchmark(("SDL/" + Name(o.name, d)).c_str(), [d](benchmark::State& state) {
        Frame dst(d, 1);
        std::unique_ptr<os::ForeignBlit> blit = os::MakeForeignBlit(os::ForeignBlitKind::Clear, Raw(dst), Raw(dst), 0);
        RunFrames(state, dst.bytes.size(), [&] { blit->Run(); });
      });
    }
  }
}

// The polygon family: the whole source mapped onto the whole frame upright
// (polygon/DST/SRC, and the alpha quad at opacity 128 as quad_alpha/DST/SRC)
// and turned about the frame's centre by about 28 degrees (.../rotated), with
// the time per drawn pixel as "s_per_pixel".
struct PolygonQuad {
  const char* suffix;
  RotatedQuad quad;
  std::int64_t pixels;
};

// The quads over a frame of the given size.
std::vector<PolygonQuad> PolygonQuads(int width = kWidth, int height = kHeight) {
  std::vector<PolygonQuad> quads;
  for (const auto& [suffix, angle] : {std::pair{"", 0}, std::pair{"/rotated", 40}}) {
    PolygonQuad q{suffix, {}, 0};
    RotateScaleQuad(Rect{0, 0, width, height}, 0, 0, angle, 0x10000, ROTATE_CENTRE, &q.quad);
    const blit::PolygonShape shape{q.quad.dst, q.quad.src, 4, Rect{0, 0, width, height}, false};
    blit::ScanPolygon(shape, [&](const blit::PolygonSpan& span) { q.pixels += span.end - span.start + 1; });
    quads.push_back(q);
  }
  return quads;
}

// The polygon operations measured, with the opacity each is given.
struct PolygonBench {
  PolygonOp op;
  const char* name;
  std::int32_t alpha;
};
constexpr PolygonBench kPolygonBenches[] = {
    {PolygonOp::Polygon, "polygon", 0},
    {PolygonOp::QuadAlpha, "quad_alpha", 128},
};

void RegisterPolygon() {
  static const std::vector<PolygonQuad> quads = PolygonQuads();
  const RotatedQuad probeQuad = PolygonQuads(kProbeWidth, kProbeHeight)[0].quad;
  for (const PolygonBench& b : kPolygonBenches) {
    if (GetPolygonOperation(b.op) == nullptr) continue;
    for (std::int32_t d : kPixelFormats) {
      for (std::int32_t s : kPixelFormats) {
        Frame dst = Frame::Probe(d, 1), src = Frame::Probe(s, 2);
        const PolygonArgs probe{dst.View(), src.View(), probeQuad.src, probeQuad.dst, 4, nullptr, 0, b.alpha};
        if (!Draws(dst, [&] { return RunPolygonOperation(b.op, probe); })) continue;
        for (const PolygonQuad& q : quads) {
          benchmark::RegisterBenchmark((Name(b.name, d, s) + q.suffix).c_str(), [d, s, &q, &b](benchmark::State& state) {
            Frame dst(d, 1), src(s, 2);
            const PolygonArgs args{dst.View(), src.View(), q.quad.src, q.quad.dst, 4, nullptr, 0, b.alpha};
            RunFrames(state, dst.bytes.size(), [&] { RunPolygonOperation(b.op, args); });
            state.counters["s_per_pixel"] = benchmark::Counter(static_cast<double>(q.pixels),
                                                               benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
          });
        }
      }
    }
  }
}

}  // namespace

// Registers after static initialisation, once every family has entered its
// operations into the table (their registrations may run after this file's).
int main(int argc, char** argv) {
  BuildBlendTables();
  RegisterReferences();
  RegisterTwoSurface();
  RegisterFills();
  RegisterPolygon();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
