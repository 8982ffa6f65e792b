// Integer counters for transitions, fades and gliding movements.
#pragma once

#include <cstdint>

// Counts from min to max (or back, direction 1) by `step` a tick; a step of
// -n moves by one every n ticks, a step of 0 never moves.
class CTween {
 public:
  CTween() { Reset(); }
  virtual ~CTween() = default;

  void SetRange(std::int32_t from, std::int32_t to, std::int32_t stepBy) {
    min = from;
    max = to;
    step = stepBy;
  }
  void Reset();
  void Tick();

  std::int32_t value = 0;
  std::int32_t min = 0;
  std::int32_t max = 0x7FFFFFFF;
  std::int32_t step = 1;
  std::int32_t tickCounter = 0;
  bool finished = false;
  std::uint8_t direction = 0;  // 0 counts up towards max, 1 down towards min
  bool startAtCustom = false;
  std::int32_t customStart = 0;
};

// Steps from start to end in `steps` equal parts, then stays at end.
struct LinearStepper {
  std::int32_t value = 0;
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int32_t steps = 0;
  std::int32_t counter = 0;

  void Reset() { *this = LinearStepper{}; }
  void Set(std::int32_t from, std::int32_t to, std::int32_t stepCount);
  std::int32_t Step();
};
