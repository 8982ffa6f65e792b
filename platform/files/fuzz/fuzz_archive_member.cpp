// Fuzz target: an archive file beside its folder, its members opened and
// loaded through the file stream as the game opens its data. A member the
// index names loads to exactly its bytes (unpacked, unscrambled) or is
// refused as damaged; reading it opened stays inside the member; a name the
// index lacks is not found.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/archive.h"
#include "platform/files/file_stream.h"
#include "platform/files/fuzz/archive_seeds.h"
#include "platform/files/fuzz/fuzz_files.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/files/lzss.h"
#include "platform/files/scramble.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/files.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Members tried per input: enough for every seed, few enough to stay fast.
constexpr std::size_t kMembersTried = 16;

void Check(bool holds) {
  if (!holds) std::abort();
}

// Names that reach the archive unchanged: no climbing out of the folder, no
// empty components, nothing the path rules rewrite.
bool IsPlainMemberName(const std::string& name) {
  if (name.empty() || name.front() == '\\' || name.back() == '\\' || name.find("..") != std::string::npos ||
      name.find("\\\\") != std::string::npos) {
    return false;
  }
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == '\\';
  });
}

// What the stream must make of a member: its stored bytes, unpacked when
// packed; nothing when the packed items end early.
std::optional<Bytes> ExpectedContent(const std::uint8_t* data, const ArchiveEntry& entry) {
  Bytes content(entry.size);
  if (entry.size == entry.storedSize) {
    std::copy_n(data + entry.offset, entry.size, content.begin());
  } else {
    std::uint8_t* out = content.data();
    LzssDecoder decoder;
    if (decoder.Decode(data + entry.offset, entry.storedSize, &out, entry.size, false) == LzssDecoder::kInputEnded) {
      return std::nullopt;
    }
  }
  if (HasScrambledTag(content.data(), content.size())) {
    content.erase(content.begin(), content.begin() + kScrambledTagSize);
    UnscrambleBytes(content.data(), content.size());
  }
  return content;
}

void CheckLoaded(const std::string& path, const std::uint8_t* data, const ArchiveEntry& entry) {
  CFileStream stream;
  const int result = stream.OpenAndLoad(path);
  const std::optional<Bytes> expected = ExpectedContent(data, entry);
  if (!expected) {
    Check(result == kStreamDamaged && stream.GetData() == nullptr);
    return;
  }
  Check(result == kStreamOk && stream.GetSize() == expected->size());
  Check(std::equal(expected->begin(), expected->end(), stream.GetData()));
  Check(stream.GetData()[expected->size()] == 0);
}

// Opened (not loaded): reads deliver the stored bytes and stop at the member's end.
void CheckOpened(const std::string& path, const std::uint8_t* data, const ArchiveEntry& entry) {
  CFileStream stream;
  Check(stream.Open(path, "rb") == kStreamOk);
  Bytes read;
  std::uint8_t buffer[4096 + 1];
  for (std::uint32_t chunk = 1;; chunk = chunk * 3 + 1) {
    const std::uint32_t want = std::min<std::uint32_t>(chunk, 4096);
    buffer[want] = 0xA5;
    const std::uint32_t got = stream.Read(buffer, want);
    Check(got <= want && buffer[want] == 0xA5);
    if (got == 0) break;
    read.insert(read.end(), buffer, buffer + got);
    Check(stream.Tell() == static_cast<std::int64_t>(read.size()));
  }
  Check(read.size() == entry.storedSize && std::equal(read.begin(), read.end(), data + entry.offset));
  Check(stream.Close() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const os::ScopedTempFolder folder;
  static const std::string archive = folder.Program("pack.dat");
  static const std::string members = folder.Program("pack\\");
  WriteFuzzFile(archive, data, size);
  ForgetArchiveDirectories();

  const auto directory = ParseArchiveIndex({data, size}, size);
  if (!directory) {
    CFileStream stream;
    Check(stream.OpenAndLoad(members + "a.txt") == kStreamNotFound);
    return 0;
  }
  std::size_t tried = 0;
  for (const ArchiveEntry& entry : directory->entries) {
    if (!IsPlainMemberName(entry.name) || ++tried > kMembersTried) continue;
    const ArchiveEntry* found = FindArchiveEntry(*directory, entry.name);
    const std::string path = members + entry.name;
    if (found == nullptr) {
      // The index is searched in name order: a member out of order may be missed.
      CFileStream stream;
      Check(stream.OpenAndLoad(path) == kStreamNotFound);
      continue;
    }
    CheckLoaded(path, data, *found);
    CheckOpened(path, data, *found);
  }
  CFileStream missing;
  if (FindArchiveEntry(*directory, "no-such-member") == nullptr) {
    Check(missing.OpenAndLoad(members + "no-such-member") == kStreamNotFound);
  }
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string scrambled = "ZPK1" + std::string("\x9c\x9d\x9e", 3);
  return {
      FuzzArchive({{"a.txt", "hello hello hello hello hello"}, {"b.bin", "\x01\x02\x03"}, {"sub\\c.txt", ""}}),
      FuzzArchive({{"list.txt", "a.bmp 1\r\nb.bmp 2\r\na.bmp 1\r\nb.bmp 2\r\n"}, {"s.dat", scrambled}}),
  };
}
