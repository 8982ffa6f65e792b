// Layout scripts and the tables of named slots loaded from them.
//
// A layout script is a text file read through CFileStream (so it may sit in
// an archive, be LZSS-packed or scrambled). Lines end with CR LF; a lone LF
// stays inside its line. A line holds at most 255 characters: a longer one
// fails the whole load. Empty lines and lines beginning with "//" are
// skipped. Every other line is one entry, in file order: the name is the text
// up to the first blank (tab, LF, CR, space; double-byte characters kept
// whole), then an optional signed decimal number (0 when none follows;
// anything after it is ignored). Numbers often pack positions, such as
// x * 1000 + y. A line of blanks alone gives an empty name, which ends the
// table there.
//
// CResourceTable numbers the entries as slots and loads and unloads the
// resource behind each slot by use level and by age; derived tables bind the
// resources in the four slot hooks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/linked_ptr.h"

inline constexpr std::size_t kLayoutLineMax = 255;
// The longest layout script read: 8,192 lines of the longest length, each
// ended by CR LF (a table of every card picture, one line a card, and as
// many comments, fits twice over); a longer file is refused unread.
inline constexpr std::uint32_t kLayoutScriptMaxLines = 8192;
inline constexpr std::uint32_t kLayoutScriptMaxBytes = kLayoutScriptMaxLines * (kLayoutLineMax + 2);
inline constexpr std::int32_t kAllLevels = 0x7FFFFFFF;
inline constexpr std::int32_t kKeepLevel = -1;

// One entry of a table; a table of entries ends with a null or empty name.
struct ResourceListEntry {
  const char* name = nullptr;
  std::int32_t value = 0;
};

// True for a line that gives an entry: neither empty nor a "//" comment.
bool IsLayoutEntryLine(std::string_view line);

// The entry a layout line gives (the line zero-terminated): the name up to
// the first blank and the number after it, 0 when none follows.
struct LayoutLine {
  std::string name;
  std::int32_t value = 0;
  bool hasNumber = false;
  const char* rest = nullptr;  // the text after the number (or the name)
};
LayoutLine ParseLayoutLine(const char* line);

// Why the bytes are no layout script the game installs, or "" when they are
// one: read line by line as the loader reads them (a line too long fails
// it), with the shape every installed script has besides: each line ended
// by CR LF (a script cut short ends inside a line), no control character
// but a tab inside a line, and at least one entry.
std::string LayoutScriptFault(std::string_view bytes);
// The same of the script at the path, read as the loader reads it.
struct LayoutScriptCheck {
  enum Result { kSound, kMissing, kTooLarge, kDamaged };
  Result result = kSound;
  std::string what;  // "missing", "too large: N bytes, at most M", "damaged: ..."
};
LayoutScriptCheck CheckLayoutScriptFile(std::string_view path);

// May replace a slot number before an image is fetched.
class CSlotIndexMap {
 public:
  virtual ~CSlotIndexMap() = default;
  virtual void Map(int& slot);
};

// Result codes of Load.
inline constexpr int kTableOk = 0;
inline constexpr int kTableLoadFailed = 1;
// Acquire of a slot number outside the table.
inline constexpr int kTableNoSuchSlot = 2;

class CResourceTable {
 public:
  CResourceTable();
  virtual ~CResourceTable();
  CResourceTable(const CResourceTable&) = delete;
  CResourceTable& operator=(const CResourceTable&) = delete;

  // Reads a layout script: 0 loaded, or refused because the table has slots
  // and reloading is off; 1 when the file is missing, a line is too long or
  // a read fails (the table is then left as it was).
  virtual int Load(std::string_view listPath);
  // Uses the caller's entry table (which must outlive its use): counts the
  // entries up to the first null or empty name, resizes, and gives every
  // slot age 0 and its own entry's value as its level. Nothing happens when
  // the table has slots and reloading is off.
  virtual int SetEntries(const ResourceListEntry* entries);
  // Stores a level other than -1 (resetting the age), then loads the slot
  // when it is not active: 0 or the load result; 2 for no such slot.
  virtual int Acquire(int slot, std::int32_t level);
  virtual void Unload(int slot);
  // Unloads the slots of [first, end) whose level is at most `level`.
  virtual void UnloadRangeByLevel(int first, int end, std::int32_t level);
  // kAllLevels unloads everything.
  virtual void UnloadByLevel(std::int32_t level);
  // Unloads the slots of [first, end) whose age is at least `age`.
  virtual void UnloadRangeByAge(int first, int end, std::int32_t age);
  virtual void UnloadByAge(std::int32_t age);
  // Every slot grows one older, active or not.
  virtual void Tick();
  virtual int GetCount() const;
  virtual void SetIndexMap(const CLinkedPtr<CSlotIndexMap>& map);
  virtual CLinkedPtr<CSlotIndexMap> GetIndexMap() const;
  virtual void SetAllowReload(bool allow);
  // Clears the bound resources and makes `count` inactive slots.
  virtual void Resize(int count);

  bool IsValidSlot(int slot) const { return slot >= 0 && slot < count_; }
  // True when a load would be refused: the table has slots and reloading is off.
  bool RefusesReload() const { return count_ > 0 && !allowReload_; }
  // The slot's entry name and number; "" and 0 outside the table.
  const char* GetName(int slot) const;
  std::int32_t GetValue(int slot) const;
  bool IsActive(int slot) const { return IsValidSlot(slot) && active_[Index(slot)] != 0; }
  std::int32_t GetLevel(int slot) const { return IsValidSlot(slot) ? levels_[Index(slot)] : 0; }
  std::int32_t GetAge(int slot) const { return IsValidSlot(slot) ? ages_[Index(slot)] : 0; }

 protected:
  // The binding hooks of derived tables; called with valid slots only.
  virtual int UnloadSlot(int slot) = 0;
  virtual int LoadSlot(int slot) = 0;
  // Fits the bound resources to GetCount() slots.
  virtual void ResizeSlots() = 0;
  // Drops every bound resource.
  virtual void ClearSlots() = 0;

  void ResetAge(int slot) { ages_[Index(slot)] = 0; }
  void MapSlot(int& slot) const;
  static std::size_t Index(int slot) { return static_cast<std::size_t>(slot); }

 private:
  int count_ = 0;
  const ResourceListEntry* entries_ = nullptr;  // the loaded table or the caller's
  std::vector<std::uint8_t> active_;
  std::vector<std::int32_t> levels_;
  std::vector<std::int32_t> ages_;
  std::vector<ResourceListEntry> loadedEntries_;  // count + 1, the last with a null name
  std::vector<std::string> loadedNames_;          // what loadedEntries_ point into
  bool allowReload_ = true;
  CLinkedPtr<CSlotIndexMap> indexMap_;
};
