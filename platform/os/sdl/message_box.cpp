#include <SDL.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/os/message_text.h"
#include "platform/os/sdl/stop_signals.h"
#include "platform/os/window.h"

namespace os {
namespace {

std::mutex g_handlerMutex;
MessageBoxHandler g_handler;

bool CanShowBoxes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) driver = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
  return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}

// ---- A stop request while a box is open ----------------------------------
//
// SDL shows a box from a child process and waits for it, restarting its wait
// whenever a signal interrupts it; its own handler of SIGTERM and SIGINT only
// queues a quit for the next pump of events. So a box would hold the game
// against a stop request until someone closes it. While a box is open, these
// signals also wake a watcher that ends the box's process: the box returns
// at once, and the queued quit ends the game in order, as a close does.

std::atomic<bool> g_stopAsked{false};
int g_wakeFd = -1;
struct sigaction g_previousTerm {};
struct sigaction g_previousInt {};

void OnStopSignal(int signal) {
  const int savedErrno = errno;
  g_stopAsked.store(true);
  const char wake = 1;
  if (g_wakeFd >= 0) (void)!::write(g_wakeFd, &wake, 1);
  errno = savedErrno;
  sdl::CallKeptHandler(signal, signal == SIGTERM ? g_previousTerm : g_previousInt);
}

// The running child processes of this process (each thread's children).
std::set<pid_t> ChildProcesses() {
  std::set<pid_t> children;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return children;
  while (const dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    for (pid_t pid = 0; list >> pid;) children.insert(pid);
  }
  ::closedir(tasks);
  return children;
}

// SDL shows the box from a process of its own: a fork of the game, or a
// dialog program it runs. Such a fork keeps the game's handlers of SIGTERM
// and SIGINT (SDL's, which only queue a quit for a pump of events the box
// never makes): the box's own process would outlive a stop request sent to
// it. A process forked while a box opens ends on them, as a program of its
// own does.
//
// When that process fails, SDL goes on to its next way of showing a box
// (the X server's box, then a dialog program such as zenity): a box whose
// process was ended -- a stop request, a window manager, a crash -- would
// come back with the same words through another program, and the game
// would wait on that one. A box process that ended by a signal, or exited
// with a failure of its own (1 to 127), was a box and is closed: every
// later process of the same box ends before it shows anything. One that
// could not show a box (a fork that exits 0 after saying so through SDL's
// pipe, a dialog program that could not be run: 128 and above) leaves the
// next way open.
//
// A box's process ends with the game, however the game ends (a crash in
// another thread, the system's out-of-memory killer): the system ends it
// when the game's thread that waits for it is gone. A fork also holds the
// game's connection to the X server, and with it the game's window, which
// would stay on the desktop frozen on its last frame for as long as the
// box stood.
//
// The fork also keeps the game's handlers of X errors, which speak of the
// game's own connection ("the connection to the X server was lost") and
// would run in the box's process when its window is closed from outside
// (the X server closing the box's connection, as a window manager's forced
// close does, or another program destroying its window). In the box's
// process they speak of the box, and end it as closed.
std::atomic<bool> g_boxOpening{false};
pthread_t g_boxThread{};
// The game, which every process of the box ends with.
pid_t g_game = 0;
// Set once a process of the open box ended as a box closed.
std::atomic<bool> g_boxProcessEnded{false};
// The processes of the open box tell their number here as they start, for
// the handler of SIGCHLD to know them.
int g_boxPidsRead = -1;
int g_boxPidsWrite = -1;
constexpr int kMostBoxProcesses = 16;
pid_t g_boxPids[kMostBoxProcesses];
std::atomic<int> g_boxPidCount{0};
struct sigaction g_previousChild {};
// What a process of the open box that must not show one exits with: a way
// of showing boxes that could not be used, to SDL.
constexpr int kNoBoxShown = 128;
// What a box's process exits with when its window was closed from outside:
// closed, without an answer.
constexpr int kBoxClosedFromOutside = 1;
// The open box's caption, for its process's words.
char g_boxCaption[96];

bool ClosedAsABox(const siginfo_t& info) {
  if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) return true;
  return info.si_code == CLD_EXITED && info.si_status > 0 && info.si_status < kNoBoxShown;
}

void OnChildEnded(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  pid_t told = 0;
  while (::read(g_boxPidsRead, &told, sizeof(told)) == static_cast<ssize_t>(sizeof(told))) {
    const int count = g_boxPidCount.load();
    if (count < kMostBoxProcesses) {
      g_boxPids[count] = told;
      g_boxPidCount.store(count + 1);
    }
  }
  if (info != nullptr && ClosedAsABox(*info)) {
    for (int i = 0; i < g_boxPidCount.load(); ++i) {
      if (g_boxPids[i] == info->si_pid) g_boxProcessEnded.store(true);
    }
  }
  errno = savedErrno;
  sdl::CallKeptHandler(signal, g_previousChild, info, context);
}

