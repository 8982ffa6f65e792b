// Streamed sound: music and long voices are not decoded whole. A streaming
// player owns a four-second sound buffer and a worker thread that refills the
// part already played from an audio reader, looking again when half a second
// has been played, until the data ends or the player is stopped. CStreamSound is the media-player face
// of a streaming player: play, pause and resume, seek, a short fade on stop,
// and end detection for streams that do not loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/app/critical_section.h"
#include "platform/app/linked_ptr.h"
#include "platform/app/thread.h"
#include "platform/audio/audio_reader.h"
#include "platform/audio/media_player.h"
#include "platform/audio/sound_device.h"

class CStreamPlayerInterface {
 public:
  virtual ~CStreamPlayerInterface() = default;
  // Opens the file with the loop flag; false when no reader takes it.
  virtual bool Open(std::string_view name, bool loop) = 0;
  // Reopens the file, primes a new buffer from the start position and starts
  // it; returns once the worker is about to play. False when not opened or
  // when the reopen or the buffer failed.
  virtual bool Play() = 0;
  // Stops the worker and waits for it; false when not opened.
  virtual bool Stop() = 0;
  virtual bool IsPlaying() = 0;
  // Hz; -1 without a buffer, -2 when the query fails.
  virtual std::int32_t GetFrequency() = 0;
  // 0 set, 1 no buffer, 2 refused.
  virtual int SetFrequency(std::uint32_t hz) = 0;
  // The reader's length in ms; 0 without a reader.
  virtual std::int32_t GetLength() = 0;
  virtual std::int32_t GetVolume() = 0;
  // Stores the volume, applied to every new buffer: 0 set, 1 no buffer yet,
  // else the buffer's refusal.
  virtual int SetVolume(std::int32_t volume) = 0;
  virtual std::int32_t GetPosition() = 0;
  // The reader's format; null without a reader.
  virtual const WAVEFORMATEX* GetFormat() = 0;
  virtual int Close() = 0;
  virtual void SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory) = 0;
  virtual CLinkedPtr<CAudioReaderFactory> GetReaderFactory() = 0;
  // Where the next Play starts, in ms (whole seconds count: the reader seeks
  // by MsToBytes).
  virtual void SetStartPosition(std::int32_t ms) = 0;
  virtual std::int32_t GetStartPosition() = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool GetLoop() = 0;
};

class CStreamPlayer : public CThread, public virtual CStreamPlayerInterface {
 public:
  static constexpr std::uint32_t kBufferSeconds = 4;
  // The most sound a streamed file (a piece of music) may hold: ten minutes
  // of CD sound, fifteen times the longest piece the game plays; a longer
  // one is refused when it is opened, before anything is played.
  static constexpr std::uint32_t kMaxStreamBytes = 600u * 44100 * 2 * 2;
  // The worker sleeps until the sound it waits for has been played (half a
  // second to refill, the rest of the data at its end), and at least this
  // long between two looks at the buffer.
  static constexpr std::uint32_t kPassWaitMs = 20;
  // A stream whose data ended stops within this much of the data's end.
  static constexpr std::int32_t kEndWindowMs = 200;
  static constexpr std::int32_t kStopWindowMs = 100;

  CStreamPlayer();
  ~CStreamPlayer() override;

