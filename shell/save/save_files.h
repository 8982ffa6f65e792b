// The file operations of the save data, over the host layer: whole-file reads
// with a size limit, and writes that go to a temporary file in the same
// folder, are flushed to disk and then renamed over the old file, so a crash
// in the middle of a save leaves either the old file or the new one.
//
// Result codes follow the file stream's numbering: 0 success, 1 the file (or
// a folder on its path) does not exist, 2 it could not be read or written
// whole (refused, too large, a read or write error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kSaveFileOk = 0;
inline constexpr int kSaveFileNotFound = 1;
inline constexpr int kSaveFileFailed = 2;

// Reads the whole file; a file larger than maxBytes is refused with
// kSaveFileFailed. `bytes` is replaced only on success.
int ReadSaveFile(std::string_view path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);
// Writes the bytes as the whole file, safely (see above).
int WriteSaveFile(std::string_view path, std::span<const std::uint8_t> bytes);

// Keeps the file as a backup beside it ("<name>.bak", or "<name>.<n>.bak"
// when that exists already) before something overwrites it: a second name
// of the same file, or a copy made in pieces, never the file read whole, so
// a file of any size costs neither memory nor time in proportion to it. The
// file stays in its place. The backup's path, or nothing when there was no
// file or it could not be kept.
std::optional<std::string> KeepBackupCopy(std::string_view path);
// Removes a backup that KeepBackupCopy made when what was to overwrite the
// file could not be written after all: the file stands as it was.
void DropBackupCopy(std::string_view backup);
