// What the engine asks of the LAN session: whole payloads, delivered in the
// order sent. LoopbackLan (headless.h) is an in-memory pair for tests.
#pragma once

#include <cstddef>
#include <span>

#include "engine/state/card_word.h"

namespace engine {

class LanPort {
 public:
  virtual ~LanPort() = default;
  virtual bool send(std::span<const u8> payload) = 0;
  // Takes the oldest received payload off the queue, copies as much of it as
  // fits into `destination` and returns its whole length (so a payload that
  // did not fit is seen as such); 0 when none is queued.
  virtual std::size_t receive(std::span<u8> destination) = 0;
  virtual bool is_host() const = 0;
  virtual bool both_players_present() const = 0;
  virtual void close() = 0;
};

}  // namespace engine