  bool Open(std::string_view name, bool loop) override;
  bool Play() override;
  bool Stop() override;
  bool IsPlaying() override;
  std::int32_t GetFrequency() override;
  int SetFrequency(std::uint32_t hz) override;
  std::int32_t GetLength() override;
  std::int32_t GetVolume() override;
  int SetVolume(std::int32_t volume) override;
  std::int32_t GetPosition() override;
  const WAVEFORMATEX* GetFormat() override;
  int Close() override;
  void SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory) override;
  CLinkedPtr<CAudioReaderFactory> GetReaderFactory() override;
  void SetStartPosition(std::int32_t ms) override { startPosition_ = ms; }
  std::int32_t GetStartPosition() override { return startPosition_; }
  void SetLoop(bool loop) override;
  bool GetLoop() override { return loop_; }

  // The worker ended a pass (stopped, or at the end of the data).
  bool IsFinished() const { return finished_; }
  // The last pass ended because the reader gave no more data before the
  // stream's length (a file cut short, or data that failed to decode).
  bool EndedEarly() const { return endedEarly_; }
  std::uint32_t TotalWritten() const { return totalWritten_; }
  // The streaming buffer of the current pass; null before the first Play.
  const CDSoundBuffer* StreamBuffer() const { return wrapper_.get(); }

 protected:
  // The worker: make and prime the buffer, then refill until the end.
  void Run() override;
  // One look at the buffer: writes what has been played when that is at
  // least half a second, else waits until it will be. 1 when the reader had nothing
  // more (and the stream does not loop), else 0.
  int RefillStep();

 private:
  // 0 opened, 2 empty name, 3 no reader.
  int OpenReader();
  bool MakeBuffer();
  void Prime();
  // Waits for the play cursor to reach the end of the data, then stops.
  void StopAtDataEnd();
  // How long the buffer takes to play `bytes`, kPassWaitMs at least.
  std::uint32_t MsToPlay(std::uint32_t bytes) const;
  // Bytes written but not yet played.
  std::uint32_t QueuedBytes(std::uint32_t play) const;
  void ReleaseBuffer();

  std::atomic<bool> loop_{true};
  std::atomic<bool> opened_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> endedEarly_{false};
  std::atomic<std::int32_t> startPosition_{0};
  os::Event* startEvent_ = nullptr;
  CLinkedPtr<CAudioReaderFactory> factory_;
  AudioReaderPtr reader_;
  std::string name_;
  std::atomic<std::int32_t> volume_{0};
  std::unique_ptr<CDSoundBuffer> wrapper_;
  std::shared_ptr<CMixBuffer> buffer_;
  std::uint32_t lastWriteCursor_ = 0;
  std::uint32_t totalWritten_ = 0;
  std::uint32_t totalBytes_ = 0;  // kUnknownTotal when the reader does not know
  std::uint32_t startBytes_ = 0;
};

// The lock all streaming players share: it serialises the refills with buffer
// creation and loop changes.
CCriticalSection& StreamLock();

// A new streaming player; null when it cannot be made.
std::unique_ptr<CStreamPlayerInterface> CreateStreamPlayer();

class CStreamSound : public CMediaPlayer {
 public:
  // Over a new streaming player.
  CStreamSound();
  // Over the given player (owned); a new reader factory is shared with it.
  explicit CStreamSound(std::unique_ptr<CStreamPlayerInterface> player);
  ~CStreamSound() override;
  CStreamSound(const CStreamSound&) = delete;
  CStreamSound& operator=(const CStreamSound&) = delete;

  // 0 opened, 1 no reader takes the file.
  int Open(std::string_view name) override;
  int Close() override;
  // 2 without a name; a paused stream resumes; else from the start position
  // (from 0 after the stream ended).
  int Play() override;
  int Resume() override;
  // Fades out over 25 ms, then stops; the next Play starts from 0.
  int Stop() override;
  int Pause() override;
  // A stream that does not loop is stopped here once it reaches its end.
  bool IsPlaying() override;
  bool IsLooping() override { return loop_; }
  int SetLoop(bool loop) override;
  std::int32_t GetPosition() override;
  // Clamped to the length; a playing stream restarts there.
  int Seek(std::int32_t ms) override;
  std::int32_t GetLength() override;
  int SetVolume(std::int32_t volume) override;
  std::int32_t GetVolume() override;

  bool IsPaused() const { return paused_; }
  void SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory);
  CLinkedPtr<CAudioReaderFactory> GetReaderFactory() const { return factory_; }
  CStreamPlayerInterface* Player() const { return player_.get(); }

 private:
  // Plays from the player's start position and clears the pause.
  int StartPlayer();

  std::unique_ptr<CStreamPlayerInterface> player_;
  CLinkedPtr<CAudioReaderFactory> factory_;
  std::string name_;
  bool loop_ = false;
  bool playing_ = false;
  bool paused_ = false;
  std::int32_t pausedPosition_ = 0;
  std::int32_t volume_ = 0;
};
