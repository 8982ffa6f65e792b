/*
 * Holds messages and open places in one deque, in order of arrival; a place at the front stops
 * Take until Commit replaces it or Drained removes it.
 */
#include "platform/os/sdl/message_queue.h"

#include <algorithm>

namespace os::sdl {

void MessageQueue::Push(const Message& message, const Keys& keys) { items_.push_back({message, keys, false}); }

void MessageQueue::KeyTaken() {
  if (!items_.empty() && items_.back().place) return;
  items_.push_back({Message{}, {}, true});
}

void MessageQueue::Commit(const std::vector<Message>& text, const Keys& keys) {
  const auto place = std::find_if(items_.begin(), items_.end(), [](const Item& item) { return item.place; });
  std::vector<Item> typed;
  typed.reserve(text.size());
  for (const Message& message : text) typed.push_back({message, keys, false});
  if (place == items_.end()) {
    items_.insert(items_.end(), typed.begin(), typed.end());
    return;
  }
  // Erasing invalidates the deque's other iterators, so the text goes in at the one returned: a,
  // place, b with text C becomes a, C, b. Empty text just closes the place.
  const auto at = items_.erase(place);
  items_.insert(at, typed.begin(), typed.end());
}

void MessageQueue::Drained() {
  // Messages keep their order; text committed later finds no place and goes last.
  items_.erase(std::remove_if(items_.begin(), items_.end(), [](const Item& item) { return item.place; }),
               items_.end());
}

bool MessageQueue::Take(Message& out, Keys& keys) {
  // On false, out and keys stay untouched.
  if (items_.empty() || items_.front().place) return false;
  out = items_.front().message;
  keys = items_.front().keys;
  items_.pop_front();
  return true;
}

bool MessageQueue::HoldsPlayerInput() const {
  return std::any_of(items_.begin(), items_.end(),
                     [](const Item& item) { return !item.place && IsPlayerInput(item.message.message); });
}

}  // namespace os::sdl
