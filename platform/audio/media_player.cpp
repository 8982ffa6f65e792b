/*
 * Converts between milliseconds and clock parts, and fades a volume to silence while the caller
 * waits.
 */
#include "platform/audio/media_player.h"

#include <cstdint>

#include "platform/app/frame_timer.h"
#include "platform/audio/sound_mixer.h"
#include "platform/os/clock.h"

int MsToTime(std::int32_t ms, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
             std::int32_t* milliseconds) {
  if (ms < 0) return -1;
  *milliseconds = ms % 1000;
  *seconds = ms / 1000 % 60;
  *minutes = ms / 60000 % 60;
  *hours = ms / 3600000;
  return 0;
}

int TimeToMs(std::int32_t* ms, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
             std::int32_t milliseconds) {
  if (hours < 0 || minutes < 0 || seconds < 0 || milliseconds < 0) return -1;
  // Summed in 64 bits so the range check sees the true value: 600 hours are 2160000000 ms, above
  // INT32_MAX, and give -1.
  const std::int64_t total = std::int64_t{milliseconds} + std::int64_t{seconds} * 1000 +
                             std::int64_t{minutes} * 60000 + std::int64_t{hours} * 3600000;
  if (total > INT32_MAX) return -1;
  *ms = static_cast<std::int32_t>(total);
  return 0;
}

void FadeOut(std::int32_t volume, const std::function<void(std::int32_t)>& setVolume) {
  // From 0 this is 400 per millisecond; the division drops any remainder, which the final call
  // makes up.
  const std::int32_t step = (volume - kVolumeMin) / static_cast<std::int32_t>(kStopFadeMs);
  const CStopwatch stopwatch;
  // Elapsed time drives the volume, so a late wake-up skips steps instead of lengthening the fade.
  for (std::uint32_t t = stopwatch.Elapsed(); t < kStopFadeMs; t = stopwatch.Elapsed()) {
    setVolume(volume - step * static_cast<std::int32_t>(t));
    os::Sleep(1);
  }
  setVolume(kVolumeMin);
}
