/*
 * Tests sounds and sound banks on a virtual clock and an output pumped by hand, with small files
 * written to a temporary folder. Time passes for a sound only when a test advances the clock and
 * pumps the same span, or when a call such as a fading stop waits on that clock. The sounds share
 * one device, which lets a second load of a file reuse the first and lets lost buffers be reloaded
 * together. Every test must end with no live sound left.
 */
#include "platform/audio/sound.h"

#include <gtest/gtest.h>

#include "platform/audio/sound_device.h"
#include "platform/audio/test_audio_fixture.h"
#include "platform/os/window.h"

using namespace test_sound;

namespace {

// The default readers, counting how many were made.
class CountingFactory final : public CAudioReaderFactory {
 public:
  AudioReaderPtr CreateReader(std::string_view name) override {
    ++made;
    // The qualified call makes the real reader, so decoding works as usual and is merely counted.
    return CAudioReaderFactory::CreateReader(name);
  }
  int made = 0;
};

class SoundTest : public VirtualAudioTest {
 protected:
  // Runs after the test body's locals are destroyed, so a count above 0 means that a sound
  // outlived its owner.
  ~SoundTest() override { EXPECT_EQ(LiveSoundCount(), 0u); }

  // Whether the last `ms` of output held anything but silence.
  bool Audible(std::uint32_t ms) {
    const auto frames = static_cast<std::size_t>(std::uint64_t{ms} * kRate / 1000);
    // Clock and output move by the same span to stay in step. The whole span is pumped before the
    // search, so finding a sound early does not shorten the time passed; some tests call this only
    // to let time pass.
    clock_.Advance(ms);
    for (std::int16_t sample : output_->Pump(frames)) {
      if (sample != 0) return true;
    }
    return false;
  }

  // A tone of 8-bit mono samples far from the silent 128.
  std::string WriteTone(const std::string& name, std::uint32_t bytes) {
    // One byte is one frame at 11025 Hz, so 11025 bytes last exactly 1000 ms.
    return WriteFile(name, Wav(MakePcmFormat(11025, 1, 8), Bytes(bytes, 250)));
  }
};

}  // namespace

TEST_F(SoundTest, TheSameFileIsDecodedOnceAndDuplicated) {
  const std::string path = WriteTone("tone.wav", 11025);
  CLinkedPtr<CAudioReaderFactory> factory(new CountingFactory);
  // A borrowed pointer for reading the count; the linked pointers keep the factory alive.
  auto* counter = static_cast<CountingFactory*>(factory.Get());
  auto first = std::make_unique<CSound>();
  CSound second;
  first->SetReaderFactory(factory);
  second.SetReaderFactory(factory);
  ASSERT_EQ(first->Load(path), 0);
  ASSERT_EQ(second.Load(path), 0);
  // The second load was served from the first sound's samples, without another reader.
  EXPECT_EQ(counter->made, 1);
  EXPECT_EQ(first->GetLength(), 1000);
  EXPECT_EQ(second.GetLength(), 1000);
  // Destroying the first sound must not take the shared samples away from the second, which is
  // only now played.
  first.reset();
  ASSERT_EQ(second.Play(), 0);
  EXPECT_TRUE(Audible(100));
  EXPECT_TRUE(second.IsPlaying());
}

TEST_F(SoundTest, AnEmptyNameUnloadsAndAMissingFileFails) {
  CSound sound;
  ASSERT_EQ(sound.Load(WriteTone("tone.wav", 1000)), 0);
  EXPECT_EQ(sound.Load(""), 0);
  EXPECT_EQ(sound.Buffer(), nullptr);
  EXPECT_EQ(sound.GetName(), "");
  EXPECT_EQ(sound.Load(folder_.Program("missing.wav")), 1);
  EXPECT_EQ(sound.Buffer(), nullptr);
  // A small file claiming hundreds of megabytes of sound is no sound at all.
  EXPECT_EQ(sound.Load(WriteFile("one-byte-frames.wav", MpegWav(1, Bytes(58000, 0)))), 1);
  EXPECT_EQ(sound.Buffer(), nullptr);
  // Without a buffer each call answers its own failure code: 1 from Play, -1 from the position
  // calls.
  EXPECT_EQ(sound.Play(), 1);
  EXPECT_EQ(sound.GetPosition(), -1);
  EXPECT_EQ(sound.Seek(0), -1);
}

