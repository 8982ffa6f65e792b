// Presenting one 800 x 600 frame (the whole back buffer, with the frame
// hooks) in every display format. The display sends the screen only what
// changed since the frame before, so each is measured twice:
//   .../changed    every frame differs from the one before in every row (two
//                  pictures drawn in turn, the drawing left out of the time):
//                  the display finds the change and sends the whole frame;
//   .../unchanged  nothing was drawn since the frame before: a still
//                  screen's present, which compares nothing and sends nothing.
// Through two presenters:
//   present/sdl/FORMAT     through the SDL window's presenter: the upload into
//                          the screen picture and the software renderer's
//                          copy to the window (SDL's dummy video driver when
//                          no other is set; palette screens are not shown
//                          by SDL, so PAL8 is measured only in memory);
//   present/memory/FORMAT  into the fake window's screen picture: the
//                          display's own work (conversion to palette indices
//                          on an 8-bit screen, the upload) without a renderer.
// A row stops with an error when a present sent other than its name says.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "blit/core/pixel_format.h"
#include "display/display.h"
#include "bench/warm_up.h"
#include "display/headless_display.h"
#include "platform/os/window.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

const std::int32_t kFormats[] = {PF_PAL8, PF_RGB565, PF_RGB555, PF_RGB888, PF_BGR888, PF_XRGB8888, PF_XBGR8888};

// A picture with something in every byte, each row unlike the same row of
// the picture of the other `tint`.
void Fill(CSurface& picture, int tint) {
  const PixelBuffer& p = picture.GetPixelBuffer();
  for (int y = 0; y < kHeight; ++y) {
    std::memset(p.Row(y), (y * 7 + tint) & 0xFF, static_cast<std::size_t>(kWidth) * BytesPerPixel(picture.GetFormat()));
  }
}

std::int64_t SentPixels(const CDisplay& display) {
  std::int64_t pixels = 0;
  for (const os::ScreenRect& r : display.LastSent()) pixels += std::int64_t{r.right - r.left} * (r.bottom - r.top);
  return pixels;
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

enum class Frames { kChanged, kUnchanged };

void PresentFrames(benchmark::State& state, CDisplay& display, Frames frames) {
  CSurface& back = display.GetBackBuffer();
  CSurface pictures[2];
  for (int i = 0; i < 2; ++i) {
    if (pictures[i].Create(kWidth, kHeight, false) != 0 || pictures[i].GetFormat() != back.GetFormat()) {
      state.SkipWithError("no picture in the back buffer's format");
      return;
    }
    Fill(pictures[i], i);
  }
  int shown = 0;
  const auto draw = [&] { back.Blt(&pictures[shown ^= 1], 0, 0); };
  WarmUp([&] {
    draw();
    display.Present(nullptr, true);
  });
  const std::int64_t expected = frames == Frames::kChanged ? std::int64_t{kWidth} * kHeight : 0;
  for (auto _ : state) {
    if (frames == Frames::kChanged) {
      state.PauseTiming();
      draw();
      state.ResumeTiming();
    }
    display.Present(nullptr, true);
    benchmark::ClobberMemory();
    if (SentPixels(display) != expected) {
      state.SkipWithError(frames == Frames::kChanged ? "a changed frame was not sent whole" : "an unchanged frame sent pixels");
      break;
    }
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PresentSdl(benchmark::State& state, std::int32_t format, Frames frames) {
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
      PresentFrames(state, display, frames);
    }
  }
  window->Destroy();
}

void BM_PresentMemory(benchmark::State& state, std::int32_t format, Frames frames) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  if (display.SetMode(kWidth, kHeight, format) != 0) {
    state.SkipWithError("no such mode");
    return;
  }
  PresentFrames(state, display, frames);
}

const bool kRegistered = [] {
  const std::pair<Frames, const char*> kinds[] = {{Frames::kChanged, "/changed"}, {Frames::kUnchanged, "/unchanged"}};
  for (std::int32_t format : kFormats) {
    const std::string name = PixelFormatName(format);
    for (const auto& [frames, kind] : kinds) {
      if (format != PF_PAL8) {
        benchmark::RegisterBenchmark(("present/sdl/" + name + kind).c_str(), BM_PresentSdl, format, frames)
            ->Unit(benchmark::kMillisecond);
      }
      benchmark::RegisterBenchmark(("present/memory/" + name + kind).c_str(), BM_PresentMemory, format, frames)
          ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

}  // namespace
