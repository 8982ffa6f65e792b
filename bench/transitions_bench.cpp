// Every screen transition at progress 128 on an 800 x 600 XRGB8888 screen,
// named transition/ID, with its time per frame. A transition frame has the
// whole 33 ms frame of 30 frames a second to itself (no scene runs while it
// draws); the counter "fps" is how many such frames it could draw in a
// second, to be set against those 30.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "display/headless_display.h"
#include "display/surface.h"
#include "platform/app/application.h"
#include "platform/app/random.h"
#include "shell/transitions/transition.h"
#include "bench/warm_up.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// The display, the old screen and the new one, made once.
struct Screens {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  CSurface target;
  CSurface picture;

  Screens() {
    display.SetMode(kWidth, kHeight, PF_XRGB8888);
    target.Create(kWidth, kHeight, false);
    picture.Create(kWidth, kHeight, false);
    const PixelBuffer& pixels = picture.GetPixelBuffer();
    for (int y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(pixels.Row(y));
      for (int x = 0; x < kWidth; ++x) row[x] = static_cast<std::uint32_t>(x * 0x010203 + y * 0x030201) & 0xFFFFFF;
    }
    EnsureTransitionTables();
  }
};

Screens& TheScreens() {
  static Screens screens;
  return screens;
}

void BM_Transition(benchmark::State& state, int id) {
  Screens& s = TheScreens();
  WarmUp([&] { DrawTransition(id, &s.target, &s.picture, 0, 0, 128, 0, 0, nullptr); });
  ShellSrand(1);
  for (auto _ : state) {
    DrawTransition(id, &s.target, &s.picture, 0, 0, 128, 0, 0, nullptr);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

const bool kRegistered = [] {
  for (int id = 0; id < kTransitionEffectCount; ++id) {
    benchmark::RegisterBenchmark(("transition/" + std::to_string(id)).c_str(), BM_Transition, id)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
