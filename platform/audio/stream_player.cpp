/*
 * Plays one audio file at a time through a circular sound buffer that a worker thread keeps
 * filled, and puts media-player behaviour on top. Opening checks that a reader takes the name;
 * each Play then reopens the file and starts a worker, which makes and primes the buffer, releases
 * the waiting caller and refills until the data ends or a stop is asked for. Positions come from
 * the bytes written less those still queued ahead of the play cursor. The calling side releases
 * reader and buffer only after joining the worker. The sound on top keeps its own playing and
 * paused flags, so a stream's natural end shows there once IsPlaying is asked.
 */
#include "platform/audio/stream_player.h"

#include <algorithm>
#include <string>

#include "platform/audio/wave_source.h"

namespace {

// The stream length the position wraps at when the reader does not know it.
constexpr std::uint32_t kUnknownTotal = static_cast<std::uint32_t>(-2);

}  // namespace

// A function-local static is built on first use, so the lock exists whichever player asks for it
// first.
CCriticalSection& StreamLock() {
  static CCriticalSection lock;
  return lock;
}

std::unique_ptr<CStreamPlayerInterface> CreateStreamPlayer() { return std::make_unique<CStreamPlayer>(); }

// ---- Player -------------------------------------------------------------------

CStreamPlayer::CStreamPlayer() : factory_(new CAudioReaderFactory) { AcquireSoundDevice(); }

CStreamPlayer::~CStreamPlayer() {
  // The worker goes before anything it uses.
  CThread::Join();
  ReleaseBuffer();
  reader_.reset();
  ReleaseSoundDevice();
}

// Close joins the worker and leaves opened_ false, so every failing return leaves the player
// closed. name_ survives Close, which is what lets Play open the same file again.
int CStreamPlayer::OpenReader() {
  if (name_.empty()) return 2;
  Close();
  const CLinkedPtr<CAudioReaderFactory> factory = GetReaderFactory();
  AudioReaderPtr reader = factory ? factory->CreateReader(name_) : nullptr;
  if (!reader) return 3;
  reader->SetLoop(loop_);
  const std::uint32_t total = reader->GetTotalBytes();
  if (total > kMaxStreamBytes) {
    ReportAudioError("CStreamPlayer: " + name_ + " is longer than a piece the game plays");
    return 3;
  }
  // GetPosition divides by this value, so a zero length must not be stored. The substitute,
  // 4294967294, leaves any smaller byte position unchanged by the modulo.
  totalBytes_ = total != 0 ? total : kUnknownTotal;
  reader_ = std::move(reader);
  totalWritten_ = 0;
  opened_ = true;
  return 0;
}

bool CStreamPlayer::Open(std::string_view name, bool loop) {
  // The worker reads name_ when it reports an early end, so it has to be joined before the name
  // changes.
  Close();
  loop_ = loop;
  name_ = name;
  if (OpenReader() != 0) {
    opened_ = false;
    return false;
  }
  return true;
}

bool CStreamPlayer::Play() {
  if (!opened_) return false;
  // Every pass reads the file anew from the start position.
  if (OpenReader() != 0) {
    opened_ = false;
    return false;
  }
  finished_ = false;
  endedEarly_ = false;
  // The event lives on this stack frame, and the worker reaches it through startEvent_. Each way
  // through Run must signal it, or the wait below would not end.
  os::Event started(os::Event::Mode::kAutoReset);
  startEvent_ = &started;
  if (Start() != 0) {
    startEvent_ = nullptr;
    return false;
  }
  started.Wait();
  startEvent_ = nullptr;
  // The worker clears opened_ before signalling when it gets no buffer, so this returns that
  // failure to the caller.
  return opened_;
}

bool CStreamPlayer::Stop() {
  // Read before the join, because the worker itself can clear opened_ while it winds down.
  const bool wasOpened = opened_;
  CThread::Join();
  return wasOpened;
}

bool CStreamPlayer::IsPlaying() { return buffer_ && !finished_ && GetPosition() >= 0; }

int CStreamPlayer::Close() {
  Stop();
  ReleaseBuffer();
  reader_.reset();
  finished_ = false;
  opened_ = false;
  return 0;
}

void CStreamPlayer::ReleaseBuffer() {
  buffer_.reset();
  wrapper_.reset();
}

// ---- Worker -------------------------------------------------------------------

