// Fuzz target: engine messages from the peer of a running LAN duel, taken by
// the engine's receive step (one answering each message the engine sends),
// with the real card tables and rules; the board's bounds are checked after
// every event. The input is a run of
// messages, each behind a u8 length (255: a message longer than the engine
// takes). The engine may break the link or end the duel with a fault, but
// never breaks the board.
#include "engine/flow/net.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "sim/fuzz/replay_fuzz.h"

namespace {

using namespace duel_fuzz;
using Message = std::vector<std::uint8_t>;

constexpr std::size_t kOverlongMessage = 300;

Message Code(engine::u16 code, Message payload = {}) {
  Message message = {static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(code >> 8)};
  message.insert(message.end(), payload.begin(), payload.end());
  return message;
}

void Append(std::vector<std::uint8_t>& input, const Message& message) {
  input.push_back(static_cast<std::uint8_t>(message.size()));
  input.insert(input.end(), message.begin(), message.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoadCards();
  static const engine::DeckSlot deck = duel_sim::test_deck(duel_sim::cards());
  std::vector<Message> messages;
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = data[at] == 255 ? kOverlongMessage : data[at];
    const std::size_t end = std::min(size, at + 1 + length);
    messages.emplace_back(data + at + 1, data + end);
    at = end;
  }
  duel_sim::SimOptions options;
  options.seed = 11;
  options.decks[0] = options.decks[1] = deck;
  const int ticks = 400 + 16 * static_cast<int>(messages.size());
  const std::string broken = duel_sim::play_lan_messages(options, messages, ticks);
  Check(broken.empty(), broken);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  using namespace engine;
  // The peer acknowledging every event, then answering, messaging and ending.
  std::vector<std::uint8_t> acks;
  for (int i = 0; i < 200; ++i) Append(acks, Code(NET_EVENT_DONE));
  std::vector<std::uint8_t> talk = acks;
  Append(talk, Code(NET_MESSAGE, {3, 0}));
  Append(talk, Code(NET_EVENT, {0x12, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00}));
  Append(talk, Code(NET_RESPONSE_PASS, Message(6, 0)));
  Append(talk, Code(NET_REQUEST_ANSWER, Message(16, 1)));
  Append(talk, Code(NET_TRIGGER_LIST, {2, 1, 5, 0, 0, 0, 2, 9, 0, 0, 0}));
  Append(talk, Code(NET_DUEL_END, {1, 0}));
  Append(talk, Code(NET_DUEL_END_ACK));
  return {acks, talk};
}
