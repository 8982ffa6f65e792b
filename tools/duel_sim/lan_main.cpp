// duel_lan: one machine of a LAN duel between two processes on the loopback
// network. Start the host, then the joiner, with the port the host names:
//
//   duel_lan --host PORT|0 [--seed S] [--side random|cpu] [--deck-seed D] [--address A] [--frame-ms F]
//            [--link-timeout-ms T]
//   duel_lan --join PORT [--side random|cpu] [--deck-seed D] [--address A] [--frame-ms F]
//            [--link-timeout-ms T]
//
// `--host 0` hosts on a free port: ports below the range of ephemeral
// ports are tried until one binds. Once hosting, the host says
// "duel_lan: hosting on port N" on standard error, so that a caller starts
// the joiner only then, on that port: two runs side by side never meet.
//
// Each machine plays its own player (player 1 the host, player 0 the joiner)
// with the seeded random-legal source (the default) or the CPU player, and
// the built-in test deck, or with --deck-seed the deck duel_sim draws for
// that seed and player (the peer's deck arrives in the handshake); the host makes the seed
// (`--seed`, else from the system's random source) and hands it over in the
// handshake. Each prints one line: its role, then seed, result (from player
// 0's side), turns, events, the board digest and the digest of the event
// log; two machines that stayed in step print the same line after the role.
// With --frame-ms each frame lasts at least that long, as in the game.
//
// The card tables are read from $ZANTRI_DATA_DIR, else the data tree beside
// the program.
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

#include "engine/cards/card_files.h"
#include "engine/flow/net.h"
#include "lan/lan_direct.h"
#include "lan/lan_engine_port.h"
#include "sim/lan_duel.h"
#include "tools/tool_paths.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: duel_lan --host PORT|0 [--seed S] [--side random|cpu] [--deck-seed D] [--address A]\n"
               "                [--frame-ms F] [--link-timeout-ms T]\n"
               "       duel_lan --join PORT [--side random|cpu] [--deck-seed D] [--address A]\n"
               "                [--frame-ms F] [--link-timeout-ms T]\n");
  return 2;
}

bool parse_number(const char* text, unsigned long long limit, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return end != text && *end == '\0' && out <= limit;
}

// Hosts on the first free port of a few drawn below the ephemeral
// ports (32768 and up on Linux), which outgoing links take; `port`
// receives it.
bool HostOnFreePort(CLanSession& session, std::uint32_t& port) {
  std::minstd_rand draw(std::random_device{}());
  std::uniform_int_distribution<std::uint32_t> pick(20000, 32767);
  for (int attempt = 0; attempt < 50; ++attempt) {
    port = pick(draw);
    if (HostLanSession(session, "Host", port)) return true;
    session.Close();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool host = false, join = false, cpu = false, random_deck = false;
  unsigned long long deck_seed = 0;
  unsigned long long port = 0, seed = std::random_device{}(), frame_ms = 0, link_timeout_ms = 10000;
  std::string address = "127.0.0.1";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if ((arg == "--host" || arg == "--join") && has_value) {
      (arg == "--host" ? host : join) = true;
      if (!parse_number(argv[++i], 65535, port) || (port == 0 && arg == "--join")) return usage();
    } else if (arg == "--seed" && has_value) {
      if (!parse_number(argv[++i], 0xFFFFFFFFull, seed)) return usage();
    } else if (arg == "--side" && has_value) {
      const std::string side = argv[++i];
      if (side != "random" && side != "cpu") return usage();
      cpu = side == "cpu";
    } else if (arg == "--deck-seed" && has_value) {
      if (!parse_number(argv[++i], 0xFFFFFFFFull, deck_seed)) return usage();
      random_deck = true;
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
  if (!std::getenv("ZANTRI_DATA_DIR")) {
    if (const auto beside = DataFolderBesideTool()) card_set_data_folder(*beside);
  }
  if (!duel_sim::load_cards()) {
    std::fprintf(stderr, "duel_lan: the card tables cannot be read (set ZANTRI_DATA_DIR)\n");
    return 2;
  }

  LanConfig config;
  config.net.bindAddress = address;
  config.net.linkTimeoutMs = static_cast<std::uint32_t>(link_timeout_ms);
  config.net.heartbeatMs = static_cast<std::uint32_t>(link_timeout_ms / 4);
  CLanSession session(config);
  auto p = static_cast<std::uint32_t>(port);
  if (host) {
    const bool hosting = p != 0 ? HostLanSession(session, "Host", p) : HostOnFreePort(session, p);
    if (!hosting) {
      std::fprintf(stderr, "duel_lan: cannot host on port %u\n", p);
      return 4;
    }
    std::fprintf(stderr, "duel_lan: hosting on port %u\n", p);
    std::fflush(stderr);
  }
  const bool connected = host ? WaitForBothLanPlayers(session, 30000)
                              : JoinLanSession(session, "Joiner", address, p, 10000);
  if (!connected) {
    std::fprintf(stderr, "duel_lan: no session on port %u\n", p);
    return 4;
  }
  // Said as soon as both machines are in one session, so that a caller can
  // wait for the duel rather than for a fixed time.
  std::fprintf(stderr, "duel_lan: connected\n");
  std::fflush(stderr);

  duel_sim::SimOptions options;
  options.seed = static_cast<std::uint32_t>(seed);
  const int player = host ? 1 : 0;
  options.decks[player] = random_deck ? duel_sim::random_deck(duel_sim::cards(), static_cast<std::uint32_t>(deck_seed), player)
                                      : duel_sim::test_deck(duel_sim::cards());
  options.sides[player] = cpu ? duel_sim::Side::Cpu : duel_sim::Side::Random;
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
