// The sound card through SDL2's audio callback: signed 16-bit frames, pulled
// on SDL's audio thread.
#include <SDL.h>

#include <cstdio>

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
    if (output->render_) {
      output->render_(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / frameBytes);
    } else {
      SDL_memset(stream, 0, static_cast<std::size_t>(length));
    }
  }

  SDL_AudioDeviceID device_ = 0;
  AudioLayout layout_;
  AudioRender render_;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput(const AudioLayout& wanted) {
  auto output = std::make_unique<SdlAudioOutput>();
  if (!output->Open(wanted)) return nullptr;
  return output;
}

}  // namespace os
