/*
 * Opens, loads, reads and writes files for CFileStream, whether they are plain files or archive
 * members. A stream has two states that the reading calls tell apart: an open file_, read straight
 * from disk, or loaded content in data_, read through readPos_. Opening goes through
 * OpenPathOrMember, and LoadWhole builds on it: it reads, unpacks and unscrambles into data_, then
 * closes the file. Close ends one state per call, so code that must leave nothing behind calls it
 * twice. Whole-file writes go through WriteWhole and leave both states alone.
 */
#include "platform/files/file_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/archive.h"
#include "platform/files/lzss.h"
#include "platform/files/paths.h"
#include "platform/files/scramble.h"

namespace {

// Holds one line of a quoted text, so a line over 255 characters makes ReadQuoted fail however
// large the caller's buffer is.
constexpr std::size_t kQuotedLineSize = 256;

std::span<const std::uint8_t> AsBytes(const void* bytes, std::size_t count) {
  return {static_cast<const std::uint8_t*>(bytes), count};
}

int WriteWhole(std::string_view path, std::span<const std::uint8_t> bytes) {
  return os::WriteFileAtomically(path, bytes) ? 0 : 2;
}

}  // namespace

// Only the first letter and a plus anywhere in the mode count, so "r+b" and "rb+" both give
// kReadWrite. Use *out only after true: "w+" sets it and still returns false.
bool FileModeFromString(std::string_view mode, os::FileMode* out) {
  const bool plus = mode.find('+') != std::string_view::npos;
  if (mode.empty()) return false;
  switch (mode.front()) {
    case 'r':
      *out = plus ? os::FileMode::kReadWrite : os::FileMode::kRead;
      return true;
    case 'w':
      *out = os::FileMode::kWrite;
      return !plus;
    default:
      return false;
  }
}

// Opens a plain file or, when there is none, a member of the archive of its
// folder or of a folder above it (archive.h). Codes: 0 ok, -1 empty path, 1
// not found, 2 size error. On success the stream's file is positioned at the
// first byte of the content, and its size, stored size and entry offset are
// set. Archives are opened read-only, whatever the mode.
int OpenPathOrMember(CFileStream& stream, std::string_view path, std::string_view mode) {
  if (path.empty()) return kStreamEmptyPath;
  // Closed completely before the new path is stored, so that a temporary
  // file of the old content is deleted and never a file of the new path.
  stream.Close();
  stream.Close();
  // The one place where a data path is resolved: a relative path names a file
  // under the base directory, wherever the current folder is.
  const std::string resolved = NormalizePath(path);
  // Stored before the mode check and the open, so after a failure GetPath names the path last
  // tried.
  stream.path_ = resolved;
  os::FileMode fileMode;
  if (!FileModeFromString(mode, &fileMode)) return kStreamNotFound;
  os::File& file = stream.file_;
  if (file.Open(resolved, fileMode) == os::FileStatus::kOk) {
    const auto size = file.Size();
    // Sizes and offsets are kept in 32 bits; a larger plain file is refused here instead of being
    // cut short.
    if (!size || *size > 0xFFFFFFFFu) {
      file.Close();
      return kStreamSizeError;
    }
    stream.size_ = stream.storedSize_ = static_cast<std::uint32_t>(*size);
    stream.entryOffset_ = 0;
    stream.fromArchive_ = false;
    return kStreamOk;
  }
  // Reached after any failed open of the plain file, so a loose file wins over an archive member
  // of the same name.
  const int result = OpenArchiveMember(file, resolved, &stream.size_, &stream.storedSize_, &stream.entryOffset_)
                         ? kStreamOk
                         : kStreamNotFound;
  stream.fromArchive_ = result == kStreamOk;
  return result;
}

// A virtual call in a destructor stays in this class, so an override of Close in a derived class
// does not run here.
CFileStream::~CFileStream() {
  Close();
  Close();  // a stream with an open file drops its content too
}

