// LAN duels headless: two engines, each on its own side of a LAN session,
// play one duel. Each machine is its own local player, played as its side of
// the options says (a seeded random-legal source or the CPU player); the
// other player's turn, steps and questions travel over the session. Every machine checks its board after
// each event and keeps its digests at the settled points, so that the two
// machines can be compared event by event, and each log replayed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/flow/lan_port.h"
#include "sim/duel_sim.h"

namespace duel_sim {

// The failure of a machine whose link to the peer broke.
inline constexpr const char* kLinkBroke = "the link broke";

// One machine of a LAN duel: the host is player 1 and the joiner player 0 (as
// the duel setup numbers them), each plays its own deck of `options.decks`
// (by player) as its side of `options.sides`, the host makes the seed (`options.seed`) and the first player
// is the seed's low bit, as both machines learn it in the handshake.
class LanMachine {
 public:
  LanMachine(const SimOptions& options, engine::LanPort& lan);
  ~LanMachine();
  LanMachine(const LanMachine&) = delete;
  LanMachine& operator=(const LanMachine&) = delete;

  // One frame of the start handshake; true once the decks and the seed have
  // been exchanged (or the link broke).
  bool handshake_frame();
  // Starts the duel after the handshake.
  void start();
  // One frame of the duel: true once it is over on this machine. The board
  // is checked after each event played, and the digests kept at the settled
  // points; a broken invariant ends the duel with a failure.
  bool frame();
  // The report of the duel so far: the result from player 0's side.
  DuelReport report() const;
  const engine::Duel& duel() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Both machines of a pair, stepped one frame each in turn. `idle` runs after
// each round (a real session delivers between frames); `max_ticks` of the
// options bounds the rounds.
struct LanPairReport {
  DuelReport host, joiner;
  std::string failure;  // empty when both ended alike
};
LanPairReport run_lan_pair(const SimOptions& options, engine::LanPort& host, engine::LanPort& joiner,
                           const std::function<void()>& idle = {});

// Runs one machine to the end of its duel (the peer runs elsewhere).
DuelReport run_lan_machine(const SimOptions& options, engine::LanPort& lan, const std::function<void()>& idle = {});

// The two machines' reports agree: the same events in the same order, the
// same board at every point both found settled and at the end, the results
// mirrored (host and joiner each from player 0's side: the same), neither
// failed. Empty when they agree.
std::string compare_lan_machines(const DuelReport& host, const DuelReport& joiner);

// One digest over the event log of a report, for a line of output.
std::uint64_t log_digest(const DuelReport& report);

}  // namespace duel_sim
