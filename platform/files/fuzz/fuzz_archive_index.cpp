// Fuzz target: an archive file's index and its members.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/archive.h"
#include "platform/files/fuzz/fuzz_target.h"
#include "platform/files/lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto directory = ParseArchiveIndex({data, size}, size);
  if (!directory) return 0;
  LzssDecoder decoder;
  for (const ArchiveEntry& entry : directory->entries) {
    if (entry.offset + static_cast<std::uint64_t>(entry.storedSize) > size) std::abort();
    if (entry.name.size() >= kArchiveNameSize) std::abort();
    FindArchiveEntry(*directory, entry.name);
    if (entry.size != entry.storedSize && entry.size > 0) {
      std::vector<std::uint8_t> out(entry.size);
      std::uint8_t* p = out.data();
      decoder.Decode(data + entry.offset, entry.storedSize, &p, out.size(), false);
    }
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string names[] = {"a.txt", "sub\\b.bin", "z"};
  const std::string contents[] = {"hello hello hello hello", "\x01\x02\x03", ""};
  std::vector<std::uint8_t> archive(kArchiveHeaderSize + 3 * kArchiveEntrySize, 0);
  std::memcpy(archive.data(), ARCHIVE_SIGNATURE, 8);
  archive[8] = 3;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::size_t record = kArchiveHeaderSize + i * kArchiveEntrySize;
    for (std::size_t k = 0; k < names[i].size(); ++k) {
      archive[record + k] = ArchiveStoredNameByte(static_cast<std::uint8_t>(names[i][k]));
    }
    const auto* plain = reinterpret_cast<const std::uint8_t*>(contents[i].data());
    const auto packed = LzssEncode(plain, contents[i].size());
    const bool pack = packed.size() < contents[i].size();
    const std::uint32_t fields[3] = {static_cast<std::uint32_t>(archive.size()),
                                     static_cast<std::uint32_t>(contents[i].size()),
                                     static_cast<std::uint32_t>(pack ? packed.size() : contents[i].size())};
    std::memcpy(archive.data() + record + 256, fields, 12);
    if (pack) {
      archive.insert(archive.end(), packed.begin(), packed.end());
    } else {
      archive.insert(archive.end(), plain, plain + contents[i].size());
    }
  }
  return {archive};
}
