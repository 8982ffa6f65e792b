/*
 * Writes small sound files to a temporary folder, opens them through the reader factory and checks
 * what the readers report and deliver. The PCM tests pin exact sizes, times and wrap-around, while
 * the MP3 tests follow compressed frames into PCM byte counts, silence, a measured tone and staged
 * bytes. The plug-in tests load a real shared library and enter it in the process-wide registry.
 * That registry outlives the factory of a single test, so tests running later in the same process
 * can still meet the plug-in.
 */
#include "platform/audio/audio_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/test_sound_files.h"
#include "platform/files/fake/base_folder.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/fake/tone_mp3.h"
#include "platform/os/files.h"

using namespace test_sound;

namespace {

class AudioReaderTest : public ::testing::Test {
 protected:
  // A failed write is recorded but does not end the test: the path comes back either way, and the
  // open that follows then shows the effect.
  std::string Write(const char* name, const Bytes& bytes) {
    EXPECT_TRUE(os::WriteFileAtomically(folder_.Program(name), bytes));
    return folder_.Program(name);
  }
  AudioReaderPtr Open(const char* name, const Bytes& bytes) { return factory_.CreateReader(Write(name, bytes)); }

  os::ScopedTempFolder folder_;
  CAudioReaderFactory factory_;
};

// The buffer starts as 0xEE, so a byte the reader counts as delivered but does not write fails the
// comparisons with silence or a ramp. The result is cut to the returned count, which lets tests
// check the count through size().
Bytes ReadBytes(CAudioReader& reader, std::uint32_t n) {
  Bytes out(n, 0xEE);
  out.resize(reader.Read(out.data(), n));
  return out;
}

// PCM bytes of one MP3 frame: 1152 stereo 16-bit samples.
constexpr std::uint32_t kPcmFrameBytes = kMp3SamplesPerFrame * 4;

}  // namespace

// ---- PCM reader -------------------------------------------------------------

TEST_F(AudioReaderTest, PcmFileOpensWithThePcmReader) {
  // 44100 samples of 2 channels and 2 bytes make 176400 bytes a second, so the 352800 data bytes
  // last 2000 ms.
  auto reader = Open("s.wav", Wav(MakePcmFormat(44100, 2, 16), Ramp(176400 * 2)));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetFormat()->formatTag, 1);
  EXPECT_EQ(reader->GetTotalBytes(), 352800u);
  EXPECT_EQ(reader->GetLengthMs(), 2000);
  EXPECT_EQ(reader->BytesForSeconds(4), 705600u);
  EXPECT_EQ(reader->MsToBytes(999), 0u);
  EXPECT_EQ(reader->MsToBytes(1000), 176400u);
  EXPECT_EQ(reader->MsToBytes(1500), 176400u);
  // Bytes to time keeps the fraction that time to bytes drops: 88200 bytes are half a second and
  // give 500.
  EXPECT_EQ(reader->BytesToMs(88200), 500);
  EXPECT_TRUE(reader->Seek(176400));
  EXPECT_EQ(reader->GetPositionMs(), 1000);
}

// With 10 of 100 bytes left, a request for 40 takes those 10 and the first 30, leaving the
// position at 30. The request for 500 then gets the remaining 70 and one full pass of 100, so 170
// bytes come back instead of 500. Callers must therefore expect short reads even from a looping
// reader.
TEST_F(AudioReaderTest, LoopingPcmReaderWrapsOncePerRead) {
  auto reader = Open("m.wav", Wav(MakePcmFormat(8000, 1, 8), Ramp(100)));
  ASSERT_TRUE(reader);
  ASSERT_EQ(ReadBytes(*reader, 90), Ramp(90));
  // The tail, then the start of the data, in one call.
  const Bytes data = Ramp(100);
  Bytes expected(data.begin() + 90, data.end());
  expected.insert(expected.end(), data.begin(), data.begin() + 30);
  EXPECT_EQ(ReadBytes(*reader, 40), expected);
  // A request longer than the data wraps only once.
  EXPECT_EQ(ReadBytes(*reader, 500).size(), 70u + 100u);
}

