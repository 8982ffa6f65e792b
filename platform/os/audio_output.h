// Where the software sound mixer's output goes: the sound card through SDL's
// audio callback, or a null output that throws the samples away.
//
// An output pulls its samples: it calls the render function with a block of
// interleaved signed 16-bit frames to fill, from its own thread (SDL, and the
// null output running in real time) or from the caller of NullAudioOutput::Pump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace os {

struct AudioLayout {
  std::uint32_t rate = 44100;     // frames per second
  std::uint16_t channels = 2;     // 1 or 2
  // Frames the device asks for at a time. A sound asked for waits for the
  // next block, and a sound card holds a block or two before it plays them:
  // 512 frames (11.6 ms at 44.1 kHz) keep a click's sound well within 50 ms.
  std::uint16_t blockFrames = 512;
};

// Fills `frames` frames (frames * channels samples) at `out`.
using AudioRender = std::function<void(std::int16_t* out, std::size_t frames)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Starts pulling samples from `render`; false when the output cannot start.
  virtual bool Start(AudioRender render) = 0;
  // Stops pulling; when it returns, `render` is no longer running or called.
  virtual void Stop() = 0;
  // The format the render function must fill.
  virtual AudioLayout Layout() const = 0;
};

// The default sound device through SDL (honours SDL_AUDIODRIVER); null when
// the host has no usable sound device. The layout it got may differ from the one
// asked for.
std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const AudioLayout& wanted);

// An output without a device. In real time it renders as many frames as the
// process clock (clock.h) says have passed, on a thread of its own; by hand it
// renders only when Pump is called, on the caller's thread.
class NullAudioOutput final : public AudioOutput {
 public:
  enum class Pace { kRealTime, kByHand };
  explicit NullAudioOutput(Pace pace, const AudioLayout& layout = AudioLayout{});
  ~NullAudioOutput() override;
  NullAudioOutput(const NullAudioOutput&) = delete;
  NullAudioOutput& operator=(const NullAudioOutput&) = delete;

  bool Start(AudioRender render) override;
  void Stop() override;
  AudioLayout Layout() const override { return layout_; }

  // By hand: renders `frames` frames now and returns them (frames * channels
  // samples); nothing when the output is not started.
  std::vector<std::int16_t> Pump(std::size_t frames);

 private:
  struct RealTime;
  void RunRealTime();

  const Pace pace_;
  const AudioLayout layout_;
  AudioRender render_;
  std::unique_ptr<RealTime> realTime_;
};

}  // namespace os
