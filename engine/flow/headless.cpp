#include "engine/flow/headless.h"

#include <algorithm>

namespace engine {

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
