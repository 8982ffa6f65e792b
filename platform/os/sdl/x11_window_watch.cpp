#include "platform/os/sdl/x11_window_watch.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/os/sdl/key_table.h"
#endif

#include <setjmp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace os::sdl {

#if defined(SDL_VIDEO_DRIVER_X11)

struct X11WindowWatch::State {
  SDL_Window* sdlWindow = nullptr;
  Display* display = nullptr;
  // SDL makes its X window anew when the window turns to OpenGL drawing.
  std::atomic<::Window> window{0};
  std::atomic<bool> gone{false};
  std::atomic<bool> connectionLost{false};
  // The selection an input method's server holds, once the X server knows
  // its name (it does from the first start of that input method on).
};

namespace {

// Xlib has one error handler for the whole process: it is ours while any
// watch stands, and hands every error that is not about a watched window to
// the handler it replaced (SDL's, which hands them to Xlib's default).
std::mutex g_lock;
std::vector<X11WindowWatch::State*> g_watches;
XErrorHandler g_replaced = nullptr;
XIOErrorHandler g_replacedIO = nullptr;
// Set once a connection was lost: the other connections to that server
// (SDL closes its own when it ends) meet the loss after the last watch.
std::atomic<bool> g_connectionLost{false};

// What requests on a destroyed window and its drawing surfaces answer:
// a bad window or drawable, a mismatch, or an error of an extension (the
// OpenGL binding and the presentation extensions name the window too).
bool IsErrorOfAGoneWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable || error.error_code == BadMatch ||
         error.request_code >= 128;
}

// The same X server: SDL sends some requests on connections of its own (the
// wake-up of a thread waiting for events is sent to the window from one).
bool SameServer(Display* a, Display* b) { return a == b || std::strcmp(DisplayString(a), DisplayString(b)) == 0; }

int OnXError(Display* display, XErrorEvent* error) {
  XErrorHandler replaced = nullptr;
  {
    std::lock_guard lock(g_lock);
    for (X11WindowWatch::State* watch : g_watches) {
      if (!SameServer(watch->display, display)) continue;
      if (error->resourceid == watch->window && IsErrorOfAGoneWindow(*error)) {
        watch->gone = true;
        return 0;
      }
      if (watch->gone && IsErrorOfAGoneWindow(*error)) return 0;
    }
    replaced = g_replaced;
  }
  return replaced != nullptr ? replaced(display, error) : 0;
}

// A connection to the X server is lost (the server ended, as when the
// desktop session does). Xlib's own handling ends the process from inside
// whatever call met the loss, with the program's objects half alive and its
// other threads running on. Instead the windows on that server are taken
// for gone, so that the program ends in its own order, as when another
// program destroys its window; Xlib leaves every later call on the
// connection undone. (SDL has connections of its own beside the window's.)
//
// A call that waits for the server's answer (SDL waits so when it shows,
// hides or destroys a window) would wait for ever: Xlib reads nothing more
// and returns to the waiting loop. Such calls are made through
// CallUnlessLost, and the loss leaves them where they wait.
thread_local sigjmp_buf* t_leaveWaitingCall = nullptr;

void OnConnectionLost(Display* display, void*) {
  {
    std::lock_guard lock(g_lock);
    for (X11WindowWatch::State* watch : g_watches) {
      if (SameServer(watch->display, display)) {
        watch->gone = true;
        watch->connectionLost = true;
      }
    }
  }
  if (t_leaveWaitingCall != nullptr) siglongjmp(*t_leaveWaitingCall, 1);
}

// The program ends in its own order once its connection is lost, without
// another call on it. Should a call made on it anyway (inside SDL, as the
// server went while the program was ending) wait for an answer that never
// comes, it would look for it for ever: a program that has not ended this
// long after the loss is ended here, with the status of a failure.
constexpr std::chrono::seconds kEndAfterLossWithin{20};

void EndIfStillRunningLater() {
  static std::once_flag started;
  std::call_once(started, [] {
    std::thread([] {
      std::this_thread::sleep_for(kEndAfterLossWithin);
      std::fprintf(stderr, "video: the program did not end within %lld seconds of losing its X server; it ends now\n",
                   static_cast<long long>(kEndAfterLossWithin.count()));
      std::fflush(stderr);
      _exit(1);
    }).detach();
  });
}

// Xlib calls this first, then the connection's exit handler.
int OnIOError(Display* display) {
  std::fprintf(stderr, "video: the connection to the X server %s was lost\n", DisplayString(display));
  g_connectionLost = true;
  XSetIOErrorExitHandler(display, OnConnectionLost, nullptr);
  EndIfStillRunningLater();
  return 0;
}

