/*
 * Tests the streaming player and the sound built on it, mostly without real time or threads. A
 * player subclass runs the worker inside Play and turns each of its waits into virtual playback,
 * so when Play returns the whole pass is over and its waits can be examined. Stub readers supply
 * data that ends too soon, and a recording player captures the volumes of a fade. The last test
 * uses a real worker against a null output paced in real time.
 */
#include "platform/audio/stream_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/audio/test_audio_fixture.h"
#include "platform/os/fake/wait_for.h"

using namespace test_sound;

namespace {

constexpr std::uint32_t kBufferBytes = 4 * kBytesPerSecond;  // 705600
// 705600 / 8 * 7, which is 3.5 seconds of sound.
constexpr std::uint32_t kPrimeBytes = 617400;
constexpr std::uint32_t kHalfSecond = kBytesPerSecond / 2;  // 88200

// The worker runs on the test's thread: each of its waits plays that much
// virtual sound, until the player has played `playForMs`; then it is asked to
// stop, which ends the wait it is in.
class VirtualStreamPlayer final : public CStreamPlayer {
 public:
  // Taken on entry to a wait, before its sound is played: the virtual time so far and the bytes
  // written by then.
  struct Wait {
    std::uint32_t playedMs;
    std::uint32_t written;
  };

  // Runs the worker to its end before returning. The start event is set during that run and stays
  // set, so the wait in Play returns at once.
  int Start() override {
    playedMs = 0;
    return RunInPlace();
  }
  // With playForMs at 0 the first wait plays nothing and asks for the stop, which leaves just the
  // primed buffer to look at.
  int WaitStop(std::uint32_t ms) override {
    waits.push_back({playedMs, TotalWritten()});
    if (!KeepRunning()) return 1;
    // The inner min keeps the subtraction from going below zero. With playForMs 5000 and 4800
    // already played, a 500 ms wait plays only 200.
    const std::uint32_t step = std::min(ms, playForMs - std::min(playForMs, playedMs));
    advance(step);
    playedMs += step;
    if (playedMs >= playForMs) {
      RequestStop();
      return 1;
    }
    return 0;
  }
  // The frame index of the first frame of the buffer.
  std::uint32_t FirstFrame() const {
    // Reads the four bytes at offset 0, one 16-bit stereo frame. Refills come round and overwrite
    // that spot in a longer pass, so the tests that call this set playForMs to 0 first or leave it
    // there.
    std::uint8_t* region = nullptr;
    std::uint32_t length = 0;
    CMixBuffer& buffer = *StreamBuffer()->Buffer();
    EXPECT_EQ(buffer.Lock(0, 4, &region, &length), SoundResult::kOk);
    const std::uint32_t frame = FrameIndexAt(region);
    buffer.Unlock(region, 0);
    return frame;
  }

  // Must be set before Play: calling an empty std::function throws. MakePlayer connects it to the
  // fixture's virtual audio.
  std::function<void(std::uint32_t)> advance;
  std::uint32_t playForMs = 0;
  std::uint32_t playedMs = 0;
  std::vector<Wait> waits;
};

// A 44.1 kHz stereo reader that claims `claimedBytes` but delivers only
// `deliveredBytes` (then nothing, looping or not).
class ShortReader final : public CAudioReader {
 public:
  ShortReader(std::uint32_t claimed, std::uint32_t delivered) : claimed_(claimed), delivered_(delivered) {}
  bool Open(std::string_view) override { return true; }
  std::uint32_t Read(void* destination, std::uint32_t count) override {
    // The inner min covers a Seek beyond the delivered data, which would otherwise wrap the
    // remainder. With 352800 delivered and 300000 already read, a request for 100000 returns
    // 52800.
    const std::uint32_t n = std::min(count, delivered_ - std::min(delivered_, at_));
    std::memset(destination, 0, n);
    at_ += n;
    return n;
  }
  // The length follows the claimed size, so the player expects more sound than Read will give.
  std::int32_t GetLengthMs() override { return BytesToMs(claimed_); }
  std::int32_t GetPositionMs() override { return 0; }
  bool Seek(std::uint32_t position) override {
    at_ = position;
    return true;
  }
  bool SetLoop(bool) override { return true; }
  const WAVEFORMATEX* GetFormat() override { return &format_; }
  std::uint32_t GetTotalBytes() override { return claimed_; }
  std::uint32_t BytesForSeconds(std::uint32_t s) override { return kBytesPerSecond * s; }
  // Part seconds are dropped before multiplying: 2500 ms gives 2 * 176400 = 352800 bytes.
  std::uint32_t MsToBytes(std::int32_t ms) override { return static_cast<std::uint32_t>(ms / 1000) * kBytesPerSecond; }
  // The ull factor makes the product 64 bits wide; in 32 bits it would overflow above 4294967
  // bytes.
  std::int32_t BytesToMs(std::uint32_t b) override { return static_cast<std::int32_t>(b * 1000ull / kBytesPerSecond); }

