/*
 * Plays buffers through a mixer whose output gives up frames only when a test pumps it, so results
 * are exact sample values rather than timings. The usual path is to make a buffer, lock and fill
 * it, play it, then pump and compare interleaved stereo samples or byte cursors. Each pump moves
 * the playing buffers on, so the order of pumps within a test is part of what it expects. One test
 * calls the mixer's render directly to choose what the block held before, and the tests of
 * refusals look mainly at result codes.
 */
#include "platform/audio/sound_mixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// At 8000 Hz one millisecond is 8 frames. A buffer of this same rate steps one source frame per
// output frame, so its samples come out without interpolation.
constexpr std::uint32_t kOutRate = 8000;

class MixerTest : public ::testing::Test {
 protected:
  MixerTest() {
    // The raw pointer is taken before the move, because the moved-from unique_ptr is null
    // afterwards. The mixer owns the output, so output_ is valid only as long as mixer_ lives.
    auto output = std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand,
                                                         os::AudioLayout{kOutRate, 2, 256});
    output_ = output.get();
    mixer_ = std::make_unique<CSoundMixer>(std::move(output));
    EXPECT_TRUE(mixer_->Start());
  }

  // Both controls are on by default so that tests can change volume and frequency; a test of a
  // refused control passes its own flags. EXPECT is used because ASSERT cannot return from a
  // function that has a result.
  std::shared_ptr<CMixBuffer> Make(const WAVEFORMATEX& format, std::uint32_t bytes,
                                   std::uint32_t flags = kBufferCtrlVolume | kBufferCtrlFrequency) {
    std::shared_ptr<CMixBuffer> buffer;
    EXPECT_EQ(mixer_->CreateBuffer({flags, bytes, format}, &buffer), SoundResult::kOk);
    return buffer;
  }

  // The range from offset must lie inside the buffer and must not be empty, since Lock refuses
  // both. A failed ASSERT leaves only this helper, not the test that called it.
  static void Fill(CMixBuffer& buffer, const std::vector<std::uint8_t>& bytes, std::uint32_t offset = 0) {
    std::uint8_t* region = nullptr;
    std::uint32_t length = 0;
    ASSERT_EQ(buffer.Lock(offset, static_cast<std::uint32_t>(bytes.size()), &region, &length), SoundResult::kOk);
    std::copy(bytes.begin(), bytes.end(), region);
    ASSERT_EQ(buffer.Unlock(region, length), SoundResult::kOk);
  }

  // 16-bit mono samples as buffer bytes.
  static std::vector<std::uint8_t> Mono16(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    for (std::int16_t s : samples) {
      // Low byte first, as PCM stores it: -200 is 0xFF38 and becomes 0x38, 0xFF. The cast to
      // unsigned before the shift keeps the sign out of it.
      out.push_back(static_cast<std::uint8_t>(s));
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(s) >> 8));
    }
    return out;
  }

  // The left channel of `frames` pumped frames.
  std::vector<std::int16_t> Left(std::size_t frames) {
    // Two values per frame, left then right, hence the step of 2 below. The frames are used up:
    // the next call goes on where this one ended.
    const std::vector<std::int16_t> out = output_->Pump(frames);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
    return left;
  }

  // Returns the play cursor first and the write cursor second, both in bytes, not frames.
  static std::pair<std::uint32_t, std::uint32_t> Cursors(const CMixBuffer& buffer) {
    std::uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer.GetCurrentPosition(&play, &write), SoundResult::kOk);
    return {play, write};
  }

  os::NullAudioOutput* output_ = nullptr;
  std::unique_ptr<CSoundMixer> mixer_;
};

const WAVEFORMATEX kMono16 = MakePcmFormat(kOutRate, 1, 16);

}  // namespace

TEST_F(MixerTest, PlaysSixteenBitMonoSampleForSampleOnBothChannels) {
  // Eight bytes are four frames, so the fifth pumped frame shows the loop coming round to 100. The
  // two extremes check that full scale passes without clipping or wrapping.
  auto buffer = Make(kMono16, 8);
  Fill(*buffer, Mono16({100, -200, 32767, -32768}));
  ASSERT_EQ(buffer->Play(kPlayLooping), SoundResult::kOk);
  EXPECT_EQ(output_->Pump(5), (std::vector<std::int16_t>{100, 100, -200, -200, 32767, 32767, -32768, -32768, 100, 100}));
}