void CStreamPlayer::Run() {
  const auto signalStarted = [this] {
    if (startEvent_ != nullptr) startEvent_->Set();
  };
  if (!opened_) {
    signalStarted();
    return;
  }
  if (!MakeBuffer()) {
    opened_ = false;
    signalStarted();
    return;
  }
  Prime();
  // Signalled after priming, so the caller finds the first data already in the buffer and counted
  // in totalWritten_ when Play returns.
  signalStarted();
  buffer_->Play(kPlayLooping);
  if (totalWritten_ == 0) {  // no data at all
    StopAtDataEnd();
    return;
  }
  while (KeepRunning()) {
    if (RefillStep() == 1) {
      // StopAtDataEnd stops the buffer and sets finished_ itself, so this path returns without
      // reaching the lines after the loop.
      StopAtDataEnd();
      return;
    }
  }
  buffer_->Stop();
  finished_ = true;
}

bool CStreamPlayer::MakeBuffer() {
  CScopedLock lock(StreamLock());
  wrapper_ = CreateDSoundBuffer(GetSoundDevice(), reader_.get());
  buffer_ = wrapper_->Create(kBufferSeconds);
  if (!buffer_) {
    wrapper_.reset();
    return false;
  }
  // A new buffer knows nothing of earlier volume calls; the stored value is applied before any
  // sound is played.
  SetVolume(volume_);
  return true;
}

void CStreamPlayer::Prime() {
  startBytes_ = reader_->MsToBytes(startPosition_);
  buffer_->SetCurrentPosition(0);
  lastWriteCursor_ = 0;
  wrapper_->Seek(startBytes_);
  // Seven eighths leaves a gap between the write offset and the play cursor: if the two met,
  // QueuedBytes would read a full buffer as empty. For 705600 bytes this gives 88200 * 7 = 617400,
  // or 3.5 of the 4 seconds. The mask keeps to multiples of four bytes.
  const std::uint32_t primeBytes = wrapper_->GetSize() / 8 * 7 & ~3u;
  CScopedLock lock(StreamLock());
  const std::uint32_t written = wrapper_->Write(primeBytes);
  totalWritten_ += written;
  if (written != primeBytes) totalWritten_ += wrapper_->Write(0);
}

// Measures how far the buffer's write cursor has moved since the last refill and writes that much
// once it reaches half a second. The wait comes after the inner block, so the shared lock is not
// held while the worker sleeps.
int CStreamPlayer::RefillStep() {
  const std::uint32_t refillBytes = reader_->GetFormat()->avgBytesPerSec / 2;
  std::uint32_t advance = 0;
  {
    CScopedLock lock(StreamLock());
    std::uint32_t play = 0;
    std::uint32_t write = 0;
    buffer_->GetCurrentPosition(&play, &write);
    if (write != lastWriteCursor_) {
      const std::uint32_t size = wrapper_->GetSize();
      // The second form covers a cursor that went round the end: with size 705600, last 700000 and
      // write 10000, the advance is 15600 bytes.
      advance = write > lastWriteCursor_ ? write - lastWriteCursor_ : size + write - lastWriteCursor_;
      const std::uint32_t w = wrapper_->GetWriteOffset();
      // Free space runs from our write offset round to the play cursor. Equal offsets count as no
      // room, so sound not yet played is not overwritten.
      const std::uint32_t room = play < w ? size + play - w : play - w;
      advance = std::min(advance, room) & ~3u;
      if (advance >= refillBytes) {
        // Moved only when a refill is made, so smaller advances add up across looks until they
        // reach half a second.
        lastWriteCursor_ = write;
        const std::uint32_t written = wrapper_->Write(advance);
        totalWritten_ += written;
        // A looping reader always has data: nothing at all means it failed.
        return written == 0 ? 1 : 0;
      }
    }
  }
  // Nothing to do until the rest of the half second has been played.
  WaitStop(MsToPlay(refillBytes - advance));
  return 0;
}

std::uint32_t CStreamPlayer::MsToPlay(std::uint32_t bytes) const {
  const std::uint32_t average = reader_->GetFormat()->avgBytesPerSec;
  // Without a byte rate no time can be worked out, so the shortest wait stands in and the division
  // is avoided.
  if (average == 0) return kPassWaitMs;
  // Less than the buffer's four seconds: it fits.
  const auto ms = static_cast<std::uint32_t>((std::uint64_t{bytes} * 1000 + average - 1) / average);
  return std::max(ms, kPassWaitMs);
}