TEST_F(AudioReaderTest, PcmReaderWithoutLoopStopsAtTheEnd) {
  auto reader = Open("m.wav", Wav(MakePcmFormat(8000, 1, 8), Ramp(100)));
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->SetLoop(false));  // on after opening
  EXPECT_EQ(ReadBytes(*reader, 60).size(), 60u);
  EXPECT_EQ(ReadBytes(*reader, 60).size(), 40u);
  EXPECT_EQ(ReadBytes(*reader, 60).size(), 0u);
  EXPECT_EQ(reader->Read(nullptr, 10), 0u);
}

TEST_F(AudioReaderTest, ZeroBytesPerSecondDoNotDivide) {
  WAVEFORMATEX f = MakePcmFormat(8000, 1, 8);
  // The time conversions divide by this rate. A file that states zero must still open and answer 0
  // for its times.
  f.avgBytesPerSec = 0;
  auto reader = Open("z.wav", Wav(f, Ramp(100)));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetLengthMs(), 0);
  EXPECT_EQ(reader->GetPositionMs(), 0);
  EXPECT_EQ(reader->BytesToMs(100), 0);
}

TEST_F(AudioReaderTest, NoReaderTakesOtherFiles) {
  EXPECT_FALSE(Open("x.bin", Bytes(1000, 'x')));
  EXPECT_FALSE(factory_.CreateReader(folder_.Program("missing.wav")));
  EXPECT_FALSE(factory_.CreateReader(""));
}

// ---- Codec reader over MP3 ----------------------------------------------------

TEST_F(AudioReaderTest, Mp3OpensWithTheCodecReaderAsPcm) {
  const Bytes file = SilentMp3Frames(20, false);
  auto reader = Open("s.mp3", file);
  ASSERT_TRUE(reader);
  const WAVEFORMATEX* f = reader->GetFormat();
  EXPECT_EQ(f->formatTag, 1);
  EXPECT_EQ(f->channels, 2);
  EXPECT_EQ(f->samplesPerSec, 44100u);
  EXPECT_EQ(f->bitsPerSample, 16);
  EXPECT_EQ(f->avgBytesPerSec, 176400u);
  // The sizes count whole frames.
  const std::uint32_t frames = (static_cast<std::uint32_t>(file.size()) - 4 + kMp3FrameBytes - 1) / kMp3FrameBytes;
  EXPECT_EQ(reader->GetTotalBytes(), frames * kPcmFrameBytes);
  // A second is rounded down to whole frames of 4608 bytes: 176400 holds 38 of them, so the result
  // is 175104.
  EXPECT_EQ(reader->BytesForSeconds(1) % kPcmFrameBytes, 0u);
  EXPECT_LE(reader->BytesForSeconds(1), 176400u);
  EXPECT_GT(reader->BytesForSeconds(1), 176400u - kPcmFrameBytes);
}