#if defined(SDL_VIDEO_DRIVER_X11)
int OnBoxXError(Display* display, XErrorEvent* error) {
  char kind[80] = "";
  XGetErrorText(display, error->error_code, kind, sizeof(kind));
  std::fprintf(stderr, "message box \"%s\": closed without an answer: its window is gone (%s)\n", g_boxCaption, kind);
  ::_exit(kBoxClosedFromOutside);
}
int OnBoxConnectionClosed(Display*) {
  std::fprintf(stderr, "message box \"%s\": closed without an answer: the X server closed its connection\n",
               g_boxCaption);
  ::_exit(kBoxClosedFromOutside);
}
#endif

void BoxProcessStarts() {
  if (!g_boxOpening.load()) return;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  ::sigaction(SIGTERM, &byDefault, nullptr);
  ::sigaction(SIGINT, &byDefault, nullptr);
  // Forks of other threads are no processes of the box.
  if (!::pthread_equal(::pthread_self(), g_boxThread)) return;
  // Ended with the thread that forked it, which waits for the box; kept
  // across the start of a dialog program. The game may have ended before
  // this line: then its box ends here.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != g_game) ::_exit(kNoBoxShown);
#if defined(SDL_VIDEO_DRIVER_X11)
  XSetErrorHandler(OnBoxXError);
  XSetIOErrorHandler(OnBoxConnectionClosed);
#endif
  if (g_boxProcessEnded.load() || g_stopAsked.load()) ::_exit(kNoBoxShown);
  const pid_t self = ::getpid();
  if (g_boxPidsWrite >= 0) (void)!::write(g_boxPidsWrite, &self, sizeof(self));
}

// For the life of one box: its processes end on a stop signal of their own,
// and once one of them ended as a box closed, no other shows the box again.
class BoxProcessesWatched {
 public:
  explicit BoxProcessesWatched(const std::string& caption) {
    static const bool registered = ::pthread_atfork(nullptr, nullptr, BoxProcessStarts) == 0;
    (void)registered;
    g_game = ::getpid();
    std::snprintf(g_boxCaption, sizeof(g_boxCaption), "%s", caption.c_str());
    g_boxProcessEnded.store(false);
    g_boxPidCount.store(0);
    int pids[2];
    if (::pipe2(pids, O_CLOEXEC | O_NONBLOCK) == 0) {
      g_boxPidsRead = pids[0];
      g_boxPidsWrite = pids[1];
      // Where children are reaped by the system (SIGCHLD ignored), SDL
      // cannot wait for its box either: nothing to watch.
      struct sigaction current {};
      if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) {
        struct sigaction ours {};
        ours.sa_sigaction = OnChildEnded;
        sigemptyset(&ours.sa_mask);
        ours.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
        g_previousChild = current;
        childWatched_ = ::sigaction(SIGCHLD, &ours, nullptr) == 0;
      }
    }
    g_boxThread = ::pthread_self();
    g_boxOpening.store(true);
  }
  ~BoxProcessesWatched() {
    g_boxOpening.store(false);
    if (childWatched_) ::sigaction(SIGCHLD, &g_previousChild, nullptr);
    for (int* fd : {&g_boxPidsRead, &g_boxPidsWrite}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
  BoxProcessesWatched(const BoxProcessesWatched&) = delete;
  BoxProcessesWatched& operator=(const BoxProcessesWatched&) = delete;

  // A process of the box ended as a box closed (then SDL's failure to show
  // the box is no failure: the box was there, and was closed).
  bool ClosedWithItsProcess() const { return g_boxProcessEnded.load(); }

 private:
  bool childWatched_ = false;
};

// For the life of one box: a stop request ends the box's process (any child
// process that was not there before the box).
class StopEndsTheBox {
 public:
  StopEndsTheBox() {
    g_stopAsked.store(false);
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    before_ = ChildProcesses();
    g_wakeFd = pipe_[1];
    // Only where a handler stands (SDL's, or the note of stop requests
    // before it): without one a stop ends the process at once, box or not.
    termInstalled_ = sdl::ChainStopHandler(SIGTERM, OnStopSignal, g_previousTerm);
    intInstalled_ = sdl::ChainStopHandler(SIGINT, OnStopSignal, g_previousInt);
    watcher_ = std::thread([this] { Watch(); });
  }
  ~StopEndsTheBox() {
    if (termInstalled_) ::sigaction(SIGTERM, &g_previousTerm, nullptr);
    if (intInstalled_) ::sigaction(SIGINT, &g_previousInt, nullptr);
    done_.store(true);
    if (watcher_.joinable()) {
      const char wake = 0;
      (void)!::write(pipe_[1], &wake, 1);
      watcher_.join();
    }
    g_wakeFd = -1;
    for (int fd : pipe_) {
      if (fd >= 0) ::close(fd);
    }
  }
  StopEndsTheBox(const StopEndsTheBox&) = delete;
  StopEndsTheBox& operator=(const StopEndsTheBox&) = delete;

 private:
  void Watch() {
    while (!done_.load()) {
      // Once a stop was asked, the box's process is looked for until it
      // has ended (it may not have started yet when the signal came).
      pollfd wake{pipe_[0], POLLIN, 0};
      ::poll(&wake, 1, g_stopAsked.load() ? 20 : -1);
      char drained[16];
      while (::read(pipe_[0], drained, sizeof(drained)) > 0) {
      }
      if (done_.load() || !g_stopAsked.load()) continue;
      for (pid_t child : ChildProcesses()) {
        if (before_.count(child) == 0) ::kill(child, SIGKILL);
      }
    }
  }

  int pipe_[2] = {-1, -1};
  std::set<pid_t> before_;
  std::thread watcher_;
  std::atomic<bool> done_{false};
  bool termInstalled_ = false;
  bool intInstalled_ = false;
};

// On an X server whose screen takes its colours from a colour map (8-bit
// colours), SDL draws the box with its colours' values taken for the map's
// entries: whatever those entries hold, often the same dark colour for the
// text and the button, whose label then cannot be seen. There the box is
// drawn in the two entries every such screen holds, its black and its white.
// Null where the screen shows colours as they are.
const SDL_MessageBoxColorScheme* ColourMappedScreenScheme() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static SDL_MessageBoxColorScheme scheme;
  const char* name = SDL_getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') return nullptr;
  Display* display = XOpenDisplay(name);
  if (display == nullptr) return nullptr;
  const int screen = DefaultScreen(display);
  const int kind = DefaultVisual(display, screen)->c_class;
  const unsigned long black = BlackPixel(display, screen), white = WhitePixel(display, screen);
  XCloseDisplay(display);
  if (kind == TrueColor || kind == DirectColor) return nullptr;
  // SDL gives the X server each colour as red << 16 | green << 8 | blue.
  const auto entry = [](unsigned long pixel) {
    return SDL_MessageBoxColor{static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
                               static_cast<Uint8>(pixel)};
  };
  scheme.colors[SDL_MESSAGEBOX_COLOR_BACKGROUND] = entry(white);
  scheme.colors[SDL_MESSAGEBOX_COLOR_TEXT] = entry(black);
  scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BORDER] = entry(black);
  scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_BACKGROUND] = entry(white);
  scheme.colors[SDL_MESSAGEBOX_COLOR_BUTTON_SELECTED] = entry(black);
  return &scheme;