TEST_F(SoundTest, EveryPauseNeedsItsResume) {
  CSound sound;
  ASSERT_EQ(sound.Load(WriteTone("tone.wav", 11025)), 0);
  // Pausing a stopped sound changes nothing.
  EXPECT_EQ(sound.Pause(), 0);
  EXPECT_EQ(sound.Resume(), 0);
  EXPECT_FALSE(sound.IsPlaying());

  ASSERT_EQ(sound.Play(), 0);
  Audible(300);
  EXPECT_EQ(sound.Pause(), 0);
  // Pauses are counted: after two, the first Resume below leaves the sound silent and only the
  // second starts it.
  EXPECT_EQ(sound.Pause(), 0);
  const std::int32_t stoppedAt = sound.GetPosition();
  // 300 ms is 3307.5 frames at 11025 Hz, so a position kept in frames cannot match it exactly.
  EXPECT_NEAR(stoppedAt, 300, 2);
  EXPECT_EQ(sound.Resume(), 0);
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(sound.Resume(), 0);
  EXPECT_TRUE(sound.IsPlaying());
  EXPECT_EQ(sound.GetPosition(), stoppedAt);
}

TEST_F(SoundTest, StopFadesAndRewinds) {
  CSound sound;
  ASSERT_EQ(sound.Load(WriteTone("tone.wav", 11025)), 0);
  // A volume other than the default, so that the last check can tell a restored volume from one
  // reset to 0.
  ASSERT_EQ(sound.SetVolume(-300), 0);
  ASSERT_EQ(sound.Play(), 0);
  Audible(200);
  const std::uint32_t before = clock_.NowMs();
  EXPECT_EQ(sound.Stop(), 0);
  // The clock is virtual and nothing else moves it here, so the difference is exactly the time
  // Stop spent on its fade.
  EXPECT_EQ(clock_.NowMs() - before, kStopFadeMs);
  EXPECT_FALSE(sound.IsPlaying());
  EXPECT_EQ(sound.GetPosition(), 0);
  EXPECT_EQ(sound.GetVolume(), -300);
}

TEST_F(SoundTest, FrequencyLimits) {
  CSound sound;
  EXPECT_EQ(sound.SetFrequency(22050), 1);
  EXPECT_EQ(sound.GetFrequency(), -1);
  ASSERT_EQ(sound.Load(WriteTone("tone.wav", 100)), 0);
  struct Case {
    std::uint32_t hz;
    int result;
  };
  // The order matters: 0 comes last so that the check after the loop finds the file's own rate and
  // not 100000.
  for (const Case& c : {Case{99, 2}, Case{100001, 2}, Case{100, 0}, Case{100000, 0}, Case{0, 0}}) {
    EXPECT_EQ(sound.SetFrequency(c.hz), c.result) << c.hz;
  }
  EXPECT_EQ(sound.GetFrequency(), 11025);  // 0 restored the file's rate
}

TEST_F(SoundTest, SeekBeyondTwentyFourSecondsOfCdSound) {
  CSound sound;
  ASSERT_EQ(sound.Load(WriteStereoWav("long.wav", 30000)), 0);
  EXPECT_EQ(sound.GetLength(), 30000);
  // CD sound takes 176400 bytes a second. 25000 * 176400 is 4,410,000,000, more than 32 bits hold,
  // so a conversion that multiplies first needs 64 bits.
  EXPECT_EQ(sound.Seek(25000), 0);
  EXPECT_EQ(sound.GetPosition(), 25000);
  // The length itself is already past the last position, so it is refused.
  EXPECT_NE(sound.Seek(30000), 0);
  EXPECT_NE(sound.Seek(-1), 0);
}

