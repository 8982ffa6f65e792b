/*
 * Runs one or both sides of a LAN duel without a screen and checks that two sides agree. A machine
 * is stepped through its handshake, started once, then stepped frame by frame until it says it is
 * over; its report is read last. Each frame compares the number of events played with the number
 * last checked, and the same count is the key by which the boards of two machines are matched
 * afterwards.
 */
#include "sim/lan_duel.h"

#include <algorithm>
#include <map>

#include "engine/flow/duel_flow.h"
#include "engine/flow/headless.h"
#include "engine/flow/net.h"
#include "engine/flow/turn/phases.h"

namespace duel_sim {

using namespace engine;

namespace {

// The result from player 0's side, whichever player the machine is.
int result_of_player0(const Duel& duel) {
  const int result = duel_get_result(duel);
  // duel_get_result speaks for the local player. On the host, which is player 1, a win therefore
  // becomes a loss for player 0; a draw or no result reads the same from both sides.
  if (duel.rec.local_player() == 0 || result == DUEL_RESULT_NONE || result == DUEL_RESULT_DRAW) return result;
  return result == DUEL_RESULT_WIN ? DUEL_RESULT_LOSS : DUEL_RESULT_WIN;
}

}  // namespace

struct LanMachine::Parts {
  Parts(const SimOptions& o, LanPort& lan) : options(o) {
    // These are plain pointers into this object and to the caller's port, so Parts has to stay at
    // one address and the port has to outlive the machine.
    duel.io = DuelServices{&cards(), &screen, &shell, nullptr, &lan, &screen, &duel_flow_steps()};
    screen.setup_mode = SETUP_LAN;
    host = lan.is_host();
    local = host ? 1 : 0;
    if (host) screen.seed = options.seed;
    // Slot 0 takes the machine's own deck whatever its player number: the host, player 1, puts
    // decks[1] there.
    duel.rec.decks[0] = options.decks[local];
    net_reset(duel);
  }

  // Events played so far: logged (posted or received) minus those still
  // waiting, playing or held for the follower.
  std::size_t waiting() const {
    const std::size_t busy = (duel.rec.state.event_pump >> 8) != 0 ? 1 : 0;
    const std::size_t held = (duel.rec.net.flags & net_flag::kEventHeld) ? 1 : 0;
    return duel.rec.events.count + busy + held;
  }
  // With 10 events logged, one queued and one playing, 8 are played.
  std::size_t played() const { return shell.log.size() - waiting(); }

  void fail(std::string what) {
    if (!failure.empty()) return;
    failure = std::move(what);
    failed_event = played();
  }

