/*
 * Paces a loop against the host's tick count and measures how fast it really runs. SetFps turns a
 * rate into a frame length and restarts the schedule. WaitFrame, called at the end of a frame,
 * records the time, then either waits out the rest or carries the lateness into the next frames.
 * MeasuredFps works from the recorded times.
 */
#include "platform/app/frame_timer.h"

#include "platform/os/clock.h"

namespace {

constexpr std::uint32_t kTimerPeriodMs = 1;
int g_timerPeriodUsers = 0;

}  // namespace

std::uint32_t AcquireTimerPeriod() {
  ++g_timerPeriodUsers;
  return kTimerPeriodMs;
}

void ReleaseTimerPeriod() { --g_timerPeriodUsers; }

int TimerPeriodUsers() { return g_timerPeriodUsers; }

std::uint32_t FrameTimer::SetFps(std::uint32_t fps) {
  Restart();
  busyTimeTotal = 0;
  frameCount = 0;
  frameIndex = 0;
  targetFps = fps;
  if (fps != 0) {
    fraction = 0;
    interval = 65536000u / fps;
  }
  return interval;
}

std::uint32_t FrameTimer::Restart() {
  expectedTime = os::TickCount();
  late = false;
  lateFramesLastSecond = 0;
  lateFramesThisSecond = 0;
  return expectedTime;
}

void FrameTimer::WaitFrame() {
  const std::uint32_t now = os::TickCount();
  if (targetFps != 0 && frameCount % targetFps == 0) {
    lateFramesLastSecond = lateFramesThisSecond;
    lateFramesThisSecond = 0;
  }
  timeRing[frameIndex % kRingSize] = now;
  if (++frameIndex == 2 * kRingSize) frameIndex = kRingSize;
  ++frameCount;

  std::uint32_t& busy = busyRing[frameIndex % kRingSize];
  if (targetFps == 0) {
    busy = 0;
    return;
  }
  // Only the part below a millisecond carries over. At 30 fps the interval is 2184533, which is 33
  // ms and 21845/65536, so three frames take 33 ms and the fourth 34.
  fraction = (fraction & 0xFFFFu) + interval;
  const std::uint32_t length = fraction >> 16;
  // Negative while a frame that input began early is still before its time.
  const auto elapsed = static_cast<std::int32_t>(now - expectedTime);
  if (elapsed < static_cast<std::int32_t>(length)) {
    const std::uint32_t worked = elapsed > 0 ? static_cast<std::uint32_t>(elapsed) : 0u;
    busyTimeTotal += worked;
    busy = worked;
    late = false;
    if (elapsed < 0) os::Sleep(static_cast<std::uint32_t>(-elapsed));
    if (waitForInput) waitForInput(length - worked);
    else os::Sleep(length - worked);
    expectedTime += length;
    return;
  }
  std::uint32_t lateness = static_cast<std::uint32_t>(elapsed) - length;
  if (lateness >= kStallMs) lateness = 0;
  late = lateness >= 3 * length;
  if (late) ++lateFramesThisSecond;
  // Backdating the schedule shortens the frames that follow: 143 ms of work at 30 fps leaves 110
  // ms owed, so the next three frames without work do not wait.
  expectedTime = now - lateness;
  busy = 0;
}

std::uint32_t FrameTimer::MeasuredFps() const {
  std::uint32_t span, gapsTimesThousand;
  if (frameIndex < 16) return 0;
  if (frameIndex < kRingSize) {
    span = timeRing[frameIndex - 1] - timeRing[frameIndex - 16];
    gapsTimesThousand = 15000;
  } else {
    // The slot to be written next holds the oldest time, and 32 times have 31 gaps between them.
    span = timeRing[(frameIndex - 1) % kRingSize] - timeRing[frameIndex % kRingSize];
    gapsTimesThousand = 31000;
  }
  return span == 0 ? 0 : (span / 2 + gapsTimesThousand) / span;
}

void CStopwatch::Start() { startTime_ = os::TickCount(); }

std::uint32_t CStopwatch::Elapsed() const { return os::TickCount() - startTime_; }
