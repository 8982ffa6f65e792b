/*
 * Mixes PCM buffers in software into the 16-bit blocks that an audio output asks for. CSoundMixer
 * makes the buffers and hands the output a callback to Render, which lets each playing buffer add
 * its resampled, scaled frames to a 32-bit sum and clamps the sum at the end. The mixer and its
 * buffers share one MixerCore, whose mutex guards the buffer list and the buffers' playing state
 * against the output's callback. New samples reach a buffer through Lock, which hands out a copy,
 * and Unlock, which writes it back.
 */
#include "platform/audio/sound_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// Held by shared_ptr from the mixer and from each buffer, so a buffer that outlives its mixer
// still has a mutex to take and a list to leave.
struct MixerCore {
  std::mutex mutex;
  os::AudioLayout layout;
  // Not owning: a buffer is added when it is made and erases itself in its destructor, both under
  // the mutex.
  std::vector<CMixBuffer*> buffers;
  // The running sum of one block, kept between blocks so that its memory is reused.
  std::vector<std::int32_t> mix;
};

namespace {

// Play positions count frames in 32.32 fixed point: the upper half is the whole frame, the lower
// half the fraction. One and a half frames is 0x180000000.
constexpr int kFixedShift = 32;
constexpr std::uint64_t kFixedOne = std::uint64_t{1} << kFixedShift;

std::int16_t Clamp16(std::int32_t v) { return static_cast<std::int16_t>(std::clamp<std::int32_t>(v, -32768, 32767)); }

}  // namespace

// The block size must agree with channels and sample width (two channels of 16 bits make 4),
// because cursors and sample addresses are computed from it. The limit of two channels also bounds
// the per-channel array in MixInto.
bool IsPlayableFormat(const WAVEFORMATEX& f) {
  return f.formatTag == kWaveFormatTagPcm && (f.channels == 1 || f.channels == 2) &&
         (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
         f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

bool IsPlayableBuffer(const WAVEFORMATEX& format, std::uint32_t bytes) {
  return IsPlayableFormat(format) && bytes >= format.blockAlign && bytes <= kBufferBytesMax;
}

std::int32_t VolumeToGain(std::int32_t volume) {
  if (volume <= kVolumeMin) return 0;
  if (volume >= kVolumeMax) return 1 << 16;
  // Volume is in hundredths of a decibel and the gain is 16.16 fixed point, where 65536 leaves a
  // sample unchanged. A volume of -2000 is a factor of 0.1, so 6554.
  return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, volume / 2000.0)));
}

std::int32_t QueryBufferFrequency(const CMixBuffer* buffer) {
  if (buffer == nullptr) return -1;
  std::uint32_t hz = 0;
  if (buffer->GetFrequency(&hz) != SoundResult::kOk) return -2;
  return static_cast<std::int32_t>(hz);
}

int ChangeBufferFrequency(CMixBuffer* buffer, std::uint32_t hz) {
  if (buffer == nullptr) return 1;
  return IsSettableFrequency(hz) && buffer->SetFrequency(hz) == SoundResult::kOk ? 0 : 2;
}

// ---- Buffer -------------------------------------------------------------------

CMixBuffer::CMixBuffer(std::shared_ptr<MixerCore> core, const SoundBufferDesc& desc,
                       std::shared_ptr<std::vector<std::uint8_t>> samples)
    : core_(std::move(core)), samples_(std::move(samples)), format_(desc.format), flags_(desc.flags), size_(desc.bytes) {}

CMixBuffer::~CMixBuffer() {
  // Waits for a block being rendered to finish, so Render cannot be left with a pointer to a
  // deleted buffer. For the same reason the last reference to a buffer must not be dropped while
  // this mutex is held.
  std::lock_guard lock(core_->mutex);
  std::erase(core_->buffers, this);
}