  SimOptions options;
  bool host = false;
  int local = 0;
  HeadlessScreen screen;
  MemoryShell shell;
  // Made once the seed is known: the local player's answers come from it.
  std::unique_ptr<RulesPort> rules;
  Duel duel;
  DealtCards dealt;
  bool started = false;
  bool over = false;
  int ticks = 0;
  std::size_t checked = 0;
  int links_on_chain = 0;
  std::size_t chain_links = 0;
  std::vector<SettledBoard> settled;
  std::string failure;
  std::size_t failed_event = 0;
};

LanMachine::LanMachine(const SimOptions& options, LanPort& lan) : parts_(std::make_unique<Parts>(options, lan)) {}
LanMachine::~LanMachine() = default;

const Duel& LanMachine::duel() const { return parts_->duel; }

bool LanMachine::handshake_frame() { return net_start_handshake(parts_->duel) != 0; }

void LanMachine::start() {
  Parts& p = *parts_;
  const u32 seed = p.screen.duel_seed();
  // The rules duel_sim gives a duel of this seed: only the local player's
  // side is ever asked on this machine.
  SimOptions options = p.options;
  options.seed = seed;
  p.rules = make_sim_rules(options);
  p.duel.io.rules = p.rules.get();
  // A seed of 5 makes player 1, the host, go first; a seed of 8 makes it player 0, the joiner.
  duel_start(p.duel, p.local, static_cast<int>(seed & 1), seed);
  // The local player is played by this machine's rules; the peer's player is
  // answered by the peer's machine.
  p.duel.rec.duel_mode |= duel_mode::cpu_bit(p.local);
  p.dealt = dealt_cards(p.duel.rec);
  p.started = true;
}

bool LanMachine::frame() {
  Parts& p = *parts_;
  if (p.over) return true;
  ++p.ticks;
  p.over = duel_frame(p.duel) != 0;
  // The chain is kept on the turn player's machine: each machine counts the
  // links of its own turns.
  const int links = p.duel.rec.chain.link_count;
  // Only growth is counted: lengths 0, 2, 1, 3 over four frames of an own turn add 2 + 2 = 4. The
  // last length is also kept on the peer's turns, so links made there are not counted later.
  if (links > p.links_on_chain && p.duel.rec.turn_player() == p.local)
    p.chain_links += static_cast<std::size_t>(links - p.links_on_chain);
  p.links_on_chain = links;
  const std::size_t played = p.played();
  if (played != p.checked) {
    p.checked = played;
    if (p.options.check_invariants) {
      if (std::string broken = check_board(p.duel.rec, p.dealt); !broken.empty()) {
        p.fail(std::move(broken));
        p.over = true;
      }
    }
    // With nothing waiting, the board is the outcome of exactly `played` events, so the peer's
    // board at the same count must have the same digest.
    if (p.waiting() == 0) p.settled.push_back({played, board_digest(p.duel.rec, Decision::Left)});
  }
  if (!p.over && p.ticks >= p.options.max_ticks) {
    p.fail("no end within " + std::to_string(p.options.max_ticks) + " ticks");
    p.over = true;
  }
  return p.over;
}

DuelReport LanMachine::report() const {
  const Parts& p = *parts_;
  DuelReport report;
  report.seed = p.screen.duel_seed();
  report.failure = p.failure;
  report.failed_event = p.failed_event;
  // Each test runs only while no cause is set, so their order is the priority: a failure noted by
  // frame(), a broken link, an engine fault, no end.
  if (report.failure.empty() && net_link_broken(p.duel)) report.failure = kLinkBroke;
  if (report.failure.empty() && duel_get_fault(p.duel).kind != EngineFault::None)
    report.failure = fault_text(p.duel);
  if (report.failure.empty() && !p.over) report.failure = "the duel did not end";
  report.result = result_of_player0(p.duel);
  report_the_end(report, p.duel, p.played(), p.shell.log, p.dealt);
  report.settled = p.settled;
  report.counts.chain_links = p.chain_links;
  return report;
}

LanPairReport run_lan_pair(const SimOptions& options, LanPort& host_port, LanPort& joiner_port,
                           const std::function<void()>& idle) {
  LanMachine host(options, host_port);
  LanMachine joiner(options, joiner_port);
  LanPairReport pair;
  bool shaken[2] = {false, false};
  for (int tick = 0; tick < options.max_ticks && !(shaken[0] && shaken[1]); ++tick) {
    if (!shaken[0]) shaken[0] = host.handshake_frame();
    if (!shaken[1]) shaken[1] = joiner.handshake_frame();
    if (idle) idle();
  }
  if (!(shaken[0] && shaken[1])) {
    pair.failure = "the handshake did not end";
    return pair;
  }
  host.start();
  joiner.start();
  bool over[2] = {false, false};
  while (!(over[0] && over[1])) {
    // A machine that is over returns true at once, so it can be stepped on while the other
    // finishes; the tick limit in frame() bounds both.
    over[0] = host.frame();
    over[1] = joiner.frame();
    if (idle) idle();
  }
  pair.host = host.report();
  pair.joiner = joiner.report();
  pair.failure = compare_lan_machines(pair.host, pair.joiner);
  return pair;
}

DuelReport run_lan_machine(const SimOptions& options, LanPort& lan, const std::function<void()>& idle) {
  LanMachine machine(options, lan);
  bool shaken = false;
  for (int tick = 0; tick < options.max_ticks && !shaken; ++tick) {
    shaken = machine.handshake_frame();
    if (!shaken && idle) idle();
  }
  if (!shaken) {
    DuelReport report;
    report.failure = "the handshake did not end";
    return report;
  }
  machine.start();
  while (!machine.frame())
    if (idle) idle();
  return machine.report();
}

std::string compare_lan_machines(const DuelReport& host, const DuelReport& joiner) {
  if (!host.failure.empty()) return "host: " + host.failure;
  if (!joiner.failure.empty()) return "joiner: " + joiner.failure;
  if (host.log != joiner.log) {
    // If one log is the start of the other, this is the shorter length: 5 events against 7 part at
    // event 5.
    const auto diverge = std::mismatch(host.log.begin(), host.log.end(), joiner.log.begin(), joiner.log.end());
    return "the event logs part at event " + std::to_string(diverge.first - host.log.begin());
  }
  std::map<std::size_t, std::uint64_t> joiner_boards;
  for (const SettledBoard& b : joiner.settled) joiner_boards[b.events] = b.digest;
  std::size_t compared = 0;
  for (const SettledBoard& b : host.settled) {
    const auto other = joiner_boards.find(b.events);
    // The machines may settle at different moments, so a count that only one of them recorded is
    // passed over.
    if (other == joiner_boards.end()) continue;
    if (other->second != b.digest) return "the boards differ after event " + std::to_string(b.events);
    ++compared;
  }
  // Without one shared point the loop above would have proved nothing.
  if (compared == 0) return "no settled point in common";
  if (host.digest != joiner.digest) return "the final boards differ";
  if (host.result != joiner.result || host.result == DUEL_RESULT_NONE) return "the results are not mirrored";
  return {};
}

std::uint64_t log_digest(const DuelReport& report) {
  // 64-bit FNV-1a: each byte is mixed in before the multiplication, so the digest depends on the
  // order of the events.
  std::uint64_t value = 0xCBF29CE484222325ull;
  for (const DuelEvent& e : report.log) {
    for (const u8 byte : event_bytes(e)) value = (value ^ byte) * 0x100000001B3ull;
  }
  return value;
}

}  // namespace duel_sim