 private:
  alignas(4) WAVEFORMATEX format_ = MakePcmFormat(kRate, 2, 16);
  std::uint32_t claimed_;
  std::uint32_t delivered_;
  std::uint32_t at_ = 0;
};

// Ignores the name, so a test can open a stream with no file on disk. Each call makes a fresh
// reader, which matters because Play opens the stream a second time.
class ShortReaderFactory final : public CAudioReaderFactory {
 public:
  ShortReaderFactory(std::uint32_t claimed, std::uint32_t delivered) : claimed_(claimed), delivered_(delivered) {}
  AudioReaderPtr CreateReader(std::string_view) override { return AudioReaderPtr(new ShortReader(claimed_, delivered_)); }

 private:
  std::uint32_t claimed_;
  std::uint32_t delivered_;
};

class StreamPlayerTest : public VirtualAudioTest {
 protected:
  std::unique_ptr<VirtualStreamPlayer> MakePlayer() {
    auto player = std::make_unique<VirtualStreamPlayer>();
    // The callback holds a pointer to the fixture, so a player must not be run after its fixture
    // is gone.
    player->advance = [this](std::uint32_t ms) { AdvanceAudio(ms); };
    return player;
  }
};

}  // namespace

TEST_F(StreamPlayerTest, PlayPrimesSevenEighthsOfAFourSecondBuffer) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->Open(WriteStereoWav("ten.wav", 10000), false));
  // playForMs is still 0, so the pass ends at its first wait and the count below is the prime
  // alone, with no refill in it.
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(player->StreamBuffer()->GetSize(), kBufferBytes);
  EXPECT_EQ(player->TotalWritten(), kPrimeBytes);
  EXPECT_EQ(player->FirstFrame(), 0u);
  EXPECT_EQ(player->GetLength(), 10000);
}

TEST_F(StreamPlayerTest, RefillsWriteAtLeastHalfASecondAndKeepTheBufferFull) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->Open(WriteStereoWav("ten.wav", 10000), false));
  player->playForMs = 5000;
  ASSERT_TRUE(player->Play());
  int refills = 0;
  // Compares neighbouring waits: a rise in the byte count between them means a refill took place.
  for (std::size_t i = 1; i < player->waits.size(); ++i) {
    const auto& [playedMs, written] = player->waits[i];
    const std::uint32_t step = written - player->waits[i - 1].written;
    if (step != 0) {
      ++refills;
      // A write never wraps: the part beyond the buffer's end waits.
      if (written % kBufferBytes != 0) {
        EXPECT_GE(step, kHalfSecond) << "at " << playedMs << " ms";
      }
      EXPECT_EQ(step % 4, 0u);
    }
    const std::uint64_t played = std::uint64_t{playedMs} * kBytesPerSecond / 1000;
    const std::uint64_t queued = written - played;
    // The prime holds 617400 bytes, and half a second of playing takes it to 529200, exactly three
    // seconds. A tenth of a second is allowed below that for timing.
    EXPECT_GE(queued, 3 * kBytesPerSecond - kBytesPerSecond / 10) << "at " << playedMs << " ms";
    EXPECT_LE(queued, kBufferBytes) << "at " << playedMs << " ms";
  }
  // Five seconds hold ten half-second steps; eight leaves some slack.
  EXPECT_GE(refills, 8);
  EXPECT_NEAR(player->GetPosition(), 5000, 30);
  EXPECT_FALSE(player->EndedEarly());
}

TEST_F(StreamPlayerTest, AStreamThatDoesNotLoopStopsAtItsEnd) {
  // The 6 s file needs refills, while the 1 s file fits wholly in the prime, so its first refill
  // already finds no data.
  for (std::uint32_t lengthMs : {6000u, 1000u}) {
    SCOPED_TRACE(lengthMs);
    auto player = MakePlayer();
    ASSERT_TRUE(player->Open(WriteStereoWav("a.wav", lengthMs), false));
    // Far longer than either file, so it must be the end of the data that stops the pass.
    player->playForMs = 60000;
    ASSERT_TRUE(player->Play());
    EXPECT_TRUE(player->IsFinished());
    EXPECT_LE(player->playedMs, lengthMs);
    // The worker may stop up to 100 ms before the last byte is played, but no earlier.
    EXPECT_GE(player->playedMs + CStreamPlayer::kStopWindowMs, lengthMs);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_FALSE(player->EndedEarly());
    EXPECT_EQ(player->StreamBuffer()->Buffer()->GetStatus() & kStatusPlaying, 0u);
  }
}

