/*
 * Acts as a window held in memory, with a message queue and a picture that tests can inspect.
 * Posted messages go straight into queue_, while timed ones stay in timed_ until a call that looks
 * for messages moves those that are due. Uploads and fills change screen_, and showing copies it
 * to lastFrame_, which LastFrameXrgb converts. Drawing has an effect only after OpenPresenter and
 * then SetScreenFormat have succeeded. ScriptedMessageBoxes works apart from the window and
 * answers message boxes from a list.
 */
#include "platform/os/fake/fake_window.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/os/clock.h"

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
  QueueArrived();
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

bool FakeWindow::WaitMessage(Message& out, std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  QueueArrived();
  // The wait tests this before it sleeps and after each wake-up, so a message already queued
  // returns at once, even with a timeout of 0, and a false wake-up can't reach front() on an empty
  // queue.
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
    // The lock ends before the notification, so a woken thread doesn't run straight into a mutex
    // that is still held.
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(message);
  }
  arrived_.notify_all();
}

void FakeWindow::PostMessageAt(std::uint32_t atMs, const Message& message) {
  std::lock_guard<std::mutex> lock(mutex_);
  // upper_bound finds the place after all entries of the same time, so messages set for one moment
  // arrive in the order they were posted.
  const auto later = std::upper_bound(timed_.begin(), timed_.end(), atMs,
                                      [](std::uint32_t at, const Timed& t) { return at < t.atMs; });
  timed_.insert(later, Timed{atMs, message});
}

// The caller must hold mutex_. Moves the due messages to the end of the queue, behind those
// already waiting there.
void FakeWindow::QueueArrived() {
  const std::uint32_t now = TickCount();
  auto due = timed_.begin();
  // The signed difference holds when the tick count wraps: at tick 5, a message set for 0xFFFFFFFB
  // is 10 ms past and due, while one set for 10 gives -5 and is not. The loop can stop at the
  // first that isn't due because the list is in time order.
  for (; due != timed_.end() && static_cast<std::int32_t>(now - due->atMs) >= 0; ++due) queue_.push_back(due->message);
  timed_.erase(timed_.begin(), due);
}

// Waits for a message that counts as player input and leaves it in the queue. Other messages
// neither end the wait nor get removed.
bool FakeWindow::WaitForInput(std::uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  QueueArrived();
  auto waiting = [this] {
    return std::any_of(queue_.begin(), queue_.end(), [](const Message& m) { return IsPlayerInput(m.message); });
  };
  if (waiting()) return true;
  const std::uint32_t now = TickCount();
  std::uint32_t wait = timeoutMs;
  for (const Timed& t : timed_) {
    if (!IsPlayerInput(t.message.message)) continue;
    // The first input message in the list is the earliest. With one set for 1500, a tick count of
    // 1200 and a timeout of 1000, the sleep lasts 300 ms.
    wait = std::min(wait, t.atMs - now);
    break;
  }
  // Released for the sleep so that other threads can post. What they post doesn't shorten the
  // sleep, but the check after it finds it.
  lock.unlock();
  Sleep(wait);
  lock.lock();
  QueueArrived();
  return waiting();
}

std::size_t FakeWindow::waitingMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counts only what has reached the queue; timed messages not yet moved there are left out.
  return queue_.size();
}

void FakeWindow::KeyboardState(std::uint8_t out[256]) const { std::memcpy(out, keys_.data(), keys_.size()); }

bool FakeWindow::OpenPresenter(bool softwareOnly) {
  presenterOpen_ = !refusePresenter_;
  softwareOnly_ = softwareOnly;
  return presenterOpen_;
}

bool FakeWindow::SetScreenFormat(PresentFormat format, int width, int height) {
  // Emptied before the checks, so a refused format leaves no picture, and uploads and fills then
  // do nothing.
  screen_.clear();
  screenSize_ = {};
  if (!presenterOpen_ || width <= 0 || height <= 0) return false;
  if (std::find(refusedFormats_.begin(), refusedFormats_.end(), format) != refusedFormats_.end()) return false;
  screenFormat_ = format;
  screenSize_ = {width, height};
  screen_.assign(static_cast<std::size_t>(width) * height * PresentFormatBytes(format), 0);
  return true;
}

namespace {

// The part of `rect` inside the picture; false when nothing is left.
bool CutToScreen(const ScreenRect& rect, Point size, ScreenRect* out) {
  *out = {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, size.x), std::min(rect.bottom, size.y)};
  // A rectangle wholly outside ends up turned round: columns 10 to 12 on a picture 8 wide become
  // left 10 and right 8, which fails here.
  return out->left < out->right && out->top < out->bottom;
}

}  // namespace

void FakeWindow::UploadRect(const ScreenRect& rect, const void* pixels, int pitchBytes) {
  ScreenRect area;
  if (screen_.empty() || !pixels || !CutToScreen(rect, screenSize_, &area)) return;
  // Records the part that was inside the picture, not the rectangle asked for.
  uploads_.push_back(area);
  const int bytes = PresentFormatBytes(screenFormat_);
  const auto* source = static_cast<const std::uint8_t*>(pixels);
  const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left) * bytes;
  for (int y = area.top; y < area.bottom; ++y) {
    // The pixels start at the corner of the uncut rectangle, so what was cut off must be skipped
    // in the source as well. With a left edge of -2 and 4 bytes a pixel, each row starts 8 bytes
    // in. The pitch may be larger than the row that is copied.
    const std::uint8_t* from = source + static_cast<std::ptrdiff_t>(y - rect.top) * pitchBytes +
                               static_cast<std::ptrdiff_t>(area.left - rect.left) * bytes;
    std::memcpy(&screen_[(static_cast<std::size_t>(y) * screenSize_.x + area.left) * bytes], from, rowBytes);
  }
}

