// The host window over SDL2: a window, and the translation of SDL events into
// messages. Its presenter is a renderer with one streaming texture, the
// screen picture, whose size is the renderer's logical size: full screen
// scales the picture to the desktop and pointer coordinates stay in client
// units.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/keys.h"
#include "platform/os/sdl/desktop_compose.h"
#include "platform/os/sdl/key_table.h"
#include "platform/os/sdl/message_queue.h"
#include "platform/os/sdl/stop_signals.h"
#include "platform/os/sdl/pad_wake.h"
#include "platform/os/sdl/x11_window_watch.h"
#include "platform/os/window.h"

namespace os {
namespace {

Uint32 PostedEventType() {
  static const Uint32 type = SDL_RegisterEvents(1);
  return type;
}

Uint32 TextureFormat(PresentFormat format) {
  switch (format) {
    case PresentFormat::kXrgb8888: return SDL_PIXELFORMAT_RGB888;  // 32-bit words 0x00RRGGBB
    case PresentFormat::kXbgr8888: return SDL_PIXELFORMAT_BGR888;  // 32-bit words 0x00BBGGRR
    case PresentFormat::kRgb565: return SDL_PIXELFORMAT_RGB565;
    case PresentFormat::kRgb555: return SDL_PIXELFORMAT_RGB555;
    case PresentFormat::kRgb888: return SDL_PIXELFORMAT_BGR24;     // bytes blue, green, red
    case PresentFormat::kBgr888: return SDL_PIXELFORMAT_RGB24;     // bytes red, green, blue
    case PresentFormat::kIndex8: break;
  }
  return SDL_PIXELFORMAT_UNKNOWN;
}

PresentFormat FormatOfDesktop(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_INDEX8: return PresentFormat::kIndex8;
    case SDL_PIXELFORMAT_RGB565: return PresentFormat::kRgb565;
    case SDL_PIXELFORMAT_RGB555: return PresentFormat::kRgb555;
    case SDL_PIXELFORMAT_BGR24: return PresentFormat::kRgb888;
    case SDL_PIXELFORMAT_RGB24: return PresentFormat::kBgr888;
    case SDL_PIXELFORMAT_BGR888:
    case SDL_PIXELFORMAT_ABGR8888: return PresentFormat::kXbgr8888;
    default: return PresentFormat::kXrgb8888;
  }
}

// The part of `rect` inside a picture of width x height, as an SDL rectangle;
// false when nothing is left.
bool ClipToScreen(const ScreenRect& rect, int width, int height, SDL_Rect* out) {
  const int left = std::max(rect.left, 0), top = std::max(rect.top, 0);
  const int right = std::min(rect.right, width), bottom = std::min(rect.bottom, height);
  if (left >= right || top >= bottom) return false;
  *out = SDL_Rect{left, top, right - left, bottom - top};
  return true;
}

// Keys are composed by the window itself, by the desktop's rules
// (desktop_compose.h), except the dead keys the program composes itself.
// SDL's X input method would compose every dead key, with rules of its
// own that nothing can leave a key out of: it is given an empty table of
// sequences while SDL opens it, and so passes every key on as its own text
// (a dead key as its spacing accent). The environment is put back at once
// for whatever else reads it. (Other drivers ignore it.)
class ComposeFileWhileVideoStarts {
 public:
  ComposeFileWhileVideoStarts() {
    const char* old = std::getenv(kName);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(kName, "/dev/null", 1);
  }
  ~ComposeFileWhileVideoStarts() {
    if (had_) setenv(kName, old_.c_str(), 1);
    else unsetenv(kName);
  }
  ComposeFileWhileVideoStarts(const ComposeFileWhileVideoStarts&) = delete;
  ComposeFileWhileVideoStarts& operator=(const ComposeFileWhileVideoStarts&) = delete;

 private:
  static constexpr const char* kName = "XCOMPOSEFILE";
  bool had_ = false;
  std::string old_;
};

std::mutex g_ownDeadKeysLock;
OwnDeadKeys g_ownDeadKeys;

// Where no driver was asked for (SDL_VIDEODRIVER), SDL goes on to drivers
// that show nobody anything when the display cannot be opened (no X server
// or compositor answers, or the X server is starting over just then): the
// game would run on unseen. Only a driver that was asked for may be one of
// those.
bool ShowsWindows() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr) return false;
  for (const char* unseen : {"offscreen", "dummy", "evdev"}) {
    if (std::strcmp(driver, unseen) == 0) return false;
  }
  return true;
}

