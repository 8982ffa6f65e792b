// The one interface through which the game starts, stops and positions
// anything audible or visible over time: streamed sounds, sound effects and
// movies. Results are 0 for success unless stated; 99 when the operation does
// not apply in the current state. Volumes are hundredths of a decibel
// (-10000 silent to 0), positions and lengths milliseconds.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

inline constexpr int kMediaNotNow = 99;

class CMediaPlayer {
 public:
  virtual ~CMediaPlayer() = default;
  virtual int Open(std::string_view name) = 0;
  virtual int Close() = 0;
  // From the start.
  virtual int Play() = 0;
  // After a pause.
  virtual int Resume() = 0;
  virtual int Stop() = 0;
  virtual int Pause() = 0;
  virtual bool IsPlaying() = 0;
  virtual bool IsLooping() = 0;
  virtual int SetLoop(bool loop) = 0;
  virtual std::int32_t GetPosition() = 0;
  virtual int Seek(std::int32_t ms) = 0;
  virtual std::int32_t GetLength() = 0;
  virtual int SetVolume(std::int32_t volume) = 0;
  virtual std::int32_t GetVolume() = 0;
};

// Media time: a millisecond count as hours, minutes, seconds and
// milliseconds. -1 when ms is negative.
int MsToTime(std::int32_t ms, std::int32_t* hours, std::int32_t* minutes, std::int32_t* seconds,
             std::int32_t* milliseconds);
// The count back; -1 when any part is negative or the count does not fit
// (nothing is stored then).
int TimeToMs(std::int32_t* ms, std::int32_t hours, std::int32_t minutes, std::int32_t seconds,
             std::int32_t milliseconds);

// The fade of a stopping sound: over 25 ms the volume falls in steps of a
// millisecond from `volume` towards silence, then is set to -10000.
inline constexpr std::uint32_t kStopFadeMs = 25;
void FadeOut(std::int32_t volume, const std::function<void(std::int32_t)>& setVolume);
