/*
 * Finds the sample data inside a sound stream and serves it as a window of bytes, with positions
 * counted from the first data byte. OpenWaveSource tries the RIFF walker, then the MP3 parser, and
 * hands back the one that accepts the file. Both parse the headers on opening, note where the data
 * starts and how long it is, and leave the stream at the first data byte. Afterwards the RIFF
 * source works out its position from the stream, while the MP3 source also counts down the bytes
 * left, so its stream and counter have to move together.
 */
#include "platform/audio/wave_source.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Built from single bytes, so neither the host's byte order nor the alignment of p matters. Each
// byte is widened before its shift, which keeps a high top byte out of a signed int's sign bit.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The array type takes four-character literals plus their terminator; the terminator is not
// compared. Short tags need their padding space, as in "fmt ".
bool Is(const std::uint8_t* bytes, const char (&tag)[5]) { return std::memcmp(bytes, tag, 4) == 0; }

}  // namespace

void ReportAudioError(std::string_view) {}

// ---- RIFF/WAVE --------------------------------------------------------------

bool qvMmioFile::open(std::string_view name) {
  Close();
  name_ = name;
  std::unique_ptr<CByteSource> stream = OpenWaveStream(name);
  if (!stream) {
    ReportAudioError("qvMmioFile::open " + name_ + "のファイル読み込み時のエラー");
    return false;
  }
  return OpenSource(std::move(stream));
}

// Takes ownership of the stream. On success the stream stands at the first data byte, so Read
// works without a rewind.
bool qvMmioFile::OpenSource(std::unique_ptr<CByteSource> stream) {
  format_.clear();
  dataSize_ = dataStart_ = 0;
  stream_ = std::move(stream);
  if (!stream_) return false;
  std::uint8_t header[12];
  // The tags alone decide here: the size field in bytes 4 to 7 is not looked at.
  if (stream_->Read(header, 12) != 12 || !Is(header, "RIFF") || !Is(header + 8, "WAVE")) {
    Close();
    return false;
  }
  if (!WalkChunks()) return false;
  // The walk ends at the first data chunk whether or not a format came before it, so a missing
  // format and empty data are refused here.
  return !format_.empty() && dataSize_ != 0;
}

// Steps from chunk to chunk until "data" is found. A header that cannot be read in full, as at the
// end of the stream, ends the walk with false.
bool qvMmioFile::WalkChunks() {
  for (;;) {
    std::uint8_t chunk[8];
    if (stream_->Read(chunk, 8) != 8) return false;
    const std::uint32_t size = LittleEndian32(chunk + 4);
    // Chunk bodies are padded to an even length that the size field leaves out: a 5-byte body is
    // followed by one pad byte, a 6-byte body by none.
    const std::uint32_t pad = size & 1;
    if (Is(chunk, "data")) {
      const std::int64_t at = stream_->Tell();
      if (at < 0 || at > UINT32_MAX) return false;
      dataStart_ = static_cast<std::uint32_t>(at);
      dataSize_ = size;
      // A file cut short holds only the bytes that are there.
      if (const auto total = stream_->Size(); total && *total >= dataStart_) {
        // With 100 bytes left in the stream, a claimed 100000 becomes 100. When the stream cannot
        // tell its size, the claimed size stands.
        dataSize_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, *total - dataStart_));
      }
      return true;
    }
    if (Is(chunk, "fmt ")) {
      // Bounds the allocation below, whose size comes from the file.
      if (size > kMaxFormatBytes) return false;
      std::vector<std::uint8_t> record(std::max<std::uint32_t>(size, sizeof(WAVEFORMATEX)), 0);
      if (stream_->Read(record.data(), size) != size) return false;
      // The extra data a consumer may read must lie inside the record.
      auto* format = reinterpret_cast<WAVEFORMATEX*>(record.data());
      if (size < sizeof(WAVEFORMATEX)) {
        // A 17-byte chunk would fill just one byte of this field, so a partial value is dropped.
        format->extraSize = 0;
      } else {
        // A 22-byte chunk that claims 500 extra bytes keeps 4, which is 22 less the 18 of the
        // record.
        format->extraSize = static_cast<std::uint16_t>(
            std::min<std::uint32_t>(format->extraSize, size - static_cast<std::uint32_t>(sizeof(WAVEFORMATEX))));
      }
      format_ = std::move(record);
      if (pad != 0 && !stream_->Seek(pad)) return false;
      continue;
    }
    // Added in 64 bits: a size of 0xFFFFFFFF plus its pad byte would wrap to 0 in 32 bits and skip
    // nothing.
    if (!stream_->Seek(std::int64_t{size} + pad)) return false;
  }
}

