// Voice folders for the sound tests: every effect of the table under
// "Internal/" as a short wave file of one constant sample, and the music files
// a test asks for under "Stream/".
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/audio/test_sound_files.h"
#include "platform/os/files.h"
#include "shell/sound/sound_requests.h"

namespace test_voice {

using test_sound::Bytes;

inline constexpr std::uint32_t kRate = 44100;
// Every sample of an effect: loud enough to measure attenuation by, far from
// clipping.
inline constexpr std::int16_t kEffectSample = 8000;

// `ms` of 44.1 kHz 16-bit stereo, every sample `sample`.
inline Bytes ConstantWav(std::uint32_t ms, std::int16_t sample = kEffectSample) {
  const auto frames = static_cast<std::uint32_t>(std::uint64_t{ms} * kRate / 1000);
  Bytes pcm;
  pcm.reserve(std::size_t{frames} * 4);
  for (std::uint32_t i = 0; i < 2 * frames; ++i) test_sound::Put16(pcm, static_cast<std::uint16_t>(sample));
  return test_sound::Wav(MakePcmFormat(kRate, 2, 16), pcm);
}

// Plainly, without the atomic write's flush to disk: a voice folder is 110 files.
inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  os::File file;
  ASSERT_EQ(file.Open(path, os::FileMode::kWrite), os::FileStatus::kOk) << path;
  ASSERT_TRUE(bytes.empty() || file.Write(bytes.data(), bytes.size())) << path;
  ASSERT_TRUE(file.Close()) << path;
}

// folder\Internal\ with every effect (`effectMs` long, unless `effects`
// gives a file its own bytes) and folder\Stream\ with `streams`.
inline void WriteVoiceFolder(const std::string& folder, std::uint32_t effectMs,
                             const std::map<std::string, Bytes>& effects = {},
                             const std::map<std::string, Bytes>& streams = {}) {
  ASSERT_TRUE(os::CreateFolder(folder + "\\Internal"));
  ASSERT_TRUE(os::CreateFolder(folder + "\\Stream"));
  const Bytes plain = ConstantWav(effectMs);
  for (const SoundEffectRow& row : SoundEffectTable()) {
    const auto own = effects.find(row.file);
    WriteBytes(folder + "\\Internal\\" + row.file, own != effects.end() ? own->second : plain);
  }
  for (const auto& [name, bytes] : streams) WriteBytes(folder + "\\Stream\\" + name, bytes);
}

}  // namespace test_voice
