/*
 * Loads whole sound files into mixer buffers and plays them, with a bank that keeps sounds in
 * numbered slots. Load first looks through the set of live sounds for one with the same name and
 * duplicates its buffer; otherwise Decode reads the file through the reader factory. Constructing
 * a sound enters it in that set and acquires the sound device, and destruction undoes both. Lost
 * buffers are recognised by their status and loaded again by name, so name and buffer are kept in
 * step.
 */
#include "platform/audio/sound.h"

#include <cstring>
#include <set>

#include "platform/audio/sound_device.h"
#include "platform/audio/wave_source.h"

namespace {

// Ordered by address; main thread only.
std::set<CSound*>& LiveSounds() {
  static std::set<CSound*> sounds;
  return sounds;
}

CSoundMixer* DeviceMixer() {
  CDSoundDevice* device = GetSoundDevice();
  return device != nullptr ? device->Mixer() : nullptr;
}

// A lost buffer is restored and the lock tried once more; a second failure goes back to the
// caller.
SoundResult LockWhole(CMixBuffer& buffer, std::uint8_t** region, std::uint32_t* length) {
  SoundResult result = buffer.Lock(0, buffer.GetSize(), region, length);
  if (result == SoundResult::kBufferLost) {
    buffer.Restore();
    result = buffer.Lock(0, buffer.GetSize(), region, length);
  }
  return result;
}

}  // namespace

void UnloadAllSounds() {
  // Unloading never adds or removes sounds, but copy anyway: a sound's
  // destructor elsewhere must not invalidate this walk.
  const std::vector<CSound*> sounds(LiveSounds().begin(), LiveSounds().end());
  for (CSound* sound : sounds) sound->Unload();
}

void RestoreAllSounds() {
  const std::vector<CSound*> sounds(LiveSounds().begin(), LiveSounds().end());
  for (CSound* sound : sounds) sound->Reload();
}

std::size_t LiveSoundCount() { return LiveSounds().size(); }

// ---- Sound ----------------------------------------------------------------------

CSound::CSound() : factory_(new CAudioReaderFactory) {
  // Installs the same pair of hooks on each construction, before the device is acquired.
  SetSoundEffectHooks({UnloadAllSounds, RestoreAllSounds});
  AcquireSoundDevice();
  LiveSounds().insert(this);
}

CSound::~CSound() {
  // The buffer is given up while this sound still holds the device. A sound that is playing is
  // faded out first, so destruction can take about 25 ms.
  Unload();
  LiveSounds().erase(this);
  ReleaseSoundDevice();
}

bool IsDecodableSound(const WAVEFORMATEX& format, std::uint32_t bytes) {
  return IsPlayableBuffer(format, bytes) && bytes <= kSoundMaxBytes;
}

int CSound::Load(std::string_view name) {
  CSoundMixer* mixer = DeviceMixer();
  if (mixer == nullptr) return 1;
  Unload();
  // Unload returns early when there is no buffer, so the name is cleared here as well. The empty
  // name also keeps this sound from matching while a nested Reload of another one walks the same
  // set.
  name_.clear();
  if (name.empty()) return 0;
  const std::string wanted(name);
  for (CSound* other : LiveSounds()) {
    if (other == this || other->name_ != wanted) continue;
    // The other sound's buffer may be lost, so it is brought back before being duplicated.
    other->Reload();
    if (mixer->DuplicateBuffer(other->buffer_, &buffer_) != SoundResult::kOk) return 1;
    name_ = wanted;
    averageBytes_ = other->averageBytes_;
    lengthMs_ = other->lengthMs_;
    return 0;
  }
  return Decode(wanted, *mixer);
}