TEST_F(StreamPlayerTest, ALoopingStreamNeverEnds) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->Open(WriteStereoWav("loop.wav", 1500), true));
  player->playForMs = 7000;
  ASSERT_TRUE(player->Play());
  EXPECT_GE(player->playedMs, 7000u);  // stopped by the test, not by the data
  EXPECT_FALSE(player->EndedEarly());
  // 7000 ms is four full rounds of 1500 plus 1000, so the position is expected near 1000.
  EXPECT_NEAR(player->GetPosition(), 7000 % 1500, 30);
}

// The worker wakes when there is something to do: once half a second has
// played and can be refilled, and as a stream that does not loop nears the
// end of its data; it does not wake to find the buffer still full (a look
// every 20 ms woke it 50 times a second).
TEST_F(StreamPlayerTest, TheWorkerWakesOnlyWhenThereIsSomethingToDo) {
  struct Case {
    const char* what;
    bool loop;
    std::uint32_t lengthMs;
    std::uint32_t playForMs;
  };
  const Case cases[] = {
      {"a looping stream played for 10 s", true, 1500, 10000},
      {"a 6 s stream played to its end", false, 6000, 60000},
      {"a 1 s stream played to its end", false, 1000, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto player = MakePlayer();
    ASSERT_TRUE(player->Open(WriteStereoWav("a.wav", c.lengthMs), c.loop));
    player->playForMs = c.playForMs;
    ASSERT_TRUE(player->Play());
    // Two looks a second to refill, and a few more at the end.
    EXPECT_LE(player->waits.size(), player->playedMs / 500 + 3) << "played " << player->playedMs << " ms";
    // The wait that playForMs cuts short is the last one recorded, so its shorter sleep is not
    // measured here.
    for (std::size_t i = 1; i < player->waits.size(); ++i) {
      const std::uint32_t slept = player->waits[i].playedMs - player->waits[i - 1].playedMs;
      EXPECT_GE(slept, CStreamPlayer::kPassWaitMs) << "look " << i;
    }
  }
}

TEST_F(StreamPlayerTest, DataEndingBeforeTheLengthStopsAtTheDataAndIsReported) {
  struct Case {
    bool loop;
    std::uint32_t delivered;
  };
  // The reader claims six seconds in each case. The first ends at two seconds, the second fails to
  // supply a loop after one, and the third gives nothing, which takes the worker's path for an
  // empty prime.
  for (const Case& c : {Case{false, 2 * kBytesPerSecond}, Case{true, kBytesPerSecond}, Case{false, 0}}) {
    SCOPED_TRACE(testing::Message() << c.loop << " " << c.delivered);
    auto player = MakePlayer();
    // Set before Open, because the player asks its factory for a reader both there and again in
    // Play.
    player->SetReaderFactory(CLinkedPtr<CAudioReaderFactory>(new ShortReaderFactory(6 * kBytesPerSecond, c.delivered)));
    ASSERT_TRUE(player->Open("short.wav", c.loop));
    player->playForMs = 60000;
    ASSERT_TRUE(player->Play());
    // 2000, 1000 and 0 ms for the three cases.
    const std::uint32_t endMs = c.delivered * 1000ull / kBytesPerSecond;
    EXPECT_LE(player->playedMs, endMs + 20);
    EXPECT_GE(player->playedMs + CStreamPlayer::kStopWindowMs, endMs);
    EXPECT_TRUE(player->EndedEarly());
    EXPECT_FALSE(player->IsPlaying());
  }
}

TEST_F(StreamPlayerTest, PlayStartsAtTheStartPositionsWholeSecond) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->Open(WriteStereoWav("ten.wav", 10000), false));
  player->SetStartPosition(2500);
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(player->FirstFrame(), 2 * kRate);
  // The position is counted from the byte the reader really started at, so it reads 2000 and not
  // the 2500 asked for.
  EXPECT_EQ(player->GetPosition(), 2000);
}

