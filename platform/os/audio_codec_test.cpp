/*
 * Checks the MPEG to PCM codec from the choice of format to the decoded sound. The early tests ask
 * which formats it accepts and how buffer sizes round in each direction; the later ones push
 * frames through a stream and examine the PCM. Silent frames are enough to count bytes and follow
 * leftover output, while generated tones show that the signal itself is right. A stream keeps
 * undelivered sound between calls, so each test opens its own.
 */
#include "platform/os/audio_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/os/fake/tone_mp3.h"

namespace os {
namespace {

// MPEG-1 Layer III frames, 128 kbit/s at 44100 Hz, stereo, that decode to silence.
constexpr std::uint32_t kFrameBytes = 417;
// 1152 samples per channel, times 2 channels of 2 bytes: 4608 bytes of PCM per frame.
constexpr std::uint32_t kPcmFrameBytes = 1152 * 4;

std::vector<std::uint8_t> SilentFrames(int count) {
  std::vector<std::uint8_t> out(kFrameBytes * static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    std::uint8_t* frame = out.data() + kFrameBytes * static_cast<std::size_t>(i);
    // Only the header is filled in; the zeros after it leave the frame without coded sound.
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
  }
  return out;
}

const CodecFormat kMp3{kWaveFormatMpegLayer3, 2, 44100, 16000, 1, 0, kFrameBytes};

TEST(AudioCodec, SuggestsSixteenBitPcmForMpegOnly) {
  const auto pcm = SuggestPcmFormat(kMp3);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->formatTag, kWaveFormatPcm);
  EXPECT_EQ(pcm->channels, 2);
  EXPECT_EQ(pcm->samplesPerSec, 44100u);
  EXPECT_EQ(pcm->bitsPerSample, 16);
  EXPECT_EQ(pcm->blockAlign, 4);
  EXPECT_EQ(pcm->avgBytesPerSec, 176400u);
  CodecFormat other = kMp3;
  other.formatTag = 2;
  EXPECT_FALSE(SuggestPcmFormat(other));
  other = kMp3;
  other.frameBytes = 0;  // free format
  EXPECT_FALSE(SuggestPcmFormat(other));
  EXPECT_FALSE(OpenAudioCodecStream(kMp3, kMp3));
}

TEST(AudioCodec, RefusesFramesSmallerThanARealStreamHas) {
  // The smallest frame of each rate comes from its version's lowest bit rate.
  const struct {
    std::uint32_t rate;
    // The limit drops the fraction: at 44100 Hz, 144 * 32000 / 44100 is 104.49, so 104 passes and
    // 103 does not.
    std::uint16_t frameBytes;
    // The unsupported rates come with 1000 bytes, so that only the rate can be the reason for
    // refusal.
    bool usable;
  } cases[] = {
      {44100, 1, false},   {44100, 103, false}, {44100, 104, true},  {48000, 95, false},
      {48000, 96, true},   {32000, 143, false}, {32000, 144, true},  {24000, 23, false},
      {24000, 24, true},   {22050, 26, true},   {8000, 71, false},   {8000, 72, true},
      {7999, 1000, false}, {31999, 1000, false}, {48001, 1000, false}, {0, 1000, false},
  };
  for (const auto& c : cases) {
    CodecFormat source = kMp3;
    source.samplesPerSec = c.rate;
    source.frameBytes = c.frameBytes;
    EXPECT_EQ(SuggestPcmFormat(source).has_value(), c.usable) << c.rate << " Hz, " << c.frameBytes << " bytes";
    // The output format is written out because a refused source has no suggestion to dereference.
    EXPECT_EQ(OpenAudioCodecStream(source, {kWaveFormatPcm, 2, c.rate, c.rate * 4, 4, 16, 0}) != nullptr, c.usable);
  }
}

TEST(AudioCodec, SizesCountWholeFrames) {
  auto stream = OpenAudioCodecStream(kMp3, *SuggestPcmFormat(kMp3));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Size(1, CodecSize::kFromSource), kPcmFrameBytes);
  // Source bytes round up, so that the output buffer is large enough: 1252 bytes count as 4
  // frames.
  EXPECT_EQ(stream->Size(kFrameBytes * 3 + 1, CodecSize::kFromSource), 4 * kPcmFrameBytes);
  // Output room rounds down: 4607 bytes hold no whole frame, and the 9221 below hold two, which is
  // 834 source bytes.
  EXPECT_EQ(stream->Size(kPcmFrameBytes - 1, CodecSize::kFromDestination), 0u);
  EXPECT_EQ(stream->Size(kPcmFrameBytes * 2 + 5, CodecSize::kFromDestination), 2 * kFrameBytes);
  CodecFormat lower = kMp3;
  lower.samplesPerSec = 22050;
  auto lowerStream = OpenAudioCodecStream(lower, *SuggestPcmFormat(lower));
  ASSERT_TRUE(lowerStream);
  // At 22050 Hz a frame has 576 samples per channel, half of the 1152 at 44100 Hz.
  EXPECT_EQ(lowerStream->Size(1, CodecSize::kFromSource), 576u * 4);
}

