// Checks a screenshot of the running game (an X window dump) against the
// check screen, and can write it as a PNG file for a person to look at.
//
//   zantri_screen_check window|fullscreen SHOT.xwd [OUT.png]
//
// window: the dump is the game's window, 800 x 600 in the desktop's 24-bit
// colours; at fixed points it must show the backdrop and the large cards
// exactly, and every point of a grid outside the moving areas must equal the
// check screen as the game's own code draws it; both labels' boxes must hold
// text.
// fullscreen: the dump is the whole screen, which the game fills with its
// picture scaled to fit (16-bit colours); the same grid is compared where the
// scaled pixels land, allowing for the colour depth and the scaling.
//
// The data tree is the one the build wrote (ZANTRI_DATA_DIR). Exit status 0
// when the screenshot matches, 1 when it does not, 2 for bad arguments or an
// unreadable dump.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "display/headless_display.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "shell/game/check_screen.h"
#include "tools/gen_assets/svg_render.h"

namespace {

using namespace check_layout;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kGridStep = 23;

// An X window dump read into 0x00RRGGBB words.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

std::uint32_t Word(const std::vector<std::uint8_t>& data, std::size_t offset) {
  return static_cast<std::uint32_t>(data[offset]) << 24 | static_cast<std::uint32_t>(data[offset + 1]) << 16 |
         static_cast<std::uint32_t>(data[offset + 2]) << 8 | data[offset + 3];
}

// The channel of `mask` in `value`, scaled to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const std::uint32_t max = mask >> shift;
  return ((value & mask) >> shift) * 255 / max;
}

// ZPixmap dumps of 24 or 32 bits per pixel only (what Xvfb's TrueColor
// screens give).
bool ReadXwd(const std::string& path, Shot* shot, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 100) {
    *error = "not a window dump";
    return false;
  }
  const std::uint32_t headerSize = Word(data, 0), format = Word(data, 8), width = Word(data, 16),
                      height = Word(data, 20), byteOrder = Word(data, 28), bitsPerPixel = Word(data, 44),
                      bytesPerLine = Word(data, 48), redMask = Word(data, 56), greenMask = Word(data, 60),
                      blueMask = Word(data, 64), colours = Word(data, 76);
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 16384 ||
      height > 16384 || bytesPerLine < width * (bitsPerPixel / 8) || colours > 65536) {
    *error = "not a 24- or 32-bit ZPixmap dump";
    return false;
  }
  const std::size_t start = static_cast<std::size_t>(headerSize) + static_cast<std::size_t>(colours) * 12;
  if (start > data.size() || (data.size() - start) / bytesPerLine < height) {
    *error = "the dump is cut short";
    return false;
  }
  shot->width = static_cast<int>(width);
  shot->height = static_cast<int>(height);
  shot->pixels.resize(static_cast<std::size_t>(width) * height);
  const std::uint32_t bytes = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &data[start + static_cast<std::size_t>(y) * bytesPerLine + x * bytes];
      std::uint32_t v = 0;
      for (std::uint32_t b = 0; b < bytes; ++b) {
        const std::uint32_t at = byteOrder == 0 ? b : bytes - 1 - b;  // 0: least significant byte first
        v |= static_cast<std::uint32_t>(p[b]) << (8 * at);
      }
      shot->pixels[static_cast<std::size_t>(y) * width + x] =
          Channel(v, redMask) << 16 | Channel(v, greenMask) << 8 | Channel(v, blueMask);
    }
  }
  return true;
}

bool WriteShotPng(const Shot& shot, const std::string& path) {
  RgbaImage image(shot.width, shot.height);
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) image.pixels[i] = 0xFF000000u | shot.pixels[i];
  return WritePng(image, path);
}

std::uint32_t Xrgb(ColorRef c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

int ChannelDistance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) {
    const int d = std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF));
    worst = d > worst ? d : worst;
  }
  return worst;
}

