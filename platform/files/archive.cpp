/*
 * Finds files that live inside ".dat" archives. A path is split at one folder after another, from
 * the innermost outwards, until an archive of that name holds the rest of the path. Its directory
 * is parsed and checked once, cached under the lower-case archive path and searched by halving,
 * and the file is left at the member's stored bytes. Nothing is unpacked here: the caller gets
 * both the full and the stored size.
 */
#include "platform/files/archive.h"

#include "platform/files/little_endian.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/files/lzss.h"
#include "platform/files/paths.h"

namespace {

// The step round the circle of non-zero bytes.
constexpr unsigned kNameStep = 107;

// The largest output LZSS makes of n stored bytes: every flag byte brings
// eight matches of two bytes and at most 18 bytes each.
std::uint64_t LzssMaxOutput(std::uint64_t stored) { return (stored / 17 + 1) * 8 * kLzssMaxMatch; }

// Guards g_ArchiveCache. It stays locked while a directory is read from disk, so two threads
// cannot both read and add the same archive.
std::mutex g_cacheMutex;
// Every archive directory read so far, kept for the whole run.
std::vector<std::shared_ptr<const ArchiveDirectory>> g_ArchiveCache;

// The directory of an open archive: from the cache, or read and cached.
std::shared_ptr<const ArchiveDirectory> LoadArchiveDirectory(os::File& file, const std::string& lowerPath) {
  std::lock_guard lock(g_cacheMutex);
  // The path alone is the key, so a cached directory goes on being used for a changed archive
  // until ForgetArchiveDirectories runs.
  for (const auto& cached : g_ArchiveCache) {
    if (cached->path == lowerPath) return cached;
  }
  // Reads from the file's current position, so the file must be freshly opened. A failure is not
  // cached and is tried again next time.
  auto directory = ReadArchiveIndex(file);
  if (!directory) return nullptr;
  directory->path = lowerPath;
  auto shared = std::make_shared<const ArchiveDirectory>(std::move(*directory));
  g_ArchiveCache.push_back(shared);
  return shared;
}

}  // namespace

void ForgetArchiveDirectories() {
  std::lock_guard lock(g_cacheMutex);
  // Directories still in use elsewhere live on through their shared pointers.
  g_ArchiveCache.clear();
}

// The archive of folder F ("D\" gives "D.dat"), its member the rest of N.
bool OpenArchiveMember(os::File& file, const std::string& normalized, std::uint32_t* size,
                       std::uint32_t* storedSize, std::uint32_t* offset) {
  // For "D\sound\a.wav" the first pass looks for "a.wav" in "D\sound.dat", the next for
  // "sound\a.wav" in "D.dat".
  std::string folder = normalized;
  while (true) {
    if (RemoveLastPathComponent(folder) != 0) return false;
    std::string root = folder;
    if (RemoveLastPathComponent(root) != 0) return false;
    std::string member = normalized.substr(folder.size());
    std::string archivePath = folder.substr(0, folder.size() - 1) + ".dat";
    if (file.Open(archivePath, os::FileMode::kRead) != os::FileStatus::kOk) continue;
    LowerCasePath(archivePath);
    const auto directory = LoadArchiveDirectory(file, archivePath);
    // The search compares exact bytes, so member names must be stored in lower case to be found.
    LowerCasePath(member);
    const ArchiveEntry* entry = directory ? FindArchiveEntry(*directory, member) : nullptr;
    if (!entry || file.Seek(entry->offset, os::SeekFrom::kBegin) != entry->offset) {
      file.Close();
      continue;
    }
    *size = entry->size;
    *storedSize = entry->storedSize;
    *offset = entry->offset;
    return true;
  }
}

// Moves a non-zero byte 107 steps round the circle 1 to 255: 1 becomes 108 and 255 becomes 107.
// Zero stays zero, so the end of a name can be found before decoding.
std::uint8_t ArchiveNameByte(std::uint8_t stored) {
  if (stored == 0) return 0;
  return static_cast<std::uint8_t>((stored - 1 + kNameStep) % 255 + 1);
}

// The inverse step. Adding 255 first keeps the sum from going negative: 108 gives (107 + 148) %
// 255 + 1 = 1.
std::uint8_t ArchiveStoredNameByte(std::uint8_t plain) {
  if (plain == 0) return 0;
  return static_cast<std::uint8_t>((plain - 1 + 255 - kNameStep) % 255 + 1);
}

