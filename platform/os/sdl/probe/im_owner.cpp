// Stands in for an input method's server on the X server: holds the
// selection such a server holds ("@server=NAME"), by which programs tell
// that the input method runs, until it is asked to end:
//
//   zantri_im_owner NAME
//
// Prints "owns" once the X server has made it the owner; on SIGTERM or
// SIGINT it gives the selection up, waits for the X server to have done so,
// and ends. It ends with its X server too. It speaks no input-method protocol (it is not listed among the
// X server's input methods, so no program connects to it): programs see the
// input method run, and no key is composed by it. Used by the layout check
// (layouts_test.sh).
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zantri_im_owner NAME\n");
    return 2;
  }
  // The stop signals are taken below, not by a handler.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigprocmask(SIG_BLOCK, &stop, nullptr);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "zantri_im_owner: no X server\n");
    return 1;
  }
  const std::string name = std::string("@server=") + argv[1];
  const Atom selection = XInternAtom(display, name.c_str(), False);
  const Window owner = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  if (XGetSelectionOwner(display, selection) != owner) {
    std::fprintf(stderr, "zantri_im_owner: %s is held by another client\n", name.c_str());
    return 1;
  }
  std::printf("owns\n");
  std::fflush(stdout);

  // Waits for a stop signal; what the X server sends is taken meanwhile
  // (Xlib ends the process once the server has gone).
  const int signals = signalfd(-1, &stop, SFD_CLOEXEC);
  pollfd waits[2] = {{signals, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  while (poll(waits, 2, -1) >= 0 || errno == EINTR) {
    if (waits[0].revents != 0) break;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
  XSetSelectionOwner(display, selection, None, CurrentTime);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