#else
  return nullptr;
#endif
}

// A stop asked for before the box (SDL's handler queued the quit, or the
// program is already ending on one): no box.
bool StopPending() {
  if (sdl::StopSignalled()) return true;
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SDL_PumpEvents();
  return SDL_HasEvent(SDL_QUIT) == SDL_TRUE;
}

// What a box that nobody sees says, on standard error.
void TellOnStandardError(const std::string& caption, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handler = std::move(handler);
}

int ShowMessageBox(HostWindow* /*parent*/, std::string_view text, std::string_view caption, std::uint32_t flags) {
  // Told once on standard error: always when asked for, else where the box
  // is not seen.
  const bool told = (flags & kMbAlsoOnStandardError) != 0;
  if (told) std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    if (g_handler) return g_handler(text, caption, flags);
  }
  const std::string textCopy = WrapMessageText(PlainPunctuation(text), kMessageBoxColumns), captionCopy(caption);
  const auto unseen = [&] {
    if (!told) TellOnStandardError(captionCopy, textCopy);
    return DefaultMessageBoxAnswer(flags);
  };
  if (!CanShowBoxes()) return unseen();

  SDL_MessageBoxButtonData buttons[3];
  int count = 0;
  auto add = [&](int id, const char* label, Uint32 buttonFlags) {
    buttons[count++] = SDL_MessageBoxButtonData{buttonFlags, id, label};
  };
  switch (flags & 0xF) {
    case kMbOkCancel:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNoCancel:
      add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
      add(kIdNo, "No", 0);
      add(kIdCancel, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
    case kMbYesNo:
      if ((flags & kMbDefaultButton2) != 0) {
        add(kIdYes, "Yes", 0);
        add(kIdNo, "No", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      } else {
        add(kIdYes, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(kIdNo, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      }
      break;
    default:
      add(kIdOk, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
      break;
  }
  Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
  if ((flags & 0xF0) == kMbIconError) kind = SDL_MESSAGEBOX_ERROR;
  if ((flags & 0xF0) == kMbIconWarning) kind = SDL_MESSAGEBOX_WARNING;

  const SDL_MessageBoxData data{kind, nullptr, captionCopy.c_str(), textCopy.c_str(), count, buttons,
                                ColourMappedScreenScheme()};
  int answer = 0;
  if (StopPending()) return unseen();
  int shown = 0;
  bool closedWithItsProcess = false;
  {
    const BoxProcessesWatched processes(captionCopy);
    StopEndsTheBox stop;
    shown = SDL_ShowMessageBox(&data, &answer);
    closedWithItsProcess = processes.ClosedWithItsProcess();
  }
  if (g_stopAsked.load()) return unseen();
  if (shown != 0 && closedWithItsProcess) return DefaultMessageBoxAnswer(flags);
  if (shown != 0) {
    std::fprintf(stderr, "no box: %s\n", SDL_GetError());
    return unseen();
  }
  if (answer <= 0) return DefaultMessageBoxAnswer(flags);
  return answer;
}

}  // namespace os
