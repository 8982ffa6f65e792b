// Byte sources under the wave sources: an open file or bytes in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class CByteSource {
 public:
  virtual ~CByteSource() = default;
  // Bytes read: fewer than asked at the end, 0 on an error.
  virtual std::uint32_t Read(void* destination, std::uint32_t count) = 0;
  // Moves relative to the position; false when that fails.
  virtual bool Seek(std::int64_t distance) = 0;
  // The position from the start; -1 on an error.
  virtual std::int64_t Tell() = 0;
  virtual bool Rewind() = 0;
  // The total size in bytes, when known.
  virtual std::optional<std::uint64_t> Size() = 0;
};

// A host file at a program path (a relative one under the base directory),
// read-only; null when it cannot be opened.
std::unique_ptr<CByteSource> OpenHostFileSource(std::string_view programPath);

// The file stream a RIFF sound is read through: a plain file, or a member of
// a folder archive read as stored (reads end at the member's end).
std::unique_ptr<CByteSource> OpenWaveStream(std::string_view name);

std::unique_ptr<CByteSource> MakeMemorySource(std::vector<std::uint8_t> bytes);
