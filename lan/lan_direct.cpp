/*
 * Strings the session's separate calls into blocking steps. Hosting is Open then Host; joining is
 * Open, Search, a poll of the host list for a usable entry, Connect, then a poll for the second
 * player. The first step that fails ends the chain with false, and the session stays as that step
 * left it.
 */
#include "lan/lan_direct.h"

#include <chrono>
#include <thread>

namespace {

// Polls `done` every few milliseconds until it holds or the time is up.
template <class Done>
bool PollUntil(Done done, std::uint32_t timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the clock, so a timeout of 0 still gets one try.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Entry ids are never 0, so 0 can stand for no usable host.
int FirstValidHost(CLanSession& session) {
  int id = 0;
  if (const LanHostList* list = session.LockHostList()) {
    for (const LanHostEntry& entry : *list) {
      if (entry.valid) {
        id = entry.id;
        break;
      }
    }
  }
  session.UnlockHostList();
  return id;
}

}  // namespace

bool HostLanSession(CLanSession& session, std::string_view playerName, std::uint32_t port) {
  return session.Open() == kLanOk && session.Host(playerName, port) == kLanOk;
}

bool JoinLanSession(CLanSession& session, std::string_view playerName, std::string_view hostAddress,
                    std::uint32_t port, std::uint32_t timeoutMs) {
  if (session.Open() != kLanOk || session.Search(hostAddress, port) != kLanOk) return false;
  int id = 0;
  if (!PollUntil([&] { return (id = FirstValidHost(session)) != 0; }, timeoutMs)) return false;
  // The wait for the players gets the full timeout afresh: with 5000 ms, search and wait together
  // may take nearly 10000.
  return session.Connect(playerName, id) == kLanOk && WaitForBothLanPlayers(session, timeoutMs);
}

bool WaitForBothLanPlayers(const CLanSession& session, std::uint32_t timeoutMs) {
  return PollUntil([&] { return session.BothPlayersPresent(); }, timeoutMs);
}
