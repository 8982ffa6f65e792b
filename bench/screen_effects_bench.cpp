// Each screen effect drawing one frame on an 800 x 600 XRGB8888 screen, in
// the middle of its run, named effect/NAME. An effect's frame shares the 33 ms
// of a frame at 30 frames a second with the scene that runs it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/transform/screen_effects.h"
#include "platform/app/application.h"
#include "bench/warm_up.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The display, a target and two full-screen pictures, made once.
struct Screens {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  CSurface target;
  CSurface a;
  CSurface b;
  ImageHandle shown;
  ImageHandle work;

  Screens() {
    display.SetMode(kWidth, kHeight, PF_XRGB8888);
    target.Create(kWidth, kHeight, false);
    for (CSurface* s : {&a, &b}) {
      s->Create(kWidth, kHeight, false);
      const PixelBuffer& pixels = s->GetPixelBuffer();
      const std::uint32_t tint = s == &a ? 0x010203 : 0x030102;
      for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(pixels.Row(y));
        for (int x = 0; x < kWidth; ++x) row[x] = static_cast<std::uint32_t>(x * tint + y * 0x020301) & 0xFFFFFF;
      }
    }
  }
};

Screens& TheScreens() {
  static Screens screens;
  return screens;
}

void BM_Effect(benchmark::State& state, const std::function<void(Screens&, int)>& draw) {
  Screens& s = TheScreens();
  int frame = 0;
  WarmUp([&] { draw(s, frame++); });
  for (auto _ : state) {
    draw(s, frame++);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  const struct {
    const char* name;
    std::function<void(Screens&, int)> draw;
  } effects[] = {
      {"band_reveal", [](Screens& s, int) { BltBandReveal(&s.target, &s.a, &s.b, 0, 0, 128); }},
      // Both halves in turn, at a level between the ends.
      {"fade_halves",
       [](Screens& s, int frame) { DrawFadeHalves(&s.target, s.shown, s.work, &s.a, 136, frame % 2 == 1); }},
      {"disc", [](Screens& s, int) { BltDisc(&s.target, &s.a, 300, 250, 120, 128); }},
      {"zoom_rect", [](Screens& s, int) { BltZoomRect(&s.target, &s.a, 300, 250, 150, 100, 128); }},
      // A 64-pixel stroke across the screen's diagonal, as the field background paints.
      {"thick_line", [](Screens& s, int) { BltThickLine(&s.target, &s.a, {0, 0}, {799, 599}, 64); }},
      {"wipe_soft", [](Screens& s, int) { BltWipeSoft(&s.target, &s.a, 0, 0, 128); }},
  };
  for (const auto& e : effects) {
    benchmark::RegisterBenchmark((std::string("effect/") + e.name).c_str(), BM_Effect, e.draw)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