TEST_F(StreamPlayerTest, FrequencyAndVolumeNeedABuffer) {
  auto player = MakePlayer();
  EXPECT_EQ(player->SetFrequency(22050), 1);
  EXPECT_EQ(player->GetFrequency(), -1);
  EXPECT_EQ(player->SetVolume(-500), 1);
  // With no buffer this is the player's stored value; after Play the same call asks the buffer,
  // which shows that the value was carried over.
  EXPECT_EQ(player->GetVolume(), -500);  // kept for the next buffer
  ASSERT_TRUE(player->Open(WriteStereoWav("ten.wav", 10000), false));
  ASSERT_TRUE(player->Play());
  EXPECT_EQ(player->GetVolume(), -500);
  // Streaming buffers are made without frequency control.
  for (std::uint32_t hz : {99u, 100001u, 0u, 100u, 22050u}) EXPECT_EQ(player->SetFrequency(hz), 2) << hz;
  EXPECT_EQ(player->GetFrequency(), -2);
  EXPECT_EQ(player->SetVolume(-200), 0);
}

TEST_F(StreamPlayerTest, OpenFailsForAMissingFileOrName) {
  auto player = MakePlayer();
  // A missing file and an empty name fail at different points in OpenReader, but Open returns
  // false for both.
  EXPECT_FALSE(player->Open(folder_.Program("missing.wav"), false));
  EXPECT_FALSE(player->Open("", false));
  EXPECT_FALSE(player->Play());
  // Stop reports whether the player was open, so false here means there was nothing to stop.
  EXPECT_FALSE(player->Stop());
  EXPECT_EQ(player->GetLength(), 0);
  EXPECT_EQ(player->GetFormat(), nullptr);
}

// ---- Stream sound ------------------------------------------------------------------

class StreamSoundTest : public StreamPlayerTest {
 protected:
  StreamSoundTest() {
    auto player = MakePlayer();
    // Kept as a plain pointer before ownership moves into the sound, so tests can steer the
    // virtual playback underneath it.
    player_ = player.get();
    sound_ = std::make_unique<CStreamSound>(std::move(player));
  }
  ~StreamSoundTest() override { sound_.reset(); }

  VirtualStreamPlayer* player_;
  std::unique_ptr<CStreamSound> sound_;
};

TEST_F(StreamSoundTest, PauseThenResumeContinuesFromThePausedWholeSecond) {
  ASSERT_EQ(sound_->Open(WriteStereoWav("ten.wav", 10000)), 0);
  player_->playForMs = 2500;
  ASSERT_EQ(sound_->Play(), 0);
  // The pass has already ended inside Play, yet the sound still counts as playing: its flag
  // changes only through its own calls. That is why Pause works below.
  EXPECT_NEAR(sound_->GetPosition(), 2500, 30);
  EXPECT_EQ(sound_->Resume(), kMediaNotNow);
  ASSERT_EQ(sound_->Pause(), 0);
  EXPECT_TRUE(sound_->IsPaused());
  EXPECT_EQ(sound_->Pause(), kMediaNotNow);
  const std::int32_t paused = sound_->GetPosition();
  EXPECT_NEAR(paused, 2500, 30);
  // Resume plays nothing more, so the first frame and the position show exactly where it started.
  player_->playForMs = 0;
  ASSERT_EQ(sound_->Resume(), 0);
  EXPECT_FALSE(sound_->IsPaused());
  EXPECT_EQ(player_->FirstFrame(), 2 * kRate);
  EXPECT_EQ(sound_->GetPosition(), 2000);
}

TEST_F(StreamSoundTest, PlayAfterTheEndStartsFromZero) {
  ASSERT_EQ(sound_->Open(WriteStereoWav("one.wav", 1000)), 0);
  player_->playForMs = 60000;
  ASSERT_EQ(sound_->Play(), 0);
  // This call does the work of noticing the end: it stops the sound and moves the start position
  // to the length, 1000 ms, which the next Play turns back into 0.
  EXPECT_FALSE(sound_->IsPlaying());
  EXPECT_EQ(sound_->GetPosition(), sound_->GetLength());
  player_->playForMs = 0;
  ASSERT_EQ(sound_->Play(), 0);
  EXPECT_EQ(player_->FirstFrame(), 0u);
}

TEST_F(StreamSoundTest, SeekClampsToTheStream) {
  ASSERT_EQ(sound_->Open(WriteStereoWav("three.wav", 3000)), 0);
  EXPECT_EQ(sound_->Seek(-5), 0);
  EXPECT_EQ(sound_->GetPosition(), 0);
  // The sound is not playing, so Seek only stores the clamped value as the start position.
  EXPECT_EQ(sound_->Seek(999999), 0);
  EXPECT_EQ(sound_->GetPosition(), 3000);
  // A playing stream restarts at the new place.
  player_->playForMs = 0;
  ASSERT_EQ(sound_->Seek(1000), 0);
  ASSERT_EQ(sound_->Play(), 0);
  // Seek stops the sound, sets the new position and plays again, so the primed buffer now begins
  // at frame 88200.
  ASSERT_EQ(sound_->Seek(2000), 0);
  EXPECT_EQ(player_->FirstFrame(), 2 * kRate);
}

