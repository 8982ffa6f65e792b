// Frame pacing and time measurement on the host layer's clock, which tests
// replace with a manual one.
#pragma once

#include <cstdint>
#include <functional>

// The system timer period: a count of users only, since the host clock needs
// no period. Both answer the period in milliseconds (always 1).
std::uint32_t AcquireTimerPeriod();
void ReleaseTimerPeriod();
int TimerPeriodUsers();

// Paces the main loop: WaitFrame at the end of every frame sleeps the rest of
// the frame. Frame lengths are kept in 16.16 fixed point, so 30 frames per
// second gives 33, 33, 34, ... ms averaging 33.333.
struct FrameTimer {
  static constexpr std::uint32_t kRingSize = 32;
  static constexpr std::uint32_t kStallMs = 250;  // lateness not caught up

  std::uint32_t targetFps = 0;  // 0: unpaced
  std::uint32_t interval = 0;   // ms per frame, 16.16 fixed point
  std::uint32_t expectedTime = 0;
  std::uint32_t fraction = 0;
  std::uint32_t busyTimeTotal = 0;
  std::uint32_t timeRing[kRingSize] = {};
  std::uint32_t busyRing[kRingSize] = {};
  // 0, 1, ... 63, then back to 32: from 32 up the ring has been filled once.
  std::uint32_t frameIndex = 0;
  std::uint32_t frameCount = 0;
  bool late = false;  // the last frame ended at least three frames late
  std::uint32_t lateFramesLastSecond = 0;
  std::uint32_t lateFramesThisSecond = 0;

  // When set, the rest of a frame is spent in it in place of a sleep: it
  // waits up to the milliseconds given and answers true as soon as the
  // player's input arrives, which ends the frame's wait, so that the next
  // frame answers the input at once. Frames keep their times: a frame begun
  // early still ends at its own time, and the one after it never begins
  // before that, so no frame period holds two frames.
  std::function<bool(std::uint32_t ms)> waitForInput;

  FrameTimer() { Init(); }

  void Init() { SetFps(60); }
  std::uint32_t SetFps(std::uint32_t fps);
  std::uint32_t GetFps() const { return targetFps; }
  // Starts pacing from now; returns the clock value.
  std::uint32_t Restart();
  void WaitFrame();
  // Frames per second over the recent frames; 0 before 16 frames.
  std::uint32_t MeasuredFps() const;
};

// Milliseconds since Start (or construction).
class CStopwatch {
 public:
  CStopwatch() { Start(); }
  virtual ~CStopwatch() = default;

  void Start();
  std::uint32_t Elapsed() const;

 private:
  std::uint32_t startTime_ = 0;
};
