// The text boxes through the FreeType engine: a 100-word marked-up paragraph
// laid out, and laid out and revealed whole, in the word-wrapping box (a
// Western face) and the character-wrapping box (the same paragraph's
// characters in the Gothic face under the Japanese code page).
#include <benchmark/benchmark.h>

#include <string>

#include "display/headless_display.h"
#include "display/text/char_wrap_box.h"
#include "display/text/word_wrap_box.h"
#include "platform/os/codepage.h"

namespace {

std::string HundredWords() {
  const std::string sentence =
      "When this card is <B>summoned</B>, draw one card, then choose a monster your opponent controls and "
      "return it to the hand of its owner. <FONT color=\"#FFD060\">During the end phase</FONT> destroy every "
      "spell card on the field and gain life for each.<BR>";
  std::string text;
  while (text.size() < 5 * sentence.size()) text += sentence;  // 5 x 20 words
  return text;
}

// A Japanese paragraph of about the same length in characters: 400.
std::string JapaneseParagraph() {
  const std::string sentence = os::EncodeFromUtf8(
      os::CodePage::kJapanese,
      "このカードが<B>召喚</B>された時、カードを一枚引き、相手の場のモンスター一体を選んで持ち主の手札に戻す。<BR>");
  std::string text;
  while (text.size() < 800) text += sentence;
  return text;
}

template <class Box>
void Run(benchmark::State& state, const std::string& text, int face, bool reveal) {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  display.SetMode(800, 600, PF_XRGB8888);
  CMarkupState markup;
  markup.gap = 0;
  markup.face = face;
  markup.widthLimit = 560;
  markup.SetBaseSize(18);
  markup.SetText(text.c_str());
  Box box;
  for (auto _ : state) {
    box.SetState(markup);
    box.Layout();
    if (reveal) box.Reveal(-1);
    benchmark::DoNotOptimize(box.GetRuns().Size());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WordBox(benchmark::State& state) {
  os::SetTextCodePage(os::CodePage::kWestern);
  Run<CWordWrapTextBox>(state, HundredWords(), 1, state.range(0) != 0);
  state.SetLabel(state.range(0) != 0 ? "layout and reveal, 100 words" : "layout, 100 words");
}
BENCHMARK(BM_WordBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CharBox(benchmark::State& state) {
  os::SetTextCodePage(os::CodePage::kJapanese);
  Run<CCharWrapTextBox>(state, JapaneseParagraph(), 2, state.range(0) != 0);
  os::SetTextCodePage(os::CodePage::kWestern);
  state.SetLabel(state.range(0) != 0 ? "layout and reveal, 400 characters" : "layout, 400 characters");
}
BENCHMARK(BM_CharBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