const char* EnvOrNone(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr ? value : "(none)";
}

class SdlWindow final : public HostWindow {
 public:
  ~SdlWindow() override { Destroy(); }

  bool Create(const WindowDesc& desc) override {
    Destroy();
    {
      const ComposeFileWhileVideoStarts emptyComposeFile;
      if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "video: %s\n", SDL_GetError());
        return false;
      }
    }
    videoUp_ = true;
    // SDL's handlers of stop signals stand now: a box shown after a stop
    // request must know of it.
    sdl::NoteStopSignals();
    if (!ShowsWindows()) {
      std::fprintf(stderr, "video: no display could be opened (DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                   EnvOrNone("DISPLAY"), EnvOrNone("WAYLAND_DISPLAY"));
      Destroy();
      return false;
    }
    width_ = desc.clientWidth > 0 ? desc.clientWidth : 800;
    height_ = desc.clientHeight > 0 ? desc.clientHeight : 600;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (!desc.visible) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(desc.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width_,
                               height_, flags);
    if (!window_) {
      std::fprintf(stderr, "video: %s\n", SDL_GetError());
      Destroy();
      return false;
    }
    fullScreen_ = false;
    watch_ = sdl::X11WindowWatch::Start(window_);
    // Keys are composed from the X server's key presses, which the watch
    // reads, whenever the input method leaves them to the window
    // (TranslatePress).
    if (watch_) compose_ = sdl::DesktopCompose::ForDesktop();
    keyText_ = {};
    ownText_ = OwnText::kNone;
    pressTypesText_ = true;
    // Full screen only once the watch can tell whether the desktop grants it.
    if (desc.fullScreen) SetFullScreen(true);
    goneReported_ = false;
    PostedEventType();
    keys_.fill(0);
    toldKeys_.fill(0);
    // Typed text comes from the host's input method as text events (kMsgChar).
    SDL_StartTextInput();
    return true;
  }

  void Destroy() override {
    // With the connection to the X server lost, SDL would wait for ever for
    // the server to confirm the window's end: the window and the video are
    // left as they are, for the process to end. (The server may also end
    // while SDL waits: the wait is left then.)
    bool lost = watch_ && watch_->ConnectionLost();
    if (!lost) {
      lost = !WhileConnected([](SDL_Window*, SdlWindow* self) { self->ClosePresenter(); }) ||
             !WhileConnected([](SDL_Window* window, SdlWindow*) {
               if (window != nullptr) SDL_DestroyWindow(window);
             });
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    // After the window: its destruction's answers are taken by the watch.
    watch_.reset();
    compose_.reset();
    if (videoUp_ && !lost) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    videoUp_ = false;
    pending_.Clear();
  }

  bool IsOpen() const override { return window_ != nullptr; }

  void Show(bool show) override {
    // (SDL waits for the X server to announce the change, which a window
    // that is gone never gets.)
    if (!window_ || Gone()) return;
    if (show) WhileConnected([](SDL_Window* window, SdlWindow*) { SDL_ShowWindow(window); });
    else WhileConnected([](SDL_Window* window, SdlWindow*) { SDL_HideWindow(window); });
  }

  bool SetFullScreen(bool fullScreen) override {
    if (!window_ || Gone()) return false;
    // Refused where nobody would make the window full screen: SDL would lay
    // the picture out for the desktop's size in a window that keeps its own.
    if (fullScreen && watch_ && !watch_->FullScreenOffered()) return false;
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    fullScreen_ = fullScreen;
    if (!fullScreen) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return true;
  }

  bool IsFullScreen() const override { return fullScreen_; }

  void SetClientSize(int width, int height) override {
    if (width <= 0 || height <= 0 || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    if (window_ && !fullScreen_ && !Gone()) SDL_SetWindowSize(window_, width, height);
  }

  Point ClientSize() const override { return {width_, height_}; }

  void SetCaption(std::string_view utf8) override {
    if (window_ && !Gone()) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
  }

  bool HasFocus() const override {
    return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  void Raise() override {
    if (!window_ || Gone()) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

  bool PeekMessage(Message& out) override {
    ReportGone();
    if (TakePending(out)) return true;
    if (!Lost()) {  // else nothing more can come
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        Translate(event);
        if (TakePending(out)) return true;
      }
    }
    pending_.Drained();
    return TakePending(out);
  }

  // With the window on X, the wait sits on the X server's connection and a
  // message posted from another thread ends it through `wake_`: SDL's own
  // wait is woken by a request sent to the window, which fails once another
  // program has destroyed it. The destruction itself arrives as an event and
  // is answered with the close message.
  //
  // Once the connection to the X server is lost, every wait returns the
  // close message at once and nothing is asked of the server any more.
  bool WaitMessage(Message& out, std::uint32_t timeoutMs) override {
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      ReportGone();
      if (TakePending(out)) return true;
      if (Lost()) {
        out = Message{kMsgClose, 0, 0};
        return true;
      }
      SDL_Event event;
      if (SDL_PollEvent(&event)) {
        Translate(event);
        continue;
      }
      pending_.Drained();
      if (TakePending(out)) return true;
      const Uint32 spent = SDL_GetTicks() - start;
      if (timeoutMs != kWaitForever && spent >= timeoutMs) return false;
      const Uint32 left = timeoutMs == kWaitForever ? kWaitForever : timeoutMs - spent;
      if (watch_) {
        WaitAWhile(left);
      } else if (SDL_WaitEventTimeout(&event, timeoutMs == kWaitForever ? -1 : static_cast<int>(left))) {
        Translate(event);
      } else if (timeoutMs == kWaitForever) {
        return false;  // the event system failed
      }
    }
  }

  // Looks into SDL's queue without taking anything, waiting on the X
  // server's connection between looks: events are translated only as they
  // are taken, since a key's translation moves the keyboard state the owner
  // reads with each message.
  // A lost connection ends the wait at once: the close message waits.
  bool WaitForInput(std::uint32_t timeoutMs) override {
    if (InputPending()) return true;
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      if (Lost()) {
        ReportGone();
        return true;
      }
      SDL_PumpEvents();
      if (InputQueued()) return true;
      const Uint32 spent = SDL_GetTicks() - start;
      if (spent >= timeoutMs) return false;
      WaitAWhile(timeoutMs - spent);
      // Time is up: the frame that follows at once takes whatever came.
      if (SDL_GetTicks() - start >= timeoutMs) return false;
    }
  }

  void PostMessage(const Message& message) override {
    SDL_Event event{};
    event.type = PostedEventType();
    event.user.code = static_cast<Sint32>(message.message);
    event.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(message.wParam));
    event.user.data2 = reinterpret_cast<void*>(static_cast<std::intptr_t>(message.lParam));
    if (SDL_PushEvent(&event) != 1) {
      // The event system is down (no window yet): keep it for the owner's thread.
      std::lock_guard<std::mutex> lock(earlyMutex_);
      early_.push_back(message);
    }
    wake_.Signal();
  }

  void ShowCursor(bool show) override {
    if (!Gone()) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  Point CursorPos() const override {
    if (warped_) return warpedTo_;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    return WindowToClient({x, y});
  }

  void SetCursorPos(Point pos) override {
    if (!window_ || Gone()) return;
    // The player may have moved the pointer over the window since the owner
    // last read it, and SDL not have read that move yet: a warp now would
    // undo it, so the pointer stays with the player, and the owner sees the
    // move next. (A pointer outside the window is fetched as before.)
    if (Point now; watch_ && watch_->PointerInWindow(&now) && InsideWindow(now) &&
                   Apart(WindowToClient(now), CursorPos())) {
      return;
    }
    int wx = pos.x, wy = pos.y;
    if (renderer_) SDL_RenderLogicalToWindow(renderer_, static_cast<float>(pos.x), static_cast<float>(pos.y), &wx, &wy);
    // The host answers every warp with one motion, also one to where the
    // pointer stands.
    echoPending_ = true;
    SDL_WarpMouseInWindow(window_, wx, wy);
    warped_ = true;
    warpedTo_ = pos;
  }

  void KeyboardState(std::uint8_t out[256]) const override { std::memcpy(out, toldKeys_.data(), toldKeys_.size()); }

  bool OpenPresenter(bool softwareOnly) override {
    ClosePresenter();
    if (!window_ || Gone()) return false;
    // Frames are paced by the game's own timer, never by the vertical blank.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // Software drawing goes straight to the window's own pixels: left to
    // itself SDL would put them on an OpenGL texture, which on a machine
    // without a graphics processor (virtual machines, remote desktops, a
    // virtual X server) is drawn by a software rasteriser that costs more
    // start-up time, memory and processor time than it saves. The
    // accelerated drawing ("-h") keeps the graphics processor's path.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, softwareOnly ? "0" : "1");
    const Uint32 first = softwareOnly ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    const Uint32 second = softwareOnly ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE;
    renderer_ = SDL_CreateRenderer(window_, -1, first);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, second);
    if (!renderer_) {
      std::fprintf(stderr, "video: no renderer: %s\n", SDL_GetError());
      return false;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (watch_) watch_->Follow();
    return true;
  }

  void ClosePresenter() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    texture_ = nullptr;
    renderer_ = nullptr;
  }

  bool HasPresenter() const override { return renderer_ != nullptr; }

  bool SetScreenFormat(PresentFormat format, int width, int height) override {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    const Uint32 sdlFormat = TextureFormat(format);
    if (!renderer_ || sdlFormat == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0) return false;
    texture_ = SDL_CreateTexture(renderer_, sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) return false;
    screenFormat_ = format;
    screenWidth_ = width;
    screenHeight_ = height;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    FillRect(ScreenRect{0, 0, width, height}, 0);
    return true;
  }

  void UploadRect(const ScreenRect& rect, const void* pixels, int pitchBytes) override {
    SDL_Rect area;
    if (!texture_ || !pixels || !ClipToScreen(rect, screenWidth_, screenHeight_, &area)) return;
    // The pixels given belong to the rectangle as asked: skip what was cut.
    const auto* first = static_cast<const std::uint8_t*>(pixels) +
                        static_cast<std::ptrdiff_t>(area.y - rect.top) * pitchBytes +
                        static_cast<std::ptrdiff_t>(area.x - rect.left) * PresentFormatBytes(screenFormat_);
    SDL_UpdateTexture(texture_, &area, first, pitchBytes);
  }

  void FillRect(const ScreenRect& rect, std::uint32_t value) override {
    SDL_Rect area;
    if (!texture_ || !ClipToScreen(rect, screenWidth_, screenHeight_, &area)) return;
    void* bits = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &area, &bits, &pitch) != 0) return;
    const int bytes = PresentFormatBytes(screenFormat_);
    for (int y = 0; y < area.h; ++y) {
      auto* p = static_cast<std::uint8_t*>(bits) + static_cast<std::ptrdiff_t>(y) * pitch;
      for (int x = 0; x < area.w; ++x, p += bytes) {
        for (int b = 0; b < bytes; ++b) p[b] = static_cast<std::uint8_t>(value >> (8 * b));
      }
    }
    SDL_UnlockTexture(texture_);
  }

  void ShowScreen() override {
    if (!renderer_ || Gone()) return;
    SDL_RenderClear(renderer_);
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void ShowScreenRects(const ScreenRect* rects, int count) override {
    if (!renderer_ || Gone()) return;
    // Only the software renderer drawing the picture pixel for pixel onto
    // the window (a window of the picture's size) can send a part of it:
    // it draws into the window's own pixels, which keep the rest. A scaled
    // picture, or the graphics processor's drawing, is shown whole.
    if (!texture_ || !ShowsPicturePixelForPixel()) {
      ShowScreen();
      return;
    }
    shownRects_.clear();
    for (int i = 0; i < count; ++i) {
      SDL_Rect area;
      if (!ClipToScreen(rects[i], screenWidth_, screenHeight_, &area)) continue;
      SDL_RenderCopy(renderer_, texture_, &area, &area);
      shownRects_.push_back(area);
    }
    if (shownRects_.empty()) return;
    // The rectangles are drawn into the window's pixels; then only they are
    // sent to the X server.
    if (SDL_RenderFlush(renderer_) != 0 ||
        SDL_UpdateWindowSurfaceRects(window_, shownRects_.data(), static_cast<int>(shownRects_.size())) != 0) {
      SDL_RenderPresent(renderer_);
    }
  }

  PresentFormat DesktopFormat() const override {
    SDL_DisplayMode mode{};
    const int index = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
    if (SDL_GetDesktopDisplayMode(index, &mode) != 0) return PresentFormat::kXrgb8888;
    // SDL names no format for a desktop of 8-bit palette colours; the X
    // server tells its depth.
    if (mode.format == SDL_PIXELFORMAT_UNKNOWN && watch_ && watch_->ScreenDepth() == 8) return PresentFormat::kIndex8;
    return FormatOfDesktop(mode.format);
  }

 private:
  // A point of the window in client units: the logical picture's scaling
  // undone.
  Point WindowToClient(Point at) const {
    if (!renderer_) return at;
    float x = 0, y = 0;
    SDL_RenderWindowToLogical(renderer_, at.x, at.y, &x, &y);
    return {static_cast<int>(x), static_cast<int>(y)};
  }

  // The software renderer draws the screen picture at its own size at the
  // window's corner.
  bool ShowsPicturePixelForPixel() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0) return false;
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return false;
    return scaleX == 1.0f && scaleY == 1.0f && viewport.x == 0 && viewport.y == 0 && width == screenWidth_ &&
           height == screenHeight_;
  }

  // A point in window pixels lies on the window's client area.
  bool InsideWindow(Point at) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    return at.x >= 0 && at.y >= 0 && at.x < width && at.y < height;
  }

  // Two client points farther apart than the logical scaling's rounding.
  static bool Apart(Point a, Point b) { return std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1; }

  // The window was destroyed by another program, or its X server is gone:
  // nothing can be shown or moved any more.
  bool Gone() const { return watch_ && watch_->Gone(); }
  // The connection to the X server is lost: no call may be made on it.
  bool Lost() const { return watch_ && watch_->ConnectionLost(); }

  // Makes an SDL call that waits for the X server's answer, unless the
  // connection is lost (before, or while it waits); false then.
  using WaitingCall = void (*)(SDL_Window* window, SdlWindow* self);
  bool WhileConnected(WaitingCall call) {
    struct Call {
      WaitingCall call;
      SDL_Window* window;
      SdlWindow* self;
    } made{call, window_, this};
    if (!watch_) {
      call(window_, this);
      return true;
    }
    return watch_->CallUnlessLost([](void* argument) {
      const auto* c = static_cast<const Call*>(argument);
      c->call(c->window, c->self);
    }, &made);
  }

  // A window destroyed by another program is reported once as a close
  // request: the owner ends as when the player closes the window.
  void ReportGone() {
    if (!Gone() || goneReported_) return;
    goneReported_ = true;
    Push(kMsgClose, 0, 0);
  }

  // Sleeps until the X server sends something, a message is posted, an
  // opened pad reports (pad_wake.h) or `ms` pass. Without a connection to
  // watch (other drivers) it looks again every few milliseconds.
  void WaitAWhile(Uint32 ms) {
    constexpr Uint32 kLookAgainMs = 4;
    if (watch_ && !Gone()) {
      const std::vector<int> pads = sdl::PadWake::TakeAll();
      watch_->WaitForEvents(ms, &wake_, pads.data(), static_cast<int>(pads.size()));
    } else {
      SDL_Delay(std::min(ms, kLookAgainMs));
    }
  }

  // Player input waits among the translated messages.
  bool InputPending() const { return pending_.HoldsPlayerInput(); }

  // SDL's queue holds a key, typed text, a mouse button or wheel, or a pad's
  // button or hat (SDL reads pads as it pumps; a pad's report wakes the wait).
  static bool InputQueued() {
    constexpr std::array<std::pair<Uint32, Uint32>, 5> kInput{{{SDL_KEYDOWN, SDL_KEYUP},
                                                               {SDL_TEXTINPUT, SDL_TEXTINPUT},
                                                               {SDL_MOUSEBUTTONDOWN, SDL_MOUSEWHEEL},
                                                               {SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN},
                                                               {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONDOWN}}};
    SDL_Event event;
    return std::any_of(kInput.begin(), kInput.end(), [&](const auto& range) {
      return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, range.first, range.second) > 0;
    });
  }

  // The next message for the owner; the keyboard state the owner reads
  // with it is the one its translation left.
  bool TakePending(Message& out) {
    {
      std::lock_guard<std::mutex> lock(earlyMutex_);
      while (!early_.empty()) {
        pending_.Push(early_.front(), keys_);
        early_.pop_front();
      }
    }
    return pending_.Take(out, toldKeys_);
  }

  void Push(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
    pending_.Push(Message{message, wParam, lParam}, keys_);
  }

  std::uint64_t MouseFlags() const {
    std::uint64_t flags = 0;
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    if (buttons & SDL_BUTTON_LMASK) flags |= kMkLButton;
    if (buttons & SDL_BUTTON_RMASK) flags |= kMkRButton;
    if (buttons & SDL_BUTTON_MMASK) flags |= kMkMButton;
    if (keys_[kVkShift] & 0x80) flags |= kMkShift;
    if (keys_[kVkControl] & 0x80) flags |= kMkControl;
    return flags;
  }

  void SetKey(std::uint8_t vk, bool down) {
    if (down) keys_[vk] |= 0x80;
    else keys_[vk] &= 0x7F;
  }

  void TrackModifiers(SDL_Scancode code, bool down) {
    switch (code) {
      case SDL_SCANCODE_LSHIFT: SetKey(kVkLShift, down); break;
      case SDL_SCANCODE_RSHIFT: SetKey(kVkRShift, down); break;
      case SDL_SCANCODE_LCTRL: SetKey(kVkLControl, down); break;
      case SDL_SCANCODE_RCTRL: SetKey(kVkRControl, down); break;
      case SDL_SCANCODE_LALT: SetKey(kVkLMenu, down); break;
      case SDL_SCANCODE_RALT: SetKey(kVkRMenu, down); break;
      default: return;
    }
    SetKey(kVkShift, (keys_[kVkLShift] | keys_[kVkRShift]) & 0x80);
    SetKey(kVkControl, (keys_[kVkLControl] | keys_[kVkRControl]) & 0x80);
    SetKey(kVkMenu, (keys_[kVkLMenu] | keys_[kVkRMenu]) & 0x80);
  }

  void TranslateKey(const SDL_KeyboardEvent& key) {
    const bool down = key.type == SDL_KEYDOWN;
    const sdl::KeyCodes codes = sdl::TranslateScancode(key.keysym.scancode);
    const bool wasDown = codes.vk && (keys_[codes.vk] & 0x80);
    TrackModifiers(key.keysym.scancode, down);
    if (codes.vk) SetKey(codes.vk, down);
    if (!codes.vk) return;
    // System keys are those pressed with Alt alone. Right Alt is AltGr on most
    // keyboards and Ctrl+Alt stands for it: keys with either are plain keys,
    // so that the characters typed with them reach text entry.
    const bool alt = (keys_[kVkMenu] & 0x80) != 0 || codes.vk == kVkMenu;
    const bool altGr = (keys_[kVkRMenu] & 0x80) != 0 || key.keysym.scancode == SDL_SCANCODE_RALT;
    const bool control = (keys_[kVkControl] & 0x80) != 0;
    const bool system = alt && !altGr && !control;
    const std::uint32_t message =
        down ? (system ? kMsgSysKeyDown : kMsgKeyDown) : (system ? kMsgSysKeyUp : kMsgKeyUp);
    Push(message, codes.vk, PackKeyParam(codes.scan, codes.extended, down ? wasDown : true, !down));
  }

  void TranslateWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
      case SDL_WINDOWEVENT_CLOSE: Push(kMsgClose, 0, 0); break;
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        Push(kMsgActivate, 1, 0);
        Push(kMsgActivateApp, 1, 0);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        keys_.fill(0);
        if (compose_) compose_->Reset();
        keyText_ = {};
        Push(kMsgActivate, 0, 0);
        Push(kMsgActivateApp, 0, 0);
        break;
      case SDL_WINDOWEVENT_MINIMIZED: Push(kMsgSize, kSizeMinimized, 0); break;
      case SDL_WINDOWEVENT_MAXIMIZED: Push(kMsgSize, kSizeMaximized, PackPoint(width_, height_)); break;
      case SDL_WINDOWEVENT_RESTORED: Push(kMsgSize, kSizeRestored, PackPoint(width_, height_)); break;
      case SDL_WINDOWEVENT_EXPOSED: Push(kMsgPaint, 0, 0); break;
      default: break;
    }
  }

  void TranslateButton(const SDL_MouseButtonEvent& button) {
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    std::uint32_t message;
    switch (button.button) {
      case SDL_BUTTON_LEFT: message = down ? kMsgLButtonDown : kMsgLButtonUp; break;
      case SDL_BUTTON_RIGHT: message = down ? kMsgRButtonDown : kMsgRButtonUp; break;
      case SDL_BUTTON_MIDDLE: message = down ? kMsgMButtonDown : kMsgMButtonUp; break;
      default: return;
    }
    Push(message, MouseFlags(), PackPoint(button.x, button.y));
  }

  // What the desktop's composition makes of a key the X server reports
  // pressed: its own text, nothing (it went into a sequence, or broke one),
  // or the text of the sequence it ended. A dead key the program composes
  // itself types its accent, outside any sequence. SDL reports the press
  // (first, as an X event), then the key, then the key's own text: the
  // decision is taken at the press, the composed text follows the key.
  void ComposePress(std::uint32_t keysym) {
    EmitComposed();
    keyText_ = {};
    if (!compose_->Composing()) {
      const char32_t accent = sdl::SpacingAccentOfDeadKey(keysym);
      if (accent != 0 && IsOwnDeadKey(accent)) return;
    }
    std::string composed;
    switch (compose_->Feed(keysym, &composed)) {
      case sdl::DesktopCompose::Step::kPassed: return;
      case sdl::DesktopCompose::Step::kComposing:
      case sdl::DesktopCompose::Step::kCancelled: keyText_.dropOwnText = true; return;
      case sdl::DesktopCompose::Step::kComposed:
        keyText_.dropOwnText = true;
        keyText_.composed = std::move(composed);
        keyText_.composedWaits = true;
        return;
    }
  }

  // A key the X server reports pressed. SDL hands each key to the
  // desktop's input method first, when it has found one to speak to (ibus,
  // which most desktops start and SDL speaks to whether or not the desktop
  // names it; fcitx where it is named): a key the input method takes comes
  // as no key at all, and what it makes of the keys comes later, as text of
  // its own (kCharCommitted). A key it does not take (none runs, it
  // stopped, or it came back after SDL had lost it: SDL never speaks to it
  // again) comes as a key-down right after the press, and is composed here
  // by the desktop's rules. So each key is composed once, by the input
  // method while it answers and here while it does not; a sequence begun
  // here ends as the input method takes a key.
  void TranslatePress(const sdl::X11WindowWatch::Press& press) {
    sdl::NoteLayoutLanguageOfPress(press.layoutLanguage);
    const bool keyDown = KeyDownQueuedNext();
    pressTypesText_ = sdl::KeyTypesText(press.keysym);
    // The text the input method commits for the key it took comes at the end
    // of SDL's pump: it is put back where the key came.
    if (!keyDown) pending_.KeyTaken();
    if (!compose_) return;
    if (keyDown) {
      ComposePress(press.keysym);
    } else {
      EmitComposed();
      compose_->Reset();
      keyText_ = {};
    }
  }

  // SDL queues the key-down of a key right after its press (the two come
  // from one X event), unless the input method took the key.
  static bool KeyDownQueuedNext() {
    SDL_Event next;
    return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 && next.type == SDL_KEYDOWN;
  }

  // The composed text of the last key pressed, once.
  void EmitComposed() {
    if (!std::exchange(keyText_.composedWaits, false)) return;
    PushText(keyText_.composed, 1 | kCharComposed);
  }

  // One message per code point of UTF-8 text; the first one's lParam also
  // has `firstFlags`.
  static std::vector<Message> TextMessages(std::string_view utf8, std::int64_t lParam, std::int64_t firstFlags = 0) {
    std::vector<Message> messages;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end && *p) {
      std::uint32_t cp = *p;
      int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
      if (extra) cp &= 0x3F >> extra;
      ++p;
      for (; extra > 0 && p < end && (*p & 0xC0) == 0x80; --extra, ++p) cp = (cp << 6) | (*p & 0x3F);
      if (extra == 0) messages.push_back({kMsgChar, cp, lParam | std::exchange(firstFlags, 0)});
    }
    return messages;
  }
  void PushText(std::string_view utf8, std::int64_t lParam) {
    for (const Message& message : TextMessages(utf8, lParam)) pending_.Push(message, keys_);
  }

  void Translate(const SDL_Event& event) {
    if (watch_) {
      watch_->Notice(event);
      ReportGone();
      if (const sdl::X11WindowWatch::Press press = watch_->PressedKey(event); press.keysym != 0) {
        TranslatePress(press);
      }
    }
    // Text right after a key-down (nothing between) is that key's own;
    // any other text is the input method's.
    const OwnText ownText = std::exchange(ownText_, OwnText::kNone);
    if (event.type == PostedEventType()) {
      Push(static_cast<std::uint32_t>(event.user.code),
           static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(event.user.data1)),
           static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(event.user.data2)));
      return;
    }
    switch (event.type) {
      case SDL_QUIT: Push(kMsgClose, 0, 0); break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The renderer lost its textures: make the screen picture again and
        // ask the owner to paint it.
        if (texture_) SetScreenFormat(screenFormat_, screenWidth_, screenHeight_);
        Push(kMsgPaint, 0, 0);
        break;
      case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(event.key);
        if (event.type == SDL_KEYDOWN) {
          EmitComposed();
          ownText_ = std::exchange(pressTypesText_, true) ? OwnText::kMayFollow : OwnText::kNone;
        }
        break;
      case SDL_TEXTINPUT:
        if (ownText != OwnText::kMayFollow) {
          pending_.Commit(TextMessages(event.text.text, 1 | kCharCommitted, kCharCommitBegins), keys_);
          break;
        }
        // The key's own text, unless the desktop's composition took the key.
        if (std::exchange(keyText_.dropOwnText, false)) {
          EmitComposed();
          break;
        }
        PushText(event.text.text, 1);
        break;
      case SDL_MOUSEMOTION:
        // The warp's own motion (rounded by the logical scaling) keeps the set
        // position; any other motion is the player's and ends it, however
        // small.
        if (warped_) {
          if (echoPending_ && !Apart({event.motion.x, event.motion.y}, warpedTo_)) {
            echoPending_ = false;
          } else {
            warped_ = false;
          }
        }
        Push(kMsgMouseMove, MouseFlags(), PackPoint(event.motion.x, event.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: TranslateButton(event.button); break;
      case SDL_MOUSEWHEEL: {
        int dy = event.wheel.y;
        if (dy == 0) break;  // sideways scrolling: the game's lists scroll up and down only
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
        const auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(dy * 120));
        const Point at = CursorPos();
        Push(kMsgMouseWheel, (static_cast<std::uint64_t>(delta) << 16) | MouseFlags(), PackPoint(at.x, at.y));
        break;
      }
      default: break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  PresentFormat screenFormat_ = PresentFormat::kXrgb8888;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  // The rectangles of the last partial show (kept to spare an allocation a frame).
  std::vector<SDL_Rect> shownRects_;
  bool videoUp_ = false;
  bool fullScreen_ = false;
  int width_ = 800;
  int height_ = 600;
  std::array<std::uint8_t, 256> keys_{};
  // Set by SetCursorPos: CursorPos answers the position set until the player
  // moves the pointer, since the desktop may refuse a warp and the logical
  // scaling rounds it, and the game compares what it reads with what it set.
  bool warped_ = false;
  Point warpedTo_{};
  // The motion that answers the last warp has not come yet.
  bool echoPending_ = false;
  std::unique_ptr<sdl::X11WindowWatch> watch_;
  // The desktop's composition of the keys pressed (null: not on X).
  std::unique_ptr<sdl::DesktopCompose> compose_;
  // Whether the text SDL reports next may be the own text of the key-down
  // just translated; whether the key pressed last types any (Return, the
  // cursor keys and the Compose key type none: text right after their
  // key-down is the input method's).
  enum class OwnText { kNone, kMayFollow };
  OwnText ownText_ = OwnText::kNone;
  bool pressTypesText_ = true;
  // What becomes of the text of the key pressed last.
  struct KeyText {
    bool dropOwnText = false;    // the composition took the key
    bool composedWaits = false;  // `composed` is still to be sent
    std::string composed;
  } keyText_;
  bool goneReported_ = false;
  sdl::MessageQueue pending_;
  // The keyboard state as the last message taken left it.
  sdl::MessageQueue::Keys toldKeys_{};
  std::mutex earlyMutex_;
  std::deque<Message> early_;
  sdl::WaitWake wake_;
};

}  // namespace

std::unique_ptr<HostWindow> CreateSdlWindow() { return std::make_unique<SdlWindow>(); }

void SetOwnDeadKeys(OwnDeadKeys ownDeadKeys) {
  std::lock_guard<std::mutex> lock(g_ownDeadKeysLock);
  g_ownDeadKeys = std::move(ownDeadKeys);
}

bool IsOwnDeadKey(char32_t accent) {
  std::lock_guard<std::mutex> lock(g_ownDeadKeysLock);
  return g_ownDeadKeys && g_ownDeadKeys(accent);
}

}  // namespace os
