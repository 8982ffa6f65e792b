// The output without a device: by hand for tests, or paced by the process
// clock for "-nosound" and hosts without sound.
#include <algorithm>

#include "platform/os/audio_output.h"
#include "platform/os/clock.h"
#include "platform/os/thread.h"

namespace os {

namespace {
// The wait for the stop event doubles as the pacing delay, so stopping need not sit out a tick.
constexpr std::uint32_t kRealTimeTickMs = 10;
}  // namespace

struct NullAudioOutput::RealTime {
  std::uint32_t startMs = 0;
  Thread thread;
  Event stop{Event::Mode::kManualReset};
};

NullAudioOutput::NullAudioOutput(Pace pace, const AudioLayout& layout) : pace_(pace), layout_(layout) {}

NullAudioOutput::~NullAudioOutput() { Stop(); }

bool NullAudioOutput::Start(AudioRender render) {
  Stop();
  if (!render || layout_.rate == 0 || layout_.channels == 0) return false;
  // Set before the thread starts, because RunRealTime calls it without a lock.
  render_ = std::move(render);
  if (pace_ == Pace::kByHand) return true;
  realTime_ = std::make_unique<RealTime>();
  realTime_->startMs = TickCount();
  if (!realTime_->thread.Start([this] { RunRealTime(); })) {
    realTime_.reset();
    render_ = nullptr;
    return false;
  }
  return true;
}

void NullAudioOutput::Stop() {
  if (realTime_) {
    realTime_->stop.Set();
    // The thread must be gone before realTime_ and render_ are cleared, since it uses both.
    realTime_->thread.Join();
    realTime_.reset();
  }
  render_ = nullptr;
}

// Renders on the caller's thread; the result is empty when not started or when paced by the clock.
std::vector<std::int16_t> NullAudioOutput::Pump(std::size_t frames) {
  if (!render_ || pace_ != Pace::kByHand) return {};
  std::vector<std::int16_t> out(frames * layout_.channels);
  render_(out.data(), frames);
  return out;
}

void NullAudioOutput::RunRealTime() {
  std::vector<std::int16_t> block(std::size_t{layout_.blockFrames} * layout_.channels);
  const std::uint32_t startMs = realTime_->startMs;
  std::uint64_t framesDone = 0;
  while (realTime_->stop.Wait(kRealTimeTickMs) == WaitResult::kTimeout) {
    // The 32-bit subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms.
    const std::uint64_t elapsedMs = static_cast<std::uint32_t>(TickCount() - startMs);
    // Counted from the start, not per tick, so rounding does not add up: at 44100 Hz, 15 ms gives
    // 661 frames and 20 ms gives 882. A late wake-up is made good in blocks.
    const std::uint64_t framesDue = elapsedMs * layout_.rate / 1000;
    while (framesDone < framesDue) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(framesDue - framesDone, layout_.blockFrames));
      render_(block.data(), n);
      framesDone += n;
    }
  }
}

}  // namespace os
