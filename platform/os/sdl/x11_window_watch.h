// Watches an SDL window on the X11 driver for things SDL does not report:
//
// - its destruction by another client (XDestroyWindow, as `xdotool
//   windowclose` does; a window manager's close button sends a close request
//   instead, which SDL reports). Xlib answers every later request on the
//   destroyed window with an error whose default handling ends the process
//   from inside whatever call made the request, with the program's objects
//   half alive. While a watch stands, the errors about its window are taken
//   and remembered instead, so that the window can report a close request
//   and the program ends in its own order;
// - the loss of the connection to the X server (the server ended): Xlib
//   would end the process from inside the call that met it; the window is
//   taken for gone instead, and the program ends in the same order;
// - where the X server has the pointer now, which may differ from the last
//   motion SDL has read when the player moved it in between;
// - whether anyone can make the window full screen: on X a window manager
//   does it, and on a bare X server (none running) SDL would still take
//   the window for a full-screen one of the desktop's size while it stays
//   as it was.
//
// On other drivers (the dummy driver of the tests, Wayland) Start gives null.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/window.h"

namespace os::sdl {

class X11WindowWatch {
 public:
  // Null unless `window` is an X11 window.
  static std::unique_ptr<X11WindowWatch> Start(SDL_Window* window);
  // Sends what is still buffered and takes its answers, so that an error
  // about the window (destroyed by another client) cannot reach the default
  // handling once the watch has ended.
  ~X11WindowWatch();
  X11WindowWatch(const X11WindowWatch&) = delete;
  X11WindowWatch& operator=(const X11WindowWatch&) = delete;

  // True once the X server has destroyed the window (its destruction was
  // announced, or a request on it failed as on a window that is no more).
  bool Gone() const;
  // True once the connection to the X server was lost: nothing on it may be
  // waited for, nor any other call made on it, any more. Xlib marks a lost
  // connection and then answers nothing: SDL, waiting for the server to
  // confirm that a window was hidden, would look for that answer for ever
  // without a system call. The loss counts from the first call that met it,
  // or from the end of the connection the server left behind when it ended
  // (looked at on the socket, without a call of Xlib).
  bool ConnectionLost() const;
  // Makes an SDL call that waits for the X server's answer (showing, hiding
  // or destroying the window, its drawing surface); when the connection is
  // lost before or meanwhile, the call is not made or is left where it waits
  // (the connection is no more: nothing is asked of it again). True when the
  // call was made to its end.
  bool CallUnlessLost(void (*call)(void*), void* argument) const;
  // Takes the window's X window anew: SDL replaces it when the window turns
  // to OpenGL drawing (a renderer made for it).
  void Follow();
  // Looks at an SDL event: the announcement of the window's destruction
  // marks it gone. SDL passes the X events on only while SDL_SYSWMEVENT is
  // enabled, which Start does.
  void Notice(const SDL_Event& event);
  // A key the X server reports pressed: its symbol (keysym), with the
  // modifiers and the layout group it was pressed with, and the primary
  // language of that group's layout (os::kLayoutGerman ...). Desktops switch
  // layouts as groups of one keymap ("de,us"): the group in use is the one
  // each press carries. Keysym 0 for any other event.
  struct Press {
    std::uint32_t keysym = 0;
    int layoutLanguage = 0;
  };
  Press PressedKey(const SDL_Event& event) const;
  // The pointer relative to the window's client area as the X server has it
  // now, in window pixels; false when it cannot be asked (window gone).
  bool PointerInWindow(Point* at) const;
  // Waits up to `ms` for the X server to send anything (an event, an
  // answer), for `wake` to be signalled or for one of `more` (pads) to be
  // readable; returns at once when something is already unread, or when the
  // connection is lost.
  void WaitForEvents(std::uint32_t ms, const class WaitWake* wake = nullptr, const int* more = nullptr,
                     int moreCount = 0) const;
  // The bits per pixel of the X server's screen (0 when not known).
  int ScreenDepth() const;
  // True when a window manager runs that offers full screen to windows.
  bool FullScreenOffered() const;

  struct State;

 private:
  explicit X11WindowWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Ends a wait on the X server's connection from another thread: SDL's own
// wake-up of a thread waiting for events is a request sent to the window,
// which fails (with an error whose answer Xlib may read only as SDL closes
// its connections, after any handler of ours is gone) once another program
// has destroyed the window.
class WaitWake {
 public:
  WaitWake();
  ~WaitWake();
  WaitWake(const WaitWake&) = delete;
  WaitWake& operator=(const WaitWake&) = delete;
  void Signal() const;
  // Takes the signals given so far.
  void Take() const;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace os::sdl
