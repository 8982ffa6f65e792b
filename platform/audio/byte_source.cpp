/*
 * Puts host files, program file streams and byte vectors behind one interface, so wave code can
 * read, skip and rewind without knowing where the bytes come from. The three functions at the end
 * build the sources; the two that open by name return null on failure, so a caller holds a source
 * only once it is open. Each source keeps its own position, which reads and relative seeks move.
 */
#include "platform/audio/byte_source.h"

#include <algorithm>
#include <cstring>

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"

namespace {

class HostFileSource final : public CByteSource {
 public:
  // A relative path names a file under the base directory, as for every data file.
  bool Open(std::string_view path) {
    return file_.Open(NormalizePath(path), os::FileMode::kRead) == os::FileStatus::kOk;
  }

  std::uint32_t Read(void* destination, std::uint32_t count) override {
    return static_cast<std::uint32_t>(file_.Read(destination, count));
  }
  bool Seek(std::int64_t distance) override { return file_.Seek(distance, os::SeekFrom::kCurrent).has_value(); }
  std::int64_t Tell() override {
    const auto at = file_.Tell();
    // Turns an absent position into the -1 that the interface uses for errors.
    return at ? static_cast<std::int64_t>(*at) : -1;
  }
  bool Rewind() override { return file_.Seek(0, os::SeekFrom::kBegin).has_value(); }
  std::optional<std::uint64_t> Size() override { return file_.Size(); }

 private:
  os::File file_;
};

// The program's file stream: a plain file or an archive member read as stored,
// whose reads never pass the member's end.
class FileStreamSource final : public CByteSource {
 public:
  bool Open(std::string_view name) { return stream_.Open(name, "rb") == kStreamOk; }

  std::uint32_t Read(void* destination, std::uint32_t count) override { return stream_.Read(destination, count); }
  // The stream reports success as 0, the interface as true.
  bool Seek(std::int64_t distance) override { return stream_.Seek(distance) == 0; }
  std::int64_t Tell() override { return stream_.Tell(); }
  bool Rewind() override {
    stream_.Rewind();
    return true;
  }
  std::optional<std::uint64_t> Size() override { return stream_.GetSize(); }

 private:
  CFileStream stream_;
};

// Owns its bytes. The position may lie beyond the end after a seek, which Read treats as the end
// of the data.
class MemorySource final : public CByteSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::uint32_t Read(void* destination, std::uint32_t count) override {
    // Must precede the subtraction below, which would wrap for a position past the end. With 10
    // bytes and the position at 8, a request for 5 copies 2.
    if (position_ >= bytes_.size()) return 0;
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(count, bytes_.size() - position_));
    std::memcpy(destination, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  bool Seek(std::int64_t distance) override {
    const std::int64_t target = static_cast<std::int64_t>(position_) + distance;
    // A target before the start is refused and the position stays. One past the end is accepted:
    // from 4 in 10 bytes, a seek of 20 gives 24, where reads return 0 until a seek back.
    if (target < 0) return false;
    position_ = static_cast<std::size_t>(target);
    return true;
  }
  std::int64_t Tell() override { return static_cast<std::int64_t>(position_); }
  bool Rewind() override {
    position_ = 0;
    return true;
  }
  std::optional<std::uint64_t> Size() override { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

std::unique_ptr<CByteSource> OpenHostFileSource(std::string_view programPath) {
  auto source = std::make_unique<HostFileSource>();
  if (!source->Open(programPath)) return nullptr;
  return source;
}

std::unique_ptr<CByteSource> OpenWaveStream(std::string_view name) {
  auto source = std::make_unique<FileStreamSource>();
  if (!source->Open(name)) return nullptr;
  return source;
}

std::unique_ptr<CByteSource> MakeMemorySource(std::vector<std::uint8_t> bytes) {
  return std::make_unique<MemorySource>(std::move(bytes));
}
