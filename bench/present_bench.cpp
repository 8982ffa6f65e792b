// Presenting one 800 x 600 frame (the whole back buffer, with the frame
// hooks) in every display format, twice:
//   present/sdl/FORMAT     through the SDL window's presenter: the upload into
//                          the screen picture and the software renderer's
//                          copy to the window (SDL's dummy video driver when
//                          no other is set; palette screens are not shown
//                          by SDL, so PAL8 is measured only in memory);
//   present/memory/FORMAT  into the fake window's screen picture: the
//                          display's own work (conversion to palette indices
//                          on an 8-bit screen, the upload) without a renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "blit/core/pixel_format.h"
#include "display/display.h"
#include "display/headless_display.h"
#include "platform/os/window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

const std::int32_t kFormats[] = {PF_PAL8, PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888};

// A back buffer with something in every byte.
void Fill(CSurface& back) {
  const PixelBuffer& p = back.GetPixelBuffer();
  for (int y = 0; y < kHeight; ++y) {
    std::memset(p.Row(y), (y * 7) & 0xFF, static_cast<std::size_t>(kWidth) * BytesPerPixel(back.GetFormat()));
  }
}

// A display over an SDL window whose screen takes any display format.
class SdlDisplay : public CDisplay {
 public:
  explicit SdlDisplay(os::HostWindow* window) : CDisplay(window) {}
  bool SetFormat(std::int32_t format) {
    ReleaseMode();
    const int set = SetModeInFormat(kWidth, kHeight, false, BytesPerPixel(format) * 8, format);
    return FinishModeChange() == 0 && set == 0;
  }
};

void PresentFrames(benchmark::State& state, CDisplay& display) {
  Fill(display.GetBackBuffer());
  for (auto _ : state) {
    display.Present(nullptr, true);
    benchmark::ClobberMemory();
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PresentSdl(benchmark::State& state, std::int32_t format) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  ScopedThreadContext context;
  std::unique_ptr<os::HostWindow> window = os::CreateSdlWindow();
  os::WindowDesc desc;
  desc.caption = "present bench";
  desc.clientWidth = kWidth;
  desc.clientHeight = kHeight;
  if (!window->Create(desc)) {
    state.SkipWithError("no SDL window");
    return;
  }
  {
    SdlDisplay display(window.get());
    if (!display.HasDirectDraw() || !display.SetFormat(format)) {
      state.SkipWithError("the window cannot present in this format");
    } else {
      PresentFrames(state, display);
    }
  }
  window->Destroy();
}

void BM_PresentMemory(benchmark::State& state, std::int32_t format) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  if (display.SetMode(kWidth, kHeight, format) != 0) {
    state.SkipWithError("no such mode");
    return;
  }
  PresentFrames(state, display);
}

const bool kRegistered = [] {
  for (std::int32_t format : kFormats) {
    const std::string name = PixelFormatName(format);
    if (format != PF_PAL8) {
      benchmark::RegisterBenchmark(("present/sdl/" + name).c_str(), BM_PresentSdl, format)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("present/memory/" + name).c_str(), BM_PresentMemory, format)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