int CSound::Decode(std::string_view name, CSoundMixer& mixer) {
  if (!factory_) factory_.Attach(new CAudioReaderFactory);
  AudioReaderPtr reader = factory_->CreateReader(name);
  if (!reader) {
    ReportAudioError("CSound::Load " + std::string(name) + "のファイル読み込み時のエラー");
    return 1;
  }
  const WAVEFORMATEX* format = reader->GetFormat();
  SoundBufferDesc desc;
  desc.flags = kBufferCtrlFrequency | kBufferCtrlVolume;
  desc.bytes = reader->GetTotalBytes();
  // The size is checked before a buffer is made, so an overlong file costs no allocation.
  if (desc.bytes > kSoundMaxBytes) {
    ReportAudioError("CSound::Load " + std::string(name) + " is longer than a sound the game plays");
    return 1;
  }
  if (format != nullptr) desc.format = *format;
  std::shared_ptr<CMixBuffer> buffer;
  if (mixer.CreateBuffer(desc, &buffer) != SoundResult::kOk) {
    // Second attempt without frequency control, for when the mixer refuses a buffer with both
    // controls.
    desc.flags = kBufferCtrlVolume;
    if (mixer.CreateBuffer(desc, &buffer) != SoundResult::kOk) return kSoundBufferCreateFailed;
  }
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  if (LockWhole(*buffer, &region, &length) != SoundResult::kOk) return kSoundLockFailed;
  // Readers loop after construction. An MP3 can deliver less than its stated total, and a looping
  // reader would fill the gap with the start of the sound.
  reader->SetLoop(false);
  reader->Read(region, length);
  reader.reset();
  if (buffer->Unlock(region, length) != SoundResult::kOk) return kSoundUnlockFailed;
  // The members are set after the last step that can fail, so a failed decode leaves the sound
  // without buffer or name.
  buffer_ = std::move(buffer);
  averageBytes_ = buffer_->GetFormat().avgBytesPerSec;
  name_ = name;
  // The product needs 64 bits from 4294968 bytes up. For example, 352800 bytes at 176400 a second
  // give 2000 ms.
  lengthMs_ = averageBytes_ != 0 ? static_cast<std::uint32_t>(std::uint64_t{desc.bytes} * 1000 / averageBytes_) : 0;
  return 0;
}

int CSound::Unload() {
  if (!buffer_) return 0;
  if (IsPlaying()) Stop();
  buffer_.reset();
  name_.clear();
  return 0;
}

int CSound::Reload() {
  if (name_.empty()) return 0;
  if (!buffer_) return 1;
  if ((buffer_->GetStatus() & kStatusBufferLost) == 0) return 0;
  buffer_.reset();
  // Load clears name_ before copying its argument, so it must be given a separate copy and not a
  // view of the member.
  const std::string name = name_;
  return Load(name);
}

int CSound::Play() {
  // Starting afresh drops earlier pauses, so a Resume that comes later does nothing.
  pauseDepth_ = 0;
  if (!buffer_) return 1;
  buffer_->SetCurrentPosition(0);
  if ((buffer_->GetStatus() & kStatusPlaying) != 0) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
  }
  if (buffer_->Play(loop_ ? kPlayLooping : 0) == SoundResult::kBufferLost) return Reload();
  return 0;
}

int CSound::Stop() {
  if (!IsPlaying()) return 0;
  const std::int32_t volume = GetVolume();
  FadeOut(volume, [this](std::int32_t v) { SetVolume(v); });
  buffer_->Stop();
  // The fade has left the volume at silence. It is put back after the buffer has stopped, so the
  // sound does not jump up again and the next Play has its old volume.
  SetVolume(volume);
  buffer_->SetCurrentPosition(0);
  return 0;
}

int CSound::Pause() {
  // Pauses nest: two Pause calls bring the depth to 2, the first Resume lowers it to 1 and the
  // second to 0, which starts the buffer again. A sound that was not playing at the first Pause
  // keeps depth 0.
  if (pauseDepth_ > 0) ++pauseDepth_;
  if (!IsPlaying()) return 0;
  pauseDepth_ = 1;
  return SoundResultCode(buffer_->Stop());
}

int CSound::Resume() {
  if (pauseDepth_ == 0) return 0;
  if (--pauseDepth_ != 0) return 0;
  return SoundResultCode(buffer_->Play(loop_ ? kPlayLooping : 0));
}

