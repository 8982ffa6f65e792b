#include "platform/audio/sound_device.h"

#include <cstring>
#include <mutex>

#include "platform/app/application.h"
#include "platform/app/linked_ptr.h"

std::atomic<int> g_SoundDeviceResult{0};

namespace {
// Set when the default output found no sound device and plays into nothing.
std::atomic<bool> g_defaultOutputSilent{false};

// What the mixer asks of the sound card. Every sound the game plays is
// 22050 Hz, so the mixer plays at that rate (a card that cannot is given
// another, and the mixer resamples to it), and its thread wakes once a block:
// 512 frames are 23.2 ms, 43 wakes a second while the game rests (44.1 kHz in
// blocks of 11.6 ms woke it 86 times a second and mixed twice the frames),
// and a click's sound still begins within 50 ms.
constexpr os::AudioLayout kDeviceLayout{22050, 2, 512};
}  // namespace

namespace {

struct DeviceHolder {
  // Recursive: the device's open and close call the sound-effect hooks, which
  // may take and drop references of their own.
  std::recursive_mutex mutex;
  OwnedPtr<CDSoundDevice> device;
  std::atomic<int> clients{0};
  SoundOutputFactory outputFactory;
  SoundEffectHooks hooks;
};

DeviceHolder& Holder() {
  static DeviceHolder holder;
  return holder;
}

}  // namespace

// ---- References -------------------------------------------------------------

void AcquireSoundDevice() {
  DeviceHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  if (holder.clients++ == 0) {
    holder.device.Delete();
    holder.device = {true, new CDSoundDevice};
  }
}

void ReleaseSoundDevice() {
  DeviceHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  if (holder.clients == 0) return;
  if (--holder.clients == 0) holder.device.Delete();
}

CDSoundDevice* GetSoundDevice() {
  DeviceHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  return holder.device.pointer;
}

int SoundDeviceClientCount() { return Holder().clients; }

void SetSoundOutputFactory(SoundOutputFactory factory) {
  DeviceHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  holder.outputFactory = std::move(factory);
}

std::unique_ptr<os::AudioOutput> CreateDefaultSoundOutput() {
  auto sdl = os::CreateSdlAudioOutput(kDeviceLayout);
  g_defaultOutputSilent = sdl == nullptr;
  if (sdl) return sdl;
  return std::make_unique<os::NullAudioOutput>(os::NullAudioOutput::Pace::kRealTime, kDeviceLayout);
}

bool SoundDeviceIsSilent() { return g_defaultOutputSilent; }

void SetSoundEffectHooks(SoundEffectHooks hooks) {
  DeviceHolder& holder = Holder();
  std::lock_guard lock(holder.mutex);
  holder.hooks = std::move(hooks);
}

// ---- Device -----------------------------------------------------------------

CDSoundDevice::CDSoundDevice() {
  comAvailable_ = ComInitThread() == 0;
  const int result = Open();
  g_SoundDeviceResult = result;
  if (result == 0) {
    AddWindowListener(this);
    listening_ = true;
  }
}

CDSoundDevice::~CDSoundDevice() {
  Close();
  ComUninitThread();
  if (listening_) RemoveWindowListener(this);
}

int CDSoundDevice::Open() {
  Close();
  window_ = GetAppHwnd();
  if (!comAvailable_) return 1;
  std::unique_ptr<os::AudioOutput> output;
  {
    DeviceHolder& holder = Holder();
    std::lock_guard lock(holder.mutex);
    g_defaultOutputSilent = false;
    output = holder.outputFactory ? holder.outputFactory() : CreateDefaultSoundOutput();
  }
  if (!output) return 2;
  auto mixer = std::make_unique<CSoundMixer>(std::move(output));
  if (!mixer->Start()) return 3;
  mixer_ = std::move(mixer);
  return 0;
}

void CDSoundDevice::Close() {
  std::function<void()> unloadAll;
  {
    DeviceHolder& holder = Holder();
    std::lock_guard lock(holder.mutex);
    unloadAll = holder.hooks.unloadAll;
  }
  if (unloadAll) unloadAll();
  mixer_.reset();
}

void CDSoundDevice::RestoreLostSounds() {
  if (!mixer_) return;
  std::function<void()> restoreAll;
  {
    DeviceHolder& holder = Holder();
    std::lock_guard lock(holder.mutex);
    restoreAll = holder.hooks.restoreAll;
  }
  if (restoreAll) restoreAll();
}

