// Every blitter on full 800 x 600 frames, named
// OPERATION/DST_FORMAT/SRC_FORMAT (single-surface operations
// OPERATION/DST_FORMAT), with its time per frame. The references run in the
// same program: memcpy/FORMAT (a frame in the cache, between frames made as
// the blitters' are), memcpy_cold/FORMAT (a new frame each time, from a pool
// far larger than the cache), memset/FORMAT, and SDL/OPERATION/DST/SRC where
// the system graphics library has the operation. After the run a table sets
// each operation against its goal, with ratios of the CPU times of this run's
// own rows: a clear against memset/FORMAT (at most 1.2), a same-format copy
// against memcpy/FORMAT (at most 1.05), every other operation with an SDL row
// against that row (at most 0.8). With --benchmark_repetitions the medians are
// set against each other (and, in a column beside, the fastest repetitions);
// --benchmark_enable_random_interleaving spreads a loaded machine's noise
// over all rows alike. The table follows a console report on standard output
// and goes to standard error after a json one (--benchmark_format=json), so
// that the json stays whole.
//
// The frames hold random bytes, except the sprite frames of the keyed and
// alpha families (.../sprite: rows of transparent and opaque runs with soft
// edges; .../card: a card picture from the data tree that ZANTRI_DATA_DIR
// names, dealt over the frame with transparent gaps). A clear writes a
// colour whose bytes differ, so that none is a memset. The library's add
// multiplies by the source's alpha; its add rows are given sources without
// alpha, so that both sides add the colours alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blit/core/blend_tables.h"
#include "blit/core/colour_convert.h"
#include "blit/core/pixel_buffer.h"
#include "blit/core/operations.h"
#include "blit/core/pixel_format.h"
#include "blit/polygon/rotate_scale.h"
#include "blit/polygon/scan_convert.h"
#include "platform/os/sdl_blit.h"
#if defined(ZANTRI_BLIT_BENCH_CARDS)
#include "display/headless_display.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "platform/app/application.h"
#include "platform/files/image_table.h"
#endif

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
  SurfaceView View(std::uint32_t key = 0, std::uint32_t clearValue = 0) {
    return SurfaceView{PixelBuffer{1, bytes.data(), width * BytesPerPixel(format), Rect{0, 0, width, height}},
                       format, key, clearValue};
  }
};

// --- sprite frames ------------------------------------------------------------

// A picture of the frame's size as PF_ARGB8888 words (0xAARRGGBB).
using Picture = std::vector<std::uint32_t>;

constexpr std::uint32_t kKeyColour = 0x00FF00FF;  // as ColorRef and as 0xRRGGBB: magenta both ways
constexpr std::uint32_t kTransparent = 0x00FF00FF;  // alpha 0, the key colour

// A visible colour that no format turns into the key.
std::uint32_t NotKey(std::uint32_t rgb) {
  const bool nearKey = ((rgb >> 16) & 0xFF) >= 0xF8 && ((rgb >> 8) & 0xFF) < 0x08 && (rgb & 0xFF) >= 0xF8;
  return nearKey ? rgb | 0x000800 : rgb;
}

// Rows of runs, transparent ones of 1-64 pixels and opaque ones of 1-96 with
// a half-transparent pixel at each end, as sprites draw.
Picture SpritePicture(int width, int height) {
  std::mt19937 random(7);
  Picture p(static_cast<std::size_t>(width) * height, kTransparent);
  for (int y = 0; y < height; ++y) {
    bool opaque = (random() & 1) != 0;
    for (int x = 0; x < width;) {
      const int length = std::min<int>(width - x, 1 + static_cast<int>(random() % (opaque ? 96u : 64u)));
      if (opaque) {
        for (int i = 0; i < length; ++i) {
          const std::uint32_t alpha = (i == 0 || i == length - 1) ? 0x80u : 0xFFu;
          p[static_cast<std::size_t>(y) * width + x + i] = alpha << 24 | NotKey(random() & 0xFFFFFF);
        }
      }
      x += length;
      opaque = !opaque;
    }
  }
  return p;
}

// A card picture dealt over the frame in rows with transparent gaps between
// the cards, each card's outermost pixels half transparent.
Picture CardPicture(const Picture& card, int cardWidth, int cardHeight, int width, int height) {
  Picture p(static_cast<std::size_t>(width) * height, kTransparent);
  constexpr int kGapX = 24, kGapY = 16;
  for (int top = kGapY / 2; top + cardHeight <= height; top += cardHeight + kGapY)
    for (int left = kGapX / 2; left + cardWidth <= width; left += cardWidth + kGapX)
      for (int y = 0; y < cardHeight; ++y)
        for (int x = 0; x < cardWidth; ++x) {
          const bool edge = x == 0 || y == 0 || x == cardWidth - 1 || y == cardHeight - 1;
          const std::uint32_t rgb = NotKey(card[static_cast<std::size_t>(y) * cardWidth + x] & 0xFFFFFF);
          p[static_cast<std::size_t>(top + y) * width + left + x] = (edge ? 0x80u : 0xFFu) << 24 | rgb;
        }
  return p;
}

