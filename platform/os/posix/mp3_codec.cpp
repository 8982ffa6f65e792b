// MPEG audio decoding over libmpg123 in feed mode. Sizes are worked out per
// frame: one frame of `frameBytes` source bytes gives 1152 samples per
// channel (576 at the lower MPEG-2 rates), 16-bit. Frames are never smaller
// than a real stream's, so the output claimed for a file stays within what
// its bytes can hold: at most 96 PCM bytes per source byte.
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/os/audio_codec.h"

namespace os {
namespace {

constexpr std::uint32_t kLowerRatesBelow = 32000;
// The rates of MPEG audio (the lowest three those of the "2.5" extension).
constexpr std::uint32_t kMpegRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};

std::uint32_t SamplesPerFrame(const CodecFormat& source) { return source.samplesPerSec < kLowerRatesBelow ? 576 : 1152; }

// The smallest frame a real stream at the source's rate has: one frame of
// samples at the lowest bit rate (32 kbit/s for MPEG-1, 8 kbit/s at the lower
// rates). A record claiming smaller frames would have every few data bytes
// stand for a whole frame of sound.
std::uint32_t SmallestFrameBytes(const CodecFormat& source) {
  const std::uint64_t lowestBitRate = source.samplesPerSec < kLowerRatesBelow ? 8000 : 32000;
  return static_cast<std::uint32_t>(SamplesPerFrame(source) * lowestBitRate / 8 / source.samplesPerSec);
}

bool InitLibrary() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
  return ok;
}

bool IsUsableMpegSource(const CodecFormat& source) {
  return source.formatTag == kWaveFormatMpegLayer3 && (source.channels == 1 || source.channels == 2) &&
         std::find(std::begin(kMpegRates), std::end(kMpegRates), source.samplesPerSec) != std::end(kMpegRates) &&
         source.frameBytes >= SmallestFrameBytes(source);
}

std::uint32_t PcmBytesPerFrame(const CodecFormat& source) { return SamplesPerFrame(source) * source.channels * 2; }

class Mp3CodecStream final : public AudioCodecStream {
 public:
  Mp3CodecStream(const CodecFormat& source, const CodecFormat& output)
      : frameBytes_(source.frameBytes), pcmFrameBytes_(PcmBytesPerFrame(source)), output_(output) {}

  ~Mp3CodecStream() override {
    if (handle_ != nullptr) mpg123_delete(handle_);
  }

  bool Open() {
    int error = MPG123_OK;
    handle_ = mpg123_new(nullptr, &error);
    if (handle_ == nullptr) return false;
    const long channelFlag = output_.channels == 1 ? MPG123_MONO_MIX : MPG123_FORCE_STEREO;
    if (mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET | channelFlag, 0) != MPG123_OK) return false;
    if (mpg123_format_none(handle_) != MPG123_OK) return false;
    const int channels = output_.channels == 1 ? MPG123_MONO : MPG123_STEREO;
    if (mpg123_format(handle_, static_cast<long>(output_.samplesPerSec), channels, MPG123_ENC_SIGNED_16) !=
        MPG123_OK) {
      return false;
    }
    return mpg123_open_feed(handle_) == MPG123_OK;
  }

  std::optional<std::uint32_t> Size(std::uint32_t bytes, CodecSize direction) const override {
    if (direction == CodecSize::kFromSource) {
      const std::uint64_t frames = (std::uint64_t{bytes} + frameBytes_ - 1) / frameBytes_;
      const std::uint64_t out = frames * pcmFrameBytes_;
      if (out > UINT32_MAX) return std::nullopt;
      return static_cast<std::uint32_t>(out);
    }
    return static_cast<std::uint32_t>(std::uint64_t{bytes} / pcmFrameBytes_ * frameBytes_);
  }

  std::optional<CodecConverted> Convert(const std::uint8_t* source, std::uint32_t sourceLength, std::uint8_t* output,
                                        std::uint32_t outputLength) override {
    if (sourceLength > 0 && mpg123_feed(handle_, source, sourceLength) != MPG123_OK) return std::nullopt;
    while (pending_.size() < outputLength) {
      std::size_t done = 0;
      const int result = mpg123_read(handle_, scratch_, sizeof scratch_, &done);
      pending_.insert(pending_.end(), scratch_, scratch_ + done);
      if (result == MPG123_NEW_FORMAT || (result == MPG123_OK && done > 0)) continue;
      // Needs more data, or a damaged frame: the decoder resynchronises on
      // the data fed next.
      break;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(pending_.size(), outputLength));
    std::copy_n(pending_.begin(), n, output);
    pending_.erase(pending_.begin(), pending_.begin() + n);
    return CodecConverted{sourceLength, n};
  }

 private:
  const std::uint32_t frameBytes_;
  const std::uint32_t pcmFrameBytes_;
  const CodecFormat output_;
  mpg123_handle* handle_ = nullptr;
  std::deque<std::uint8_t> pending_;  // decoded bytes that did not fit yet
  std::uint8_t scratch_[16384];
};

}  // namespace

std::optional<CodecFormat> SuggestPcmFormat(const CodecFormat& source) {
  if (!IsUsableMpegSource(source)) return std::nullopt;
  CodecFormat pcm;
  pcm.formatTag = kWaveFormatPcm;
  pcm.channels = source.channels;
  pcm.samplesPerSec = source.samplesPerSec;
  pcm.bitsPerSample = 16;
  pcm.blockAlign = static_cast<std::uint16_t>(2 * source.channels);
  pcm.avgBytesPerSec = pcm.samplesPerSec * pcm.blockAlign;
  return pcm;
}

std::unique_ptr<AudioCodecStream> OpenAudioCodecStream(const CodecFormat& source, const CodecFormat& output) {
  const std::optional<CodecFormat> suggested = SuggestPcmFormat(source);
  if (!suggested || output.formatTag != kWaveFormatPcm || output.channels != suggested->channels ||
      output.samplesPerSec != suggested->samplesPerSec || output.bitsPerSample != 16) {
    return nullptr;
  }
  if (!InitLibrary()) return nullptr;
  auto stream = std::make_unique<Mp3CodecStream>(source, *suggested);
  if (!stream->Open()) return nullptr;
  return stream;
}

}  // namespace os