TEST_F(StreamSoundTest, NamesAndFailures) {
  // No name has been given yet, so the player is not asked at all.
  EXPECT_EQ(sound_->Play(), 2);
  EXPECT_EQ(sound_->Open(folder_.Program("missing.wav")), 1);
  // The failed Open left the sound neither playing nor paused.
  EXPECT_EQ(sound_->Pause(), kMediaNotNow);
  EXPECT_FALSE(sound_->IsPlaying());
}

namespace {

// Records the volumes a stream sound sets while it fades.
class VolumeRecorder final : public CStreamPlayerInterface {
 public:
  bool Open(std::string_view, bool) override { return true; }
  bool Play() override { return true; }
  bool Stop() override { return true; }
  // Must be true, because Stop fades only when its player reports that it is playing.
  bool IsPlaying() override { return true; }
  std::int32_t GetFrequency() override { return -1; }
  int SetFrequency(std::uint32_t) override { return 1; }
  std::int32_t GetLength() override { return 0; }
  std::int32_t GetVolume() override { return volume; }
  // Also keeps the value for GetVolume, so the level Stop reads first is the one it should restore
  // last.
  int SetVolume(std::int32_t v) override {
    volumes.push_back(v);
    volume = v;
    return 0;
  }
  std::int32_t GetPosition() override { return 0; }
  const WAVEFORMATEX* GetFormat() override { return nullptr; }
  int Close() override { return 0; }
  void SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>&) override {}
  CLinkedPtr<CAudioReaderFactory> GetReaderFactory() override { return {}; }
  void SetStartPosition(std::int32_t) override {}
  std::int32_t GetStartPosition() override { return 0; }
  void SetLoop(bool) override {}
  bool GetLoop() override { return false; }

  std::int32_t volume = -2000;
  std::vector<std::int32_t> volumes;
};

}  // namespace

TEST(StreamSoundFade, StopFadesOverTwentyFiveMillisecondsThenRestoresTheVolume) {
  // The fade waits on this clock, so the test takes no real time and can check the exact 25 ms.
  // The sound is declared later and so destroyed first, which keeps the second fade, in its
  // destructor, on the same clock.
  os::ManualClock clock;
  os::ScopedClock scoped(clock);
  auto recorder = std::make_unique<VolumeRecorder>();
  VolumeRecorder* volumes = recorder.get();
  CStreamSound sound(std::move(recorder));
  volumes->volumes.clear();
  EXPECT_EQ(sound.Stop(), 0);
  std::vector<std::int32_t> expected;
  // Steps of 320 from -2000 down to -9680, one for each millisecond, then the floor of -10000 and
  // the restored -2000: 27 calls in all.
  for (int t = 0; t < 25; ++t) expected.push_back(-2000 - (8000 / 25) * t);
  expected.push_back(-10000);
  expected.push_back(-2000);
  EXPECT_EQ(volumes->volumes, expected);
  EXPECT_EQ(clock.NowMs(), 25u);
}

// ---- Real threads ---------------------------------------------------------------

TEST(StreamPlayerThread, AStreamPlaysToItsEndOnItsWorkerAndStops) {
  os::ScopedTempFolder folder;
  const std::string path = folder.Program("short.wav");
  // 44100 * 6 / 10 is 26460 frames, or 0.6 seconds, which keeps the real-time run short.
  ASSERT_TRUE(os::WriteFileAtomically(path, Wav(MakePcmFormat(kRate, 2, 16), FrameIndexPcm(kRate * 6 / 10))));
  // Set before any player exists, because the player's constructor acquires the sound device.
  SetSoundOutputFactory(
      [] { return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kRealTime); });
  {
    CStreamPlayer player;
    ASSERT_TRUE(player.Open(path, false));
    ASSERT_TRUE(player.Play());
    // 15 seconds is only an upper limit for slow machines; the wait ends as soon as the worker
    // finishes.
    EXPECT_TRUE(os::WaitFor([&] { return player.IsFinished(); }, 15000));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.EndedEarly());
    // A looping stream is stopped by its player's end.
    CStreamPlayer looping;
    ASSERT_TRUE(looping.Open(path, true));
    // Left playing on purpose: the destructor at the end of this block has to stop and join the
    // worker.
    ASSERT_TRUE(looping.Play());
    EXPECT_TRUE(looping.IsPlaying());
  }
  SetSoundOutputFactory(nullptr);
  // Both players are gone by now, so a count of 0 shows that each device acquired in a constructor
  // was released again.
  EXPECT_EQ(SoundDeviceClientCount(), 0);
}
