// Stop requests from outside (SIGTERM, SIGINT: `kill -TERM`, Ctrl+C in a
// terminal) as the host layer notes them. SDL's own handling of them stays:
// it queues a quit, which the window hands to its owner as a close.
#pragma once

#include <signal.h>

namespace os::sdl {

// Puts `handler` in place of the handler that stands for `signal` (SDL's),
// keeping that one in `kept`; nothing where none stands (a stop then ends
// the process at once). True when it was put in place.
bool ChainStopHandler(int signal, void (*handler)(int), struct sigaction& kept);
// Calls a handler kept from sigaction, as ChainStopHandler keeps one (none
// for the default or ignored); one that takes the signal's details gets
// `info` and `context`.
void CallKeptHandler(int signal, const struct sigaction& kept, siginfo_t* info = nullptr, void* context = nullptr);

// From now on a stop signal is noted (once video is up, SDL's handlers stand
// and are kept, called after the note).
void NoteStopSignals();
// A stop signal has come since NoteStopSignals: the program is ending.
bool StopSignalled();

}  // namespace os::sdl