// The first large card picture of the data tree that ZANTRI_DATA_DIR names,
// read through the game's own image table: empty when there is none.
struct CardImage {
  Picture pixels;
  int width = 0;
  int height = 0;
};
const CardImage& LoadedCard() {
  static const CardImage card = [] {
    CardImage c;
#if defined(ZANTRI_BLIT_BENCH_CARDS)
    if (!std::getenv("ZANTRI_DATA_DIR")) return c;
    ScopedThreadContext context;
    CHeadlessDisplay display;
    display.SetMode(kWidth, kHeight, PF_XRGB8888);
    picturetest::ScopedDataBaseDirectory base;
    CLocalizedImageTable table;
    if (table.Load(picturetest::kCardListScripts[0]) != 0 || table.GetCount() < 2) return c;
    auto* surface = dynamic_cast<CSurface*>(TablePicture(table, 1));
    if (surface == nullptr || surface->GetFormat() != PF_XRGB8888 || surface->Lock() != 0) return c;
    const PixelBuffer& b = surface->GetPixelBuffer();
    c.width = b.clip.Width();
    c.height = b.clip.Height();
    c.pixels.resize(static_cast<std::size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
      std::memcpy(&c.pixels[static_cast<std::size_t>(y) * c.width], b.bits + static_cast<std::ptrdiff_t>(y) * b.pitch,
                  static_cast<std::size_t>(c.width) * 4);
    surface->Unlock();
#endif
    return c;
  }();
  return card;
}

// A frame of the format drawn from a picture by the game's own copy.
Frame FrameOf(std::int32_t format, const Picture& picture) {
  Frame frame(format, 1);
  Picture source = picture;
  const SurfaceView from{PixelBuffer{1, reinterpret_cast<std::uint8_t*>(source.data()), kWidth * 4, Rect{0, 0, kWidth, kHeight}},
                         PF_ARGB8888, 0, 0};
  BlitArgs args;
  args.dst = frame.View();
  args.src = from;
  RunBlitOperation(BlitOp::Blt, args);
  return frame;
}

// The source frames a family is measured on: random bytes (no suffix), and
// for the keyed and alpha families the sprite frames.
struct SourceKind {
  const char* suffix;
  const Picture* picture;  // null: random bytes
};
std::vector<SourceKind> SourceKinds(BlitOp op) {
  static const Picture sprite = SpritePicture(kWidth, kHeight);
  static const Picture card = [] {
    const CardImage& c = LoadedCard();
    return c.pixels.empty() ? Picture{} : CardPicture(c.pixels, c.width, c.height, kWidth, kHeight);
  }();
  std::vector<SourceKind> kinds = {{"", nullptr}};
  if (op == BlitOp::BltKeyed || op == BlitOp::BlendSrcAlpha || op == BlitOp::BlendSrcAlphaOpacity) {
    kinds.push_back({"/sprite", &sprite});
    if (!card.empty()) kinds.push_back({"/card", &card});
  }
  return kinds;
}

Frame SourceFrame(std::int32_t format, const SourceKind& kind) {
  return kind.picture ? FrameOf(format, *kind.picture) : Frame(format, 2);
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

// Runs `frame` once per iteration.
void RunFrames(benchmark::State& state, std::size_t dstBytes, const std::function<void()>& frame) {
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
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

// The source as the library is given it: for its add, without alpha, since
// the library's add multiplies by the source's alpha and ours adds the
// colours alone.
os::RawPixels ForeignSource(const TwoSurfaceOperation& o, os::RawPixels source) {
  if (o.foreign == os::ForeignBlitKind::Add) source.alphaMask = 0;
  return source;
}

// The memcpy and memset rows run on frames made as the blitters' rows make
// theirs (destination first, then source), so that both sides meet the same
// allocations and alignments.
void RegisterReferences() {
  for (std::int32_t f : kPixelFormats) {
    const std::size_t bytes = Frame::FrameBytes(f);
    benchmark::RegisterBenchmark(Name("memcpy", f).c_str(), [f, bytes](benchmark::State& state) {
      Frame dst(f, 1), src(f, 2);
      RunFrames(state, bytes, [&] { std::memcpy(dst.bytes.data(), src.bytes.data(), bytes); });
    });
    benchmark::RegisterBenchmark(Name("memcpy_cold", f).c_str(), [bytes](benchmark::State& state) {
      ColdPool pool(bytes);
      std::size_t next = 0;
      RunFrames(state, bytes, [&] { pool.Copy(next++); });
    });
    benchmark::RegisterBenchmark(Name("memset", f).c_str(), [f, bytes](benchmark::State& state) {
      Frame dst(f, 1);
      RunFrames(state, bytes, [&] { std::memset(dst.bytes.data(), 0x5A, bytes); });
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
        const std::uint32_t key = static_cast<std::uint32_t>(ColorToNative(s, kKeyColour));
        // Ours, when a family answers for the pair.
        bool ours = false;
        if (GetBlitOperation(o.op) != nullptr) {
          Frame dst = Frame::Probe(d, 1), src = Frame::Probe(s, 2);
          const BlitArgs probe = ArgsOf(o, dst.View(), src.View(key));
          ours = Draws(dst, [&] { return RunBlitOperation(o.op, probe); });
        }
        Frame dst = Frame::Probe(d, 1), src = Frame::Probe(s, 2);
        const os::RawPixels rd = Raw(dst), rs = ForeignSource(o, Raw(src));
        const std::uint32_t value = o.op == BlitOp::BltKeyed ? key : static_cast<std::uint32_t>(o.value);
        const bool foreign = o.hasForeign && rd.bitsPerPixel != 0 && rs.bitsPerPixel != 0 &&
                             os::MakeForeignBlit(o.foreign, rd, rs, value) != nullptr;
        for (const SourceKind& kind : SourceKinds(o.op)) {
          const std::string name = Name(o.name, d, s) + kind.suffix;
          if (ours) {
            benchmark::RegisterBenchmark(name.c_str(), [o, d, s, key, kind](benchmark::State& state) {
              Frame dst(d, 1), src = SourceFrame(s, kind);
              const BlitArgs args = ArgsOf(o, dst.View(), src.View(key));
              RunFrames(state, dst.bytes.size(), [&] { RunBlitOperation(o.op, args); });
            });
          }
          if (!foreign) continue;
          benchmark::RegisterBenchmark(("SDL/" + name).c_str(), [o, d, s, value, kind](benchmark::State& state) {
            Frame dst(d, 1), src = SourceFrame(s, kind);
            std::unique_ptr<os::ForeignBlit> blit = os::MakeForeignBlit(o.foreign, Raw(dst), ForeignSource(o, Raw(src)), value);
            RunFrames(state, dst.bytes.size(), [&] { blit->Run(); });
          });
        }
      }
    }
  }
}

// The colour a clear writes: no two bytes of a pixel alike, so that the
// clear runs its own stores rather than a memset.
constexpr ColorRef kClearColour = 0x00336699;

void RegisterFills() {
  for (const FillOperation& o : kFills) {
    for (std::int32_t d : kPixelFormats) {
      const std::uint32_t clearValue = static_cast<std::uint32_t>(ColorToNative(d, kClearColour));
      if (GetFillOperation(o.op) != nullptr) {
        Frame dst = Frame::Probe(d, 1);
        if (Draws(dst, [&] { return RunFillOperation(o.op, FillArgs{dst.View(0, clearValue), nullptr, o.value}); })) {
          benchmark::RegisterBenchmark(Name(o.name, d).c_str(), [o, d, clearValue](benchmark::State& state) {
            Frame dst(d, 1);
            const FillArgs args{dst.View(0, clearValue), nullptr, o.value};
            RunFrames(state, dst.bytes.size(), [&] { RunFillOperation(o.op, args); });
          });
        }
      }
      if (o.op != FillOp::Clear) continue;
      Frame dst = Frame::Probe(d, 1);
      const os::RawPixels rd = Raw(dst);
      if (rd.bitsPerPixel == 0 || !os::MakeForeignBlit(os::ForeignBlitKind::Clear, rd, rd, clearValue)) continue;
      benchmark::RegisterBenchmark(("SDL/" + Name(o.name, d)).c_str(), [d, clearValue](benchmark::State& state) {
        Frame dst(d, 1);
        std::unique_ptr<os::ForeignBlit> blit = os::MakeForeignBlit(os::ForeignBlitKind::Clear, Raw(dst), Raw(dst), clearValue);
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

// --- goals ----------------------------------------------------------------------

// The report the command line asks for (--benchmark_format, else the
// BENCHMARK_FORMAT variable as the library reads it: console or json), with
// each row's CPU time per frame kept (the median when the rows are repeated)
// and its fastest repetition's, when the repetitions are reported one by one
// (not with --benchmark_report_aggregates_only or
// --benchmark_display_aggregates_only).
class GoalReporter : public benchmark::BenchmarkReporter {
 public:
  explicit GoalReporter(std::unique_ptr<benchmark::BenchmarkReporter> shown) : shown_(std::move(shown)) {}

  bool ReportContext(const Context& context) override {
    shown_->SetOutputStream(&GetOutputStream());
    shown_->SetErrorStream(&GetErrorStream());
    return shown_->ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    shown_->ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.str();
      const double time = run.GetAdjustedCPUTime();
      if (median || !medians_.count(name)) times_[name] = time;
      if (median) medians_.insert(name);
      if (!median && (!fastest_.count(name) || time < fastest_[name])) fastest_[name] = time;
    }
  }
  void Finalize() override { shown_->Finalize(); }

  const std::map<std::string, double>& Times() const { return times_; }
  const std::map<std::string, double>& Fastest() const { return fastest_; }

 private:
  std::unique_ptr<benchmark::BenchmarkReporter> shown_;
  std::map<std::string, double> times_;
  std::map<std::string, double> fastest_;
  std::set<std::string> medians_;
};

// The display format the run asks for, read before the library takes its
// flags out of the arguments: the last --benchmark_format=, else the
// BENCHMARK_FORMAT variable, else the console.
std::string DisplayFormat(int argc, char** argv) {
  constexpr std::string_view kFlag = "--benchmark_format=";
  std::string format;
  if (const char* variable = std::getenv("BENCHMARK_FORMAT")) format = variable;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kFlag.size()) == kFlag) format = argument.substr(kFlag.size());
  }
  return format.empty() ? "console" : format;
}

// What a row is held against: the reference row's name and the most its time
// may be, as a multiple of the reference's; none for a row without a goal.
struct Goal {
  std::string reference;
  double most = 0;
};
Goal GoalOf(const std::string& name) {
  if (name.rfind("SDL/", 0) == 0 || name.rfind("mem", 0) == 0) return {};
  const std::size_t slash = name.find('/');
  const std::string op = name.substr(0, slash);
  const std::string formats = name.substr(slash + 1);
  if (op == "clear") return {"memset/" + formats, 1.2};
  const std::size_t second = formats.find('/');
  if (op == "copy" && second != std::string::npos && formats.substr(0, second) == formats.substr(second + 1))
    return {"memcpy/" + formats.substr(0, second), 1.05};
  return {"SDL/" + name, 0.8};
}

// The table of every row with a goal whose reference ran too: the ratio of
// the medians, which the goal holds, and beside it that of the two rows'
// fastest repetitions, which a loaded machine disturbs least ("-" when the
// repetitions were not reported one by one).
void PrintGoals(std::FILE* out, const std::map<std::string, double>& times,
                const std::map<std::string, double>& fastest) {
  int within = 0, over = 0;
  std::fprintf(out, "\n%-44s %-44s %7s %7s %6s\n", "operation", "against", "ratio", "fastest", "goal");
  for (const auto& [name, time] : times) {
    const Goal goal = GoalOf(name);
    if (goal.reference.empty()) continue;
    const auto reference = times.find(goal.reference);
    if (reference == times.end() || reference->second <= 0) continue;
    const double ratio = time / reference->second;
    const auto best = fastest.find(name), bestReference = fastest.find(goal.reference);
    char bestText[16] = "-";
    if (best != fastest.end() && bestReference != fastest.end() && bestReference->second > 0)
      std::snprintf(bestText, sizeof bestText, "%.2f", best->second / bestReference->second);
    const bool ok = ratio <= goal.most;
    (ok ? within : over) += 1;
    std::fprintf(out, "%-44s %-44s %7.2f %7s %6.2f%s\n", name.c_str(), goal.reference.c_str(), ratio, bestText,
                 goal.most, ok ? "" : "  OVER");
  }
  std::fprintf(out, "%d of %d operations within their goals (CPU time of this run's rows).\n", within, within + over);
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
  const std::string format = DisplayFormat(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The goal table follows a console report on standard output; after a
  // machine-readable one it goes to standard error, so that the report stays
  // whole. Other formats are the library's own, without the table.
  std::unique_ptr<benchmark::BenchmarkReporter> shown;
  if (format == "console") shown = std::make_unique<benchmark::ConsoleReporter>();
  if (format == "json") shown = std::make_unique<benchmark::JSONReporter>();
  if (!shown) {
    std::fprintf(stderr, "blit_bench: the goal table follows console and json reports only\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  GoalReporter reporter(std::move(shown));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fflush(stdout);
  PrintGoals(format == "console" ? stdout : stderr, reporter.Times(), reporter.Fastest());
  benchmark::Shutdown();
  return 0;
}
