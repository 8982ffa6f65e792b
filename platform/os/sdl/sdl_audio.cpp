// The sound card through SDL2's audio callback: signed 16-bit frames, pulled
// on SDL's audio thread.
//
// For the click-to-sound benchmark (bench/click_to_sound.sh): with
// ZANTRI_REPORT_SOUND_ONSET set, every block handed to the device that starts
// a sound after silence is reported on standard error with the wall time it
// was handed over (ms since the epoch) and the frame in it where the sound
// begins.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/os/audio_output.h"

namespace os {
namespace {

class SdlAudioOutput final : public AudioOutput {
 public:
  ~SdlAudioOutput() override {
    Stop();
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Open(const AudioLayout& wanted) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "sound: %s\n", SDL_GetError());
      return false;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(wanted.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(wanted.channels);
    want.samples = wanted.blockFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The rate and the buffer size may change; the sample type and a channel
    // count the mixer can fill may not.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device_ == 0) {
      std::fprintf(stderr, "sound: %s\n", SDL_GetError());
      return false;
    }
    layout_.rate = static_cast<std::uint32_t>(have.freq);
    layout_.channels = have.channels;
    layout_.blockFrames = have.samples;
    reportOnsets_ = std::getenv("ZANTRI_REPORT_SOUND_ONSET") != nullptr;
    return true;
  }

  bool Start(AudioRender render) override {
    Stop();
    if (!render) return false;
    SDL_LockAudioDevice(device_);
    render_ = std::move(render);
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Stop() override {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);
    SDL_LockAudioDevice(device_);  // waits for a running callback
    render_ = nullptr;
    SDL_UnlockAudioDevice(device_);
  }

  AudioLayout Layout() const override { return layout_; }

 private:
  static void Callback(void* self, Uint8* stream, int length) {
    auto* output = static_cast<SdlAudioOutput*>(self);
    const std::size_t frameBytes = sizeof(std::int16_t) * output->layout_.channels;
    const std::size_t frames = static_cast<std::size_t>(length) / frameBytes;
    if (output->render_) {
      output->render_(reinterpret_cast<std::int16_t*>(stream), frames);
    } else {
      SDL_memset(stream, 0, static_cast<std::size_t>(length));
    }
    if (output->reportOnsets_) output->ReportOnset(reinterpret_cast<const std::int16_t*>(stream), frames);
  }

  void ReportOnset(const std::int16_t* samples, std::size_t frames) {
    const std::size_t count = frames * layout_.channels;
    std::size_t first = 0;
    while (first < count && samples[first] == 0) ++first;
    const bool silent = first == count;
    if (!silent && lastBlockSilent_) {
      const double now =
          std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
      std::fprintf(stderr, "sound onset at %.3f ms, frame %zu of a %zu-frame block at %u Hz\n", now,
                   first / layout_.channels, frames, static_cast<unsigned>(layout_.rate));
    }
    lastBlockSilent_ = silent;
  }

  SDL_AudioDeviceID device_ = 0;
  AudioLayout layout_;
  AudioRender render_;
  bool reportOnsets_ = false;
  bool lastBlockSilent_ = true;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const AudioLayout& wanted) {
  auto output = std::make_unique<SdlAudioOutput>();
  if (!output->Open(wanted)) return nullptr;
  return output;
}

}  // namespace os
