// Checks a screenshot of the running game (an X window dump) against one of
// its screens as the game's own code draws it, and can write the screenshot
// as a PNG file for a person to look at.
//
//   zantri_screen_check window|fullscreen SHOT.xwd SCREEN [--pointer X,Y] [OUT.png]
//
// SCREEN is title0, title1 or title2 (an opening picture, held at full
// brightness), menu or menu2 (the main menu's first or second menu, their
// rows left out), seen (any picture a player sees rather than a black
// screen, game/picture_seen.h), or several of them between
// commas: the first that matches is named on standard output.
// window: the dump is the game's window, 800 x 600 in the desktop's 24-bit
// colours; every point of a grid must equal the screen exactly.
// fullscreen: the dump is the whole screen, which the game fills with its
// picture scaled to fit (16-bit colours); the same grid is compared where the
// scaled pixels land, allowing for the colour depth and the scaling.
// --pointer: the system pointer stands at (X, Y) of the picture; the grid
// leaves out the pointer's corner there, and the game's own pointer must be
// drawn in it (a window dump never shows the system pointer).
//
// The data tree is the one the build wrote (ZANTRI_DATA_DIR). Exit status 0
// when the screenshot matches, 1 when it does not, 2 for bad arguments or an
// unreadable dump.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "display/headless_display.h"
#include "display/surface.h"
#include "display/table_picture.h"
#include "display/testing/generated_data.h"
#include "shell/core/scene_ids.h"
#include "game/title_scene.h"
#include "game/picture_seen.h"
#include "game/screens/main_menu_scene.h"
#include "tools/gen_assets/svg_render.h"
#include "tools/tool_paths.h"

namespace {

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

bool Inside(const std::optional<Rect>& area, int x, int y) {
  return area && x >= area->left && x < area->right && y >= area->top && y < area->bottom;
}

struct Checker {
  int failures = 0;
  void Fail(const char* what, int x, int y, std::uint32_t got, std::uint32_t want) {
    if (++failures <= 12) {
      std::fprintf(stderr, "%s at (%d, %d): the screenshot has #%06X, expected #%06X\n", what, x, y, got, want);
    }
  }
};

// The window: exact colours on the grid; the game's pointer drawn where the
// system pointer stands.
void CheckWindow(const Shot& shot, CSurface& render, const std::optional<Rect>& pointer, Checker& checker) {
  for (int y = 1; y < kScreenHeight; y += kGridStep) {
    for (int x = 1; x < kScreenWidth; x += kGridStep) {
      if (Inside(pointer, x, y)) continue;
      const std::uint32_t want = Xrgb(render.GetPixel(x, y));
      if (shot.At(x, y) != want) checker.Fail("screen", x, y, shot.At(x, y), want);
    }
  }
  if (!pointer) return;
  int drawn = 0;
  for (int y = pointer->top; y < pointer->bottom; ++y) {
    for (int x = pointer->left; x < pointer->right; ++x) {
      if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight && shot.At(x, y) != Xrgb(render.GetPixel(x, y))) {
        ++drawn;
      }
    }
  }
  if (drawn < 40) {
    std::fprintf(stderr, "no pointer drawn near (%d, %d): %d pixel(s) differ\n", pointer->left, pointer->top, drawn);
    ++checker.failures;
  }
}

// Full screen: the picture scaled to fit the screen, centred. A screen pixel
// shows one of the picture's pixels next to where it lands.
void CheckFullScreen(const Shot& shot, CSurface& render, const std::optional<Rect>& pointer, Checker& checker) {
  const double scale = std::min(static_cast<double>(shot.width) / kScreenWidth,
                                static_cast<double>(shot.height) / kScreenHeight);
  const double left = (shot.width - kScreenWidth * scale) / 2, top = (shot.height - kScreenHeight * scale) / 2;
  if (left > 1 || top > 1) {
    std::fprintf(stderr, "the picture does not fill the %dx%d screen (borders %.0f, %.0f)\n", shot.width,
                 shot.height, left, top);
    ++checker.failures;
  }
  constexpr int kTolerance = 12;  // 16-bit colours
  // The host's scaling blends neighbouring pixels: at a sharp edge of the
  // picture a point can land on a blend of pixels further apart.
  constexpr int kEdgePoints = 4;
  Checker points;
  for (int y = 2; y < kScreenHeight - 2; y += kGridStep) {
    for (int x = 2; x < kScreenWidth - 2; x += kGridStep) {
      if (Inside(pointer, x, y)) continue;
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
      if (best > kTolerance) points.Fail("scaled screen", sx, sy, got, nearest);
    }
  }
  if (points.failures > kEdgePoints) checker.failures += points.failures;
}

