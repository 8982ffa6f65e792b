// Sound fixtures with a known content for the MPEG decoder tests: MPEG-1
// Layer III frames, made bit by bit here, whose every granule holds one
// spectral line, so they decode to one steady sine; and the measures that
// check decoded samples against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace os {

// 128 kbit/s at 44100 Hz, mono, no CRC, no padding.
inline constexpr std::uint32_t kToneMp3Rate = 44100;
inline constexpr std::uint32_t kToneMp3FrameBytes = 417;
inline constexpr std::uint32_t kToneMp3SamplesPerFrame = 1152;

// `frames` frames whose long blocks hold line `line` (a multiple of 4 below
// 576) with the global gain `gain`, its sign alternating from granule to
// granule. They decode to a sine of ToneMp3Frequency(line) and
// ToneMp3Amplitude(gain) (after the decoder's first frame).
std::vector<std::uint8_t> ToneMp3Frames(int frames, int line, int gain);

// The output repeats every frame, so its tone is a whole multiple of
// 44100 / 1152 Hz: (line + 1) of them.
double ToneMp3Frequency(int line);
// A coefficient of 1.0 (gain 210) is full scale; every 4 less halves it.
double ToneMp3Amplitude(int gain);

// The amplitude of the frequency `hz` in the samples: a one-bin DFT over all
// of them, scaled so that a sine of amplitude A gives A.
double ToneAmplitude(const std::int16_t* samples, std::size_t count, double hz, std::uint32_t rate);
// The root mean square of the samples (A / sqrt(2) for a pure sine).
double RootMeanSquare(const std::int16_t* samples, std::size_t count);

}  // namespace os