bool qvMmioFile::Close() {
  stream_.reset();
  format_.clear();
  return true;
}

std::uint32_t qvMmioFile::Read(void* buffer, std::uint32_t count) {
  if (!stream_ || buffer == nullptr) return 0;
  const std::int64_t at = TellFromData();
  if (at < 0 || at >= dataSize_) return 0;
  const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(count, std::int64_t{dataSize_} - at));
  return stream_->Read(buffer, n);
}

// Seek moves relative to the current position, so an absolute offset is reached by rewinding
// first.
std::int32_t qvMmioFile::RewindToData() {
  if (!stream_ || !stream_->Rewind() || !stream_->Seek(dataStart_)) return -1;
  return 0;
}

// The target is clamped before the stream moves. With 100 data bytes and the position at 41, a
// distance of -1000 gives target 0 and a stream move of -41.
std::int64_t qvMmioFile::SeekRelative(std::int64_t distance) {
  const std::int64_t at = TellFromData();
  if (at < 0) return -1;
  const std::int64_t target = std::clamp<std::int64_t>(at + distance, 0, dataSize_);
  if (!stream_->Seek(target - at)) return -1;
  return target;
}

std::int64_t qvMmioFile::TellFromData() {
  if (!stream_) return -1;
  const std::int64_t at = stream_->Tell();
  return at < 0 ? -1 : at - dataStart_;
}

// The pointer leads into format_, so it holds until the next open or Close.
const WAVEFORMATEX* qvMmioFile::GetFormat() const {
  return format_.empty() ? nullptr : reinterpret_cast<const WAVEFORMATEX*>(format_.data());
}

// ---- MP3 --------------------------------------------------------------------

namespace {

constexpr std::uint32_t kId3v1Bytes = 128;
constexpr std::uint32_t kFrameHeaderBytes = 4;

// Kilobits per second by [MPEG-2][layer - 1][index].
constexpr std::array<std::array<std::array<std::uint16_t, 16>, 3>, 2> kBitRates = {{
    {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}},
    {{{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}},
}};
// Samples per second by [MPEG-2][rate code]. The zero in the last column marks the code that
// OpenSource refuses.
constexpr std::array<std::array<std::uint32_t, 4>, 2> kSampleRates = {{
    {44100, 48000, 32000, 0},
    {22050, 24000, 16000, 0},
}};

}  // namespace

// Returns false so that a failed check can drop the file and leave OpenSource in one statement.
bool CMp3Source::Fail() {
  file_.reset();
  open_ = false;
  return false;
}

bool CMp3Source::SeekTo(std::int64_t offset) { return file_->Rewind() && file_->Seek(offset); }

bool CMp3Source::ReadAt(std::int64_t offset, void* buffer, std::uint32_t count) {
  return SeekTo(offset) && file_->Read(buffer, count) == count;
}

bool CMp3Source::Open(std::string_view name) {
  Close();
  return OpenSource(OpenHostFileSource(name));
}

