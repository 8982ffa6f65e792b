// Folder archives: a folder D may be replaced by the file D.dat beside it,
// holding D's files as members, each stored plain or LZSS-packed.
//
// Layout (little-endian): the signature "BRUMZANT", the entry count (u32),
// then one 268-byte entry per member sorted by name, then the member data.
// An entry is the member's path below the folder (lower case, "\" between
// components, 0-terminated in 256 bytes, every byte before the 0 stored
// through ArchiveNameStep's inverse), its offset, size and stored size (u32
// each); stored size differs from size exactly when the member is packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"

inline constexpr char ARCHIVE_SIGNATURE[8] = {'B', 'R', 'U', 'M', 'Z', 'A', 'N', 'T'};
inline constexpr std::size_t kArchiveHeaderSize = 12;
inline constexpr std::size_t kArchiveEntrySize = 268;
inline constexpr std::size_t kArchiveNameSize = 256;
// The most members an archive the game reads holds: a card picture archive
// has one for each value of the 12-bit card index and its list (the game's
// own hold 1,117). The index of a larger one, about 1 MiB, is refused unread.
inline constexpr std::size_t kArchiveMaxMembers = 4096 + 1;

struct ArchiveEntry {
  std::string name;  // plain name
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::uint32_t storedSize = 0;
};

struct ArchiveDirectory {
  std::string path;  // lower case
  std::vector<ArchiveEntry> entries;
};

// Name bytes: stored -> plain (ArchiveNameStep) and plain -> stored. Both map
// 0 to 0 and no other byte to 0: the non-zero bytes are turned round a circle
// of 255 by a fixed step.
std::uint8_t ArchiveNameByte(std::uint8_t stored);
std::uint8_t ArchiveStoredNameByte(std::uint8_t plain);
// In place, every byte up to the first 0 byte (or the end of the buffer).
void ArchiveNameStep(std::span<char> name);

// Reads an archive's header and entries from its first bytes. Nothing when
// the signature is wrong, the count does not fit the file or is above
// kArchiveMaxMembers, a name has no 0
// byte, or a member's stored bytes run past the end of the file (or a packed
// member claims more than LZSS can make of its stored bytes).
std::optional<ArchiveDirectory> ParseArchiveIndex(std::span<const std::uint8_t> bytes, std::uint64_t fileSize);

// Reads and checks the index of an archive file opened at its start.
std::optional<ArchiveDirectory> ReadArchiveIndex(os::File& file);

// The binary search over the sorted entries: the entry of the lower-case
// member name, or null.
const ArchiveEntry* FindArchiveEntry(const ArchiveDirectory& directory, std::string_view member);

// Forgets every archive directory read so far: an archive rewritten in place
// (by a test) is read again on its next use.
void ForgetArchiveDirectories();

// Opens the member of a normalized path (NormalizePath) in the archive of its
// folder or of a folder above it (the first found wins; the root is never
// tried), read-only: `file` is positioned at the first byte of the member,
// whose size, stored size and offset are set. False when no archive has it.
bool OpenArchiveMember(os::File& file, const std::string& normalized, std::uint32_t* size,
                       std::uint32_t* storedSize, std::uint32_t* offset);
