// Wave sources: the raw sample data of a sound file with its wave format, for
// the audio readers. A RIFF/WAVE file (qvMmioFile) holds PCM or compressed
// data; an MP3 file (CMp3Source) holds MPEG audio frames, which the codec
// reader decodes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/byte_source.h"
#include "platform/audio/wave_format.h"

class CWaveSource {
 public:
  virtual ~CWaveSource() = default;
  virtual bool Close() = 0;
  virtual bool Open(std::string_view name) = 0;
  // Bytes read from the data, never past its end.
  virtual std::uint32_t Read(void* buffer, std::uint32_t count) = 0;
  // Positions the source at the first data byte.
  virtual std::int32_t RewindToData() = 0;
  // Moves within the data (clamped to it); the new position in the data, or
  // -1 when not open.
  virtual std::int64_t SeekRelative(std::int64_t distance) = 0;
  // The position within the data.
  virtual std::int64_t TellFromData() = 0;
  // The format record (owned by the source); null when not open.
  virtual const WAVEFORMATEX* GetFormat() const = 0;
  virtual std::uint32_t GetDataSize() const = 0;
};

// The RIFF/WAVE source. The format record is at least 18 bytes, zero-filled
// beyond the file's format chunk, and its extra size never reaches past it.
class qvMmioFile final : public CWaveSource {
 public:
  // Format chunks larger than this are refused.
  static constexpr std::uint32_t kMaxFormatBytes = 4096;

  ~qvMmioFile() override { Close(); }
  bool Close() override;
  bool Open(std::string_view name) override { return open(name); }
  bool open(std::string_view name);
  // Opens over a source already open (takes it).
  bool OpenSource(std::unique_ptr<CByteSource> stream);

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::int32_t RewindToData() override;
  std::int64_t SeekRelative(std::int64_t distance) override;
  std::int64_t TellFromData() override;
  const WAVEFORMATEX* GetFormat() const override;
  std::uint32_t GetDataSize() const override { return dataSize_; }

 private:
  bool WalkChunks();

  std::string name_;
  std::uint32_t dataSize_ = 0;
  std::vector<std::uint8_t> format_;  // empty when there is no format record
  std::uint32_t dataStart_ = 0;
  std::unique_ptr<CByteSource> stream_;
};

// The MP3 source: the frames after the first frame header, without an ID3v2
// tag at the start and an ID3v1 tag at the end. Reads host files only.
class CMp3Source final : public CWaveSource {
 public:
  ~CMp3Source() override { Close(); }
  bool Close() override;
  bool Open(std::string_view name) override;
  bool OpenSource(std::unique_ptr<CByteSource> file);

  std::uint32_t Read(void* buffer, std::uint32_t count) override;
  std::int32_t RewindToData() override;
  std::int64_t SeekRelative(std::int64_t distance) override;
  std::int64_t TellFromData() override;
  const WAVEFORMATEX* GetFormat() const override { return open_ ? &format_.wfx : nullptr; }
  std::uint32_t GetDataSize() const override { return dataSize_; }
  const MPEGLAYER3WAVEFORMAT& GetMpegFormat() const { return format_; }

 private:
  bool Fail();
  bool SeekTo(std::int64_t offset);
  bool ReadAt(std::int64_t offset, void* buffer, std::uint32_t count);

  bool open_ = false;
  std::unique_ptr<CByteSource> file_;
  alignas(4) MPEGLAYER3WAVEFORMAT format_{};
  std::uint32_t bytesRemaining_ = 0;
  std::uint32_t dataSize_ = 0;
  std::uint32_t dataStart_ = 0;
};

// The source for a sound file: RIFF first, then MP3; null when neither opens it.
std::unique_ptr<CWaveSource> OpenWaveSource(std::string_view name);

// Where the library's own error messages go; they reach no user.
void ReportAudioError(std::string_view message);
