/*
 * Parses layout scripts, checks them for damage, and keeps the table of slots made from them. Load
 * reads and parses the whole script first, then hands the finished entries to SetEntries, which
 * counts them, resizes the table and sets each slot's level. Acquire and the unload methods then
 * drive the derived table's hooks through one active flag per slot. The flags, levels and ages are
 * parallel vectors of count_ elements, so a slot number must pass IsValidSlot before it indexes
 * them.
 */
#include "platform/files/resource_table.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/files/text_tokens.h"
#include "platform/os/files.h"

bool IsLayoutEntryLine(std::string_view line) { return !line.empty() && !line.starts_with("//"); }

LayoutLine ParseLayoutLine(const char* line) {
  LayoutLine parsed;
  const char* cursor = line;
  parsed.name = ReadToken(cursor);
  const char* afterName = cursor;
  parsed.hasNumber = ParseNumber(cursor, parsed.value) == kTokenOk;
  parsed.rest = parsed.hasNumber ? cursor : afterName;
  return parsed;
}

std::string LayoutScriptFault(std::string_view bytes) {
  std::size_t entries = 0;
  std::size_t number = 0;
  while (!bytes.empty()) {
    ++number;
    const std::size_t end = bytes.find("\r\n");
    // Without a CR LF, end is npos and the line is all that remains. Length and control characters
    // are checked before the missing line end, so an unended tail of 300 characters is reported as
    // too long, not as cut short.
    const std::string line(bytes.substr(0, end));
    const std::string at = "line " + std::to_string(number);
    if (line.size() > kLayoutLineMax) {
      return at + " holds " + std::to_string(line.size()) + " characters, at most " + std::to_string(kLayoutLineMax);
    }
    // The cast matters where char is signed: a lead byte such as 0x83 would be negative, so below
    // 0x20, and double-byte names would be reported as control characters.
    const auto control = std::find_if(line.begin(), line.end(), [](char c) {
      return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
    });
    if (control != line.end()) return at + " holds a control character";
    if (end == std::string_view::npos) return "it ends inside " + at + ": cut short";
    if (IsLayoutEntryLine(line) && !ParseLayoutLine(line.c_str()).name.empty()) ++entries;
    bytes.remove_prefix(end + 2);
  }
  return entries == 0 ? "it holds no entry" : "";
}

LayoutScriptCheck CheckLayoutScriptFile(std::string_view path) {
  CFileStream stream;
  stream.SetSizeLimit(kLayoutScriptMaxBytes);
  const int loaded = stream.OpenAndLoad(path);
  if (loaded == kStreamOk) {
    const std::string fault = LayoutScriptFault({reinterpret_cast<const char*>(stream.GetData()), stream.GetSize()});
    if (fault.empty()) return {};
    return {LayoutScriptCheck::kDamaged, "damaged: " + fault};
  }
  if (loaded == kStreamNotFound) return {LayoutScriptCheck::kMissing, "missing"};
  // Reached when the load failed but the file was found. The size on disk then tells a file over
  // the limit of 2,105,344 bytes (8192 * 257) from one that could not be read.
  if (const std::optional<std::uint64_t> size = os::FileSize(NormalizePath(path)); size && *size > kLayoutScriptMaxBytes) {
    return {LayoutScriptCheck::kTooLarge,
            "too large: " + std::to_string(*size) + " bytes, at most " + std::to_string(kLayoutScriptMaxBytes)};
  }
  return {LayoutScriptCheck::kDamaged, "damaged: it cannot be read"};
}

void CSlotIndexMap::Map(int& /*slot*/) {}

CResourceTable::CResourceTable() : indexMap_(new CSlotIndexMap) {}

CResourceTable::~CResourceTable() = default;

