#include "platform/os/fake/fake_window.h"

#include <chrono>
#include <cstring>

namespace os {

bool FakeWindow::Create(const WindowDesc& desc) {
  desc_ = desc;
  size_ = {desc.clientWidth, desc.clientHeight};
  fullScreen_ = desc.fullScreen;
  shown_ = desc.visible;
  open_ = true;
  return true;
}

void FakeWindow::Destroy() {
  open_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

bool FakeWindow::PeekMessage(Message& out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

bool FakeWindow::WaitMessage(Message& out, std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return !queue_.empty(); };
  if (timeoutMs == kWaitForever) {
    arrived_.wait(lock, ready);
  } else if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  out = queue_.front();
  queue_.pop_front();
  return true;
}

void FakeWindow::PostMessage(const Message& message) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(message);
  }
  arrived_.notify_all();
}

std::size_t FakeWindow::waitingMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size();
}

void FakeWindow::KeyboardState(std::uint8_t out[256]) const { std::memcpy(out, keys_.data(), keys_.size()); }

void FakeWindow::Present(const void* pixels, int pitchBytes, PresentFormat /*format*/) {
  ++presentCount_;
  if (!pixels || pitchBytes <= 0) {
    lastFrame_.clear();
    return;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(pixels);
  lastFrame_.assign(bytes, bytes + static_cast<std::size_t>(pitchBytes) * static_cast<std::size_t>(size_.y));
}

ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {
  SetMessageBoxHandler([this](std::string_view text, std::string_view caption, std::uint32_t flags) {
    shown_.push_back({std::string(text), std::string(caption), flags});
    if (answers_.empty()) return DefaultMessageBoxAnswer(flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler({}); }

}  // namespace os
