// Sound effects: short sounds decoded whole into one mixer buffer, the
// registry of live sounds, and the sound bank of effects named by a layout
// script.
//
// Every live CSound is in a process-wide registry: a second sound of the same
// file shares the first one's samples through a duplicate buffer, the device
// unloads all sounds before it closes, and lost buffers are reloaded when the
// application becomes active again. Sounds are used on the main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/linked_ptr.h"
#include "platform/audio/audio_reader.h"
#include "platform/audio/media_player.h"
#include "platform/audio/sound_mixer.h"
#include "platform/files/resource_table.h"

// The most sound a file decoded whole (a sound effect, a voice line) may
// hold: a minute of CD sound (44,100 Hz, two channels, 16 bits), about 10
// MB, where the longest the game plays lasts two seconds; a longer one is
// refused before anything is decoded or made room for.
inline constexpr std::uint32_t kSoundMaxBytes = 60 * 44100 * 2 * 2;
// Whether a sound of this format and length is one the game decodes whole.
bool IsDecodableSound(const WAVEFORMATEX& format, std::uint32_t bytes);

// Load results beyond 0 and 1.
inline constexpr int kSoundBufferCreateFailed = 7;
inline constexpr int kSoundLockFailed = 8;
inline constexpr int kSoundUnlockFailed = 10;

class CSound : public CMediaPlayer {
 public:
  CSound();
  ~CSound() override;
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  int Open(std::string_view name) override { return Load(name); }
  int Close() override { return Unload(); }
  // From the start (a lost buffer is reloaded instead of played).
  int Play() override;
  // Continues from where Pause stopped, once every Pause has its Resume.
  int Resume() override;
  // Fades out over 25 ms, stops and rewinds.
  int Stop() override;
  int Pause() override;
  bool IsPlaying() override;
  bool IsLooping() override { return loop_; }
  int SetLoop(bool loop) override;
  // ms; -1 without a buffer or a known byte rate.
  std::int32_t GetPosition() override;
  int Seek(std::int32_t ms) override;
  std::int32_t GetLength() override { return static_cast<std::int32_t>(lengthMs_); }
  // 1 without a buffer.
  int SetVolume(std::int32_t volume) override;
  // 1 without a buffer, 0 when the query fails.
  std::int32_t GetVolume() override;

  // 0 loaded (or an empty name: unloaded); 1 no device, duplication failed,
  // no reader takes the file or its sound is longer than kSoundMaxBytes; 7
  // no buffer; 8 lock failed; 10 unlock failed.
  int Load(std::string_view name);
  int Unload();
  // Loads the file again when the buffer was lost: 0 nothing to do, 1 no
  // buffer, else the load result.
  int Reload();
  // Hz; -1 without a buffer, -2 when the query fails.
  std::int32_t GetFrequency();
  // 0 set (0 restores the file's own rate); 1 no buffer; 2 refused.
  int SetFrequency(std::uint32_t hz);
  void SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory) { factory_ = factory; }
  CLinkedPtr<CAudioReaderFactory> GetReaderFactory() const { return factory_; }

  // The play cursor in bytes; -1 without a buffer or a known byte rate.
  std::int32_t GetPlayCursor();
  const std::string& GetName() const { return name_; }
  const std::shared_ptr<CMixBuffer>& Buffer() const { return buffer_; }

 private:
  int Decode(std::string_view name, CSoundMixer& mixer);

  std::shared_ptr<CMixBuffer> buffer_;
  std::string name_;
  std::int32_t pauseDepth_ = 0;
  bool loop_ = false;
  std::uint32_t averageBytes_ = 0;
  std::uint32_t lengthMs_ = 0;
  CLinkedPtr<CAudioReaderFactory> factory_;
};

// Every live sound: unload, or reload the lost ones.
void UnloadAllSounds();
void RestoreAllSounds();
std::size_t LiveSoundCount();

// A resource table whose slots hold sound effects named by a layout script.
class CSoundBank : public CResourceTable {
 public:
  CSoundBank() = default;
  ~CSoundBank() override;

  // The slot's sound, loaded on first use; null for no such slot or when the
  // first load failed.
  CSound* GetSound(int slot);

 protected:
  int UnloadSlot(int slot) override;
  int LoadSlot(int slot) override;
  void ResizeSlots() override;
  void ClearSlots() override;

 private:
  std::vector<OwnedPtr<CSound>> sounds_;
};
