// Opens the application's window and prints, a line each, the text the
// keyboard text entry makes of the keys typed into it (UTF-8), each letter
// it could not keep in brackets ("[ф]"), "|" for each press of Return (that
// ends its frame's keys), and "took" for each frame in which keys came down
// (so a check can type at a hand's pace however slowly a busy machine runs
// it; a key the desktop's input method takes comes as none),
// until the window is closed (also by a quit: SIGTERM or SIGINT, or the loss
// of its X server) or the given number of seconds has passed. The text is
// kept in the game's Western code page, or in its Japanese one with
// ZANTRI_PROBE_CODE_PAGE=932. Used by layouts_test.sh.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/application.h"
#include "platform/input/key_text_input.h"
#include "platform/os/clock.h"
#include "platform/os/codepage.h"
#include "platform/os/keys.h"

namespace {

constexpr std::uint32_t kFrameMs = 16;

// Counts the key-downs of a frame, Return's apart (text the input method
// commits comes without one).
class KeyDowns : public CWindowListener {
 public:
  KeyDowns() { AddWindowListener(this); }
  ~KeyDowns() override { RemoveWindowListener(this); }
  KeyDowns(const KeyDowns&) = delete;
  KeyDowns& operator=(const KeyDowns&) = delete;
  std::int32_t OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t wParam, std::int64_t) override {
    if (message == os::kMsgKeyDown || message == os::kMsgSysKeyDown) {
      ++keys;
      if (wParam == os::kVkReturn) ++returns;
    }
    return 0;
  }
  int keys = 0;
  int returns = 0;
};

class ProbeApp : public CApplication {
 public:
  explicit ProbeApp(std::uint32_t seconds) : seconds_(seconds) {}

  int Configure(WindowSettings& settings) override {
    settings.caption = "zantri key text probe";
    settings.className = "ZANTRIKEYTEXTPROBE";
    settings.clientWidth = 200;
    settings.clientHeight = 200;
    return 0;
  }

  void MainLoop() override {
    CKeyTextInput text;
    KeyDowns downs;
    std::printf("ready\n");
    std::fflush(stdout);
    const std::uint32_t end = os::TickCount() + seconds_ * 1000;
    while (Pump() != 0 && os::TickCount() < end) {
      text.Update();
      if (downs.keys > 0) std::printf("took\n");
      std::string unkept;
      for (const char32_t c : text.unkept()) {
        unkept.push_back('[');
        unkept.append(os::Utf32ToUtf8(std::u32string(1, c)));
        unkept.push_back(']');
      }
      if (text.state() == kKeyTextReady || !unkept.empty()) {
        std::printf("%s%s\n", unkept.c_str(), os::DecodeToUtf8(os::TextCodePage(), text.text()).c_str());
      }
      for (; downs.returns > 0; --downs.returns) std::printf("|\n");
      downs.keys = 0;
      std::fflush(stdout);
      window().WaitForInput(kFrameMs);
    }
  }

 private:
  std::uint32_t seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  StoreWinMainArgs(argc, argv);
  if (const char* page = std::getenv("ZANTRI_PROBE_CODE_PAGE"); page != nullptr && std::atoi(page) == 932) {
    os::SetTextCodePage(os::CodePage::kJapanese);
  }
  ProbeApp app(argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 60);
  if (app.Execute() != 0 || app.startStatus() != 0) return 2;
  return 0;
}