int CFileStream::Open(std::string_view path, std::string_view mode) { return OpenPathOrMember(*this, path, mode); }

int CFileStream::WriteToPath(std::string_view path, const void* bytes, std::uint32_t count) {
  return WriteWhole(NormalizePath(path), AsBytes(bytes, count));
}

int CFileStream::WriteText(std::string_view text) {
  if (!file_.IsOpen()) return -1;
  return file_.Write(text.data(), text.size()) ? 0 : 1;
}

// With a file open, the call returns right after closing it and leaves content, sizes and
// temporary file for a second call. path_ survives both calls.
int CFileStream::Close() {
  if (file_.IsOpen()) return file_.Close() ? 0 : kStreamCloseError;
  data_.clear();
  data_.shrink_to_fit();
  size_ = 0;
  readPos_ = 0;
  tagged_ = false;
  if (tempFile_) {
    DeleteFile(path_);
    tempFile_ = false;
  }
  fromArchive_ = false;
  return 0;
}

int CFileStream::Seek(std::int64_t offset) {
  if (!file_.IsOpen()) return 0;
  return file_.Seek(offset, os::SeekFrom::kCurrent) ? 0 : -1;
}

// Takes off where the member starts in its archive: at file position 282 in a member that starts
// at 280, the result is 2.
std::int64_t CFileStream::Tell() {
  if (!file_.IsOpen()) return 0;
  const auto position = file_.Tell();
  return position ? static_cast<std::int64_t>(*position) - entryOffset_ : 0;
}

os::File* CFileStream::GetFile() { return file_.IsOpen() ? &file_ : nullptr; }

int CFileStream::OpenAndLoad(std::string_view path) { return LoadWhole(path); }

int CFileStream::LoadWhole(std::string_view path) {
  const int opened = OpenPathOrMember(*this, path, "rb");
  if (opened != kStreamOk) return opened;
  // Both sizes are checked because a packed member needs room for its packed bytes as well as for
  // the unpacked ones.
  if (size_ > sizeLimit_ || storedSize_ > sizeLimit_) {
    Close();
    Close();
    return kStreamSizeError;
  }
  // A head load takes the first bytes of the content (after a scrambled
  // file's tag); packed, it reads no more items than give them.
  const bool head = headLimit_ != UINT32_MAX;
  const std::uint32_t wanted =
      head ? static_cast<std::uint32_t>(std::min<std::uint64_t>(size_, std::uint64_t{headLimit_} + kScrambledTagSize))
           : size_;
  try {
    // The extra byte is the closing 0. It also keeps data_ non-empty for an empty file, which is
    // how IsLoaded tells that from nothing loaded.
    data_.assign(static_cast<std::size_t>(wanted) + 1, 0);
  } catch (const std::bad_alloc&) {
    Close();
    Close();
    return kStreamNoMemory;
  }
  bool complete = true;
  // Equal sizes mean the content is stored as it is; a difference sends it through the LZSS
  // decoder.
  if (storedSize_ == size_) {
    complete = file_.Read(data_.data(), wanted) == wanted;
  } else {
    // Every item gives at least one byte and takes at most two, with one
    // flag byte for eight items.
    const std::uint32_t packedWanted =
        head ? static_cast<std::uint32_t>(std::min<std::uint64_t>(storedSize_, 2ull * wanted + wanted / 8 + 1))
             : storedSize_;
    std::vector<std::uint8_t> packed(packedWanted);
    complete = file_.Read(packed.data(), packedWanted) == packedWanted;
    std::uint8_t* out = data_.data();
    LzssDecoder decoder;
    complete = complete && decoder.Decode(packed.data(), packed.size(), &out, wanted, false) != LzssDecoder::kInputEnded;
  }
  // From here on size_ counts the bytes held in data_, which for a head load may be fewer than the
  // file has.
  size_ = wanted;
  if (!file_.Close()) {
    Close();
    return kStreamCloseError;
  }
  if (!complete) {
    Close();
    return kStreamDamaged;
  }
  tagged_ = HasScrambledTag(data_.data(), size_);
  // Without a tag, the bytes read in case there was one are surplus: with a limit of 12, size_
  // drops from 16 to 12 and the closing 0 moves up.
  if (head && !tagged_ && size_ > headLimit_) {
    size_ = headLimit_;
    data_[size_] = 0;
  }
  // The tag stays in data_, and GetData, GetSize and readPos_ step over it.
  readPos_ = tagged_ ? kScrambledTagSize : 0;
  if (tagged_) UnscrambleBytes(data_.data() + kScrambledTagSize, size_ - kScrambledTagSize);
  return kStreamOk;
}

