// An effect and a piece of music requested through the sound requests and
// played in real time through SDL's sound device (its dummy driver unless the
// run chose another).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/sound_device.h"
#include "platform/audio/stream_player.h"
#include "platform/os/clock.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/fake/wait_for.h"
#include "shell/sound/sound_requests.h"
#include "shell/sound/test_voice_folder.h"

namespace {

// A real streamed player that remembers whether it was ever heard playing.
class ObservedStream final : public CMediaPlayer {
 public:
  explicit ObservedStream(bool& heard) : heard_(heard) {}
  int Open(std::string_view name) override { return sound_.Open(name); }
  int Close() override { return sound_.Close(); }
  int Play() override { return sound_.Play(); }
  int Resume() override { return sound_.Resume(); }
  int Stop() override { return sound_.Stop(); }
  int Pause() override { return sound_.Pause(); }
  bool IsPlaying() override {
    const bool playing = sound_.IsPlaying();
    heard_ = heard_ || playing;
    return playing;
  }
  bool IsLooping() override { return sound_.IsLooping(); }
  int SetLoop(bool loop) override { return sound_.SetLoop(loop); }
  std::int32_t GetPosition() override { return sound_.GetPosition(); }
  int Seek(std::int32_t ms) override { return sound_.Seek(ms); }
  std::int32_t GetLength() override { return sound_.GetLength(); }
  int SetVolume(std::int32_t volume) override { return sound_.SetVolume(volume); }
  std::int32_t GetVolume() override { return sound_.GetVolume(); }

 private:
  CStreamSound sound_;
  bool& heard_;
};

}  // namespace

TEST(SoundRequestsOnSdl, AnEffectAndAPieceOfMusicPlayToTheirEnds) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SetSoundOutputFactory(nullptr);
  bool heard = false;
  struct ForgetFactory {  // the factory captures `heard`: never leave it behind
    ~ForgetFactory() {
      CloseSound();
      SetStreamPlayerFactory(nullptr);
    }
  } forgetFactory;
  SetStreamPlayerFactory([&heard] { return std::make_unique<ObservedStream>(heard); });
  os::ScopedTempFolder folder;
  const std::string voices = folder.Program("voices");
  test_voice::WriteVoiceFolder(voices, 150, {}, {{"m_win.wav", test_voice::ConstantWav(400)}});

  ASSERT_TRUE(OpenSound(voices));
  ASSERT_EQ(g_SoundDeviceResult, 0);
  EXPECT_EQ(dynamic_cast<os::NullAudioOutput*>(GetSoundDevice()->Mixer()->output()), nullptr);

  const std::uint32_t effect = EffectRequest(1);
  ASSERT_NE(PlaySound(effect), 0u);
  EXPECT_FALSE(IsSoundDone(effect));
  EXPECT_TRUE(os::WaitFor([&] { return IsSoundDone(effect); }, 10000));

  const std::uint32_t music = StreamRequest(9);  // "m_win.wav", does not loop
  ASSERT_NE(PlaySound(music, 15), 0u);
  const std::uint32_t started = os::TickCount();
  EXPECT_TRUE(os::WaitFor(
      [&] {
        UpdateSound();
        return IsSoundDone(music);
      },
      15000));
  EXPECT_TRUE(heard);
  EXPECT_GE(os::TickCount() - started, 250u);  // it played, not failed at once

  CloseSound();
  SetStreamPlayerFactory(nullptr);
  EXPECT_EQ(SoundDeviceClientCount(), 0);
}