TEST_F(SoundTest, LostBuffersAreReloadedWhenTheApplicationIsActivated) {
  const std::string path = WriteTone("tone.wav", 11025);
  CSound sound;
  CSound other;
  ASSERT_EQ(sound.Load(path), 0);
  ASSERT_EQ(other.Load(WriteTone("other.wav", 500)), 0);
  CDSoundDevice* device = GetSoundDevice();
  device->Mixer()->LoseAllBuffers();
  // Playing a lost buffer reloads it instead.
  EXPECT_EQ(other.Play(), 0);
  EXPECT_FALSE(other.IsPlaying());
  EXPECT_EQ(other.Buffer()->GetStatus() & kStatusBufferLost, 0u);
  // The reload was for the played sound alone; the other one is still lost.
  EXPECT_NE(sound.Buffer()->GetStatus() & kStatusBufferLost, 0u);
  // A sound of the same file reloads the lost one before duplicating it.
  CSound copy;
  // The mixer refuses to duplicate a lost buffer, so the reload has to come first.
  ASSERT_EQ(copy.Load(path), 0);
  EXPECT_EQ(sound.Buffer()->GetStatus() & kStatusBufferLost, 0u);

  device->Mixer()->LoseAllBuffers();
  // A first parameter of 0 means the application is being deactivated, and the buffers stay lost;
  // the message with 1 below reloads them all.
  EXPECT_EQ(device->OnWindowMessage(nullptr, os::kMsgActivateApp, 0, 0), 0);
  EXPECT_NE(sound.Buffer()->GetStatus() & kStatusBufferLost, 0u);
  device->OnWindowMessage(nullptr, os::kMsgActivateApp, 1, 0);
  for (CSound* s : {&sound, &other, &copy}) {
    EXPECT_EQ(s->Buffer()->GetStatus() & kStatusBufferLost, 0u);
  }
  ASSERT_EQ(sound.Play(), 0);
  EXPECT_TRUE(Audible(50));
}

TEST_F(SoundTest, ClosingTheDeviceUnloadsEverySound) {
  CSound sound;
  ASSERT_EQ(sound.Load(WriteTone("tone.wav", 500)), 0);
  // The sound object outlives the device's buffers, so closing must clear its pointer to them.
  GetSoundDevice()->Close();
  EXPECT_EQ(sound.Buffer(), nullptr);
  EXPECT_EQ(sound.Load(WriteTone("tone.wav", 500)), 1);  // no mixer now
}

TEST_F(SoundTest, BankSlotsComeFromALayoutScript) {
  const std::string tone = WriteTone("tone.wav", 1000);
  // The comment line takes no slot, while the missing file does: the tones are slots 0 and 2.
  const std::string script = "// effects\r\n" + tone + "\r\n" + folder_.Program("missing.wav") + "\r\n" + tone + "\r\n";
  const std::string list = WriteFile("effects.txt", Bytes(script.begin(), script.end()));
  CSoundBank bank;
  ASSERT_EQ(bank.Load(list), kTableOk);
  ASSERT_EQ(bank.GetCount(), 3);
  CSound* first = bank.GetSound(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->Buffer(), nullptr);
  // The slot exists and is counted, but a file that cannot be loaded answers null.
  EXPECT_EQ(bank.GetSound(1), nullptr);
  CSound* third = bank.GetSound(2);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->GetLength(), first->GetLength());
  EXPECT_EQ(bank.GetSound(3), nullptr);
  EXPECT_EQ(bank.GetSound(-1), nullptr);
  // Slot 1 counts as well, although it answered null.
  EXPECT_EQ(LiveSoundCount(), 3u);
  // Ends the bank's sounds, so first and third must not be used from here on. Asking for slot 0
  // again below loads it anew.
  bank.UnloadByLevel(kAllLevels);
  EXPECT_EQ(LiveSoundCount(), 0u);
  EXPECT_EQ(bank.GetSound(0)->GetName(), tone);
}

TEST(MediaTime, SplitsAndJoinsMilliseconds) {
  std::int32_t h = 0, m = 0, s = 0, ms = 0;
  // 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4 = 3723004.
  ASSERT_EQ(MsToTime(3723004, &h, &m, &s, &ms), 0);
  EXPECT_EQ(std::vector<std::int32_t>({h, m, s, ms}), std::vector<std::int32_t>({1, 2, 3, 4}));
  std::int32_t back = 0;
  ASSERT_EQ(TimeToMs(&back, h, m, s, ms), 0);
  EXPECT_EQ(back, 3723004);
  EXPECT_EQ(MsToTime(-1, &h, &m, &s, &ms), -1);
  EXPECT_EQ(TimeToMs(&back, 0, -1, 0, 0), -1);
  // 600 hours are 2,160,000,000 ms, above the signed limit of 2,147,483,647. A refused call leaves
  // the earlier result in place, as the next check shows.
  EXPECT_EQ(TimeToMs(&back, 600, 0, 0, 0), -1);  // beyond 32 bits
  EXPECT_EQ(back, 3723004);
}
