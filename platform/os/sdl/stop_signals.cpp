/*
 * Records that SIGTERM or SIGINT arrived while still running the handler that stood before.
 * NoteStopSignals swaps OnStop in for each signal that already has a handler. OnStop sets an
 * atomic flag, which StopSignalled reads, then passes the signal on to the kept handler.
 */
#include "platform/os/sdl/stop_signals.h"

#include <atomic>

namespace os::sdl {
namespace {

std::atomic<bool> g_signalled{false};
struct sigaction g_keptTerm {};
struct sigaction g_keptInt {};
bool g_noted = false;

bool HasHandler(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

void OnStop(int signal) {
  g_signalled.store(true);
  CallKeptHandler(signal, signal == SIGTERM ? g_keptTerm : g_keptInt);
}

}  // namespace

bool ChainStopHandler(int signal, void (*handler)(int), struct sigaction& kept) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) != 0 || !HasHandler(current)) return false;
  struct sigaction ours {};
  ours.sa_handler = handler;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART;
  // Filled before the swap, since a signal may arrive as soon as the new handler stands, and
  // OnStop reads it at once.
  kept = current;
  return ::sigaction(signal, &ours, nullptr) == 0;
}

void CallKeptHandler(int signal, const struct sigaction& kept, siginfo_t* info, void* context) {
  if ((kept.sa_flags & SA_SIGINFO) != 0) {
    if (kept.sa_sigaction != nullptr) kept.sa_sigaction(signal, info, context);
  } else if (HasHandler(kept)) {
    kept.sa_handler(signal);
  }
}

void NoteStopSignals() {
  // A second pass would keep OnStop as its own predecessor, and the next signal would recurse
  // without end.
  if (g_noted) return;
  g_noted = true;
  ChainStopHandler(SIGTERM, OnStop, g_keptTerm);
  ChainStopHandler(SIGINT, OnStop, g_keptInt);
}

bool StopSignalled() { return g_signalled.load(); }

}  // namespace os::sdl
