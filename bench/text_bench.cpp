// Text through the FreeType engine: a label measured and drawn (the font is
// opened from the cache at every call, as the label does), into a 32-bit
// image and a back buffer, and a 40-word text rendered word by word into
// text images as the word-wrapping boxes do.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/text/text_image.h"

namespace {

CTextLabel CardLabel() {
  CTextLabel label;
  label.SetFace(1);
  label.SetFontSize(16);
  label.SetText("Vexen's Morvane draws two cards");
  return label;
}

void BM_LabelMeasure(benchmark::State& state) {
  const CTextLabel label = CardLabel();
  int w = 0, h = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(label.Measure(w, h));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelMeasure)->Unit(benchmark::kMicrosecond);

// Quality 2 mono, 3 grey.
void BM_LabelDrawImage32(benchmark::State& state) {
  CTextLabel label = CardLabel();
  label.SetQuality(static_cast<int>(state.range(0)));
  CImage32 image;
  image.Surface().SetUseDibSection(true);
  image.Create(320, 40, false);
  for (auto _ : state) label.Draw(image.Surface().GetDC(), 2, 2);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LabelDrawImage32)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void BM_LabelDrawBackBuffer(benchmark::State& state) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  display.SetMode(800, 600, static_cast<std::int32_t>(state.range(0)));
  const CTextLabel label = CardLabel();
  CSurface& back = display.GetBackBuffer();
  for (auto _ : state) {
    CDrawContext* dc = back.GetDC();
    label.Draw(dc, 100, 100);
    back.ReleaseDC(dc);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(PixelFormatName(static_cast<std::int32_t>(state.range(0))));
}
BENCHMARK(BM_LabelDrawBackBuffer)->Arg(PF_XRGB8888)->Arg(PF_RGB565)->Unit(benchmark::kMicrosecond);

const char* const kFortyWords =
    "When this card is summoned draw one card then choose a monster your opponent controls and return it "
    "to the hand of its owner during the end phase destroy every spell card on the field and gain life for each";

// One item is the whole text: 40 text images, one per word, rendered plain
// (argument 1, as the word-wrapping boxes do) or smooth at 2x (argument 2).
void BM_FortyWords(benchmark::State& state) {
  std::vector<std::string> words;
  std::istringstream in(kFortyWords);
  for (std::string w; in >> w;) words.push_back(w);
  const bool smooth = state.range(0) == 2;
  const CTextLabel label = CardLabel();
  for (auto _ : state) {
    for (const std::string& word : words) {
      CTextImage image;
      image.label = label;
      image.label.SetText(word);
      benchmark::DoNotOptimize(smooth ? image.RenderSmooth2() : image.RenderPlain());
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(smooth ? "smooth 2x" : "plain");
}
BENCHMARK(BM_FortyWords)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
