// 16-bit PCM sound as the game's wave files hold it: a RIFF/WAVE file with
// a 16-byte "fmt " chunk (PCM) and a "data" chunk, samples interleaved by
// channel, little-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kSoundRate = 22050;

struct PcmSound {
  int rate = kSoundRate;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0.0; }
};

std::vector<std::uint8_t> EncodeWav(const PcmSound& sound);

// A 16-bit PCM file as EncodeWav writes it (other chunks before "data" are
// skipped); nothing and a message otherwise.
std::optional<PcmSound> DecodeWav(std::span<const std::uint8_t> bytes, std::string* error);

// Float samples (full scale 1.0) rounded to 16 bits. Values beyond full
// scale are clamped; the makers of the sounds keep below it.
std::vector<std::int16_t> ToPcm16(std::span<const float> samples);
