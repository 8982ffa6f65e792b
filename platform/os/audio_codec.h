// Decoders of compressed sound data, in the manner of a stream converter: the
// caller suggests an output format, opens a stream from the source format to
// it, asks for buffer sizes in either direction, and converts block by block.
//
// The host offers MPEG audio (format tag 85) decoded to 16-bit PCM at the
// source's rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace os {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatMpegLayer3 = 85;

// The fields of a wave format record that the codecs look at.
struct CodecFormat {
  std::uint16_t formatTag = 0;
  std::uint16_t channels = 0;
  std::uint32_t samplesPerSec = 0;
  std::uint32_t avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0;
  std::uint16_t bitsPerSample = 0;
  // MPEG: bytes of one frame (the record's block size); else 0.
  std::uint16_t frameBytes = 0;
};

// The PCM format a source decodes to; nothing when no codec takes the source.
// MPEG sources need one of MPEG's nine rates (8 to 48 kHz) and frames no
// smaller than a real stream's at that rate (96 bytes at 48 kHz, 24 bytes at
// 24 kHz).
std::optional<CodecFormat> SuggestPcmFormat(const CodecFormat& source);

enum class CodecSize {
  kFromSource,       // source bytes -> the most output bytes they give
  kFromDestination,  // output bytes -> the most source bytes that fit into them
};

struct CodecConverted {
  std::uint32_t sourceUsed = 0;
  std::uint32_t outputUsed = 0;
};

class AudioCodecStream {
 public:
  virtual ~AudioCodecStream() = default;
  // Nothing when the size cannot be worked out.
  virtual std::optional<std::uint32_t> Size(std::uint32_t bytes, CodecSize direction) const = 0;
  // Converts whole blocks of `source` into at most `outputLength` bytes.
  // Decoded sound that does not fit is kept for the next call. Nothing on a
  // decoder failure.
  virtual std::optional<CodecConverted> Convert(const std::uint8_t* source, std::uint32_t sourceLength,
                                                std::uint8_t* output, std::uint32_t outputLength) = 0;
};

// A stream from `source` to the PCM `output` (as suggested); null when no
// codec converts between them.
std::unique_ptr<AudioCodecStream> OpenAudioCodecStream(const CodecFormat& source, const CodecFormat& output);

}  // namespace os
