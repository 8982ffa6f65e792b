// Sound files the audio tests build in memory: RIFF/WAVE files chunk by chunk
// and MP3 streams of silent MPEG-1 Layer III frames.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/wave_format.h"

namespace test_sound {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void PutText(Bytes& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

struct Chunk {
  Chunk(std::string chunkId, Bytes chunkBody, std::optional<std::uint32_t> size = std::nullopt)
      : id(std::move(chunkId)), body(std::move(chunkBody)), declaredSize(size) {}
  std::string id;
  Bytes body;
  std::optional<std::uint32_t> declaredSize;  // a size field that lies
};

// A RIFF/WAVE file; odd chunks get their pad byte unless `pad` is false.
inline Bytes Riff(const std::vector<Chunk>& chunks, bool pad = true) {
  Bytes out;
  PutText(out, "RIFF");
  Put32(out, 0);
  PutText(out, "WAVE");
  for (const Chunk& chunk : chunks) {
    PutText(out, chunk.id.c_str());
    Put32(out, chunk.declaredSize.value_or(static_cast<std::uint32_t>(chunk.body.size())));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    if (pad && chunk.body.size() % 2 != 0) out.push_back(0);
  }
  const auto riffSize = static_cast<std::uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riffSize, 4);
  return out;
}

// The first `bytes` bytes of a format record (16 for plain PCM files).
inline Bytes FormatBody(const WAVEFORMATEX& format, std::size_t bytes = 16) {
  Bytes out(sizeof format);
  std::memcpy(out.data(), &format, sizeof format);
  out.resize(bytes, 0);
  return out;
}

inline Bytes Wav(const WAVEFORMATEX& format, const Bytes& data) {
  return Riff({{"fmt ", FormatBody(format)}, {"data", data}});
}

// Bytes 0, 1, 2, ... (mod 256).
inline Bytes Ramp(std::size_t n) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, no CRC, no padding: 417-byte frames
// whose side information is all zero, which decode to silence.
inline constexpr std::uint32_t kMp3FrameBytes = 417;
inline constexpr std::uint32_t kMp3SamplesPerFrame = 1152;

inline Bytes SilentMp3Frames(int frames, bool mono) {
  Bytes out;
  for (int i = 0; i < frames; ++i) {
    const std::size_t at = out.size();
    out.resize(at + kMp3FrameBytes, 0);
    out[at] = 0xFF;
    out[at + 1] = 0xFB;
    out[at + 2] = 0x90;
    out[at + 3] = mono ? 0xC0 : 0x00;
  }
  return out;
}

// A RIFF/WAVE file of MPEG audio: the 30-byte record with its 12 extra bytes,
// 44100 Hz stereo, frames of `blockSize` bytes.
inline Bytes MpegWav(std::uint16_t blockSize, const Bytes& data) {
  alignas(4) MPEGLAYER3WAVEFORMAT format{};
  format.wfx = WAVEFORMATEX{kWaveFormatTagMpegLayer3, 2, 44100, 16000, 1, 0, 12};
  format.id = 1;
  format.flags = 2;
  format.blockSize = blockSize;
  format.framesPerBlock = 1;
  format.codecDelay = 1393;
  Bytes body(sizeof format);
  std::memcpy(body.data(), &format, sizeof format);
  return Riff({{"fmt ", body}, {"data", data}});
}

// An ID3v2 tag header of the given major version, with `body` bytes after it.
inline Bytes Id3v2(std::uint8_t version, std::uint8_t flags, std::uint32_t body) {
  Bytes out = {'I', 'D', '3', version, 0, flags};
  for (int shift = 21; shift >= 0; shift -= 7) out.push_back(static_cast<std::uint8_t>((body >> shift) & 0x7F));
  out.resize(out.size() + body, 0);
  return out;
}

inline Bytes Id3v1() {
  Bytes out(128, 0);
  std::memcpy(out.data(), "TAG", 3);
  return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace test_sound
