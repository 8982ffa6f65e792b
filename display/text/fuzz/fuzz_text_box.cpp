// Fuzz target: both text boxes on any bytes with tags among them. The first
// bytes choose the code page, the width, the size and how many units each
// reveal draws; bytes 1 to 10 of the rest stand for tags. Every page must lay
// out and reveal exactly the runs the layout made, and nothing may be read
// past the text (the text is an exact allocation, so a sanitizer sees it).
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "display/headless_display.h"
#include "display/text/char_wrap_box.h"
#include "display/text/word_wrap_box.h"
#include "platform/app/application.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"

namespace {

constexpr const char* kTags[] = {
    "<BR>", "</P>", "<HR>", "<b>", "</B>", "<FONT size=\"-1\">", "<font color=\"#FF8000\">", "</FONT>",
    "<FONT size=\"2\" color=\"#00ff00\">", "<FONT size=x>",
};

class CountingWordBox : public CWordWrapTextBox {
 public:
  std::size_t drawn = 0;

 protected:
  void RenderRunText(const CMarkupState& state, const std::string& word, Rect& run) override {
    ++drawn;
    CWordWrapTextBox::RenderRunText(state, word, run);
  }
};

class CountingCharBox : public CCharWrapTextBox {
 public:
  std::size_t drawn = 0;

 protected:
  void RenderChar(const CMarkupState& state, int character, const Rect& run) override {
    ++drawn;
    CCharWrapTextBox::RenderChar(state, character, run);
  }
};

struct Fixture {
  ScopedThreadContext context;
  CHeadlessDisplay display;
  Fixture() { display.SetMode(64, 48, PF_XRGB8888); }
};

template <class Box>
void RunPages(Box& box, const CMarkupState& state, int step) {
  box.SetState(state);
  for (int page = 0; page < 16; ++page) {
    box.drawn = 0;
    box.Layout();
    const std::size_t runs = box.GetRuns().Size();
    // Every reveal that does not finish draws at least one unit.
    for (std::size_t calls = 0; !box.IsComplete(); ++calls) {
      if (calls > runs + 2) std::abort();
      box.Reveal(step);
    }
    if (box.drawn != runs) std::abort();
    if (!box.HasText()) return;
    box.NextPage();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture* fixture = new Fixture;
  (void)fixture;
  if (size < 4) return 0;
  // A new engine for every input: it records every font opened.
  os::FakeFontEngine fonts;
  os::ScopedFontEngine scope{fonts};
  std::string text;
  for (std::size_t i = 4; i < size && text.size() < 4096; ++i) {
    if (data[i] >= 1 && data[i] <= std::size(kTags)) {
      text += kTags[data[i] - 1];
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  // Exactly the text and its NUL (a NUL byte inside ends it early).
  const std::unique_ptr<char[]> exact(new char[text.size() + 1]);
  std::memcpy(exact.get(), text.c_str(), text.size() + 1);

  os::ScopedTextCodePage page(data[0] & 1 ? os::CodePage::kJapanese : os::CodePage::kWestern);
  CMarkupState state;
  state.gap = data[0] >> 1 & 1 ? 4 : 0;
  state.hAlign = (data[0] >> 2) % 3;
  state.vAlign = (data[0] >> 4) % 3;
  state.widthLimit = 1 + data[1];
  state.SetBaseSize(2 + data[2] % 40);
  state.SetText(exact.get());
  const int step = data[3] % 4 == 0 ? -1 : data[3] % 4;

  CountingWordBox words;
  RunPages(words, state, step);
  CountingCharBox chars;
  RunPages(chars, state, step);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  auto seed = [](std::uint8_t flags, std::uint8_t width, const std::string& text) {
    std::vector<std::uint8_t> bytes = {flags, width, 16, 1};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  };
  return {
      seed(0, 200, "The duel begins. \x04Draw\x05 five cards,\x01then play-one.\x03Next page\x06small\x08 end"),
      seed(5, 60, "\x82\xa0\x82\xa2\x82\xa4\x81\x42\x82\xa6\x81\x42\x81\x42  \x01\x82\xa8\x03\x09\x82\xa0"),
      seed(2, 30, "<FONT size=\"-3\" color=\"#123456\">a</font> . , <BR><br>\x0a<HR>"),
      seed(1, 10, "\x81"),
  };
}
