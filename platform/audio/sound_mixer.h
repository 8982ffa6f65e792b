// The software mixer under the sound device: sound buffers that behave as the
// program's sound code expects of them (a circular block of PCM bytes with a
// play cursor and a write cursor a fixed lead ahead, looping or one-shot
// play, volume in hundredths of a decibel, frequency), mixed into one output.
//
// Buffers hold 8-bit unsigned or 16-bit signed PCM, mono or stereo, at any
// rate from 100 to 100000 Hz; the mixer resamples them (linear
// interpolation) to the output's rate and channel count. A duplicate shares
// its original's samples and has its own cursor, volume and frequency.
//
// One lock guards every buffer of a mixer: the stream workers, the main
// thread and the output's thread all go through it. A locked region is a copy
// that Unlock writes back, so the mixer never reads bytes being written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/wave_format.h"
#include "platform/os/audio_output.h"

enum class SoundResult {
  kOk,
  kInvalidParam,     // a value out of range, a region outside the buffer
  kBufferLost,       // the buffer must be restored before use
  kControlUnavailable,  // the buffer was made without that control
  kBadFormat,        // a format the mixer cannot play
};

// Buffer flags (the values the program's sound code uses).
inline constexpr std::uint32_t kBufferLocSoftware = 0x8;
inline constexpr std::uint32_t kBufferCtrlFrequency = 0x20;
inline constexpr std::uint32_t kBufferCtrlVolume = 0x80;
inline constexpr std::uint32_t kBufferGlobalFocus = 0x8000;
inline constexpr std::uint32_t kBufferGetCurrentPosition2 = 0x10000;

// Status bits.
inline constexpr std::uint32_t kStatusPlaying = 0x1;
inline constexpr std::uint32_t kStatusBufferLost = 0x2;
inline constexpr std::uint32_t kStatusLooping = 0x4;

// Play flags.
inline constexpr std::uint32_t kPlayLooping = 0x1;

inline constexpr std::int32_t kVolumeMin = -10000;  // silent
inline constexpr std::int32_t kVolumeMax = 0;
inline constexpr std::uint32_t kFrequencyMin = 100;
inline constexpr std::uint32_t kFrequencyMax = 100000;
inline constexpr std::uint32_t kBufferBytesMax = 0x0FFFFFFF;
// The write cursor runs this far ahead of a playing buffer's play cursor.
inline constexpr std::uint32_t kWriteLeadMs = 10;

struct SoundBufferDesc {
  std::uint32_t flags = 0;
  std::uint32_t bytes = 0;
  WAVEFORMATEX format{};
};

struct MixerCore;

class CMixBuffer {
 public:
  ~CMixBuffer();
  CMixBuffer(const CMixBuffer&) = delete;
  CMixBuffer& operator=(const CMixBuffer&) = delete;

  // One region of `bytes` bytes from `offset`, which must lie inside the
  // buffer; one lock at a time.
  SoundResult Lock(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** region, std::uint32_t* length);
  // Writes back the first `length` bytes of the locked region.
  SoundResult Unlock(std::uint8_t* region, std::uint32_t length);
  // Starts playing from the play cursor (kPlayLooping: round and round; else
  // to the end, where the buffer stops and its cursor returns to 0). A
  // playing buffer only takes the new looping choice.
  SoundResult Play(std::uint32_t flags);
  // Stops; the cursor stays where it is.
  SoundResult Stop();
  SoundResult GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;
  SoundResult SetCurrentPosition(std::uint32_t position);
  std::uint32_t GetStatus() const;
  SoundResult SetVolume(std::int32_t volume);
  SoundResult GetVolume(std::int32_t* volume) const;
  // 0 restores the format's own rate.
  SoundResult SetFrequency(std::uint32_t hz);
  SoundResult GetFrequency(std::uint32_t* hz) const;
  WAVEFORMATEX GetFormat() const { return format_; }
  std::uint32_t GetSize() const { return size_; }
  SoundResult Restore();

 private:
  friend class CSoundMixer;
  friend struct MixerCore;
  CMixBuffer(std::shared_ptr<MixerCore> core, const SoundBufferDesc& desc,
             std::shared_ptr<std::vector<std::uint8_t>> samples);

  std::uint32_t FrameCount() const { return size_ / format_.blockAlign; }
  std::uint32_t Rate() const { return frequency_ != 0 ? frequency_ : format_.samplesPerSec; }
  void MixInto(std::int32_t* mix, std::size_t frames, std::uint32_t outRate, std::uint16_t outChannels);
  std::int32_t Sample(std::uint32_t frame, std::uint16_t channel) const;

  const std::shared_ptr<MixerCore> core_;
  const std::shared_ptr<std::vector<std::uint8_t>> samples_;
  alignas(4) const WAVEFORMATEX format_;
  const std::uint32_t flags_;
  const std::uint32_t size_;
  std::uint64_t position_ = 0;  // frames, 32.32 fixed point
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  std::int32_t volume_ = 0;
  std::int32_t gain_ = 1 << 16;  // the volume as a 16.16 amplitude factor
  std::uint32_t frequency_ = 0;
  std::vector<std::uint8_t> lockArea_;
  std::uint32_t lockOffset_ = 0;
  bool locked_ = false;
};

class CSoundMixer {
 public:
  explicit CSoundMixer(std::unique_ptr<os::AudioOutput> output);
  ~CSoundMixer();
  CSoundMixer(const CSoundMixer&) = delete;
  CSoundMixer& operator=(const CSoundMixer&) = delete;

  // Starts the output pulling from the mixer; false when it cannot start.
  bool Start();
  SoundResult CreateBuffer(const SoundBufferDesc& desc, std::shared_ptr<CMixBuffer>* buffer);
  SoundResult DuplicateBuffer(const std::shared_ptr<CMixBuffer>& original, std::shared_ptr<CMixBuffer>* duplicate);
  // Marks every buffer lost and stopped, as when the output device was lost.
  void LoseAllBuffers();
  // Mixes `frames` output frames of every playing buffer into `out`.
  void Render(std::int16_t* out, std::size_t frames);

  os::AudioOutput* output() const { return output_.get(); }

 private:
  std::shared_ptr<MixerCore> core_;
  std::unique_ptr<os::AudioOutput> output_;
};

// Whether the mixer plays this format, and makes a buffer of `bytes` bytes in it.
bool IsPlayableFormat(const WAVEFORMATEX& format);
bool IsPlayableBuffer(const WAVEFORMATEX& format, std::uint32_t bytes);

// A result as the small code the sound classes answer: 0 for kOk.
inline int SoundResultCode(SoundResult result) { return static_cast<int>(result); }
// Rates a buffer's frequency may be set to (0 restores the format's own).
inline bool IsSettableFrequency(std::uint32_t hz) { return hz == 0 || (hz >= kFrequencyMin && hz <= kFrequencyMax); }

// The frequency answers of the sound classes over a buffer (null: none):
// Hz, -1 without a buffer, -2 when the query fails; and 0 set, 1 without a
// buffer, 2 refused.
std::int32_t QueryBufferFrequency(const CMixBuffer* buffer);
int ChangeBufferFrequency(CMixBuffer* buffer, std::uint32_t hz);

// The amplitude factor (16.16) of a volume in hundredths of a decibel:
// 10^(volume / 2000), exactly 0 at -10000.
std::int32_t VolumeToGain(std::int32_t volume);