TEST_F(AudioReaderTest, AWavClaimsNoMoreSoundThanItsFramesHold) {
  // 58 KB whose record calls every data byte a frame: 267 MB of sound.
  EXPECT_FALSE(Open("one-byte-frames.wav", MpegWav(1, Bytes(58000, 0))));
  // The same file with real frames claims the sound of those frames.
  auto reader = Open("frames.wav", MpegWav(kMp3FrameBytes, SilentMp3Frames(20, false)));
  ASSERT_TRUE(reader);
  // Here the data chunk begins on a frame boundary, so the first frame is not cut and the full 20
  // * 4608 = 92160 bytes can be read.
  EXPECT_EQ(reader->GetTotalBytes(), 20 * kPcmFrameBytes);
  reader->SetLoop(false);
  const Bytes all = ReadBytes(*reader, reader->GetTotalBytes());
  EXPECT_EQ(all.size(), 20 * kPcmFrameBytes);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(AudioReaderTest, Mp3DecodesToSilenceAndNeverEnds) {
  auto reader = Open("s.mp3", SilentMp3Frames(10, true));
  ASSERT_TRUE(reader);
  reader->SetLoop(false);
  // The frames decode to silence; a request is met by what the frames read
  // for it gave (the frame cut by the data start gives nothing).
  const std::uint32_t total = reader->GetTotalBytes();
  const Bytes all = ReadBytes(*reader, total);
  const std::uint32_t monoFrameBytes = kMp3SamplesPerFrame * 2;
  // The reported total includes the cut frame, so the read falls short by one mono frame, 1152 * 2
  // = 2304 bytes.
  EXPECT_EQ(all.size(), total - monoFrameBytes);
  EXPECT_TRUE(std::all_of(all.begin(), all.end(), [](std::uint8_t b) { return b == 0; }));
  // After its data a reader that does not loop delivers silence for ever.
  for (int i = 0; i < 3; ++i) {
    // Since ReadBytes fills its buffer with 0xEE, the zeros found here were written by the reader.
    // A caller cannot wait for a read of 0 to find the end of such a sound; it has to count
    // against GetTotalBytes.
    const Bytes more = ReadBytes(*reader, 4096);
    EXPECT_EQ(more.size(), 4096u);
    EXPECT_TRUE(std::all_of(more.begin(), more.end(), [](std::uint8_t b) { return b == 0; }));
  }
}

TEST_F(AudioReaderTest, Mp3DecodesToTheSoundItHolds) {
  constexpr int kLine = 80;
  constexpr int kGain = 194;
  auto reader = Open("tone.mp3", os::ToneMp3Frames(12, kLine, kGain));
  ASSERT_TRUE(reader);
  reader->SetLoop(false);
  ASSERT_EQ(reader->GetFormat()->channels, 1);
  const Bytes bytes = ReadBytes(*reader, reader->GetTotalBytes());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // Copying the bytes gives properly aligned 16-bit samples without reading the byte buffer
  // through another type.
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // The first frame is cut by the data start and the next one starts the
  // decoder up; the rest is the sine.
  const std::size_t skip = 2 * os::kToneMp3SamplesPerFrame;
  // Must come before the subtraction below, which is unsigned and would wrap to a huge count if
  // fewer samples than the skipped ones came back.
  ASSERT_GT(samples.size(), skip + 4 * os::kToneMp3SamplesPerFrame);
  const std::int16_t* steady = samples.data() + skip;
  const std::size_t count = samples.size() - skip;
  const double amplitude = os::ToneAmplitude(steady, count, os::ToneMp3Frequency(kLine), os::kToneMp3Rate);
  EXPECT_NEAR(amplitude, os::ToneMp3Amplitude(kGain), os::ToneMp3Amplitude(kGain) * 0.05);
  // A pure sine has a root mean square of its amplitude divided by the square root of 2. Noise or
  // other tones would raise this value while leaving the amplitude at the expected frequency
  // nearly unchanged, so the two checks together show that the tone is alone.
  EXPECT_NEAR(os::RootMeanSquare(steady, count), amplitude / std::sqrt(2.0), amplitude * 0.02);
}

// The requests for 4508 and then 300 bytes straddle the frame boundary at 4608, so the second
// needs both what is left over and newly decoded data.
TEST_F(AudioReaderTest, Mp3ReaderDeliversStagedBytesFirst) {
  auto reader = Open("s.mp3", SilentMp3Frames(10, false));
  ASSERT_TRUE(reader);
  // A small request converts one frame and keeps the rest staged.
  ASSERT_EQ(ReadBytes(*reader, kPcmFrameBytes - 100).size(), kPcmFrameBytes - 100);
  // 100 staged bytes and 200 more.
  EXPECT_EQ(ReadBytes(*reader, 300).size(), 300u);
}

TEST_F(AudioReaderTest, LoopingMp3ReaderGoesOnPastItsData) {
  auto reader = Open("s.mp3", SilentMp3Frames(5, false));
  ASSERT_TRUE(reader);
  const std::uint32_t n = reader->GetTotalBytes() * 3;
  std::uint32_t got = 0;
  // A read may return less than asked, so the loop gathers the three lengths piece by piece. The
  // limit of 10 reads keeps a reader that stops delivering from hanging the test.
  for (int reads = 0; reads < 10 && got < n; ++reads) {
    const std::uint32_t r = static_cast<std::uint32_t>(ReadBytes(*reader, n - got).size());
    EXPECT_GT(r, 0u);
    got += r;
  }
  EXPECT_EQ(got, n);
  EXPECT_TRUE(reader->Seek(kPcmFrameBytes * 2));
  // The expected time comes from two compressed frames at 16000 source bytes a second, although
  // Seek takes a position in PCM bytes.
  EXPECT_EQ(reader->GetPositionMs(), static_cast<std::int32_t>(2 * kMp3FrameBytes * 1000 / 16000));
}

// ---- Plug-ins -----------------------------------------------------------------

TEST_F(AudioReaderTest, PluginsComeFirstAndRegisterOncePerPath) {
  const auto path = os::ToProgramPath(AUDIO_PLUGIN_FIXTURE);
  ASSERT_TRUE(path);
  {
    // A separate load first, so a fixture that cannot be loaded fails here and not as a puzzling
    // count or a null reader further down.
    CAudioPlugin plugin(*path);
    ASSERT_TRUE(plugin.IsLoaded());
  }
  // The count is compared with its earlier value because other tests in the process may have added
  // to the registry.
  const std::size_t before = RegisteredAudioPluginCount();
  factory_.RegisterPlugin(*path);
  factory_.RegisterPlugin(*path);
  EXPECT_EQ(RegisteredAudioPluginCount(), before + 1);

  // No file of this name is written by the test, so the reader has to come from the plug-in.
  auto reader = factory_.CreateReader("anything.plug");
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->GetFormat()->samplesPerSec, 8000u);
  EXPECT_EQ(ReadBytes(*reader, 3), (Bytes{0x42, 0x42, 0x42}));
  // Files the plug-in does not take go on to the built-in readers.
  auto wav = Open("m.wav", Wav(MakePcmFormat(8000, 1, 8), Ramp(10)));
  ASSERT_TRUE(wav);
  EXPECT_EQ(ReadBytes(*wav, 10), Ramp(10));
}