// The distance from the play cursor forward to the write offset. With size 705600, offset 88200
// and cursor 617400 it wraps to 176400 bytes; equal offsets give 0.
std::uint32_t CStreamPlayer::QueuedBytes(std::uint32_t play) const {
  const std::uint32_t w = wrapper_->GetWriteOffset();
  return w >= play ? w - play : wrapper_->GetSize() + w - play;
}

void CStreamPlayer::StopAtDataEnd() {
  const std::uint32_t window = reader_->GetFormat()->avgBytesPerSec * kStopWindowMs / 1000;
  // The largest value, so the first look cannot be taken for a queue that grew.
  std::uint32_t lastQueued = UINT32_MAX;
  for (;;) {
    std::uint32_t play = 0;
    {
      CScopedLock lock(StreamLock());
      buffer_->GetCurrentPosition(&play, nullptr);
    }
    const std::uint32_t queued = QueuedBytes(play);
    // Within the window before the end, or already past it (the play cursor
    // went round beyond the last byte written: the queue grew).
    if (queued <= window || queued > lastQueued) break;
    lastQueued = queued;
    if (WaitStop(MsToPlay(queued - window)) != 0) break;
  }
  buffer_->Stop();
  // A pass may start in the middle of the file, so the skipped bytes count as delivered; otherwise
  // a normal end after a seek would be reported as early.
  const std::uint64_t delivered = std::uint64_t{startBytes_} + totalWritten_;
  if (loop_ || (totalBytes_ != kUnknownTotal && delivered < totalBytes_)) {
    endedEarly_ = true;
    ReportAudioError("CStreamPlayer: " + name_ + " ended before its data");
  }
  finished_ = true;
}

// ---- Queries ------------------------------------------------------------------

std::int32_t CStreamPlayer::GetPosition() {
  CScopedLock lock(StreamLock());
  if (!buffer_ || !reader_) return startPosition_;
  std::uint32_t play = 0;
  buffer_->GetCurrentPosition(&play, nullptr);
  const std::uint32_t w = wrapper_->GetWriteOffset();
  std::uint32_t queued = 0;
  // Equal offsets are ambiguous. Before the pass finishes they give the start position; afterwards
  // they count as a whole buffer still unplayed.
  if (w == play) {
    if (!finished_) return startPosition_;
    queued = wrapper_->GetSize();
  } else {
    queued = QueuedBytes(play);
  }
  const std::int64_t bytes =
      std::max<std::int64_t>(std::int64_t{reader_->MsToBytes(startPosition_)} + totalWritten_ - queued, 0) %
      totalBytes_;
  const std::uint32_t average = reader_->GetFormat()->avgBytesPerSec;
  if (average == 0) return startPosition_;
  return static_cast<std::int32_t>(bytes * 1000 / average);
}

std::int32_t CStreamPlayer::GetLength() { return reader_ ? reader_->GetLengthMs() : 0; }

const WAVEFORMATEX* CStreamPlayer::GetFormat() { return reader_ ? reader_->GetFormat() : nullptr; }

std::int32_t CStreamPlayer::GetFrequency() { return QueryBufferFrequency(buffer_.get()); }

int CStreamPlayer::SetFrequency(std::uint32_t hz) { return ChangeBufferFrequency(buffer_.get(), hz); }

std::int32_t CStreamPlayer::GetVolume() {
  if (!buffer_) return volume_;
  std::int32_t volume = 0;
  return buffer_->GetVolume(&volume) == SoundResult::kOk ? volume : 0;
}

int CStreamPlayer::SetVolume(std::int32_t volume) {
  volume_ = volume;
  return buffer_ ? SoundResultCode(buffer_->SetVolume(volume)) : 1;
}

void CStreamPlayer::SetLoop(bool loop) {
  // The worker reads from the reader under this lock, so the flag changes between two refills and
  // not within one.
  CScopedLock lock(StreamLock());
  loop_ = loop;
  if (reader_) reader_->SetLoop(loop);
}

void CStreamPlayer::SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory) { factory_ = factory; }

CLinkedPtr<CAudioReaderFactory> CStreamPlayer::GetReaderFactory() { return factory_; }

// ---- Stream sound ---------------------------------------------------------------

CStreamSound::CStreamSound() : CStreamSound(CreateStreamPlayer()) {}

CStreamSound::CStreamSound(std::unique_ptr<CStreamPlayerInterface> player)
    : player_(std::move(player)), factory_(new CAudioReaderFactory) {
  player_->SetReaderFactory(factory_);
}

