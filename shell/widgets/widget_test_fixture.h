// For the widget tests: the fake host's window, keyboard and pointer, the
// game's mouse, controller, cursor layer and keyboard text entry, a headless
// 800x600 screen, box-glyph fonts, and a data folder the tests write small
// layouts and pictures into.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "blit/polygon/cos_table.h"
#include "display/headless_display.h"
#include "display/surface.h"
#include "display/testing/picture_files.h"
#include "platform/files/fake/base_folder.h"
#include "platform/input/key_text_input.h"
#include "platform/os/fake/fake_font_engine.h"
#include "platform/os/fake/scoped_code_page.h"
#include "shell/cursor/pointer_test_fixture.h"

inline constexpr ColorRef kWidgetBackdrop = 0x00402010;
// The colour every test picture keys out (its top-left pixel).
inline constexpr std::uint32_t kWidgetKeyRgb = 0xFF00FF;

inline std::string FileBytes(const picturetest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 24-bit picture of w x h in one colour (0x00RRGGBB) whose top-left
// pixel and first `keyedColumns` columns are the key.
inline std::string SolidPicture(int w, int h, std::uint32_t rgb, int keyedColumns = 1) {
  picturetest::BmpFile file;
  file.width = w;
  file.height = h;
  file.pixels.assign(static_cast<std::size_t>(w) * h, rgb);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < keyedColumns && x < w; ++x) file.pixels[static_cast<std::size_t>(y) * w + x] = kWidgetKeyRgb;
  }
  file.pixels[0] = kWidgetKeyRgb;
  return FileBytes(picturetest::MakeBmp(file));
}

class WidgetTest : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    BuildCosTable();
    display_ = std::make_unique<CHeadlessDisplay>();
    ASSERT_EQ(display_->SetMode(800, 600, PF_XRGB8888), 0);
    keyText_ = std::make_unique<CKeyTextInput>();
    g_KeyTextInput = keyText_.get();
    SettleAt(5, 5, [this] { Frame(); });
  }
  void TearDown() override {
    g_KeyTextInput = nullptr;
    keyText_.reset();
    display_.reset();
    PointerTest::TearDown();
  }

  // The start of a frame of the main loop: the controller, the mouse, the
  // pointer glide and the typed text; then the screen's backdrop.
  void Frame() {
    StepInput();
    keyText_->Update();
    CSurface& back = Back();
    back.SetClearColor(kWidgetBackdrop);
    back.Clear();
  }
  CSurface& Back() { return display_->GetBackBuffer(); }
  ColorRef Pixel(int x, int y) { return Back().GetPixel(x, y); }

  // A layout script under Vask/y/: each line "name [number]", CR LF ended.
  void PutLayout(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    data_.Put("Vask/y/" + name, text);
  }
  void PutFile(const std::string& relative, const std::string& bytes) { data_.Put(relative, bytes); }

  ScopedBaseFolder data_;
  os::FakeFontEngine fonts_;
  os::ScopedFontEngine fontScope_{fonts_};
  os::ScopedTextCodePage textPage_{os::CodePage::kWestern};
  std::unique_ptr<CHeadlessDisplay> display_;
  std::unique_ptr<CKeyTextInput> keyText_;
};