std::string CFileStream::GetPath() const { return path_; }
std::string CFileStream::GetFileName() const { return GetPathFileName(path_); }
std::string CFileStream::GetExtension() const { return GetPathExtension(path_); }

const std::uint8_t* CFileStream::GetData() const {
  if (!IsLoaded()) return nullptr;
  return data_.data() + (tagged_ ? kScrambledTagSize : 0);
}

std::uint32_t CFileStream::GetSize() const {
  return tagged_ ? size_ - static_cast<std::uint32_t>(kScrambledTagSize) : size_;
}

// A CR or LF on its own stays in the text, and the last line needs no CR LF. `line` keeps its old
// text when 1 or 3 is returned.
int CFileStream::ReadLineString(std::string& line) {
  if (!IsLoaded()) return 3;
  if (readPos_ >= size_) return 1;
  line.clear();
  while (readPos_ < size_) {
    if (data_[readPos_] == '\r' && readPos_ + 1 < size_ && data_[readPos_ + 1] == '\n') {
      readPos_ += 2;
      return 0;
    }
    line.push_back(static_cast<char>(data_[readPos_++]));
  }
  return 0;
}

int CFileStream::ReadLine(char* buffer, std::size_t size) {
  if (!IsLoaded()) return 3;
  if (readPos_ >= size_) return 1;
  if (size == 0) return 2;
  std::size_t length = 0;
  while (readPos_ < size_) {
    // The line end is tested before the room left, so "abc" with CR LF fits a buffer of 4. After a
    // 2, the next call goes on within the same line.
    if (data_[readPos_] == '\r' && readPos_ + 1 < size_ && data_[readPos_ + 1] == '\n') {
      readPos_ += 2;
      break;
    }
    if (length == size - 1) {
      buffer[length] = 0;
      return 2;
    }
    buffer[length++] = static_cast<char>(data_[readPos_++]);
  }
  buffer[length] = 0;
  return 0;
}

