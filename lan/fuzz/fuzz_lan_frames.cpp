// Fuzz target: packets from the remote player through the LAN session, taken
// as the engine takes them. The input is a run of packets, each behind a u16
// length; a packet's first byte (when there is one) also says whether the
// game reads a message before the next packet arrives. Only packets whose
// header accounts for every byte are queued, in order; a read copies the
// oldest payload within the reader's capacity, or drops a longer one and
// breaks the link, never writing past the buffer.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "lan/lan_session.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/fake/fake_net.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What the engine's receive step offers: a u16 code and 254 payload bytes.
constexpr unsigned kEngineCapacity = 256;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool IsWellFormed(const Bytes& packet) {
  return packet.size() >= kLanPacketHeaderBytes && packet[0] == kLanPacketTag &&
         kLanPacketHeaderBytes + (packet[5] | packet[6] << 8) == packet.size();
}

struct Receiver {
  CLanSession& session;
  std::deque<Bytes> expected;

  void ReadOne(unsigned capacity) {
    std::vector<std::uint8_t> buffer(capacity + 1, 0xC3);
    const unsigned got = session.Receive(buffer.data(), capacity);
    Check(buffer[capacity] == 0xC3);
    if (expected.empty()) {
      Check(got == 0);
      return;
    }
    const Bytes payload = std::move(expected.front());
    expected.pop_front();
    if (payload.size() > capacity) {
      Check(got == 0 && !session.BothPlayersPresent());
      return;
    }
    Check(got == payload.size() && std::equal(payload.begin(), payload.end(), buffer.begin()));
  }
};

Bytes Packet(const Bytes& payload) {
  Bytes packet = {kLanPacketTag, 9, 0, 0, 0, static_cast<std::uint8_t>(payload.size()),
                  static_cast<std::uint8_t>(payload.size() >> 8)};
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

void Append(Bytes& input, const Bytes& packet) {
  input.push_back(static_cast<std::uint8_t>(packet.size()));
  input.push_back(static_cast<std::uint8_t>(packet.size() >> 8));
  input.insert(input.end(), packet.begin(), packet.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  os::FakeNet net;
  CLanSession session(LanConfig{LanConfig::DefaultNet(), net.Factory()});
  Check(session.Open() == kLanOk);
  net.peer()->events().OnPlayerCreated(1, true, u"Me");
  net.peer()->events().OnPlayerCreated(9, false, u"You");
  Receiver receiver{session, {}};

  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t length = std::min<std::size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    const Bytes packet(data + at + 2, data + at + 2 + length);
    at += 2 + length;
    net.peer()->events().OnReceive(9, packet.data(), packet.size());
    if (IsWellFormed(packet)) receiver.expected.emplace_back(packet.begin() + kLanPacketHeaderBytes, packet.end());
    if (!packet.empty() && (packet[0] & 0x80) != 0) receiver.ReadOne(packet[0] & 0x40 ? packet[0] & 0x3F : kEngineCapacity);
  }
  while (!receiver.expected.empty()) receiver.ReadOne(kEngineCapacity);
  receiver.ReadOne(kEngineCapacity);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  // Engine messages as the engine frames them: a u16 code and its payload.
  Bytes run;
  Append(run, Packet({0x05, 0xF0, 0x39, 0x30, 0, 0}));
  Append(run, Packet({0x41, 0xF0, 0x12, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));
  Append(run, Packet(Bytes(300, 0x42)));
  Append(run, Packet({}));
  Bytes broken = run;
  broken[2 + 5] = 0x07;
  return {run, broken};
}