bool CSound::IsPlaying() { return buffer_ && (buffer_->GetStatus() & kStatusPlaying) != 0; }

int CSound::SetLoop(bool loop) {
  // Takes effect at the next Play or Resume, where the flag is passed to the buffer.
  loop_ = loop;
  return 0;
}

std::int32_t CSound::GetPlayCursor() {
  if (!buffer_ || averageBytes_ == 0) return -1;
  std::uint32_t play = 0;
  if (buffer_->GetCurrentPosition(&play, nullptr) != SoundResult::kOk) return -1;
  return static_cast<std::int32_t>(play);
}

std::int32_t CSound::GetPosition() {
  const std::int32_t cursor = GetPlayCursor();
  // A cursor of 0 or more also means averageBytes_ is not zero, so the division below is defined.
  if (cursor < 0) return -1;
  return static_cast<std::int32_t>(std::uint64_t{static_cast<std::uint32_t>(cursor)} * 1000 / averageBytes_);
}

int CSound::Seek(std::int32_t ms) {
  if (!buffer_ || averageBytes_ == 0) return -1;
  if (ms < 0) return SoundResultCode(SoundResult::kInvalidParam);
  // Milliseconds times bytes per second leave 32 bits after about 24 s.
  const std::uint64_t position = std::uint64_t{static_cast<std::uint32_t>(ms)} * averageBytes_ / 1000;
  // The end itself is refused too. At 176400 bytes a second, 1500 ms become byte 264600, which
  // needs a buffer larger than that.
  if (position >= buffer_->GetSize()) return SoundResultCode(SoundResult::kInvalidParam);
  return SoundResultCode(buffer_->SetCurrentPosition(static_cast<std::uint32_t>(position)));
}

int CSound::SetVolume(std::int32_t volume) {
  if (!buffer_) return 1;
  return SoundResultCode(buffer_->SetVolume(volume));
}

std::int32_t CSound::GetVolume() {
  // 1 lies above the volume range, which ends at 0, so it cannot be mistaken for a real volume.
  if (!buffer_) return 1;
  std::int32_t volume = 0;
  return buffer_->GetVolume(&volume) == SoundResult::kOk ? volume : 0;
}

std::int32_t CSound::GetFrequency() { return QueryBufferFrequency(buffer_.get()); }

int CSound::SetFrequency(std::uint32_t hz) { return ChangeBufferFrequency(buffer_.get(), hz); }

// ---- Bank -----------------------------------------------------------------------

CSoundBank::~CSoundBank() { ClearSlots(); }

// The slot keeps ownership of the returned sound; unloading or reloading the slot deletes it, so
// callers should not hold the pointer across either.
CSound* CSoundBank::GetSound(int slot) {
  if (Acquire(slot, kKeepLevel) != 0) return nullptr;
  ResetAge(slot);
  return sounds_[Index(slot)].pointer;
}

int CSoundBank::UnloadSlot(int slot) {
  sounds_[Index(slot)].Delete();
  return 0;
}

int CSoundBank::LoadSlot(int slot) {
  OwnedPtr<CSound>& sound = sounds_[Index(slot)];
  sound.Delete();
  // The new sound stays in the slot even when its Load fails; the caller learns of that from the
  // result.
  sound = {true, new CSound};
  return sound.pointer->Load(GetName(slot));
}

void CSoundBank::ResizeSlots() {
  const auto count = Index(GetCount());
  // Going from 10 slots to 6 deletes the sounds in 6 to 9 before the vector shrinks. When it
  // grows, the loop does not run.
  for (std::size_t i = count; i < sounds_.size(); ++i) sounds_[i].Delete();
  sounds_.resize(count);
}

void CSoundBank::ClearSlots() {
  // Runs while the slots still exist, because unloading a slot indexes into sounds_.
  UnloadByLevel(kAllLevels);
  for (OwnedPtr<CSound>& sound : sounds_) sound.Delete();
  sounds_.clear();
}