bool CMp3Source::OpenSource(std::unique_ptr<CByteSource> file) {
  Close();
  file_ = std::move(file);
  if (!file_) return false;
  const std::optional<std::uint64_t> fileSize = file_->Size();
  // More than 128 bytes are needed for the tail check to start inside the file; the upper limit
  // lets offsets and sizes fit 32 bits.
  if (!fileSize || *fileSize <= kId3v1Bytes || *fileSize > UINT32_MAX) return Fail();
  std::uint32_t remaining = static_cast<std::uint32_t>(*fileSize);
  std::uint32_t dataStart = 0;

  std::uint8_t head[10];
  if (!ReadAt(0, head, sizeof head)) return Fail();
  std::uint8_t frame[4];
  std::memcpy(frame, head, 4);
  if (head[0] == 'I') {
    if (head[1] != 'D' || head[2] != '3') return Fail();
    std::uint32_t tagSize = 10;
    // The tag size is four bytes of seven bits each, highest first: 0, 0, 2, 10 means 2 * 128 + 10
    // = 266, and with the 10-byte tag header 276.
    for (int i = 6; i < 10; ++i) tagSize += std::uint32_t{head[i] & 0x7Fu} << (7 * (9 - i));
    if (head[3] >= 4 && (head[5] & 0x10) != 0) tagSize += 10;  // footer
    // More than 128 bytes must follow the tag, so the four header bytes can be read and the
    // subtraction below cannot wrap.
    if (std::uint64_t{tagSize} + kId3v1Bytes >= *fileSize) return Fail();
    if (!ReadAt(tagSize, frame, 4)) return Fail();
    remaining -= tagSize;
    dataStart += tagSize;
  }

  if (frame[0] != 0xFF || frame[1] < 8) return Fail();
  // The layer code counts backwards: 0xFB holds code 1, which gives layer 3. Code 0 gives 4, which
  // must be refused before layer - 1 indexes the three table rows.
  const int layer = 4 - ((frame[1] >> 1) & 3);
  if (layer == 4) return Fail();
  const bool mpeg1 = (frame[1] & 0x08) != 0;
  const std::uint32_t kbps = kBitRates[mpeg1 ? 0 : 1][static_cast<std::size_t>(layer - 1)][frame[2] >> 4];
  const std::uint32_t rate = kSampleRates[mpeg1 ? 0 : 1][(frame[2] >> 2) & 3];
  if (rate == 0) return Fail();  // the reserved rate code

  format_ = MPEGLAYER3WAVEFORMAT{};
  format_.wfx.formatTag = kWaveFormatTagMpegLayer3;
  format_.wfx.channels = (frame[3] & 0xC0) == 0xC0 ? 1 : 2;
  format_.wfx.samplesPerSec = rate;
  format_.wfx.avgBytesPerSec = kbps * 1000 / 8;
  format_.wfx.blockAlign = 1;
  format_.wfx.bitsPerSample = 0;
  format_.wfx.extraSize = 12;
  format_.id = 1;
  format_.flags = 2;
  // Bytes per frame: 144 per kbit/s at the MPEG-1 rates, 72 at the MPEG-2 ones.
  format_.blockSize = static_cast<std::uint16_t>(kbps * (mpeg1 ? 144000 : 72000) / rate);
  format_.framesPerBlock = 1;
  format_.codecDelay = 1393;

  std::uint8_t tail[3];
  if (!ReadAt(*fileSize - kId3v1Bytes, tail, 3)) return Fail();
  if (tail[0] == 'T' && tail[1] == 'A' && tail[2] == 'G') remaining -= kId3v1Bytes;

  // Three frame bytes followed by a 128-byte tag leave 3 here, too few for a frame header.
  if (remaining < kFrameHeaderBytes) return Fail();
  remaining -= kFrameHeaderBytes;
  dataStart += kFrameHeaderBytes;
  bytesRemaining_ = dataSize_ = remaining;
  dataStart_ = dataStart;
  // The tail check moved the file, so it is put back at the data before the source counts as open.
  if (!SeekTo(dataStart_)) return Fail();
  open_ = true;
  return true;
}

std::uint32_t CMp3Source::Read(void* buffer, std::uint32_t count) {
  if (!open_ || buffer == nullptr) return 0;
  const std::uint32_t n = file_->Read(buffer, std::min(bytesRemaining_, count));
  bytesRemaining_ -= n;
  return n;
}

std::int32_t CMp3Source::RewindToData() {
  if (!open_ || !SeekTo(dataStart_)) return -1;
  bytesRemaining_ = dataSize_;
  return 0;
}

// The position comes from the byte counter. The stream moves first, and the counter changes only
// if that worked, so a failed seek leaves the counter as it was.
std::int64_t CMp3Source::SeekRelative(std::int64_t distance) {
  if (!open_) return -1;
  const std::int64_t at = std::int64_t{dataSize_} - bytesRemaining_;
  if (distance == 0) return at;
  // The position stays inside the data.
  const std::int64_t target = std::clamp<std::int64_t>(at + distance, 0, dataSize_);
  if (!file_->Seek(target - at)) return -1;
  bytesRemaining_ = static_cast<std::uint32_t>(dataSize_ - target);
  return target;
}

std::int64_t CMp3Source::TellFromData() {
  if (!open_) return -1;
  const std::int64_t at = file_->Tell();
  return at < 0 ? -1 : at - dataStart_;
}

bool CMp3Source::Close() {
  if (!open_) {
    file_.reset();
    return false;
  }
  file_.reset();
  open_ = false;
  return true;
}

std::unique_ptr<CWaveSource> OpenWaveSource(std::string_view name) {
  auto riff = std::make_unique<qvMmioFile>();
  if (riff->open(name)) return riff;
  // Releases whatever the RIFF attempt still holds before the name is opened a second time.
  riff.reset();
  auto mp3 = std::make_unique<CMp3Source>();
  if (mp3->Open(name)) return mp3;
  return nullptr;
}
