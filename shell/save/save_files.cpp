/*
 * Reads and writes whole save files through the os layer, and keeps a file under a free backup
 * name before it is replaced. Failures come back as result codes or as an empty optional.
 */
#include "shell/save/save_files.h"

#include "platform/os/files.h"

namespace {

constexpr int kMaxBackups = 100;

}  // namespace

int ReadSaveFile(std::string_view path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
  os::File file;
  switch (file.Open(path, os::FileMode::kRead)) {
    case os::FileStatus::kOk:
      break;
    case os::FileStatus::kNotFound:
      return kSaveFileNotFound;
    default:
      return kSaveFileFailed;
  }
  const auto size = file.Size();
  // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
  if (!size || *size > maxBytes) return kSaveFileFailed;
  std::vector<std::uint8_t> content(static_cast<std::size_t>(*size));
  if (file.Read(content.data(), content.size()) != content.size()) return kSaveFileFailed;
  // A file that grew after its size was taken is not read whole.
  std::uint8_t extra;
  if (file.Read(&extra, 1) != 0) return kSaveFileFailed;
  bytes = std::move(content);
  return kSaveFileOk;
}

int WriteSaveFile(std::string_view path, std::span<const std::uint8_t> bytes) {
  return os::WriteFileAtomically(path, bytes) ? kSaveFileOk : kSaveFileFailed;
}

std::optional<std::string> KeepBackupCopy(std::string_view path) {
  if (!os::FileExists(path)) return std::nullopt;
  for (int n = 1; n <= kMaxBackups; ++n) {
    std::string backup(path);
    backup += n == 1 ? std::string(".bak") : "." + std::to_string(n) + ".bak";
    // A folder takes a name just as a file does. The names run from .bak over .2.bak to .100.bak;
    // when all are taken, nothing is kept.
    if (os::FileExists(backup) || os::FolderExists(backup)) continue;
    if (!os::KeepFileAs(path, backup)) return std::nullopt;
    return backup;
  }
  return std::nullopt;
}

void DropBackupCopy(std::string_view backup) { os::DeleteFile(backup); }
