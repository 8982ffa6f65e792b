// Folder archives for tests: the exact bytes of an archive holding the given
// members, in the order given.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/archive.h"
#include "platform/files/lzss.h"

namespace test_archive {

using Bytes = std::vector<std::uint8_t>;

// Since BuildArchive neither sorts nor folds names, list entries in name order and in lower case,
// with names under 256 bytes so that a 0 remains.
struct RawEntry {
  std::string name;  // plain
  std::string content;
  bool pack = false;
};

// Overwrites 4 bytes that must already exist; bits above 32 are dropped.
inline void PutU32(Bytes& out, std::size_t at, std::uint64_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline Bytes BuildArchive(const std::vector<RawEntry>& entries) {
  // The zero fill supplies the 0 that ends each name.
  Bytes out(kArchiveHeaderSize + entries.size() * kArchiveEntrySize, 0);
  std::memcpy(out.data(), ARCHIVE_SIGNATURE, 8);
  PutU32(out, 8, entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RawEntry& e = entries[i];
    const std::size_t record = kArchiveHeaderSize + i * kArchiveEntrySize;
    for (std::size_t k = 0; k < e.name.size(); ++k) {
      out[record + k] = ArchiveStoredNameByte(static_cast<std::uint8_t>(e.name[k]));
    }
    Bytes stored(e.content.begin(), e.content.end());
    if (e.pack) stored = LzssEncode(stored.data(), stored.size());
    // Taken before the member is appended, so the current size is its offset: 12 + 268 = 280 for
    // the first member of a one-entry archive.
    PutU32(out, record + 256, out.size());
    PutU32(out, record + 260, e.content.size());
    PutU32(out, record + 264, stored.size());
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return out;
}

}  // namespace test_archive