bool Inside(const std::vector<Rect>& areas, int x, int y) {
  for (const Rect& r : areas) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

struct Checker {
  int failures = 0;
  void Fail(const char* what, int x, int y, std::uint32_t got, std::uint32_t want) {
    if (++failures <= 12) {
      std::fprintf(stderr, "%s at (%d, %d): the screenshot has #%06X, expected #%06X\n", what, x, y, got, want);
    }
  }
};

// The window: exact colours at the picture's own pixels.
void CheckWindow(const Shot& shot, CSurface& render, CCheckScreen& screen, CImageTableBase& check,
                 CImageTableBase& cards, Checker& checker) {
  // Fixed points against the pictures themselves: the backdrop's sky,
  // stage and floor, and three points inside every large card.
  CImage* backdrop = TablePicture(check, 0);
  auto* backdropSurface = dynamic_cast<CSurface*>(backdrop);
  // (Beside the two labels, which stand over the sky.)
  const int backdropPoints[][2] = {{10, 250}, {60, 420}, {790, 240}, {770, 300}, {400, 590}, {760, 560}};
  for (const auto& p : backdropPoints) {
    const std::uint32_t want = Xrgb(backdropSurface->GetPixel(p[0], p[1]));
    if (shot.At(p[0], p[1]) != want) checker.Fail("backdrop", p[0], p[1], shot.At(p[0], p[1]), want);
  }
  for (int i = 0; i < kCardCount; ++i) {
    auto* card = dynamic_cast<CSurface*>(TablePicture(cards, kCardIndexes[i]));
    const int cardPoints[][2] = {{90, 20}, {90, 100}, {40, 240}};
    for (const auto& p : cardPoints) {
      const int x = kCardX[i] + p[0], y = kCardY + p[1];
      const std::uint32_t want = Xrgb(card->GetPixel(p[0], p[1]));
      if (shot.At(x, y) != want) checker.Fail("large card", x, y, shot.At(x, y), want);
    }
  }
  // Text inside both labels' boxes.
  const std::pair<const char*, Rect> labels[] = {{"English label", screen.WesternLabelBox()},
                                                 {"Japanese label", screen.JapaneseLabelBox()}};
  for (const auto& [name, box] : labels) {
    if (!BoxHoldsText(box, [&shot](int x, int y) { return shot.At(x, y); }, *backdropSurface)) {
      std::fprintf(stderr, "%s: no text in its %dx%d box at (%d, %d)\n", name, box.Width(), box.Height(),
                   box.left, box.top);
      ++checker.failures;
    }
  }
  const std::vector<Rect> moving = screen.MovingAreas();
  for (int y = 1; y < kScreenHeight; y += kGridStep) {
    for (int x = 1; x < kScreenWidth; x += kGridStep) {
      if (Inside(moving, x, y)) continue;
      const std::uint32_t want = Xrgb(render.GetPixel(x, y));
      if (shot.At(x, y) != want) checker.Fail("check screen", x, y, shot.At(x, y), want);
    }
  }
}

// Full screen: the picture scaled to fit the screen, centred. A screen pixel
// shows one of the picture's pixels next to where it lands.
void CheckFullScreen(const Shot& shot, CSurface& render, CCheckScreen& screen, Checker& checker) {
  const double scale = std::min(static_cast<double>(shot.width) / kScreenWidth,
                                static_cast<double>(shot.height) / kScreenHeight);
  const double left = (shot.width - kScreenWidth * scale) / 2, top = (shot.height - kScreenHeight * scale) / 2;
  if (left > 1 || top > 1) {
    std::fprintf(stderr, "the picture does not fill the %dx%d screen (borders %.0f, %.0f)\n", shot.width,
                 shot.height, left, top);
    ++checker.failures;
  }
  const std::vector<Rect> moving = screen.MovingAreas();
  constexpr int kTolerance = 12;  // 16-bit colours
  for (int y = 2; y < kScreenHeight - 2; y += kGridStep) {
    for (int x = 2; x < kScreenWidth - 2; x += kGridStep) {
      if (Inside(moving, x, y)) continue;
      const int sx = static_cast<int>(left + (x + 0.5) * scale), sy = static_cast<int>(top + (y + 0.5) * scale);
      const std::uint32_t got = shot.At(sx, sy);
      int best = 256;
      std::uint32_t nearest = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const std::uint32_t want = Xrgb(render.GetPixel(x + dx, y + dy));
          const int d = ChannelDistance(got, want);
          if (d < best) {
            best = d;
            nearest = want;
          }
        }
      }
      if (best > kTolerance) checker.Fail("scaled check screen", sx, sy, got, nearest);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::string(argv[1]) != "window" && std::string(argv[1]) != "fullscreen")) {
    std::fprintf(stderr, "usage: zantri_screen_check window|fullscreen SHOT.xwd [OUT.png]\n");
    return 2;
  }
  const bool window = std::string(argv[1]) == "window";
  Shot shot;
  std::string error;
  if (!ReadXwd(argv[2], &shot, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
    return 2;
  }
  if (argc > 3 && !WriteShotPng(shot, argv[3])) std::fprintf(stderr, "%s: cannot be written\n", argv[3]);

  ScopedThreadContext context;
  CHeadlessDisplay display;
  if (display.SetMode(kScreenWidth, kScreenHeight, window ? PF_XRGB8888 : PF_RGB565) != 0) return 2;
  picturetest::ScopedDataBaseDirectory base;
  CCheckScreen screen;
  CLocalizedImageTable check, cards;
  if (screen.Load() != 0 || check.LoadFromDataFolder("check/check.txt") != 0 ||
      cards.Load("Vask/card/list_card.txt") != 0) {
    std::fprintf(stderr, "the check screen's pictures do not load from %s\n",
                 picturetest::GeneratedDataFolder().c_str());
    return 2;
  }
  CSurface& render = display.GetBackBuffer();
  screen.Draw(render, kSettledFrame);

  Checker checker;
  if (window) {
    if (shot.width != kScreenWidth || shot.height != kScreenHeight) {
      std::fprintf(stderr, "the window is %dx%d, not %dx%d\n", shot.width, shot.height, kScreenWidth, kScreenHeight);
      return 1;
    }
    CheckWindow(shot, render, screen, check, cards, checker);
  } else {
    CheckFullScreen(shot, render, screen, checker);
  }
  if (checker.failures > 0) {
    std::fprintf(stderr, "%d point(s) differ\n", checker.failures);
    return 1;
  }
  std::printf("ok: the %s matches the check screen\n", window ? "window" : "screen");
  return 0;
}
