// Counts what a program paints into one X window over a while, from the X
// server's own record of every drawing into it (the damage extension), and
// prints how often and how much:
//
//   zantri_paint_probe WINDOW SECONDS
//
// WINDOW is the X window's id (as xdotool prints it). The output is one line:
// "painted P times a second, R rectangles, W windows' worth of pixels a
// second, D different pictures a second". Rectangles that reach the server
// less than a few milliseconds apart count as one paint: a frame sent as
// several rectangles is one paint. After each paint the window's picture is
// read back and compared with the one before: D counts the pictures a person
// could tell apart, however many times the same one was sent. The
// still-screen benchmark (bench/screens_at_rest.sh) uses it to show what a
// screen sends to the window while it rests and while it moves.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The extension's library comes with the X server's client libraries; its
// header is not needed for these two calls and one event.
using DamageHandle = XID;
using QueryExtension = Bool (*)(Display*, int* eventBase, int* errorBase);
using CreateDamage = DamageHandle (*)(Display*, Drawable, int level);
constexpr int kReportRawRectangles = 0;  // one event for every drawing
constexpr int kDamageNotify = 0;         // the event's number above the base

struct DamageNotifyEvent {
  int type;
  unsigned long serial;
  Bool send_event;
  Display* display;
  Drawable drawable;
  DamageHandle damage;
  int level;
  Bool more;
  Time timestamp;
  XRectangle area;
  XRectangle geometry;
};

// Rectangles whose server times lie closer than this belong to one paint.
constexpr Time kSamePaintMs = 4;

// A digest of the window's picture as the server holds it now.
std::uint64_t PictureDigest(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  std::uint64_t digest = 0xCBF29CE484222325ull;
  const int rowBytes = width * image->bits_per_pixel / 8;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(image->data) + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line;
    for (int i = 0; i < rowBytes; ++i) digest = (digest ^ row[i]) * 0x100000001B3ull;
  }
  XDestroyImage(image);
  return digest;
}
// How long the damage of the window as it stands takes to come.
constexpr useconds_t kSettleUs = 200000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zantri_paint_probe WINDOW SECONDS\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const double seconds = std::atof(argv[2]);
  if (window == 0 || seconds <= 0) {
    std::fprintf(stderr, "usage: zantri_paint_probe WINDOW SECONDS\n");
    return 2;
  }
  void* library = dlopen("libXdamage.so.1", RTLD_NOW);
  auto query = library != nullptr ? reinterpret_cast<QueryExtension>(dlsym(library, "XDamageQueryExtension")) : nullptr;
  auto create = library != nullptr ? reinterpret_cast<CreateDamage>(dlsym(library, "XDamageCreate")) : nullptr;
  if (query == nullptr || create == nullptr) {
    std::fprintf(stderr, "zantri_paint_probe: the X damage extension's library is missing\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "zantri_paint_probe: no X display\n");
    return 2;
  }
  int eventBase = 0, errorBase = 0;
  if (!query(display, &eventBase, &errorBase)) {
    std::fprintf(stderr, "zantri_paint_probe: the X server has no damage extension\n");
    return 2;
  }
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0) {
    std::fprintf(stderr, "zantri_paint_probe: no window %s\n", argv[1]);
    return 2;
  }
  create(display, window, kReportRawRectangles);
  // The window as it stands comes first, as if just drawn: not counted.
  XSync(display, False);
  usleep(kSettleUs);
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
  }

  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  long paints = 0, rectangles = 0, pictures = 0;
  double pixels = 0;
  Time last = 0;
  bool any = false;
  std::uint64_t shown = PictureDigest(display, window, attributes.width, attributes.height);
  for (;;) {
    const long paintsBefore = paints;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != eventBase + kDamageNotify) continue;
      const auto& damage = reinterpret_cast<const DamageNotifyEvent&>(event);
      if (!any || damage.timestamp - last >= kSamePaintMs) ++paints;
      any = true;
      last = damage.timestamp;
      ++rectangles;
      pixels += static_cast<double>(damage.area.width) * damage.area.height;
    }
    if (paints != paintsBefore) {
      const std::uint64_t now = PictureDigest(display, window, attributes.width, attributes.height);
      if (now != shown) ++pictures;
      shown = now;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) break;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
  const double windows = pixels / (static_cast<double>(attributes.width) * attributes.height);
  std::printf("painted %.1f times a second, %ld rectangles, %.2f windows' worth of pixels a second, "
              "%.1f different pictures a second\n",
              paints / seconds, rectangles, windows / seconds, pictures / seconds);
  XCloseDisplay(display);
  return 0;
}