int CResourceTable::Load(std::string_view listPath) {
  if (RefusesReload()) return kTableOk;
  CFileStream stream;
  stream.SetSizeLimit(kLayoutScriptMaxBytes);
  if (stream.OpenAndLoad(listPath) != kStreamOk) return kTableLoadFailed;

  // Every line is checked before anything changes, so a bad file leaves the
  // table as it was.
  char line[kLayoutLineMax + 1];
  std::vector<std::string> names;
  std::vector<std::int32_t> values;
  for (;;) {
    const int read = stream.ReadLine(line, sizeof(line));
    if (read == 1) break;
    if (read != 0) return kTableLoadFailed;
    if (!IsLayoutEntryLine(line)) continue;
    LayoutLine parsed = ParseLayoutLine(line);
    // An empty name from a line of blanks is stored too; SetEntries stops counting there, so the
    // entries after it never become slots.
    names.push_back(std::move(parsed.name));
    values.push_back(parsed.value);
  }

  // The one extra entry keeps its null name and ends the table for SetEntries. The names must not
  // change from here on, because the entries point into their text.
  std::vector<ResourceListEntry> entries(names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) entries[i] = {names[i].c_str(), values[i]};
  // The old entries stay alive until the new ones are in place; moving the
  // vectors keeps the name pointers valid.
  std::vector<ResourceListEntry> oldEntries = std::exchange(loadedEntries_, std::move(entries));
  std::vector<std::string> oldNames = std::exchange(loadedNames_, std::move(names));
  SetEntries(loadedEntries_.data());
  return kTableOk;
}

int CResourceTable::SetEntries(const ResourceListEntry* entries) {
  if (RefusesReload()) return 0;
  entries_ = entries;
  int count = 0;
  if (entries != nullptr) {
    while (entries[count].name != nullptr && entries[count].name[0] != 0) ++count;
  }
  Resize(count);
  for (int slot = 0; slot < count_; ++slot) {
    ages_[Index(slot)] = 0;
    levels_[Index(slot)] = entries_[slot].value;
  }
  return 0;
}

// A slot is marked active before its load and stays so when the load fails: the caller gets the
// hook's code once, and later calls return 0 until Unload clears the flag. kKeepLevel leaves both
// level and age alone.
int CResourceTable::Acquire(int slot, std::int32_t level) {
  if (!IsValidSlot(slot)) return kTableNoSuchSlot;
  if (level != kKeepLevel) {
    levels_[Index(slot)] = level;
    ages_[Index(slot)] = 0;
  }
  if (active_[Index(slot)] != 0) return 0;
  active_[Index(slot)] = 1;
  return LoadSlot(slot);
}

void CResourceTable::Unload(int slot) {
  if (!IsActive(slot)) return;
  active_[Index(slot)] = 0;
  ages_[Index(slot)] = 0;
  UnloadSlot(slot);
}

void CResourceTable::UnloadRangeByLevel(int first, int end, std::int32_t level) {
  for (int slot = std::max(first, 0); slot < std::min(end, count_); ++slot) {
    if (levels_[Index(slot)] <= level) Unload(slot);
  }
}

void CResourceTable::UnloadByLevel(std::int32_t level) { UnloadRangeByLevel(0, count_, level); }

void CResourceTable::UnloadRangeByAge(int first, int end, std::int32_t age) {
  for (int slot = std::max(first, 0); slot < std::min(end, count_); ++slot) {
    if (ages_[Index(slot)] >= age) Unload(slot);
  }
}

void CResourceTable::UnloadByAge(std::int32_t age) { UnloadRangeByAge(0, count_, age); }

void CResourceTable::Tick() {
  for (std::int32_t& age : ages_) {
    if (age < kAllLevels) ++age;  // an age stops at the largest value rather than turning negative
  }
}

int CResourceTable::GetCount() const { return count_; }

void CResourceTable::SetIndexMap(const CLinkedPtr<CSlotIndexMap>& map) { indexMap_.Assign(map); }

CLinkedPtr<CSlotIndexMap> CResourceTable::GetIndexMap() const { return indexMap_; }

void CResourceTable::SetAllowReload(bool allow) { allowReload_ = allow; }

// ClearSlots has to come first, while count_ and the active flags still describe the old slots,
// because a derived table may unload through them. With a count of 0 ResizeSlots is not called.
void CResourceTable::Resize(int count) {
  ClearSlots();
  active_.clear();
  levels_.clear();
  ages_.clear();
  count_ = std::max(count, 0);
  if (count_ == 0) return;
  active_.assign(Index(count_), 0);
  levels_.assign(Index(count_), 0);
  ages_.assign(Index(count_), 0);
  ResizeSlots();
}

const char* CResourceTable::GetName(int slot) const { return IsValidSlot(slot) ? entries_[slot].name : ""; }

std::int32_t CResourceTable::GetValue(int slot) const { return IsValidSlot(slot) ? entries_[slot].value : 0; }

void CResourceTable::MapSlot(int& slot) const {
  if (indexMap_) indexMap_->Map(slot);
}
