// Wave format records as sound files store them (little-endian, packed).
// Being packed, a record has no alignment of its own: declare members and
// variables of these types alignas(4), and read records from files out of
// heap blocks, so that their fields sit at aligned addresses.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kWaveFormatTagPcm = 1;
inline constexpr std::uint16_t kWaveFormatTagMpegLayer3 = 85;

#pragma pack(push, 1)
struct WAVEFORMATEX {
  std::uint16_t formatTag;
  std::uint16_t channels;
  std::uint32_t samplesPerSec;
  std::uint32_t avgBytesPerSec;
  std::uint16_t blockAlign;
  std::uint16_t bitsPerSample;
  std::uint16_t extraSize;  // bytes of format-specific data after the record
};

struct MPEGLAYER3WAVEFORMAT {
  WAVEFORMATEX wfx;
  std::uint16_t id;
  std::uint32_t flags;
  std::uint16_t blockSize;  // bytes of one frame
  std::uint16_t framesPerBlock;
  std::uint16_t codecDelay;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// A PCM record: 8-bit unsigned or 16-bit signed samples.
inline WAVEFORMATEX MakePcmFormat(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits) {
  const auto align = static_cast<std::uint16_t>(channels * bits / 8);
  return WAVEFORMATEX{kWaveFormatTagPcm, channels, rate, rate * align, align, bits, 0};
}
