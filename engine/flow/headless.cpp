#include "engine/flow/headless.h"

#include <algorithm>

#include "engine/flow/event_queue.h"

namespace engine {

void HeadlessScreen::play_event(Duel& duel) { play_step_finish(duel); }

bool HeadlessScreen::run_card_request(Duel& duel) {
  duel.rec.screen_link.move_request = 0;  // the card is there at once
  return false;
}

void HeadlessScreen::open_card_choice(Duel& duel, int player, int kind, int, int) {
  ChoiceList& list = duel.rec.choice_list;
  list = ChoiceList{};
  list.header = static_cast<u16>(kind * 2 | (player & 1));
}

std::pair<std::unique_ptr<LoopbackLan>, std::unique_ptr<LoopbackLan>> LoopbackLan::make_pair() {
  auto shared = std::make_shared<Shared>();
  return {std::unique_ptr<LoopbackLan>(new LoopbackLan(shared, 0)),
          std::unique_ptr<LoopbackLan>(new LoopbackLan(shared, 1))};
}

bool LoopbackLan::send(std::span<const u8> payload) {
  if (!shared_->present) return false;
  shared_->queues[side_ ^ 1].emplace_back(payload.begin(), payload.end());
  return true;
}

std::size_t LoopbackLan::receive(std::span<u8> destination) {
  auto& queue = inbox();
  if (queue.empty()) return 0;
  const std::vector<u8> message = std::move(queue.front());
  queue.pop_front();
  std::copy_n(message.begin(), std::min(message.size(), destination.size()), destination.begin());
  return message.size();
}

}  // namespace engine
