/*
 * Moves integer values tick by tick towards an end and holds them there. CTween steps from its
 * current value, so the range must be set before Reset loads the start, while LinearStepper works
 * out each value afresh from its counter.
 */
#include "platform/app/tween.h"

void CTween::Reset() {
  tickCounter = 0;
  finished = false;
  direction = 0;
  value = startAtCustom ? customStart : min;
}

void CTween::Tick() {
  std::int64_t move = step;
  if (step <= 0) {
    // With a step of -3 the counter passes 1 and 2 without a move; at 3 it restarts and the value
    // moves by one.
    if (step == 0 || ++tickCounter != -step) return;
    tickCounter = 0;
    move = 1;
  }
  // 64-bit, so that a large step cannot overflow past the end.
  if (direction == 0) {
    const std::int64_t next = value + move;
    finished = next >= max;
    value = finished ? max : static_cast<std::int32_t>(next);
  } else {
    const std::int64_t next = value - move;
    finished = next <= min;
    value = finished ? min : static_cast<std::int32_t>(next);
  }
}

void LinearStepper::Set(std::int32_t from, std::int32_t to, std::int32_t stepCount) {
  value = from;
  start = from;
  end = to;
  steps = stepCount;
  counter = 0;
}

std::int32_t LinearStepper::Step() {
  if (counter < steps) {
    ++counter;
    // Multiplying before dividing keeps rounding errors from adding up: 0 to 128 in 6 steps gives
    // 21, 42, 64, whereas adding 21 six times would stop at 126.
    value = static_cast<std::int32_t>(start + (static_cast<std::int64_t>(end) - start) * counter / steps);
  } else {
    value = end;
  }
  return value;
}
