// The engine's LanPort over the program's LAN session: each engine message
// travels as the payload of one packet of the session, in the order sent.
#pragma once

#include "engine/flow/lan_port.h"
#include "lan/lan_session.h"

class SessionLanPort final : public engine::LanPort {
 public:
  explicit SessionLanPort(CLanSession& session) : session_(session) {}

  bool send(std::span<const engine::u8> payload) override;
  // A payload longer than `destination` breaks the session's link to its
  // sender (the session's rule) and reads as none: the engine then finds the
  // link broken.
  std::size_t receive(std::span<engine::u8> destination) override;
  bool is_host() const override { return session_.IsHost(); }
  bool both_players_present() const override { return session_.BothPlayersPresent(); }
  void close() override { session_.Close(); }

 private:
  CLanSession& session_;
};
