// A sound device on a null output that the test pumps by hand, on a manual
// clock: virtual audio time that moves only when the test says so.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/audio/sound_device.h"
#include "platform/audio/test_sound_files.h"
#include "platform/os/fake/manual_clock.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace test_sound {

inline constexpr std::uint32_t kRate = 44100;
inline constexpr std::uint32_t kBytesPerSecond = kRate * 4;  // 16-bit stereo

// `frames` stereo 16-bit frames; frame i holds i (low 16 bits left, high
// right), so a frame read back tells where in the file it came from.
inline Bytes FrameIndexPcm(std::uint32_t frames) {
  Bytes out;
  out.reserve(std::size_t{frames} * 4);
  for (std::uint32_t i = 0; i < frames; ++i) Put32(out, i);
  return out;
}

inline std::uint32_t FrameIndexAt(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

class VirtualAudioTest : public ::testing::Test {
 protected:
  VirtualAudioTest() {
    SetSoundOutputFactory([this]() -> std::unique_ptr<os::AudioOutput> {
      auto output = std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kByHand);
      output_ = output.get();
      return output;
    });
  }
  ~VirtualAudioTest() override {
    SetSoundOutputFactory(nullptr);
    EXPECT_EQ(SoundDeviceClientCount(), 0);
  }

  // Plays `ms` milliseconds of sound and moves the clock with it.
  void AdvanceAudio(std::uint32_t ms) {
    const std::uint64_t before = std::uint64_t{elapsedMs_} * kRate / 1000;
    elapsedMs_ += ms;
    const std::uint64_t after = std::uint64_t{elapsedMs_} * kRate / 1000;
    clock_.Advance(ms);
    if (output_ != nullptr) output_->Pump(static_cast<std::size_t>(after - before));
  }

  // A 44.1 kHz 16-bit stereo WAV file of `ms` milliseconds of frame indexes.
  std::string WriteStereoWav(const std::string& name, std::uint32_t ms) {
    const auto frames = static_cast<std::uint32_t>(std::uint64_t{ms} * kRate / 1000);
    return WriteFile(name, Wav(MakePcmFormat(kRate, 2, 16), FrameIndexPcm(frames)));
  }
  std::string WriteFile(const std::string& name, const Bytes& bytes) {
    EXPECT_TRUE(os::WriteFileAtomically(folder_.Program(name), bytes));
    return folder_.Program(name);
  }

  os::ManualClock clock_;
  os::ScopedClock scopedClock_{clock_};
  os::ScopedTempFolder folder_;
  os::NullAudioOutput* output_ = nullptr;
  std::uint32_t elapsedMs_ = 0;
};

}  // namespace test_sound