void ArchiveNameStep(std::span<char> name) {
  for (char& c : name) {
    if (c == 0) break;
    c = static_cast<char>(ArchiveNameByte(static_cast<std::uint8_t>(c)));
  }
}

// One bad entry refuses the whole archive.
std::optional<ArchiveDirectory> ParseArchiveIndex(std::span<const std::uint8_t> bytes, std::uint64_t fileSize) {
  if (bytes.size() < kArchiveHeaderSize ||
      std::memcmp(bytes.data(), ARCHIVE_SIGNATURE, sizeof(ARCHIVE_SIGNATURE)) != 0) {
    return std::nullopt;
  }
  const std::uint64_t count = LoadLe32(bytes.data() + 8);
  // Worked out in 64 bits, so a huge count cannot wrap to a small index size.
  const std::uint64_t indexEnd = kArchiveHeaderSize + count * kArchiveEntrySize;
  if (count > kArchiveMaxMembers || indexEnd > bytes.size() || indexEnd > fileSize) return std::nullopt;
  ArchiveDirectory directory;
  directory.entries.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint8_t* record = bytes.data() + kArchiveHeaderSize + i * kArchiveEntrySize;
    const auto* nameEnd = static_cast<const std::uint8_t*>(std::memchr(record, 0, kArchiveNameSize));
    if (!nameEnd) return std::nullopt;
    ArchiveEntry entry;
    entry.name.assign(reinterpret_cast<const char*>(record), static_cast<std::size_t>(nameEnd - record));
    ArchiveNameStep(entry.name);
    entry.offset = LoadLe32(record + 256);
    entry.size = LoadLe32(record + 260);
    entry.storedSize = LoadLe32(record + 264);
    // Equal sizes mark a member stored as it is; only a differing size is held against the LZSS
    // limit.
    const bool packed = entry.size != entry.storedSize;
    if (static_cast<std::uint64_t>(entry.offset) + entry.storedSize > fileSize ||
        (packed && entry.size > LzssMaxOutput(entry.storedSize))) {
      return std::nullopt;
    }
    directory.entries.push_back(std::move(entry));
  }
  return directory;
}

// Reads the header alone first, so that the count is checked against the file size before memory
// for the index is taken.
std::optional<ArchiveDirectory> ReadArchiveIndex(os::File& file) {
  const auto fileSize = file.Size();
  std::vector<std::uint8_t> bytes(kArchiveHeaderSize);
  if (!fileSize || file.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  const std::uint64_t count = LoadLe32(bytes.data() + 8);
  const std::uint64_t indexSize = kArchiveHeaderSize + count * kArchiveEntrySize;
  if (std::memcmp(bytes.data(), ARCHIVE_SIGNATURE, sizeof(ARCHIVE_SIGNATURE)) != 0 || count > kArchiveMaxMembers ||
      indexSize > *fileSize) {
    return std::nullopt;
  }
  bytes.resize(indexSize);
  const std::size_t rest = indexSize - kArchiveHeaderSize;
  if (file.Read(bytes.data() + kArchiveHeaderSize, rest) != rest) return std::nullopt;
  return ParseArchiveIndex(bytes, *fileSize);
}

// Entries must be in ascending byte order. The returned pointer leads into the directory and lives
// no longer than it.
const ArchiveEntry* FindArchiveEntry(const ArchiveDirectory& directory, std::string_view member) {
  const auto& entries = directory.entries;
  // Without this, size() - 1 would wrap round for an empty directory.
  if (entries.empty()) return nullptr;
  std::size_t lo = 0;
  std::size_t hi = entries.size() - 1;
  // Byte order: std::string compares its chars as unsigned.
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    const int order = std::string_view(entries[mid].name).compare(member);
    if (order == 0) return &entries[mid];
    if (order < 0) {
      lo = mid + 1;
    } else {
      // Keeps mid in the range; mid - 1 would wrap when mid is 0.
      hi = mid;
    }
  }
  // The loop stops with one entry not yet compared for equality. Of three entries, the last is
  // reached this way.
  return entries[lo].name == member ? &entries[lo] : nullptr;
}
