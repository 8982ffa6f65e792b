#include "platform/os/fake/tone_mp3.h"

#include <cmath>
#include <numbers>

namespace os {
namespace {

class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out, std::size_t at) : out_(out), bit_(at * 8) {}
  void Put(std::uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i, ++bit_) {
      if ((value >> i) & 1u) out_[bit_ / 8] |= static_cast<std::uint8_t>(0x80u >> (bit_ % 8));
    }
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::size_t bit_;
};

constexpr std::size_t kHeaderBytes = 4;
constexpr std::size_t kMonoSideInfoBytes = 17;

}  // namespace

std::vector<std::uint8_t> ToneMp3Frames(int frames, int line, int gain) {
  // The granule's spectrum is all in the count1 region (no big values), coded
  // with quadruple table B: four bits per quadruple, 15 minus the quadruple's
  // value (v w x y as bits 3..0), then a sign bit for every non-zero value.
  const int zeroQuads = line / 4;
  const std::uint32_t granuleBits = static_cast<std::uint32_t>(zeroQuads) * 4 + 4 + 1;
  std::vector<std::uint8_t> out(kToneMp3FrameBytes * static_cast<std::size_t>(frames), 0);
  for (int f = 0; f < frames; ++f) {
    const std::size_t at = kToneMp3FrameBytes * static_cast<std::size_t>(f);
    out[at] = 0xFF;      // sync
    out[at + 1] = 0xFB;  // MPEG-1, layer III, no CRC
    out[at + 2] = 0x90;  // 128 kbit/s, 44100 Hz, no padding
    out[at + 3] = 0xC0;  // mono
    BitWriter side(out, at + kHeaderBytes);
    side.Put(0, 9);  // main data begins in this frame
    side.Put(0, 5);  // private bits
    side.Put(0, 4);  // no scale factors shared between granules
    for (int granule = 0; granule < 2; ++granule) {
      side.Put(granuleBits, 12);  // part2_3_length: no scale factor bits
      side.Put(0, 9);             // big values
      side.Put(static_cast<std::uint32_t>(gain), 8);
      side.Put(0, 4);   // scalefac_compress: no scale factors
      side.Put(0, 1);   // long blocks
      side.Put(0, 15);  // table_select x 3
      side.Put(0, 4);   // region0_count
      side.Put(0, 3);   // region1_count
      side.Put(0, 1);   // preflag
      side.Put(0, 1);   // scalefac_scale
      side.Put(1, 1);   // count1 table B
    }
    BitWriter main(out, at + kHeaderBytes + kMonoSideInfoBytes);
    for (int granule = 0; granule < 2; ++granule) {
      for (int q = 0; q < zeroQuads; ++q) main.Put(15, 4);  // 0 0 0 0
      main.Put(15 - 8, 4);                                  // 1 0 0 0
      // The line's cosine goes on from one block to the next when the sign
      // alternates (its phase moves by an odd multiple of pi per block).
      main.Put(static_cast<std::uint32_t>(granule), 1);
    }
  }
  return out;
}

double ToneMp3Frequency(int line) { return (line + 1) * static_cast<double>(kToneMp3Rate) / kToneMp3SamplesPerFrame; }

double ToneMp3Amplitude(int gain) { return 32768.0 * std::exp2((gain - 210) / 4.0); }

double ToneAmplitude(const std::int16_t* samples, std::size_t count, double hz, std::uint32_t rate) {
  if (count == 0) return 0;
  double re = 0;
  double im = 0;
  const double step = 2 * std::numbers::pi * hz / rate;
  for (std::size_t i = 0; i < count; ++i) {
    re += samples[i] * std::cos(step * static_cast<double>(i));
    im += samples[i] * std::sin(step * static_cast<double>(i));
  }
  return 2 * std::hypot(re, im) / static_cast<double>(count);
}

double RootMeanSquare(const std::int16_t* samples, std::size_t count) {
  if (count == 0) return 0;
  double sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace os