// The server ended and its end of the connection is closed: what it sent
// before is read, then nothing more can come. Looked at on the socket
// itself, so that no call of Xlib meets the loss.
bool ServerClosedConnection(Display* display) {
  char byte = 0;
  const ssize_t peeked = recv(ConnectionNumber(display), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return peeked == 0;
}

}  // namespace

std::unique_ptr<X11WindowWatch> X11WindowWatch::Start(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  auto state = std::make_unique<State>();
  state->sdlWindow = window;
  state->display = info.info.x11.display;
  state->window = info.info.x11.window;
  // The announcement of the window's destruction comes as an X event.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  bool first = false;
  {
    std::lock_guard lock(g_lock);
    first = g_watches.empty();
    g_watches.push_back(state.get());
  }
  XSetIOErrorExitHandler(state->display, OnConnectionLost, nullptr);
  if (first) {
    const XErrorHandler replaced = XSetErrorHandler(OnXError);
    const XIOErrorHandler replacedIO = XSetIOErrorHandler(OnIOError);
    std::lock_guard lock(g_lock);
    g_replaced = replaced;
    g_replacedIO = replacedIO;
  }
  return std::unique_ptr<X11WindowWatch>(new X11WindowWatch(std::move(state)));
}

X11WindowWatch::X11WindowWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

X11WindowWatch::~X11WindowWatch() {
  if (!ConnectionLost()) XSync(state_->display, False);
  bool last = false;
  XErrorHandler replaced = nullptr;
  XIOErrorHandler replacedIO = nullptr;
  {
    std::lock_guard lock(g_lock);
    g_watches.erase(std::remove(g_watches.begin(), g_watches.end(), state_.get()), g_watches.end());
    last = g_watches.empty();
    replaced = g_replaced;
    replacedIO = g_replacedIO;
  }
  if (last) {
    // Back to the handlers replaced, unless another has replaced ours since.
    const XErrorHandler current = XSetErrorHandler(replaced);
    if (current != OnXError) XSetErrorHandler(current);
    if (!g_connectionLost) {
      const XIOErrorHandler currentIO = XSetIOErrorHandler(replacedIO);
      if (currentIO != OnIOError) XSetIOErrorHandler(currentIO);
    }
  }
}

bool X11WindowWatch::CallUnlessLost(void (*call)(void*), void* argument) const {
  if (ConnectionLost()) return false;
  // Only C frames (SDL's, Xlib's) lie between here and the handler that
  // jumps back: nothing is left undone but the wait.
  // (Kept in memory across the jump, not in registers it may clobber.)
  void (*volatile made)(void*) = call;
  void* volatile with = argument;
  sigjmp_buf here;
  if (sigsetjmp(here, 0) != 0) {
    t_leaveWaitingCall = nullptr;
    std::fprintf(stderr, "video: a call waiting for the X server was left as the connection was lost\n");
    return false;
  }
  t_leaveWaitingCall = &here;
  made(with);
  t_leaveWaitingCall = nullptr;
  return !state_->connectionLost;
}

bool X11WindowWatch::Gone() const { return state_->gone || ConnectionLost(); }

bool X11WindowWatch::ConnectionLost() const {
  if (state_->connectionLost) return true;
  if (!ServerClosedConnection(state_->display)) return false;
  std::fprintf(stderr, "video: the X server %s ended\n", DisplayString(state_->display));
  state_->gone = true;
  state_->connectionLost = true;
  g_connectionLost = true;
  EndIfStillRunningLater();
  return true;
}

void X11WindowWatch::Follow() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(state_->sdlWindow, &info) && info.subsystem == SDL_SYSWM_X11) {
    state_->window = info.info.x11.window;
  }
}

void X11WindowWatch::Notice(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = message.msg.x11.event;
  if (x.type != DestroyNotify) return;
  // The window SDL replaced is announced too: only the one in use counts.
  Follow();
  if (x.xdestroywindow.window == state_->window) state_->gone = true;
}

namespace {

// The unshifted character of the key at each position that tells layouts
// apart (key_table.h), in the layout group `group`: the keys by their names
// in the keyboard's description, which every set of key codes shares.
int LayoutLanguageOfGroup(Display* display, int group) {
  XkbDescPtr keyboard = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd);
  if (keyboard == nullptr) return 0;
  int language = 0;
  if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
      keyboard->names->keys != nullptr) {
    const auto keyOf = [&](SDL_Scancode code) -> std::uint32_t {
      const char* name = XkbKeyNameOfScancode(code);
      if (name == nullptr) return 0;
      for (int key = keyboard->min_key_code; key <= keyboard->max_key_code; ++key) {
        if (std::strncmp(keyboard->names->keys[key].name, name, XkbKeyNameLength) != 0) continue;
        const int groups = XkbKeyNumGroups(keyboard, key);
        if (groups == 0) return 0;
        // A group the key lacks wraps round, as the server does it.
        return xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(XkbKeySymEntry(keyboard, key, 0, group % groups)));
      }
      return 0;
    };
    language = LayoutLanguageOfKeymap(keyOf);
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return language;
}

}  // namespace