// Drops the first character of the first line as the opening quote, then joins lines with '\n'
// until one ends in a quote. The lines "one and two" become one\ntwo. A failed call has still
// consumed the lines it read.
int CFileStream::ReadQuoted(char* buffer, std::size_t size) {
  if (size == 0) return 1;
  buffer[0] = 0;
  char line[kQuotedLineSize];
  if (ReadLine(line, sizeof(line)) != 0 || std::strcmp(line, "\"END\"") == 0) return 1;
  std::string text = line[0] ? line + 1 : line;
  while (text.empty() || text.back() != '"') {
    if (ReadLine(line, sizeof(line)) != 0) return 1;
    text += '\n';
    text += line;
    if (text.size() >= size + 1) return 1;  // cannot fit even without its closing quote
  }
  text.pop_back();
  // Equality fails too, since the terminating 0 needs a byte: a buffer of 2 holds one character.
  if (text.size() >= size) return 1;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

const std::uint8_t* CFileStream::Rewind() {
  if (file_.IsOpen()) file_.Seek(entryOffset_, os::SeekFrom::kBegin);
  readPos_ = tagged_ ? kScrambledTagSize : 0;
  return GetData();
}

// The result has two meanings: a byte count with an open file, a status code from loaded content.
std::uint32_t CFileStream::Read(void* destination, std::uint32_t count) {
  if (file_.IsOpen()) {
    const std::int64_t position = Tell();
    // Seek can leave the member at either end; nothing is read there, so bytes of neighbouring
    // members never come back.
    if (position < 0 || position >= storedSize_) return 0;
    const auto allowed = std::min<std::uint64_t>(count, storedSize_ - static_cast<std::uint64_t>(position));
    return static_cast<std::uint32_t>(file_.Read(destination, static_cast<std::size_t>(allowed)));
  }
  if (!IsLoaded()) return 2;
  if (readPos_ >= size_) return 1;
  const std::size_t left = size_ - readPos_;
  const std::size_t copied = std::min<std::size_t>(count, left);
  std::memcpy(destination, data_.data() + readPos_, copied);
  readPos_ += copied;
  return copied == count ? 0 : 1;
}

int CFileStream::SaveData(std::string_view path) { return WriteToPath(path, GetData(), GetSize()); }

int CFileStream::Scramble() {
  if (tagged_ || HasScrambledTag(data_.data(), size_)) return 1;
  // Sized for the tag, the content and the closing 0 that loaded content must keep.
  std::vector<std::uint8_t> block(static_cast<std::size_t>(size_) + kScrambledTagSize + 1, 0);
  std::memcpy(block.data(), SCRAMBLED_TAG, kScrambledTagSize);
  if (IsLoaded()) std::memcpy(block.data() + kScrambledTagSize, data_.data(), size_);
  ScrambleBytes(block.data() + kScrambledTagSize, size_);
  data_ = std::move(block);
  size_ += static_cast<std::uint32_t>(kScrambledTagSize);
  readPos_ = 0;
  // With tagged_ off, the tag counts as content: GetSize grows from 256 to 260, and SaveData
  // writes the tag along with the rest.
  tagged_ = false;
  return 0;
}

int CFileStream::DeleteFile(std::string_view path) {
  if (path.empty()) return -1;
  return os::DeleteFile(NormalizePath(path)) ? 0 : 1;
}

int CFileStream::MakeTempFile() {
  if (path_.empty()) return 1;
  if (!fromArchive_) {
    Close();
    return 0;
  }
  // The copy is made from data_, so a member has to be loaded; one that is merely open gives 2.
  if (file_.IsOpen() || !IsLoaded()) return 2;
  std::string tempPath;
  if (MakeTempFileName(tempPath) != 0) return 2;
  if (SaveData(tempPath) != 0) {
    os::DeleteFile(tempPath);
    return 2;
  }
  // Order matters: the copy is saved before Close frees data_, and tempFile_ and path_ are set
  // after it, or Close would delete the new file at once.
  Close();
  tempFile_ = true;
  path_ = tempPath;
  return 0;
}

int CFileStream::LoadHead(std::string_view path, std::uint32_t maxBytes) {
  // Kept below UINT32_MAX, which LoadWhole takes as no limit.
  headLimit_ = std::min(maxBytes, UINT32_MAX - 1);
  const int result = LoadWhole(path);
  // Reset on failure too, or later full loads of this stream would be cut.
  headLimit_ = UINT32_MAX;
  return result;
}

// The stream keeps the content as well; `bytes` is left as it was when the load fails.
int CFileStream::LoadToVector(std::string_view path, std::vector<std::uint8_t>& bytes) {
  const int result = OpenAndLoad(path);
  if (result != kStreamOk) return result;
  bytes.assign(GetData(), GetData() + GetSize());
  return kStreamOk;
}

int CFileStream::WriteLines(std::string_view path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return WriteWhole(NormalizePath(path), AsBytes(text.data(), text.size()));
}

int CFileStream::WriteVector(std::string_view path, const std::vector<std::uint8_t>& bytes) {
  return WriteToPath(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
