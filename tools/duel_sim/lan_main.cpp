// duel_lan: one machine of a LAN duel between two processes on the loopback
// network. Start the host, then the joiner, with the same port:
//
//   duel_lan --host PORT [--seed S] [--address A] [--frame-ms F] [--link-timeout-ms T]
//   duel_lan --join PORT [--address A] [--frame-ms F] [--link-timeout-ms T]
//
// Each machine plays its own side with the CPU stand-in (player 1 the host,
// player 0 the joiner), both the built-in test deck; the host makes the seed
// (`--seed`, else from the system's random source) and hands it over in the
// handshake. Each prints one line: its role, then seed, result (from player
// 0's side), turns, events, the board digest and the digest of the event
// log; two machines that stayed in step print the same line after the role.
// With --frame-ms each frame lasts at least that long, as in the game.
//
// Exit codes: 0 the duel ended, 1 an invariant broke or the duel did not
// end, 2 bad arguments or no card tables, 3 the link broke (the peer left or
// fell silent past the link timeout), 4 no session (cannot host or join).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "engine/flow/net.h"
#include "lan/lan_direct.h"
#include "lan/lan_engine_port.h"
#include "tools/duel_sim/lan_duel.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: duel_lan --host PORT [--seed S] [--address A] [--frame-ms F] [--link-timeout-ms T]\n"
               "       duel_lan --join PORT [--address A] [--frame-ms F] [--link-timeout-ms T]\n");
  return 2;
}

bool parse_number(const char* text, unsigned long long limit, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && out <= limit;
}

}  // namespace

int main(int argc, char** argv) {
  bool host = false, join = false;
  unsigned long long port = 0, seed = std::random_device{}(), frame_ms = 0, link_timeout_ms = 10000;
  std::string address = "127.0.0.1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if ((arg == "--host" || arg == "--join") && has_value) {
      (arg == "--host" ? host : join) = true;
      if (!parse_number(argv[++i], 65535, port) || port == 0) return usage();
    } else if (arg == "--seed" && has_value) {
      if (!parse_number(argv[++i], 0xFFFFFFFFull, seed)) return usage();
    } else if (arg == "--address" && has_value) {
      address = argv[++i];
    } else if (arg == "--frame-ms" && has_value) {
      if (!parse_number(argv[++i], 1000, frame_ms)) return usage();
    } else if (arg == "--link-timeout-ms" && has_value) {
      if (!parse_number(argv[++i], 600000, link_timeout_ms) || link_timeout_ms < 100) return usage();
    } else {
      return usage();
    }
  }
  if (host == join) return usage();
  if (!duel_sim::load_cards()) {
    std::fprintf(stderr, "duel_lan: the card tables cannot be read (set ZANTRI_DATA_DIR)\n");
    return 2;
  }

  LanConfig config;
  config.net.bindAddress = address;
  config.net.linkTimeoutMs = static_cast<std::uint32_t>(link_timeout_ms);
  config.net.heartbeatMs = static_cast<std::uint32_t>(link_timeout_ms / 4);
  CLanSession session(config);
  const auto p = static_cast<std::uint32_t>(port);
  const bool connected = host ? HostLanSession(session, "Host", p) && WaitForBothLanPlayers(session, 30000)
                              : JoinLanSession(session, "Joiner", address, p, 10000);
  if (!connected) {
    std::fprintf(stderr, "duel_lan: no session on port %u\n", p);
    return 4;
  }

  duel_sim::SimOptions options;
  options.seed = static_cast<std::uint32_t>(seed);
  options.decks[0] = options.decks[1] = duel_sim::test_deck(duel_sim::cards());
  options.max_ticks = 100'000'000;
  SessionLanPort lan(session);
  auto next_frame = std::chrono::steady_clock::now();
  const duel_sim::DuelReport report = duel_sim::run_lan_machine(options, lan, [&] {
    if (frame_ms == 0) {
      std::this_thread::yield();
      return;
    }
    next_frame += std::chrono::milliseconds(frame_ms);
    std::this_thread::sleep_until(next_frame);
  });
  std::printf("%s %s log=%016llx\n", host ? "host" : "joiner", duel_sim::report_line(report).c_str(),
              static_cast<unsigned long long>(duel_sim::log_digest(report)));
  std::fflush(stdout);
  if (report.failure == duel_sim::kLinkBroke) {
    std::fprintf(stderr, "duel_lan: the link broke after %zu events\n", report.events);
    return 3;
  }
  if (!report.failure.empty()) {
    std::fprintf(stderr, "duel_lan: event %zu: %s\n", report.failed_event, report.failure.c_str());
    return 1;
  }
  return 0;
}