CStreamSound::~CStreamSound() {
  Stop();
  name_.clear();
  player_->Close();
}

int CStreamSound::Open(std::string_view name) {
  Stop();
  const bool opened = player_->Open(name, loop_);
  // Stored even when the open failed, so a later Play asks the player and returns 1, not the 2 for
  // a missing name.
  name_ = name;
  Seek(0);
  return opened ? 0 : 1;
}

int CStreamSound::Close() {
  Stop();
  name_.clear();
  player_->Close();
  return 0;
}

int CStreamSound::Play() {
  if (name_.empty()) return 2;
  if (paused_) return Resume();
  // Stop also sets the start position to 0, so Play on a sound already playing begins again from
  // the start.
  if (playing_) Stop();
  if (GetPosition() == GetLength()) player_->SetStartPosition(0);
  return StartPlayer();
}

int CStreamSound::StartPlayer() {
  const bool started = player_->Play();
  playing_ = started;
  // Set after the start so that this sound's own volume replaces the one the new buffer took from
  // the player.
  player_->SetVolume(volume_);
  paused_ = false;
  pausedPosition_ = 0;
  return started ? 0 : 1;
}

int CStreamSound::Pause() {
  if (!playing_ || paused_) return kMediaNotNow;
  pausedPosition_ = player_->GetPosition();
  // The player is stopped directly: this class's own Stop would fade, clear the pause and reset
  // the start position.
  const bool stopped = player_->Stop();
  player_->SetStartPosition(pausedPosition_);
  playing_ = false;
  paused_ = true;
  return stopped ? 0 : 1;
}

int CStreamSound::Resume() {
  if (playing_ || !paused_) return kMediaNotNow;
  player_->Stop();
  // Handed over before StartPlayer, which clears pausedPosition_.
  player_->SetStartPosition(pausedPosition_);
  return StartPlayer();
}

int CStreamSound::Stop() {
  const std::int32_t volume = player_->GetVolume();
  // Only something audible needs the fade.
  if (player_->IsPlaying()) FadeOut(volume, [this](std::int32_t v) { player_->SetVolume(v); });
  const bool stopped = player_->Stop();
  // The fade went through the player's SetVolume, which also stores the level; without this the
  // next buffer would be made at the faded volume.
  player_->SetVolume(volume);
  playing_ = false;
  paused_ = false;
  player_->SetStartPosition(0);
  return stopped ? 0 : 1;
}

bool CStreamSound::IsPlaying() {
  if (loop_) return playing_;
  if (!playing_) return false;
  const std::int32_t left = GetLength() - player_->GetPosition();
  // The end, or a stream whose data ended before it.
  if ((left >= -CStreamPlayer::kStopWindowMs && left <= CStreamPlayer::kStopWindowMs) || !player_->IsPlaying()) {
    const std::int32_t length = GetLength();
    Stop();
    // Has to follow Stop, which sets the start position to 0. GetPosition then keeps reporting the
    // end until the next Play.
    player_->SetStartPosition(length);  // the next Play starts from 0
  }
  return playing_;
}

std::int32_t CStreamSound::GetPosition() {
  if (playing_) return player_->GetPosition();
  if (paused_) return pausedPosition_;
  return player_->GetStartPosition();
}

int CStreamSound::Seek(std::int32_t ms) {
  // The inner max keeps the upper bound from falling below the lower one, which clamp requires.
  ms = std::clamp(ms, 0, std::max(GetLength(), 0));
  if (paused_) {
    pausedPosition_ = ms;
    return 0;
  }
  const bool wasPlaying = playing_;
  Stop();
  // Set after Stop, which would reset it. Seeking a playing stream to its very end makes the Play
  // below find position equal to length and start from 0.
  player_->SetStartPosition(ms);
  return wasPlaying ? Play() : 0;
}

int CStreamSound::SetLoop(bool loop) {
  loop_ = loop;
  player_->SetLoop(loop);
  return 0;
}

std::int32_t CStreamSound::GetLength() { return player_->GetLength(); }

int CStreamSound::SetVolume(std::int32_t volume) {
  volume_ = volume;
  player_->SetVolume(volume);
  return 0;
}

std::int32_t CStreamSound::GetVolume() { return player_->GetVolume(); }

void CStreamSound::SetReaderFactory(const CLinkedPtr<CAudioReaderFactory>& factory) {
  factory_ = factory;
  player_->SetReaderFactory(factory_);
}