X11WindowWatch::Press X11WindowWatch::PressedKey(const SDL_Event& event) const {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return {};
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != KeyPress) return {};
  if (state_->connectionLost) return {};
  XKeyEvent key = message.msg.x11.event.xkey;
  KeySym symbol = NoSymbol;
  char text[32];
  XLookupString(&key, text, sizeof text, &symbol, nullptr);
  return {static_cast<std::uint32_t>(symbol), LayoutLanguageOfGroup(state_->display, XkbGroupForCoreState(key.state))};
}

bool X11WindowWatch::PointerInWindow(Point* at) const {
  if (state_->gone) return false;
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(state_->display, state_->window, &root, &child, &rootX, &rootY, &x, &y, &mask)) return false;
  if (state_->gone) return false;
  *at = Point{x, y};
  return true;
}

namespace {

// The window a property of `owner` names; 0 when it has none.
::Window WindowProperty(Display* display, ::Window owner, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Window value = 0;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
    value = static_cast<::Window>(*reinterpret_cast<unsigned long*>(data));
  }
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

void X11WindowWatch::WaitForEvents(std::uint32_t ms, const WaitWake* wake, const int* more, int moreCount) const {
  if (ConnectionLost()) return;
  constexpr int kMostPads = 16;
  pollfd ends[2 + kMostPads] = {{ConnectionNumber(state_->display), POLLIN, 0},
                                {wake != nullptr ? wake->fd() : -1, POLLIN, 0}};
  const int extra = std::clamp(moreCount, 0, kMostPads);
  for (int i = 0; i < extra; ++i) ends[2 + i] = {more[i], POLLIN, 0};
  if (poll(ends, static_cast<nfds_t>(2 + extra), static_cast<int>(ms)) > 0 && wake != nullptr) wake->Take();
}

int X11WindowWatch::ScreenDepth() const {
  if (state_->gone) return 0;
  return DefaultDepth(state_->display, DefaultScreen(state_->display));
}

bool X11WindowWatch::FullScreenOffered() const {
  if (state_->gone) return false;
  Display* display = state_->display;
  const ::Window root = DefaultRootWindow(display);
  // A running window manager names its check window on the root window, and
  // the check window names itself (a stale name of one that ended does not).
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const ::Window wm = WindowProperty(display, root, check);
  if (wm == 0 || WindowProperty(display, wm, check) != wm) return false;
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool offered = false;
  if (XGetWindowProperty(display, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !offered; ++i) offered = atoms[i] == fullScreen;
  }
  if (data != nullptr) XFree(data);
  return offered;
}

#else  // SDL without its X11 driver: nothing to watch.

struct X11WindowWatch::State {};
void X11WindowWatch::Follow() {}

std::unique_ptr<X11WindowWatch> X11WindowWatch::Start(SDL_Window*) { return nullptr; }
X11WindowWatch::X11WindowWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11WindowWatch::~X11WindowWatch() = default;
bool X11WindowWatch::CallUnlessLost(void (*call)(void*), void* argument) const {
  call(argument);
  return true;
}
bool X11WindowWatch::Gone() const { return false; }
bool X11WindowWatch::ConnectionLost() const { return false; }
void X11WindowWatch::Notice(const SDL_Event&) {}
X11WindowWatch::Press X11WindowWatch::PressedKey(const SDL_Event&) const { return {}; }
bool X11WindowWatch::PointerInWindow(Point*) const { return false; }
int X11WindowWatch::ScreenDepth() const { return 0; }
bool X11WindowWatch::FullScreenOffered() const { return true; }
void X11WindowWatch::WaitForEvents(std::uint32_t ms, const WaitWake*, const int*, int) const { SDL_Delay(ms); }

#endif

WaitWake::WaitWake() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WaitWake::~WaitWake() {
  if (fd_ >= 0) close(fd_);
}

void WaitWake::Signal() const {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  const ssize_t written = write(fd_, &one, sizeof one);  // a full counter already wakes
  (void)written;
}

void WaitWake::Take() const {
  std::uint64_t count = 0;
  if (fd_ >= 0) {
    const ssize_t taken = read(fd_, &count, sizeof count);  // none given: nothing to take
    (void)taken;
  }
}

}  // namespace os::sdl
