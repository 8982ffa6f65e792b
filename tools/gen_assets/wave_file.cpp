/*
 * Turns 16-bit sound into the bytes of a wave file and back, and float samples into 16-bit ones.
 * EncodeWav writes one fixed layout, a 44-byte header with the samples right behind it. DecodeWav
 * walks the chunks instead, takes the format from "fmt " and returns at the first "data" chunk.
 * The functions keep no state and share only the constants below.
 */
#include "tools/gen_assets/wave_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/files/little_endian.h"

namespace {

constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::uint16_t kPcmTag = 1;
// 12 bytes of RIFF header, 8 + 16 of the "fmt " chunk and 8 that open the "data" chunk.
constexpr std::size_t kHeaderBytes = 44;

}  // namespace

std::vector<std::uint8_t> EncodeWav(const PcmSound& sound) {
  const auto channels = static_cast<std::uint16_t>(sound.channels);
  const auto rate = static_cast<std::uint32_t>(sound.rate);
  const auto blockAlign = static_cast<std::uint16_t>(channels * 2);
  const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
  std::vector<std::uint8_t> out(kHeaderBytes + dataBytes);
  std::uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 8 bytes of samples give 36 + 8 = 44.
  StoreLe32(p + 4, static_cast<std::uint32_t>(kHeaderBytes - 8) + dataBytes);
  std::memcpy(p + 8, "WAVEfmt ", 8);
  StoreLe32(p + 16, kFormatChunkBytes);
  StoreLe16(p + 20, kPcmTag);
  StoreLe16(p + 22, channels);
  StoreLe32(p + 24, rate);
  StoreLe32(p + 28, rate * blockAlign);
  StoreLe16(p + 32, blockAlign);
  StoreLe16(p + 34, 16);
  std::memcpy(p + 36, "data", 4);
  StoreLe32(p + 40, dataBytes);
  for (std::size_t i = 0; i < sound.samples.size(); ++i) {
    StoreLe16(p + kHeaderBytes + 2 * i, static_cast<std::uint16_t>(sound.samples[i]));
  }
  return out;
}

std::optional<PcmSound> DecodeWav(std::span<const std::uint8_t> bytes, std::string* error) {
  auto fail = [error](const char* text) -> std::optional<PcmSound> {
    *error = text;
    return std::nullopt;
  };
  // The length is tested first, so the comparisons stay inside the buffer.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return fail("not a RIFF/WAVE file");
  }
  std::optional<PcmSound> sound;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    const std::uint32_t size = LoadLe32(chunk + 4);
    // The loop condition keeps this subtraction from wrapping below zero; a sum of offset and size
    // could overflow where size_t has 32 bits.
    if (size > bytes.size() - at - 8) return fail("a chunk runs past the end of the file");
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < kFormatChunkBytes || LoadLe16(chunk + 8) != kPcmTag || LoadLe16(chunk + 22) != 16) {
        return fail("not 16-bit PCM");
      }
      sound.emplace();
      sound->channels = LoadLe16(chunk + 10);
      sound->rate = static_cast<int>(LoadLe32(chunk + 12));
      // A rate too large for int has turned negative in the cast and is refused here too.
      if (sound->channels < 1 || sound->rate < 1) return fail("no channels or no rate");
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!sound) return fail("\"data\" before \"fmt \"");
      // An odd last byte is no whole sample and is dropped.
      sound->samples.resize(size / 2);
      for (std::size_t i = 0; i < sound->samples.size(); ++i) {
        sound->samples[i] = static_cast<std::int16_t>(LoadLe16(chunk + 8 + 2 * i));
      }
      return sound;
    }
    at += 8 + size;
  }
  return fail("no \"data\" chunk");
}

std::vector<std::int16_t> ToPcm16(std::span<const float> samples) {
  std::vector<std::int16_t> out(samples.size());
  std::transform(samples.begin(), samples.end(), out.begin(), [](float value) {
    // Under the default rounding mode a tie goes to the even number: 0.5 becomes 16,383.5 and then
    // 16,384.
    const double scaled = std::nearbyint(static_cast<double>(value) * 32767.0);
    // Clamping has to come before the cast, which is undefined for a double outside the 16-bit
    // range. The limits are symmetric, so -32,768 does not occur.
    return static_cast<std::int16_t>(std::clamp(scaled, -32767.0, 32767.0));
  });
  return out;
}
