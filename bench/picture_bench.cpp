// Picture loading: card pictures from the built archives through an image
// table into display surfaces (unpacking, decoding and converting), the
// check pictures' packed glow, and the bitmap decode alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "display/headless_display.h"
#include "display/picture.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "display/testing/picture_files.h"
#include "platform/files/image_table.h"

namespace {

// Large card pictures loaded one after the other, each into a fresh surface
// of the display's format (the argument); one item is one card.
void BM_LargeCardFromArchive(benchmark::State& state) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  display.SetMode(800, 600, static_cast<std::int32_t>(state.range(0)));
  picturetest::ScopedDataBaseDirectory base;
  CLocalizedImageTable table;
  if (table.Load(picturetest::kCardListScripts[0]) != 0 || table.GetCount() < 2) {
    state.SkipWithError("no card pictures (set ZANTRI_DATA_DIR to a built data tree)");
    return;
  }
  int slot = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TablePicture(table, slot));
    table.Unload(slot);
    slot = slot + 1 < table.GetCount() ? slot + 1 : 1;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(PixelFormatName(static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_LargeCardFromArchive)->Arg(PF_XRGB8888)->Arg(PF_RGB565)->Unit(benchmark::kMicrosecond);

// The 256 x 256 packed glow into an alpha surface.
void BM_CheckGlowZga(benchmark::State& state) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  display.SetMode(800, 600, PF_XRGB8888);
  picturetest::ScopedDataBaseDirectory base;
  CSurface glow;
  if (glow.Load("Vask/y/check/glow.zga", 0) != 0) {
    state.SkipWithError("no check pictures (set ZANTRI_DATA_DIR to a built data tree)");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(glow.Load("Vask/y/check/glow.zga", 0));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CheckGlowZga)->Unit(benchmark::kMicrosecond);

// A 180 x 262 24-bit bitmap already in memory drawn into an XRGB8888 and an
// RGB565 context: the decode without the file and the unpacking.
void BM_BitmapDecode(benchmark::State& state) {
  const std::int32_t format = static_cast<std::int32_t>(state.range(0));
  constexpr int kW = 180, kH = 262;
  std::vector<std::uint32_t> colours(kW * kH);
  for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const picturetest::Bytes file = picturetest::MakeBmp(picturetest::BmpFile{kW, kH, 24, {}, colours});
  picturetest::MemoryStream stream(file);
  CPicture picture;
  picture.Load(stream);
  std::vector<std::uint32_t> pixels(kW * kH);
  CDrawContext dc = MakeDrawContext(
      PixelBuffer{1, reinterpret_cast<std::uint8_t*>(pixels.data()), kW * BytesPerPixel(format), Rect{0, 0, kW, kH}},
      format);
  for (auto _ : state) benchmark::DoNotOptimize(picture.Draw(dc));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
  state.SetLabel(PixelFormatName(format));
}
BENCHMARK(BM_BitmapDecode)->Arg(PF_XRGB8888)->Arg(PF_RGB565)->Unit(benchmark::kMicrosecond);

}  // namespace
