/*
 * Turns a folder, or members handed over one by one, into the bytes of a single archive: a header,
 * a table of fixed-size records, then the members' bytes in table order. Files are first read
 * whole into memory. Adding a member settles its final name and its packed or plain form;
 * finishing sorts the members, looks for clashing names and lays out the table. A failure comes
 * back as false or an empty result with the text in *error, which must not be null.
 */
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
  // A short read counts as a failure, so a member is never cut off.
  return file.Read(bytes->data(), bytes->size()) == bytes->size();
}

// Walks depth first and carries the member path in prefix: file c.txt in subfolder b of the top
// folder becomes b\c.txt. Members found before a failure stay in the list; CollectFolder drops
// them.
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

ArchiveBuilder::ArchiveBuilder(std::vector<std::string> storePatterns) : storePatterns_(std::move(storePatterns)) {}

bool ArchiveBuilder::Add(std::string name, const std::vector<std::uint8_t>& content, std::string* error) {
  std::replace(name.begin(), name.end(), '/', '\\');
  LowerCasePath(name);
  if (name.empty() || name.size() >= kArchiveNameSize) {
    *error = "member name empty or longer than 255 bytes: " + name;
    return false;
  }
  const std::string fileName = GetPathFileName(name);
  // Patterns meet the lower-cased file name without its folders, so *.wav also covers
  // snd\Voice.WAV.
  const bool storeOnly = std::any_of(storePatterns_.begin(), storePatterns_.end(),
                                     [&](const std::string& pattern) { return WildcardMatch(fileName, pattern); });
  Stored member{std::move(name), content.size(), {}, false};
  if (!storeOnly) {
    member.bytes = LzssEncode(content.data(), content.size());
    // A tie stays plain. The record has no flag for packing, only the two sizes, so equal sizes
    // have to mean plain bytes.
    member.packed = member.bytes.size() < content.size();
  }
  if (!member.packed) member.bytes = content;
  member.bytes.shrink_to_fit();
  members_.push_back(std::move(member));
  return true;
}

std::optional<std::vector<std::uint8_t>> ArchiveBuilder::Finish(PackSummary* summary, std::string* error) {
  std::sort(members_.begin(), members_.end(), [](const Stored& a, const Stored& b) { return a.name < b.name; });
  // After the sort equal names are neighbours, so one pass finds them.
  const auto same = std::adjacent_find(members_.begin(), members_.end(),
                                       [](const Stored& a, const Stored& b) { return a.name == b.name; });
  if (same != members_.end()) {
    *error = "two files have the name " + same->name + " when case is ignored";
    return std::nullopt;
  }
  std::uint64_t total = kArchiveHeaderSize + members_.size() * kArchiveEntrySize;
  for (const Stored& member : members_) {
    total += member.bytes.size();
    if (member.size > 0xFFFFFFFFull) total = ~std::uint64_t{0};
  }
  if (total > 0xFFFFFFFFull) {
    *error = "the archive would pass 4 GiB";
    return std::nullopt;
  }
  *summary = {};
  std::vector<std::uint8_t> out(kArchiveHeaderSize + members_.size() * kArchiveEntrySize, 0);
  out.reserve(total);
  std::memcpy(out.data(), ARCHIVE_SIGNATURE, sizeof(ARCHIVE_SIGNATURE));
  PutU32(out, 8, members_.size());
  for (std::size_t i = 0; i < members_.size(); ++i) {
    const Stored& member = members_[i];
    const std::size_t record = kArchiveHeaderSize + i * kArchiveEntrySize;
    for (std::size_t k = 0; k < member.name.size(); ++k) {
      out[record + k] = ArchiveStoredNameByte(static_cast<std::uint8_t>(member.name[k]));
    }
    // out.size() is where this member's bytes are about to go, so it has to be read before the
    // insert: if the first member stores 10 bytes, the second one's offset is 10 past the first's.
    PutU32(out, record + 256, out.size());
    PutU32(out, record + 260, member.size);
    PutU32(out, record + 264, member.bytes.size());
    out.insert(out.end(), member.bytes.begin(), member.bytes.end());
    summary->packed += member.packed ? 1 : 0;
    summary->plainBytes += member.size;
  }
  summary->members = members_.size();
  summary->archiveBytes = out.size();
  // The builder is empty again after a success; after a refusal it still holds its members.
  members_.clear();
  return out;
}

std::optional<std::vector<std::uint8_t>> BuildArchive(std::vector<PackMember> members,
                                                      const std::vector<std::string>& storePatterns,
                                                      PackSummary* summary, std::string* error) {
  ArchiveBuilder builder(storePatterns);
  for (PackMember& member : members) {
    if (!builder.Add(std::move(member.name), member.content, error)) return std::nullopt;
    // Each plain copy is freed once its stored form is made, so the two forms of the whole folder
    // are not held together.
    member.content = {};
  }
  return builder.Finish(summary, error);
}