std::int32_t CDSoundDevice::OnWindowMessage(WindowHandle, std::uint32_t message, std::uint64_t wParam,
                                            std::int64_t) {
  if (message == os::kMsgActivateApp && wParam != 0) RestoreLostSounds();
  return 0;
}

// ---- Streaming buffer ---------------------------------------------------------

CDSoundBuffer::CDSoundBuffer(CDSoundDevice* device, CAudioReader* reader) : device_(device), reader_(reader) {
  AcquireSoundDevice();
}

CDSoundBuffer::~CDSoundBuffer() {
  if (buffer_) buffer_->Stop();
  buffer_.reset();
  ReleaseSoundDevice();
}

bool CDSoundBuffer::Reset() {
  carry_ = writeOffset_ = size_ = 0;
  return true;
}

std::shared_ptr<CMixBuffer> CDSoundBuffer::Create(std::uint32_t seconds) {
  CSoundMixer* mixer = device_ != nullptr ? device_->Mixer() : nullptr;
  const WAVEFORMATEX* format = reader_ != nullptr ? reader_->GetFormat() : nullptr;
  if (mixer == nullptr || format == nullptr) return nullptr;
  SoundBufferDesc desc;
  desc.flags = kBufferGetCurrentPosition2 | kBufferGlobalFocus | kBufferCtrlVolume | kBufferLocSoftware;
  desc.bytes = reader_->BytesForSeconds(seconds);
  desc.format = *format;
  std::shared_ptr<CMixBuffer> buffer;
  if (mixer->CreateBuffer(desc, &buffer) != SoundResult::kOk) return nullptr;
  buffer_ = buffer;
  size_ = desc.bytes;
  FillSilence();
  return buffer;
}

SoundResult CDSoundBuffer::LockRegion(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** region,
                                      std::uint32_t* length) {
  SoundResult result = buffer_->Lock(offset, bytes, region, length);
  if (result == SoundResult::kBufferLost) {
    // Streams write from their worker thread: restore only this buffer. The
    // effects, which belong to the main thread, are restored there when the
    // window becomes active again.
    buffer_->Restore();
    result = buffer_->Lock(offset, bytes, region, length);
  }
  return result;
}

std::uint32_t CDSoundBuffer::Write(std::uint32_t bytes) {
  lastError_ = 0;
  std::uint32_t wanted = bytes + carry_;
  carry_ = 0;
  if (!buffer_ || size_ == 0) {
    carry_ = wanted;
    lastError_ = kSoundBufferLockFailed;
    return 0;
  }
  // A write never wraps: the part beyond the end waits for the next call.
  std::uint32_t beyondEnd = 0;
  if (std::uint64_t{writeOffset_} + wanted > size_) {
    beyondEnd = wanted - (size_ - writeOffset_);
    wanted = size_ - writeOffset_;
  }
  carry_ = beyondEnd;
  if (wanted == 0) return 0;
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  if (LockRegion(writeOffset_, wanted, &region, &length) != SoundResult::kOk) {
    buffer_->Stop();
    carry_ = wanted + beyondEnd;
    lastError_ = kSoundBufferLockFailed;
    return 0;
  }
  const std::uint32_t read = reader_->Read(region, length);
  if (buffer_->Unlock(region, length) != SoundResult::kOk) {
    lastError_ = kSoundBufferUnlockFailed;
    return 0;
  }
  writeOffset_ = (writeOffset_ + read) % size_;
  // The bytes the reader could not give are owed too.
  if (read < wanted) carry_ += wanted - read;
  return read;
}

bool CDSoundBuffer::Seek(std::uint32_t position) {
  carry_ = writeOffset_ = 0;
  return reader_ != nullptr && reader_->Seek(position);
}

int CDSoundBuffer::FillSilence() {
  if (!buffer_ || size_ == 0) return 1;
  std::uint8_t* region = nullptr;
  std::uint32_t length = 0;
  if (LockRegion(0, size_, &region, &length) != SoundResult::kOk) {
    buffer_->Stop();
    return 1;
  }
  std::memset(region, 0, length);
  return buffer_->Unlock(region, length) == SoundResult::kOk ? 0 : 2;
}

std::unique_ptr<CDSoundBuffer> CreateDSoundBuffer(CDSoundDevice* device, CAudioReader* reader) {
  return std::make_unique<CDSoundBuffer>(device, reader);
}