TEST(AudioPluginPaths, ARelativePluginPathIsUnderTheBaseDirectory) {
  ScopedBaseFolder folders;
  std::vector<std::uint8_t> library;
  const auto fixture = os::ToProgramPath(AUDIO_PLUGIN_FIXTURE);
  ASSERT_TRUE(fixture);
  // Copies the real library into the temporary base folder, so the relative path below can resolve
  // to something loadable.
  ASSERT_EQ(CFileStream().LoadToVector(*fixture, library), kStreamOk);
  folders.Put("plugins/reader.so", std::string(library.begin(), library.end()));
  CAudioPlugin plugin("plugins/reader.so");
  // path() gives the resolved full path, not the relative text passed in.
  EXPECT_EQ(plugin.path(), folders.data().Program("plugins\\reader.so"));
  EXPECT_TRUE(plugin.IsLoaded());
}

TEST_F(AudioReaderTest, APluginThatDoesNotLoadIsSkipped) {
  CAudioPlugin missing(folder_.Program("none.so"));
  EXPECT_FALSE(missing.IsLoaded());
  EXPECT_EQ(missing.CreateInstance(), nullptr);
  // This file exists but holds 100 zero bytes, which covers a load that fails on the content and
  // not on a missing path.
  CAudioPlugin notALibrary(Write("fake.so", Bytes(100, 0)));
  EXPECT_FALSE(notALibrary.IsLoaded());
  // After a path without a library has been registered, the factory must still get as far as the
  // PCM reader.
  factory_.RegisterPlugin(folder_.Program("none.so"));
  auto wav = Open("m.wav", Wav(MakePcmFormat(8000, 1, 8), Ramp(10)));
  EXPECT_TRUE(wav);
}
