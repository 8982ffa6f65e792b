#include "tools/archive/archive_packer.h"

#include "platform/files/little_endian.h"

#include <algorithm>
#include <cstring>

#include "platform/files/archive.h"
#include "platform/files/file_finder.h"
#include "platform/files/lzss.h"
#include "platform/files/paths.h"
#include "platform/os/files.h"

namespace {

bool ReadRaw(const std::string& path, std::vector<std::uint8_t>* bytes) {
  os::File file;
  if (file.Open(path, os::FileMode::kRead) != os::FileStatus::kOk) return false;
  const auto size = file.Size();
  if (!size) return false;
  bytes->resize(*size);
  return file.Read(bytes->data(), bytes->size()) == bytes->size();
}

bool Collect(const std::string& folder, const std::string& prefix, std::vector<PackMember>* members,
             std::string* error) {
  const auto entries = os::ListFolder(folder);
  if (!entries) {
    *error = "cannot list the folder " + folder;
    return false;
  }
  for (const os::FolderEntry& entry : *entries) {
    const std::string path = folder + "\\" + entry.name;
    if (entry.isFolder) {
      if (!Collect(path, prefix + entry.name + "\\", members, error)) return false;
      continue;
    }
    PackMember member{prefix + entry.name, {}};
    if (!ReadRaw(path, &member.content)) {
      *error = "cannot read " + path;
      return false;
    }
    members->push_back(std::move(member));
  }
  return true;
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value) {
  StoreLe32(&out[at], static_cast<std::uint32_t>(value));
}

}  // namespace

std::optional<std::vector<PackMember>> CollectFolder(const std::string& folder, std::string* error) {
  std::vector<PackMember> members;
  if (!Collect(folder, "", &members, error)) return std::nullopt;
  return members;
}

std::optional<std::vector<std::uint8_t>> BuildArchive(std::vector<PackMember> members,
                                                      const std::vector<std::string>& storePatterns,
                                                      PackSummary* summary, std::string* error) {
  for (PackMember& member : members) {
    std::replace(member.name.begin(), member.name.end(), '/', '\\');
    LowerCasePath(member.name);
    if (member.name.empty() || member.name.size() >= kArchiveNameSize) {
      *error = "member name empty or longer than 255 bytes: " + member.name;
      return std::nullopt;
    }
  }
  std::sort(members.begin(), members.end(), [](const PackMember& a, const PackMember& b) { return a.name < b.name; });
  const auto same = std::adjacent_find(members.begin(), members.end(),
                                       [](const PackMember& a, const PackMember& b) { return a.name == b.name; });
  if (same != members.end()) {
    *error = "two files have the name " + same->name + " when case is ignored";
    return std::nullopt;
  }
  *summary = {};
  std::vector<std::uint8_t> out(kArchiveHeaderSize + members.size() * kArchiveEntrySize, 0);
  std::memcpy(out.data(), ARCHIVE_SIGNATURE, sizeof(ARCHIVE_SIGNATURE));
  PutU32(out, 8, members.size());
  for (std::size_t i = 0; i < members.size(); ++i) {
    const PackMember& member = members[i];
    const std::size_t record = kArchiveHeaderSize + i * kArchiveEntrySize;
    for (std::size_t k = 0; k < member.name.size(); ++k) {
      out[record + k] = ArchiveStoredNameByte(static_cast<std::uint8_t>(member.name[k]));
    }
    const std::string fileName = GetPathFileName(member.name);
    const bool storeOnly = std::any_of(storePatterns.begin(), storePatterns.end(),
                                       [&](const std::string& pattern) { return WildcardMatch(fileName, pattern); });
    std::vector<std::uint8_t> packed;
    if (!storeOnly) packed = LzssEncode(member.content.data(), member.content.size());
    const bool pack = !storeOnly && packed.size() < member.content.size();
    const std::vector<std::uint8_t>& stored = pack ? packed : member.content;
    if (out.size() + stored.size() > 0xFFFFFFFFull || member.content.size() > 0xFFFFFFFFull) {
      *error = "the archive would pass 4 GiB";
      return std::nullopt;
    }
    PutU32(out, record + 256, out.size());
    PutU32(out, record + 260, member.content.size());
    PutU32(out, record + 264, stored.size());
    out.insert(out.end(), stored.begin(), stored.end());
    summary->packed += pack ? 1 : 0;
    summary->plainBytes += member.content.size();
  }
  summary->members = members.size();
  summary->archiveBytes = out.size();
  return out;
}