// Draws the named screen into the target: 0, or 1 when it cannot be drawn.
int DrawScreen(const std::string& name, CSurface& target, std::optional<Rect>* changing) {
  if (name == "menu" || name == "menu2") {
    // The menu's rows light under the pointer, which the menu glides onto
    // them: the menu's picture is left out of the comparison.
    const int menu = name == "menu" ? 1 : 2;
    Rect area;
    if (!CMainMenuScene::StillMenuChangingArea(menu, &area.left, &area.top, &area.right, &area.bottom)) return 1;
    *changing = area;
    return CMainMenuScene::DrawStillMenu(&target, menu);
  }
  if (name.size() != 6 || name.rfind("title", 0) != 0 || name[5] < '0' || name[5] > '2') return 1;
  CLocalizedImageTable title;
  if (title.LoadFromDataFolder(kTitleLayout) != 0) return 1;
  CImage* picture = TablePicture(title, name[5] - '0');
  return picture != nullptr ? target.Blt(picture, 0, 0) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<Rect> pointer;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    int x = 0, y = 0;
    if (args[i] == "--pointer" && std::sscanf(args[i + 1].c_str(), "%d,%d", &x, &y) == 2) {
      // The pointer's picture hangs below and right of its hot spot.
      pointer = Rect{x - 6, y - 6, x + 34, y + 40};
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  if (args.size() < 3 || (args[0] != "window" && args[0] != "fullscreen")) {
    std::fprintf(stderr, "usage: zantri_screen_check window|fullscreen SHOT.xwd SCREEN [--pointer X,Y] [OUT.png]\n");
    return 2;
  }
  const bool window = args[0] == "window";
  Shot shot;
  std::string error;
  if (!ReadXwd(args[1], &shot, &error)) {
    std::fprintf(stderr, "%s: %s\n", args[1].c_str(), error.c_str());
    return 2;
  }
  if (args.size() > 3 && !WriteShotPng(shot, args[3])) std::fprintf(stderr, "%s: cannot be written\n", args[3].c_str());
  ScopedThreadContext context;
  CHeadlessDisplay display;
  if (display.SetMode(kScreenWidth, kScreenHeight, window ? PF_XRGB8888 : PF_RGB565) != 0) return 2;
  picturetest::ScopedDataBaseDirectory base;
  if (window && (shot.width != kScreenWidth || shot.height != kScreenHeight)) {
    std::fprintf(stderr, "the window is %dx%d, not %dx%d\n", shot.width, shot.height, kScreenWidth, kScreenHeight);
    return 1;
  }
  CSurface& render = display.GetBackBuffer();
  std::string screens = args[2] + ",";
  for (std::size_t comma; (comma = screens.find(',')) != std::string::npos; screens.erase(0, comma + 1)) {
    const std::string screen = screens.substr(0, comma);
    if (screen == "seen") {
      if (PlayerSeesPicture(shot.width, shot.height, [&](int x, int y) { return shot.At(x, y); })) {
        std::printf("%s\n", screen.c_str());
        return 0;
      }
      std::fprintf(stderr, "the screenshot shows no picture a player sees\n");
      continue;
    }
    std::optional<Rect> changing;
    if (DrawScreen(screen, render, &changing) != 0) {
      std::fprintf(stderr, "the screen %s cannot be drawn from %s\n", screen.c_str(),
                   WithHostPaths(picturetest::GeneratedDataFolder()).c_str());
      return 2;
    }
    Checker checker;
    if (window) {
      // Where the menu changes, something must be drawn over its still
      // picture (the lit row, the pointer).
      CheckWindow(shot, render, changing ? changing : pointer, checker);
    } else {
      CheckFullScreen(shot, render, changing ? changing : pointer, checker);
    }
    if (checker.failures > 0) {
      std::fprintf(stderr, "%d point(s) differ from %s\n", checker.failures, screen.c_str());
      continue;
    }
    std::printf("%s\n", screen.c_str());
    return 0;
  }
  return 1;
}