SoundResult CMixBuffer::Lock(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** region, std::uint32_t* length) {
  std::lock_guard lock(core_->mutex);
  // The offset is checked before size_ - offset is formed, so the subtraction cannot wrap. A
  // region never runs past the end to the start, and a second lock is refused until Unlock.
  if (region == nullptr || length == nullptr || locked_ || bytes == 0 || offset >= size_ || bytes > size_ - offset) {
    return SoundResult::kInvalidParam;
  }
  if (lost_) return SoundResult::kBufferLost;
  // The caller gets a copy, so it can fill the region without holding the mutex while the old
  // samples go on playing until Unlock.
  lockArea_.assign(samples_->begin() + offset, samples_->begin() + offset + bytes);
  lockOffset_ = offset;
  locked_ = true;
  *region = lockArea_.data();
  *length = bytes;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::Unlock(std::uint8_t* region, std::uint32_t length) {
  std::lock_guard lock(core_->mutex);
  if (!locked_ || region != lockArea_.data() || length > lockArea_.size()) return SoundResult::kInvalidParam;
  // Only the first length bytes are written back, so 0 merely ends the lock. Duplicates share
  // these samples and play the change too.
  std::copy_n(lockArea_.begin(), length, samples_->begin() + lockOffset_);
  locked_ = false;
  return SoundResult::kOk;
}

// Leaves the position alone: playback goes on from where Stop left it, unless SetCurrentPosition
// moved it.
SoundResult CMixBuffer::Play(std::uint32_t flags) {
  std::lock_guard lock(core_->mutex);
  if (lost_) return SoundResult::kBufferLost;
  looping_ = (flags & kPlayLooping) != 0;
  playing_ = true;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::Stop() {
  std::lock_guard lock(core_->mutex);
  playing_ = false;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::GetCurrentPosition(std::uint32_t* play, std::uint32_t* write) const {
  std::lock_guard lock(core_->mutex);
  const std::uint32_t playByte = static_cast<std::uint32_t>(position_ >> kFixedShift) * format_.blockAlign;
  std::uint32_t writeByte = playByte;
  if (playing_) {
    // Whole frames are counted first and then turned into bytes, which keeps the lead on a frame
    // boundary. A stopped buffer has no lead, and both cursors are equal.
    const std::uint32_t lead = format_.samplesPerSec * kWriteLeadMs / 1000 * format_.blockAlign;
    writeByte = static_cast<std::uint32_t>((std::uint64_t{playByte} + lead) % size_);
  }
  if (play != nullptr) *play = playByte;
  if (write != nullptr) *write = writeByte;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::SetCurrentPosition(std::uint32_t position) {
  std::lock_guard lock(core_->mutex);
  if (position >= size_) return SoundResult::kInvalidParam;
  // Rounds down to the start of a frame: with 4-byte frames, byte 10 becomes frame 2, which is
  // byte 8.
  position_ = std::uint64_t{position / format_.blockAlign} << kFixedShift;
  return SoundResult::kOk;
}

std::uint32_t CMixBuffer::GetStatus() const {
  std::lock_guard lock(core_->mutex);
  std::uint32_t status = 0;
  if (playing_) status |= kStatusPlaying | (looping_ ? kStatusLooping : 0);
  if (lost_) status |= kStatusBufferLost;
  return status;
}

SoundResult CMixBuffer::SetVolume(std::int32_t volume) {
  std::lock_guard lock(core_->mutex);
  if ((flags_ & kBufferCtrlVolume) == 0) return SoundResult::kControlUnavailable;
  if (volume < kVolumeMin || volume > kVolumeMax) return SoundResult::kInvalidParam;
  volume_ = volume;
  // Worked out once here so that the mixing loop only multiplies.
  gain_ = VolumeToGain(volume);
  return SoundResult::kOk;
}

SoundResult CMixBuffer::GetVolume(std::int32_t* volume) const {
  std::lock_guard lock(core_->mutex);
  if ((flags_ & kBufferCtrlVolume) == 0) return SoundResult::kControlUnavailable;
  if (volume == nullptr) return SoundResult::kInvalidParam;
  *volume = volume_;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::SetFrequency(std::uint32_t hz) {
  std::lock_guard lock(core_->mutex);
  if ((flags_ & kBufferCtrlFrequency) == 0) return SoundResult::kControlUnavailable;
  if (hz != 0 && (hz < kFrequencyMin || hz > kFrequencyMax)) return SoundResult::kInvalidParam;
  // 0 skips the range check and is stored as it is. MixInto derives its step anew for each block,
  // so a change is heard from the next block on, at the same position.
  frequency_ = hz;
  return SoundResult::kOk;
}

SoundResult CMixBuffer::GetFrequency(std::uint32_t* hz) const {
  std::lock_guard lock(core_->mutex);
  if ((flags_ & kBufferCtrlFrequency) == 0) return SoundResult::kControlUnavailable;
  if (hz == nullptr) return SoundResult::kInvalidParam;
  *hz = Rate();
  return SoundResult::kOk;
}

SoundResult CMixBuffer::Restore() {
  std::lock_guard lock(core_->mutex);
  // Clears only the mark. Playback ended when the buffer was lost and needs a new Play.
  lost_ = false;
  return SoundResult::kOk;
}

std::int32_t CMixBuffer::Sample(std::uint32_t frame, std::uint16_t channel) const {
  const std::uint8_t* p = samples_->data() + std::size_t{frame} * format_.blockAlign;
  // 8-bit samples are unsigned around 128 and are widened to the 16-bit range: 0 becomes -32768,
  // 128 becomes 0 and 255 becomes 32512.
  if (format_.bitsPerSample == 8) return (std::int32_t{p[channel]} - 128) * 256;
  return static_cast<std::int16_t>(p[2 * channel] | p[2 * channel + 1] << 8);
}

// Resamples by linear interpolation and adds to mix, never overwriting what other buffers put
// there. The caller holds the core's mutex.
void CMixBuffer::MixInto(std::int32_t* mix, std::size_t frames, std::uint32_t outRate, std::uint16_t outChannels) {
  const std::uint32_t count = FrameCount();
  if (count == 0) {
    playing_ = false;
    return;
  }
  const std::uint64_t end = std::uint64_t{count} << kFixedShift;
  // Source frames per output frame: 22050 Hz into 44100 Hz moves half a frame each time. Start has
  // refused an output rate of 0.
  const std::uint64_t step = (std::uint64_t{Rate()} << kFixedShift) / outRate;
  for (std::size_t i = 0; i < frames; ++i) {
    const auto frame = static_cast<std::uint32_t>(position_ >> kFixedShift);
    const auto fraction = static_cast<std::int64_t>(position_ & (kFixedOne - 1));
    std::uint32_t next = frame + 1;
    // The last frame blends into the first one when looping, which avoids a step at the seam;
    // otherwise it blends with itself.
    if (next == count) next = looping_ ? 0 : frame;
    std::int32_t value[2];
    for (std::uint16_t c = 0; c < format_.channels; ++c) {
      const std::int32_t a = Sample(frame, c);
      const std::int32_t b = Sample(next, c);
      // Between 100 and 200 at a fraction of one half this gives 150. The product is formed in 64
      // bits because the fraction alone can fill 32.
      value[c] = a + static_cast<std::int32_t>(((b - a) * fraction) >> kFixedShift);
    }
    std::int32_t* out = mix + i * outChannels;
    if (outChannels == format_.channels) {
      for (std::uint16_t c = 0; c < outChannels; ++c) out[c] += static_cast<std::int32_t>((std::int64_t{value[c]} * gain_) >> 16);
    } else if (outChannels == 2) {  // mono buffer
      const auto v = static_cast<std::int32_t>((std::int64_t{value[0]} * gain_) >> 16);
      out[0] += v;
      out[1] += v;
    } else {  // stereo buffer into a mono output
      out[0] += static_cast<std::int32_t>((std::int64_t{(value[0] + value[1]) / 2} * gain_) >> 16);
    }
    position_ += step;
    if (position_ >= end) {
      if (!looping_) {
        playing_ = false;
        // Rewound, so the next Play begins at the start. The rest of the block keeps what the
        // other buffers added.
        position_ = 0;
        return;
      }
      // Keeps the overshoot instead of going back to 0, so a loop does not drift, and it also
      // covers a step longer than the whole buffer.
      position_ %= end;
    }
  }
}

// ---- Mixer --------------------------------------------------------------------

CSoundMixer::CSoundMixer(std::unique_ptr<os::AudioOutput> output)
    : core_(std::make_shared<MixerCore>()), output_(std::move(output)) {
  if (output_) core_->layout = output_->Layout();
}

CSoundMixer::~CSoundMixer() {
  // The output's callback holds this, so the output is stopped while the members it uses still
  // exist.
  if (output_) output_->Stop();
}

bool CSoundMixer::Start() {
  // MixInto divides by the rate and can write only one or two channels, so other layouts are
  // refused before the callback is ever installed.
  if (!output_ || core_->layout.rate == 0 || (core_->layout.channels != 1 && core_->layout.channels != 2)) return false;
  return output_->Start([this](std::int16_t* out, std::size_t frames) { Render(out, frames); });
}

SoundResult CSoundMixer::CreateBuffer(const SoundBufferDesc& desc, std::shared_ptr<CMixBuffer>* buffer) {
  if (buffer == nullptr) return SoundResult::kInvalidParam;
  // Cleared first, so a refused request leaves the caller with null and not with an earlier
  // buffer.
  buffer->reset();
  if (!IsPlayableFormat(desc.format)) return SoundResult::kBadFormat;
  if (desc.bytes < desc.format.blockAlign || desc.bytes > kBufferBytesMax) return SoundResult::kInvalidParam;
  auto samples = std::make_shared<std::vector<std::uint8_t>>(desc.bytes, 0);
  std::shared_ptr<CMixBuffer> made(new CMixBuffer(core_, desc, std::move(samples)));
  std::lock_guard lock(core_->mutex);
  core_->buffers.push_back(made.get());
  *buffer = std::move(made);
  return SoundResult::kOk;
}

SoundResult CSoundMixer::DuplicateBuffer(const std::shared_ptr<CMixBuffer>& original,
                                         std::shared_ptr<CMixBuffer>* duplicate) {
  if (duplicate == nullptr || !original || original->core_ != core_) return SoundResult::kInvalidParam;
  // Must come before the lock: dropping the last reference runs the buffer's destructor, which
  // takes the same mutex, and that mutex is not recursive.
  duplicate->reset();
  std::lock_guard lock(core_->mutex);
  if (original->lost_) return SoundResult::kBufferLost;
  const SoundBufferDesc desc{original->flags_, original->size_, original->format_};
  // The samples are shared, not copied, while position and playing state are the duplicate's own.
  // Volume and rate start as the original's and can be changed separately afterwards.
  std::shared_ptr<CMixBuffer> made(new CMixBuffer(core_, desc, original->samples_));
  made->volume_ = original->volume_;
  made->gain_ = original->gain_;
  made->frequency_ = original->frequency_;
  core_->buffers.push_back(made.get());
  *duplicate = std::move(made);
  return SoundResult::kOk;
}

void CSoundMixer::LoseAllBuffers() {
  std::lock_guard lock(core_->mutex);
  for (CMixBuffer* buffer : core_->buffers) {
    buffer->lost_ = true;
    buffer->playing_ = false;
  }
}

void CSoundMixer::Render(std::int16_t* out, std::size_t frames) {
  // Held for the whole block, so changes made through the buffers' methods take effect between
  // blocks.
  std::lock_guard lock(core_->mutex);
  const os::AudioLayout& layout = core_->layout;
  const std::size_t samples = frames * layout.channels;
  bool mixed = false;
  for (CMixBuffer* buffer : core_->buffers) {
    if (!buffer->playing_ || buffer->lost_) continue;
    // The sum is cleared only when the first playing buffer turns up, which spares the work in
    // silent blocks.
    if (!mixed) core_->mix.assign(samples, 0);
    mixed = true;
    buffer->MixInto(core_->mix.data(), frames, layout.rate, layout.channels);
  }
  // Nothing playing (most of the time between sounds): silence, unmixed.
  if (!mixed) {
    std::fill_n(out, samples, std::int16_t{0});
    return;
  }
  // Clamped only after everything is added: 30000 + 10000 - 15000 comes out as 25000, where
  // clamping after each buffer would give 17767.
  for (std::size_t i = 0; i < samples; ++i) out[i] = Clamp16(core_->mix[i]);
}
