/*
 * Hands the engine's spans to the session as pointer and length, narrowing the sizes to the
 * session's types.
 */
#include "lan/lan_engine_port.h"

bool SessionLanPort::send(std::span<const engine::u8> payload) {
  return session_.Send(payload.data(), static_cast<int>(payload.size()));
}

std::size_t SessionLanPort::receive(std::span<engine::u8> destination) {
  return session_.Receive(destination.data(), static_cast<unsigned>(destination.size()));
}