void FakeWindow::FillRect(const ScreenRect& rect, std::uint32_t value) {
  ScreenRect area;
  if (screen_.empty() || !CutToScreen(rect, screenSize_, &area)) return;
  fills_.push_back(area);
  const int bytes = PresentFormatBytes(screenFormat_);
  for (int y = area.top; y < area.bottom; ++y) {
    std::uint8_t* p = &screen_[(static_cast<std::size_t>(y) * screenSize_.x + area.left) * bytes];
    for (int x = area.left; x < area.right; ++x, p += bytes) {
      // Writes the low byte first, the order in which LastFrameXrgb puts the bytes together:
      // 0xF800 in a two-byte format is stored as 00 F8.
      for (int b = 0; b < bytes; ++b) p[b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
  }
}

void FakeWindow::ShowScreen() {
  if (!presenterOpen_) return;
  ++presentCount_;
  lastShown_.assign(1, ScreenRect{0, 0, screenSize_.x, screenSize_.y});
  lastFrame_ = screen_;
  lastFormat_ = screenFormat_;
  lastPitch_ = screenSize_.x * PresentFormatBytes(screenFormat_);
}

void FakeWindow::ShowScreenRects(const ScreenRect* rects, int count) {
  if (!presenterOpen_) return;
  // Copying single rectangles needs an earlier frame of the same byte size and format to copy
  // into. Without one the whole picture is shown, and the list is then overwritten so that it
  // still tells what the caller asked for. ShowScreen has already counted this present.
  if (lastFrame_.size() != screen_.size() || lastFormat_ != screenFormat_) {
    ShowScreen();
    lastShown_.assign(rects, rects + count);
    return;
  }
  // Only the rectangles change in what the window shows.
  ++presentCount_;
  lastShown_.assign(rects, rects + count);
  const int bytes = PresentFormatBytes(screenFormat_);
  for (const ScreenRect& rect : lastShown_) {
    ScreenRect area;
    // The cut applies only to the copy; lastShown_ keeps the rectangles as they were given.
    if (!CutToScreen(rect, screenSize_, &area)) continue;
    const std::size_t rowBytes = static_cast<std::size_t>(area.right - area.left) * bytes;
    for (int y = area.top; y < area.bottom; ++y) {
      const std::size_t at = (static_cast<std::size_t>(y) * screenSize_.x + area.left) * bytes;
      std::memcpy(&lastFrame_[at], &screen_[at], rowBytes);
    }
  }
}

std::vector<std::uint32_t> FakeWindow::LastFrameXrgb() const {
  std::vector<std::uint32_t> out;
  const int bytes = PresentFormatBytes(lastFormat_);
  // An index means no colour without a palette, so an 8-bit frame gives an empty list.
  if (lastFormat_ == PresentFormat::kIndex8) return out;
  out.reserve(lastFrame_.size() / bytes);
  for (std::size_t i = 0; i + bytes <= lastFrame_.size(); i += bytes) {
    std::uint32_t v = 0;
    for (int b = 0; b < bytes; ++b) v |= static_cast<std::uint32_t>(lastFrame_[i + b]) << (8 * b);
    std::uint32_t r = 0, g = 0, b = 0;
    switch (lastFormat_) {
      // The channels are moved up to 8 bits and the new low bits stay zero, so full white 0xFFFF
      // comes out as 0xF8FCF8 and not 0xFFFFFF. Expected values in tests have to allow for that.
      case PresentFormat::kRgb565:
        r = (v >> 11 & 31) << 3;
        g = (v >> 5 & 63) << 2;
        b = (v & 31) << 3;
        break;
      case PresentFormat::kRgb555:
        r = (v >> 10 & 31) << 3;
        g = (v >> 5 & 31) << 3;
        b = (v & 31) << 3;
        break;
      case PresentFormat::kBgr888:
      case PresentFormat::kXbgr8888:
        // Red is in the lowest byte here, so the stored value 0x0000FF comes out as 0xFF0000.
        r = v & 0xFF;
        g = v >> 8 & 0xFF;
        b = v >> 16 & 0xFF;
        break;
      default:  // kXrgb8888, kRgb888
        r = v >> 16 & 0xFF;
        g = v >> 8 & 0xFF;
        b = v & 0xFF;
        break;
    }
    out.push_back(r << 16 | g << 8 | b);
  }
  return out;
}

// Installs a handler that uses up the answers in order, one for each box. Once they run out, the
// default for the box's flags is returned: with two answers, a third box gets the default.
ScriptedMessageBoxes::ScriptedMessageBoxes(std::vector<int> answers) : answers_(answers.begin(), answers.end()) {
  SetMessageBoxHandler([this](std::string_view text, std::string_view caption, std::uint32_t flags) {
    // The texts arrive as views, so they are copied to be there when the test looks at them later.
    shown_.push_back({std::string(text), std::string(caption), flags});
    if (answers_.empty()) return DefaultMessageBoxAnswer(flags);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
  });
}

// The handler points at this object, so it must not stay installed after it.
ScriptedMessageBoxes::~ScriptedMessageBoxes() { SetMessageBoxHandler({}); }

}  // namespace os