TEST_F(MixerTest, EightBitSamplesAreUnsigned) {
  auto buffer = Make(MakePcmFormat(kOutRate, 2, 8), 4);
  Fill(*buffer, {128, 0, 255, 129});
  buffer->Play(0);
  // The silent level is 128 and each step is worth 256: 0 gives -128 * 256 = -32768, and 255 gives
  // 127 * 256 = 32512.
  EXPECT_EQ(output_->Pump(2), (std::vector<std::int16_t>{0, -32768, 127 * 256, 256}));
}

TEST_F(MixerTest, CursorsAdvanceAndWrapWithTheWriteCursorALeadAhead) {
  auto buffer = Make(kMono16, 400);  // 200 frames
  // 8000 * 10 / 1000 is 80 frames, at 2 bytes each 160 bytes.
  const std::uint32_t lead = kOutRate * kWriteLeadMs / 1000 * 2;
  EXPECT_EQ(Cursors(*buffer), std::make_pair(0u, 0u));
  buffer->Play(kPlayLooping);
  output_->Pump(50);
  EXPECT_EQ(Cursors(*buffer), std::make_pair(100u, 100u + lead));
  output_->Pump(120);  // frame 170: the write cursor has wrapped
  // Frame 170 is byte 340, and 340 + 160 = 500 wraps to 100 in a buffer of 400 bytes.
  EXPECT_EQ(Cursors(*buffer), std::make_pair(340u, (340u + lead) % 400));
  output_->Pump(40);  // frame 210: the play cursor has wrapped
  // 210 frames are 420 bytes, 20 past the end.
  EXPECT_EQ(Cursors(*buffer).first, 20u);
  // Stopped, the cursor stays and the write cursor is at it.
  buffer->Stop();
  output_->Pump(40);
  EXPECT_EQ(Cursors(*buffer), std::make_pair(20u, 20u));
  EXPECT_EQ(buffer->SetCurrentPosition(101), SoundResult::kOk);  // to the frame
  EXPECT_EQ(Cursors(*buffer).first, 100u);
  // 400 is the size itself, one past the last valid byte, so it is refused and not wrapped to 0.
  EXPECT_EQ(buffer->SetCurrentPosition(400), SoundResult::kInvalidParam);
}

TEST_F(MixerTest, OneShotPlayStopsAtTheEndAndRewinds) {
  auto buffer = Make(kMono16, 6);
  Fill(*buffer, Mono16({1, 2, 3}));
  buffer->Play(0);
  EXPECT_EQ(buffer->GetStatus(), kStatusPlaying);
  EXPECT_EQ(Left(5), (std::vector<std::int16_t>{1, 2, 3, 0, 0}));
  EXPECT_EQ(buffer->GetStatus(), 0u);
  EXPECT_EQ(Cursors(*buffer).first, 0u);
}

