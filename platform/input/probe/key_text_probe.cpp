// Opens the application's window and prints, a line each, the text the
// keyboard text entry makes of the keys typed into it (UTF-8), each letter
// it could not keep in brackets ("[ф]", first in its frame's line), "<" for
// each press of Backspace where it came among the letters, "|" on a line of
// its own for each press of Return (the letters after it in its frame go on
// the next line), and "took" for each frame in which keys came down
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

// Keyboard codes of Return (and the numeric pad's Enter) and of Backspace.
constexpr std::uint8_t kReturnCode = 28, kPadEnterCode = 156, kBackspaceCode = 14;

// Counts the key-downs of a frame (text the input method commits comes
// without one).
class KeyDowns : public CWindowListener {
 public:
  KeyDowns() { AddWindowListener(this); }
  ~KeyDowns() override { RemoveWindowListener(this); }
  KeyDowns(const KeyDowns&) = delete;
  KeyDowns& operator=(const KeyDowns&) = delete;
  std::int32_t OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t, std::int64_t) override {
    if (message == os::kMsgKeyDown || message == os::kMsgSysKeyDown) ++keys;
    return 0;
  }
  int keys = 0;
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
      // The frame's keys in the order typed.
      std::string line = unkept;
      for (const CKeyTextInput::Keystroke& stroke : text.keystrokes()) {
        const bool press = !stroke.repeat;
        if (press && (stroke.code == kReturnCode || stroke.code == kPadEnterCode)) {
          if (!line.empty()) std::printf("%s\n", line.c_str());
          std::printf("|\n");
          line.clear();
        } else if (press && stroke.code == kBackspaceCode) {
          line += '<';
        } else {
          line += os::DecodeToUtf8(os::TextCodePage(), stroke.text);
        }
      }
      if (!line.empty()) std::printf("%s\n", line.c_str());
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