TEST(AudioCodec, DecodesAndKeepsWhatDoesNotFit) {
  auto stream = OpenAudioCodecStream(kMp3, *SuggestPcmFormat(kMp3));
  ASSERT_TRUE(stream);
  const std::vector<std::uint8_t> frames = SilentFrames(6);
  std::vector<std::uint8_t> out(kPcmFrameBytes * 8, 0xEE);
  // All 2502 source bytes are taken although only 100 output bytes fit; the stream must hold the
  // rest.
  const auto first = stream->Convert(frames.data(), static_cast<std::uint32_t>(frames.size()), out.data(), 100);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sourceUsed, frames.size());
  EXPECT_EQ(first->outputUsed, 100u);
  // The rest of the decoded frames come with the next call, without new input.
  const auto rest = stream->Convert(nullptr, 0, out.data(), static_cast<std::uint32_t>(out.size()));
  ASSERT_TRUE(rest);
  // One frame may be missing from the total, as a decoder can hold back its start.
  EXPECT_GE(rest->outputUsed + 100, 5 * kPcmFrameBytes);
  EXPECT_LE(rest->outputUsed + 100, 6 * kPcmFrameBytes);
  // The buffer was filled with 0xEE, so zeros here were written by the decoder.
  for (std::uint32_t i = 0; i < rest->outputUsed; ++i) ASSERT_EQ(out[i], 0) << i;
  const auto none = stream->Convert(nullptr, 0, out.data(), 100);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->outputUsed, 0u);
}

TEST(AudioCodec, DecodesATone) {
  const CodecFormat mono{kWaveFormatMpegLayer3, 1, kToneMp3Rate, 16000, 1, 0, kToneMp3FrameBytes};
  constexpr int kFrames = 10;
  constexpr int kGain = 198;
  for (int line : {8, 44, 200}) {
    auto stream = OpenAudioCodecStream(mono, *SuggestPcmFormat(mono));
    ASSERT_TRUE(stream);
    const std::vector<std::uint8_t> frames = ToneMp3Frames(kFrames, line, kGain);
    std::vector<std::int16_t> pcm(kToneMp3SamplesPerFrame * kFrames, 0);
    const auto converted = stream->Convert(frames.data(), static_cast<std::uint32_t>(frames.size()),
                                           reinterpret_cast<std::uint8_t*>(pcm.data()),
                                           static_cast<std::uint32_t>(pcm.size() * 2));
    ASSERT_TRUE(converted);
    ASSERT_GE(converted->outputUsed, (kFrames - 1) * kToneMp3SamplesPerFrame * 2);
    // Past the decoder's first frames the output is the sine and nothing else:
    // its amplitude at the tone is the expected one, and all the power is there.
    const std::int16_t* steady = pcm.data() + 2 * kToneMp3SamplesPerFrame;
    // Frames 2 to 7 are measured, which lie within the 9 that the check above guarantees.
    const std::size_t count = 6 * kToneMp3SamplesPerFrame;
    const double amplitude = ToneAmplitude(steady, count, ToneMp3Frequency(line), kToneMp3Rate);
    EXPECT_NEAR(amplitude, ToneMp3Amplitude(kGain), ToneMp3Amplitude(kGain) * 0.05) << "line " << line;
    // A pure sine has a root mean square of amplitude / sqrt(2); noise or other tones would raise
    // it.
    EXPECT_NEAR(RootMeanSquare(steady, count), amplitude / std::sqrt(2.0), amplitude * 0.02) << "line " << line;
  }
}

}  // namespace
}  // namespace os
