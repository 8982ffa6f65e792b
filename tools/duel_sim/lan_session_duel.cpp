// LAN duels between two engines over real LAN sessions on the loopback
// network, for the tests: a host and a joiner session per duel, each on its
// own address, under an application id of the run's own.
#include "tools/duel_sim/lan_session_duel.h"

#include <optional>
#include <random>
#include <thread>

#include "lan/lan_direct.h"
#include "lan/lan_engine_port.h"
#include "sim/lan_seeds.h"

namespace duel_sim {
namespace {

LanConfig LoopbackConfig(const os::NetGuid& application, const char* bindAddress) {
  LanConfig config;
  config.net.application = application;
  config.net.bindAddress = bindAddress;
  config.net.broadcastAddress = "127.255.255.255";
  config.net.searchRetryMs = 50;
  return config;
}

// A host and a joiner on their own addresses of the loopback network, under
// an application id of this test's own.
class SessionPair {
 public:
  explicit SessionPair(std::mt19937& random) {
    os::NetGuid application{};
    for (auto& b : application) b = static_cast<std::uint8_t>(random());
    host_.emplace(LoopbackConfig(application, "127.0.0.2"));
    joiner_.emplace(LoopbackConfig(application, "127.0.0.1"));
    for (int attempt = 0; attempt < 50 && port_ == 0; ++attempt) {
      const std::uint32_t port = 20000 + random() % 40000;
      if (HostLanSession(*host_, "Keeper", port)) port_ = port;
    }
  }
  bool Connect() {
    return port_ != 0 && JoinLanSession(*joiner_, "Joiner", "127.0.0.2", port_, 5000) &&
           WaitForBothLanPlayers(*host_, 5000);
  }
  CLanSession& host() { return *host_; }
  CLanSession& joiner() { return *joiner_; }

 private:
  std::optional<CLanSession> host_, joiner_;
  std::uint32_t port_ = 0;
};

}  // namespace

void play_over_sessions(Side side0, Side side1, std::uint32_t first, std::uint32_t count) {
  std::mt19937 random(std::random_device{}());
  play_lan_seeds(side0, side1, first, count, [&](const SimOptions& options) {
    SessionPair sessions(random);
    if (!sessions.Connect()) {
      LanPairReport none;
      none.failure = "no session on the loopback network";
      return none;
    }
    SessionLanPort host_port(sessions.host()), joiner_port(sessions.joiner());
    return run_lan_pair(options, host_port, joiner_port, [] { std::this_thread::yield(); });
  });
}

}  // namespace duel_sim
