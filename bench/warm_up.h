// Frames drawn before a benchmark's timing starts. The first use of a
// drawing builds its tables and touches its memory for the first time, and
// reads as one frame of 50 ms or more: timed, it would stand in the figures
// of a run short enough to time a few frames.
#pragma once

inline constexpr int kWarmUpFrames = 3;

template <typename Draw>
void WarmUp(Draw&& draw) {
  for (int i = 0; i < kWarmUpFrames; ++i) draw();
}