TEST_F(MixerTest, LoopingRepeatsUntilStopped) {
  auto buffer = Make(kMono16, 6);
  Fill(*buffer, Mono16({1, 2, 3}));
  buffer->Play(kPlayLooping);
  EXPECT_EQ(buffer->GetStatus(), kStatusPlaying | kStatusLooping);
  EXPECT_EQ(Left(7), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
  buffer->Stop();
  EXPECT_EQ(Left(2), (std::vector<std::int16_t>{0, 0}));
  // Seven frames over a loop of three leave the cursor at frame 1, and the silent pump above did
  // not move it, so sample 2 comes next.
  buffer->Play(kPlayLooping);  // on from where it stopped
  EXPECT_EQ(Left(2), (std::vector<std::int16_t>{2, 3}));
}

// The device's block holds whatever it held before: with nothing playing,
// before any sound, after one stopped and after a one-shot ended, all of it
// becomes silence.
TEST_F(MixerTest, NothingPlayingWritesSilenceOverTheWholeBlock) {
  auto buffer = Make(kMono16, 4);
  Fill(*buffer, Mono16({500, 600}));
  const auto rendered = [&] {
    // A nonzero fill makes a sample that the render leaves untouched show up as a difference from
    // silence.
    std::vector<std::int16_t> block(2 * 64, 0x5A5A);
    mixer_->Render(block.data(), 64);
    return block;
  };
  const std::vector<std::int16_t> silence(2 * 64, 0);
  EXPECT_EQ(rendered(), silence);
  buffer->Play(kPlayLooping);
  EXPECT_EQ(rendered()[0], 500);
  buffer->Stop();
  EXPECT_EQ(rendered(), silence);
  // The looping render took 64 frames, a whole number of rounds over two frames, so the one-shot
  // starts at frame 0 and ends after both.
  buffer->Play(0);
  EXPECT_EQ(rendered()[2 * 2], 0);  // ended after its two frames
  EXPECT_EQ(rendered(), silence);
}

TEST_F(MixerTest, VolumeIsHundredthsOfADecibel) {
  auto buffer = Make(kMono16, 2);
  Fill(*buffer, Mono16({20000}));
  // Looping a single frame gives a constant level, so each pumped sample shows the volume alone.
  buffer->Play(kPlayLooping);
  const struct {
    std::int32_t volume;
    // -600 is a factor of 10^-0.3, about 0.501, so 20000 becomes about 10023. The comparison
    // allows 1 either way because the gain is a rounded 16.16 factor.
    std::int16_t expected;
  } cases[] = {{0, 20000}, {-600, static_cast<std::int16_t>(20000 * std::pow(10.0, -0.3))}, {-2000, 2000}, {-10000, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(buffer->SetVolume(c.volume), SoundResult::kOk);
    // 1 is no valid volume, so a query that wrote nothing would fail the comparison.
    std::int32_t volume = 1;
    buffer->GetVolume(&volume);
    EXPECT_EQ(volume, c.volume);
    EXPECT_NEAR(Left(1)[0], c.expected, 1) << c.volume;
  }
  EXPECT_EQ(buffer->SetVolume(1), SoundResult::kInvalidParam);
  EXPECT_EQ(buffer->SetVolume(-10001), SoundResult::kInvalidParam);
  auto plain = Make(kMono16, 2, 0);
  EXPECT_EQ(plain->SetVolume(-100), SoundResult::kControlUnavailable);
}

TEST_F(MixerTest, FrequencyResamplesAndZeroRestoresTheFormatsRate) {
  auto buffer = Make(MakePcmFormat(kOutRate / 2, 1, 16), 8);
  Fill(*buffer, Mono16({0, 1000, 2000, 3000}));
  buffer->Play(0);
  // Half the output rate: every second frame lies halfway between two samples.
  EXPECT_EQ(Left(6), (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500}));
  std::uint32_t hz = 0;
  buffer->GetFrequency(&hz);
  EXPECT_EQ(hz, kOutRate / 2);
  buffer->SetCurrentPosition(0);
  ASSERT_EQ(buffer->SetFrequency(kOutRate * 2), SoundResult::kOk);
  // At twice the output rate each output frame steps over two source frames: 0, then 2000.
  EXPECT_EQ(Left(2), (std::vector<std::int16_t>{0, 2000}));
  EXPECT_EQ(buffer->SetFrequency(0), SoundResult::kOk);
  buffer->GetFrequency(&hz);
  EXPECT_EQ(hz, kOutRate / 2);
  for (std::uint32_t bad : {99u, 100001u}) EXPECT_EQ(buffer->SetFrequency(bad), SoundResult::kInvalidParam);
  for (std::uint32_t good : {100u, 100000u}) EXPECT_EQ(buffer->SetFrequency(good), SoundResult::kOk);
  auto fixed = Make(kMono16, 2, kBufferCtrlVolume);
  EXPECT_EQ(fixed->SetFrequency(100), SoundResult::kControlUnavailable);
}

TEST_F(MixerTest, DuplicatesShareSamplesWithTheirOwnCursorAndVolume) {
  auto original = Make(kMono16, 8);
  // Set before duplicating, because the duplicate starts with the volume its original has at that
  // moment.
  original->SetVolume(-2000);
  std::shared_ptr<CMixBuffer> copy;
  ASSERT_EQ(mixer_->DuplicateBuffer(original, &copy), SoundResult::kOk);
  std::int32_t volume = 0;
  copy->GetVolume(&volume);
  EXPECT_EQ(volume, -2000);
  copy->SetVolume(0);
  Fill(*original, Mono16({1000, 2000, 3000, 4000}));  // written after duplicating
  // Byte 4 is frame 2, so two samples remain before the duplicate ends and the third pumped frame
  // is silent.
  copy->SetCurrentPosition(4);
  copy->Play(0);
  EXPECT_EQ(Left(3), (std::vector<std::int16_t>{3000, 4000, 0}));
  EXPECT_EQ(Cursors(*original).first, 0u);
  original->Play(0);
  // -2000 is a tenth of the amplitude, so 1000 comes out as 100; the duplicate's volume of 0 did
  // not reach the original.
  EXPECT_EQ(Left(1), (std::vector<std::int16_t>{100}));
  // The original is still playing here. Its next sample would add 200 to the sum, so the plain
  // 1000 below also shows that a destroyed buffer is no longer mixed.
  original.reset();  // the duplicate keeps the samples
  copy->Play(0);
  EXPECT_EQ(Left(1), (std::vector<std::int16_t>{1000}));
}

TEST_F(MixerTest, BuffersAddUpAndClip) {
  auto a = Make(kMono16, 4);
  auto b = Make(kMono16, 4);
  Fill(*a, Mono16({1000, 30000}));
  Fill(*b, Mono16({-3000, 30000}));
  a->Play(0);
  b->Play(0);
  // 1000 - 3000 is -2000; 30000 + 30000 is 60000, which is held at 32767 instead of wrapping
  // negative.
  EXPECT_EQ(Left(2), (std::vector<std::int16_t>{-2000, 32767}));
}

TEST_F(MixerTest, LocksCoverOneRegionInsideTheBuffer) {
  auto buffer = Make(kMono16, 100);
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  // 90 + 11 is 101, one byte past the end; the region is refused, not wrapped to the start.
  EXPECT_EQ(buffer->Lock(90, 11, &region, &length), SoundResult::kInvalidParam);
  EXPECT_EQ(buffer->Lock(100, 1, &region, &length), SoundResult::kInvalidParam);
  EXPECT_EQ(buffer->Lock(0, 0, &region, &length), SoundResult::kInvalidParam);
  ASSERT_EQ(buffer->Lock(90, 10, &region, &length), SoundResult::kOk);
  EXPECT_EQ(length, 10u);
  std::uint8_t* second = nullptr;
  // The first region is still locked, so a second lock is refused even though the two do not
  // overlap.
  EXPECT_EQ(buffer->Lock(0, 10, &second, &length), SoundResult::kInvalidParam);
  EXPECT_EQ(buffer->Unlock(region, 10), SoundResult::kOk);
  EXPECT_EQ(buffer->Unlock(region, 10), SoundResult::kInvalidParam);
}

TEST_F(MixerTest, LostBuffersRefuseUntilRestored) {
  auto buffer = Make(kMono16, 8);
  buffer->Play(kPlayLooping);
  mixer_->LoseAllBuffers();
  // The lost bit stands alone: losing a buffer also clears its playing and looping state.
  EXPECT_EQ(buffer->GetStatus(), kStatusBufferLost);
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  EXPECT_EQ(buffer->Lock(0, 8, &region, &length), SoundResult::kBufferLost);
  EXPECT_EQ(buffer->Play(0), SoundResult::kBufferLost);
  std::shared_ptr<CMixBuffer> copy;
  EXPECT_EQ(mixer_->DuplicateBuffer(buffer, &copy), SoundResult::kBufferLost);
  EXPECT_EQ(buffer->Restore(), SoundResult::kOk);
  EXPECT_EQ(buffer->Lock(0, 8, &region, &length), SoundResult::kOk);
}

TEST_F(MixerTest, RefusesFormatsItCannotPlay) {
  // Each case changes one field of a format that plays, so a refusal can only come from that
  // field. A blockAlign of 4, for instance, contradicts 16-bit mono, whose frames are 2 bytes.
  auto with = [](auto change) {
    WAVEFORMATEX f = kMono16;
    change(f);
    return f;
  };
  const WAVEFORMATEX bad[] = {
      with([](WAVEFORMATEX& f) { f.formatTag = kWaveFormatTagMpegLayer3; }),
      with([](WAVEFORMATEX& f) { f.channels = 3; }),
      with([](WAVEFORMATEX& f) { f.bitsPerSample = 24; }),
      with([](WAVEFORMATEX& f) { f.blockAlign = 4; }),
      with([](WAVEFORMATEX& f) { f.samplesPerSec = 99; }),
  };
  std::shared_ptr<CMixBuffer> buffer;
  for (const WAVEFORMATEX& f : bad) EXPECT_EQ(mixer_->CreateBuffer({0, 100, f}, &buffer), SoundResult::kBadFormat);
  // One byte is half a 16-bit frame. The format itself is good, so the answer is kInvalidParam and
  // not kBadFormat.
  EXPECT_EQ(mixer_->CreateBuffer({0, 1, kMono16}, &buffer), SoundResult::kInvalidParam);
  EXPECT_EQ(mixer_->CreateBuffer({0, 0, kMono16}, &buffer), SoundResult::kInvalidParam);
  EXPECT_FALSE(buffer);
}

TEST(SoundVolume, GainFollowsTenToTheVolumeOverTwoThousand) {
  EXPECT_EQ(VolumeToGain(0), 65536);
  EXPECT_EQ(VolumeToGain(-10000), 0);
  // 65536 / 10 is 6553.6 and 65536 / 100 is 655.36; both are rounded to the nearest whole number.
  EXPECT_EQ(VolumeToGain(-2000), 6554);
  EXPECT_EQ(VolumeToGain(-4000), 655);
}
