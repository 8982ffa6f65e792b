// Setting up a session without the connect scene, for the tools and tests
// that play LAN duels on their own: host on a port, or join the host that
// answers at an address, and wait until both players are present.
#pragma once

#include <cstdint>
#include <string_view>

#include "lan/lan_session.h"

// Opens the session and hosts on `port`.
bool HostLanSession(CLanSession& session, std::string_view playerName, std::uint32_t port);
// Opens the session, searches `hostAddress` (empty: the local network) on
// `port` and joins the first host that answers; false when none answers or
// both players are not present within `timeoutMs`.
bool JoinLanSession(CLanSession& session, std::string_view playerName, std::string_view hostAddress,
                    std::uint32_t port, std::uint32_t timeoutMs);
// Waits until both players are present; false after `timeoutMs`.
bool WaitForBothLanPlayers(const CLanSession& session, std::uint32_t timeoutMs);
