// An effect and a stream played through the real outputs in real time: SDL's
// sound device (its dummy driver unless the run chose another) and the null
// output the game uses for "-nosound".
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/sound.h"
#include "platform/audio/stream_player.h"
#include "platform/audio/test_audio_fixture.h"
#include "platform/os/fake/wait_for.h"

using namespace test_sound;

namespace {

enum class Output { kSdl, kNoSound };

class SoundOutputTest : public ::testing::TestWithParam<Output> {
 protected:
  SoundOutputTest() {
    // The last argument, 0, keeps a value already in the environment, so a run can choose its own
    // driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (GetParam() == Output::kNoSound) {
      // The factory has to be in place before the test makes its first sound, which is what brings
      // up the device.
      SetSoundOutputFactory(
          [] { return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kRealTime); });
    } else {
      SetSoundOutputFactory(nullptr);
    }
  }
  ~SoundOutputTest() override {
    // Put back for the tests that follow. The sounds are locals of the test body and are gone by
    // now, so no client of the device may remain.
    SetSoundOutputFactory(nullptr);
    EXPECT_EQ(SoundDeviceClientCount(), 0);
  }

  std::string Write(const std::string& name, std::uint32_t ms) {
    // Widened to 64 bits so that ms * kRate cannot overflow before the division.
    const auto frames = static_cast<std::uint32_t>(std::uint64_t{ms} * kRate / 1000);
    EXPECT_TRUE(os::WriteFileAtomically(folder_.Program(name), Wav(MakePcmFormat(kRate, 2, 16), FrameIndexPcm(frames))));
    return folder_.Program(name);
  }

  os::ScopedTempFolder folder_;
};

}  // namespace

TEST_P(SoundOutputTest, AnEffectAndAStreamPlayToTheirEnds) {
  CSound effect;
  ASSERT_EQ(g_SoundDeviceResult, 0);
  // Asks the device which output it really has, so a factory that was ignored cannot pass
  // unnoticed.
  const bool isNull = dynamic_cast<os::NullAudioOutput*>(GetSoundDevice()->Mixer()->output()) != nullptr;
  EXPECT_EQ(isNull, GetParam() == Output::kNoSound);

  ASSERT_EQ(effect.Load(Write("effect.wav", 200)), 0);
  ASSERT_EQ(effect.Play(), 0);
  EXPECT_TRUE(os::WaitFor([&] { return !effect.IsPlaying(); }, 10000));

  CStreamSound stream;
  ASSERT_EQ(stream.Open(Write("stream.wav", 600)), 0);
  ASSERT_EQ(stream.Play(), 0);
  EXPECT_TRUE(os::WaitFor([&] { return !stream.IsPlaying(); }, 15000));
  // A stream that ran out reports its end as its position; it does not rewind to 0.
  EXPECT_EQ(stream.GetPosition(), stream.GetLength());
}

INSTANTIATE_TEST_SUITE_P(Outputs, SoundOutputTest, ::testing::Values(Output::kSdl, Output::kNoSound),
                         [](const auto& info) { return info.param == Output::kSdl ? "Sdl" : "NoSound"; });
