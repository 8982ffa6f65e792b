// The process's one sound device and the streaming sound buffer.
//
// The device is shared: its clients (streaming buffers and players, sound
// effects) take a reference when they are made and drop it when they go; the
// first reference creates the device and the last deletes it. The device owns
// the software mixer and its output, and reloads lost sound effects when the
// application becomes active again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/app/main_window.h"
#include "platform/audio/audio_reader.h"
#include "platform/audio/sound_mixer.h"
#include "platform/os/audio_output.h"

class CDSoundDevice final : public CWindowListener {
 public:
  CDSoundDevice();
  ~CDSoundDevice() override;

  std::int32_t OnWindowMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                               std::int64_t lParam) override;
  // 0 open; 1 the component runtime is not available; 2 no output could be
  // made; 3 the output did not start.
  int Open();
  void Close();
  void RestoreLostSounds();
  // The mixer; null when the device is not open.
  CSoundMixer* Mixer() const { return mixer_.get(); }

 private:
  std::unique_ptr<CSoundMixer> mixer_;
  WindowHandle window_ = nullptr;
  bool comAvailable_ = false;
  bool listening_ = false;
};

// The result of the most recent device open.
extern std::atomic<int> g_SoundDeviceResult;

// Device references; the device is reached through GetSoundDevice (null while
// nobody holds a reference).
void AcquireSoundDevice();
void ReleaseSoundDevice();
CDSoundDevice* GetSoundDevice();
int SoundDeviceClientCount();

// Where the device's mixer plays: by default SDL's sound device, or a null
// output in real time when the host has none. The game installs a null
// output for "-nosound"; tests install one they pump by hand. An empty
// function restores the default. Takes effect at the next device open.
using SoundOutputFactory = std::function<std::unique_ptr<os::AudioOutput>()>;
void SetSoundOutputFactory(SoundOutputFactory factory);
std::unique_ptr<os::AudioOutput> CreateDefaultSoundOutput();
// True when the last default output could not reach a sound device and plays
// into the null output instead: the game then runs in silence, and says so.
bool SoundDeviceIsSilent();

// What the device asks of the sound effects: unload them all before it closes,
// and reload the lost ones when the application becomes active.
struct SoundEffectHooks {
  std::function<void()> unloadAll;
  std::function<void()> restoreAll;
};
void SetSoundEffectHooks(SoundEffectHooks hooks);

// Error codes of CDSoundBuffer::Write and FillSilence.
inline constexpr int kSoundBufferLockFailed = 8;
inline constexpr int kSoundBufferUnlockFailed = 10;

// The interface of a streaming buffer.
class CStreamBufferInterface {
 public:
  virtual ~CStreamBufferInterface() = default;
  virtual bool Reset() = 0;
  virtual std::shared_ptr<CMixBuffer> Create(std::uint32_t seconds) = 0;
  virtual std::uint32_t Write(std::uint32_t bytes) = 0;
  virtual std::uint32_t GetWriteOffset() const = 0;
  virtual bool Seek(std::uint32_t pcmBytePosition) = 0;
  virtual std::uint32_t GetSize() const = 0;
  virtual int FillSilence() = 0;
};

// A streaming buffer: a mixer buffer of whole seconds that a streaming player
// refills from its reader, one region at a time from the wrapper's own write
// offset.
class CDSoundBuffer final : public CStreamBufferInterface {
 public:
  // Takes a device reference; the reader stays the caller's.
  CDSoundBuffer(CDSoundDevice* device, CAudioReader* reader);
  ~CDSoundBuffer() override;
  CDSoundBuffer(const CDSoundBuffer&) = delete;
  CDSoundBuffer& operator=(const CDSoundBuffer&) = delete;

  // Zeroes the carry, the write offset and the size; true.
  bool Reset() override;
  // Makes the mixer buffer for `seconds` of the reader's format and fills it
  // with silence; null when it cannot be made.
  std::shared_ptr<CMixBuffer> Create(std::uint32_t seconds) override;
  // Reads `bytes` plus the carry from the reader into the buffer at the write
  // offset, never past the buffer's end (the rest is carried to the next
  // call). The bytes written; 0 on a failure, whose code LastError tells.
  std::uint32_t Write(std::uint32_t bytes) override;
  std::uint32_t GetWriteOffset() const override { return writeOffset_; }
  // Zeroes carry and offset and positions the reader.
  bool Seek(std::uint32_t pcmBytePosition) override;
  std::uint32_t GetSize() const override { return size_; }
  // 0; 1 the lock failed; 2 the unlock failed.
  int FillSilence() override;

  // 0, or the code of the last Write's failure (kSoundBufferLockFailed,
  // kSoundBufferUnlockFailed).
  int LastError() const { return lastError_; }
  std::uint32_t GetCarry() const { return carry_; }
  const std::shared_ptr<CMixBuffer>& Buffer() const { return buffer_; }

 private:
  SoundResult LockRegion(std::uint32_t offset, std::uint32_t bytes, std::uint8_t** region, std::uint32_t* length);

  CDSoundDevice* device_;
  std::shared_ptr<CMixBuffer> buffer_;
  CAudioReader* reader_;
  std::uint32_t carry_ = 0;
  std::uint32_t writeOffset_ = 0;
  std::uint32_t size_ = 0;
  int lastError_ = 0;
};

// A new streaming buffer with no mixer buffer yet.
std::unique_ptr<CDSoundBuffer> CreateDSoundBuffer(CDSoundDevice* device, CAudioReader* reader);
