// Fuzz target: a layout script loaded into a resource table and into a
// localized image table whose pictures are then fetched. A load that fails
// leaves the table as it was; one that succeeds gives entries in file order,
// each named by the start of its own line within the line limit; every slot
// gives a picture (empty when its file does not load) and every picture made
// is deleted again.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/fake/base_folder.h"
#include "platform/files/fake/fake_table_image.h"
#include "platform/files/file_stream.h"
#include "platform/files/fuzz/fuzz_files.h"
#include "platform/os/fuzz/fuzz_target.h"
#include "platform/files/image_table.h"
#include "platform/files/paths.h"
#include "platform/files/resource_table.h"
#include "platform/files/scramble.h"
#include "platform/os/fake/temp_folder.h"

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

class PlainTable final : public CResourceTable {
 protected:
  int UnloadSlot(int) override { return 0; }
  int LoadSlot(int) override { return 0; }
  void ResizeSlots() override {}
  void ClearSlots() override {}
};

struct Entry {
  std::string name;
  std::int32_t value;
  friend bool operator==(const Entry&, const Entry&) = default;
};

std::vector<Entry> Entries(const CResourceTable& table) {
  std::vector<Entry> entries;
  for (int slot = 0; slot < table.GetCount(); ++slot) entries.push_back({table.GetName(slot), table.GetValue(slot)});
  return entries;
}

// The file's lines as the script reader splits them: at CR LF only.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 2);
  }
  return lines;
}

// Each entry names the start of a later line than the entry before it.
bool EntriesFollowTheLines(const std::vector<Entry>& entries, std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  std::size_t line = 0;
  for (const Entry& entry : entries) {
    if (entry.name.empty() || entry.name.size() > kLayoutLineMax) return false;
    while (line < lines.size() && !lines[line].starts_with(entry.name)) ++line;
    if (line == lines.size()) return false;
    ++line;
  }
  return true;
}

// Pictures are looked up under the base folder only.
bool IsFolderPicture(std::string_view name) {
  return !name.empty() && name.find(':') == std::string_view::npos && name.front() != '\\' && name.front() != '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The base folder is a fresh one; the current folder stays where it is, as
  // the fuzzer reads its corpus and writes its findings relative to it.
  static const os::ScopedTempFolder folder;
  static const bool pictures = [] {
    SetBaseDirectory(folder.programPath());
    g_LanguageLetter = 'G';
    g_FallbackLanguageLetter = 'e';
    PutFile(folder, "y/Ga.bmp", "a in G");
    PutFile(folder, "y/eb.bmp", "b in e");
    PutFile(folder, "c.bmp", "c");
    return true;
  }();
  (void)pictures;
  static const ResourceListEntry kBefore[] = {{"before.bmp", 7}, {nullptr, 0}};
  // The script as the stream gives it: a scrambled file is unscrambled.
  std::string text(reinterpret_cast<const char*>(data), size);
  if (HasScrambledTag(data, size)) {
    text.erase(0, kScrambledTagSize);
    UnscrambleBytes(reinterpret_cast<std::uint8_t*>(text.data()), text.size());
  }
  static const std::string script = folder.Program("y\\list.txt");
  WriteFuzzFile(script, data, size);

  PlainTable table;
  table.SetEntries(kBefore);
  const std::vector<Entry> before = Entries(table);
  const int result = table.Load("y\\list.txt");
  Check(result == kTableOk || result == kTableLoadFailed);
  if (result != kTableOk) {
    Check(Entries(table) == before);
    return 0;
  }
  const std::vector<Entry> entries = Entries(table);
  Check(EntriesFollowTheLines(entries, text));

  ScopedFakeImageFactory images;
  {
    CLocalizedImageTable pictures;
    Check(pictures.Load("y\\list.txt") == kTableOk && Entries(pictures) == entries);
    for (int slot = 0; slot < std::min(pictures.GetCount(), 16); ++slot) {
      if (!IsFolderPicture(pictures.GetName(slot))) continue;
      CTableImage* image = pictures.GetImage(slot);
      Check(image != nullptr && pictures.GetImage(slot) == image);
    }
    Check(pictures.GetImage(pictures.GetCount()) == nullptr && pictures.GetImage(-1) == nullptr);
    pictures.Tick();
    pictures.UnloadByAge(1);
  }
  Check(images.log.Alive() == 0);
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string scripts[] = {
      "// pictures of the screen\r\na.bmp 100200\r\nb.bmp -5\r\n\r\nc.bmp\r\n#notdefined# 3\r\n",
      "a.bmp 1\nb.bmp 2\r\n  \r\nafter 3\r\n",
      std::string(kLayoutLineMax, 'n') + " 1\r\nx 2",
  };
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const std::string& script : scripts) seeds.emplace_back(script.begin(), script.end());
  return seeds;
}
