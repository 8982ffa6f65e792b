// Fuzz target: the settings file, as another program (or a damaged disk)
// may leave it. Every value the store reads under a few key paths is
// reported whole within the buffer it is given, and a change the store
// writes back (a value set, then deleted, a key created) leaves every value
// read before as it was.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/fuzz/fuzz_target.h"
#include "platform/os/fake/temp_folder.h"
#include "platform/os/posix/host_files.h"
#include "platform/os/settings_store.h"

namespace {

using namespace os;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view kKeys[] = {"SOFTWARE\\VELDAK\\Zantri! Morvane", "SOFTWARE\\VELDAK\\Zantri! Morvane\\system",
                                      "k"};
constexpr std::string_view kNames[] = {"Volume", "Identity", "Language", "n", ""};
constexpr std::string_view kAdded = "added by the fuzzer";

void Check(bool holds) {
  if (!holds) std::abort();
}

struct Read {
  SettingType type;
  Bytes data;
};

// The value as the store reports it, checking the size protocol on the way.
std::optional<Read> Query(SettingsStore& store, std::string_view key, std::string_view name) {
  SettingType type{};
  std::uint32_t size = 0;
  const long sized = store.QueryValue(key, name, &type, nullptr, &size);
  if (sized == kSettingsNotFound) return std::nullopt;
  Check(sized == kSettingsOk);
  Bytes buffer(size + 8, 0xA5);
  if (size > 0) {
    std::uint32_t small = size - 1;
    Check(store.QueryValue(key, name, nullptr, buffer.data(), &small) == kSettingsMoreData && small == size);
    Check(buffer[0] == 0xA5);
  }
  std::uint32_t room = size + 4;
  Check(store.QueryValue(key, name, &type, buffer.data(), &room) == kSettingsOk && room == size);
  for (std::size_t i = size; i < buffer.size(); ++i) Check(buffer[i] == 0xA5);
  if (type == SettingType::kString) Check(size > 0 && buffer[size - 1] == 0);
  if (type == SettingType::kDword) Check(size == 4);
  buffer.resize(size);
  return Read{type, buffer};
}

using Snapshot = std::vector<std::optional<Read>>;

Snapshot Everything(SettingsStore& store) {
  Snapshot all;
  for (std::string_view key : kKeys) {
    for (std::string_view name : kNames) all.push_back(Query(store, key, name));
  }
  return all;
}

bool Same(const Snapshot& a, const Snapshot& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].has_value() != b[i].has_value()) return false;
    if (a[i] && (a[i]->type != b[i]->type || a[i]->data != b[i]->data)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScopedTempFolder folder;
  static const std::string path = folder.Host("settings");
  Check(host::WriteFileAtomically(path, std::span(data, size)));
  SettingsStore store(path);

  const Snapshot before = Everything(store);
  for (std::string_view key : kKeys) {
    if (store.OpenKey(key) != kSettingsOk) continue;
    const std::uint32_t number = 0x12345678;
    if (Query(store, key, kAdded)) continue;  // the file already has it: nothing to add
    Check(store.SetValue(key, kAdded, SettingType::kDword, &number, 4) == kSettingsOk);
    const auto added = Query(store, key, kAdded);
    Check(added && added->type == SettingType::kDword && added->data == Bytes{0x78, 0x56, 0x34, 0x12});
    Check(Same(Everything(store), before));
    Check(store.DeleteValue(key, kAdded) == kSettingsOk);
    Check(!Query(store, key, kAdded));
    Check(Same(Everything(store), before));
  }
  Check(store.CreateKey("created by the fuzzer") == kSettingsOk);
  Check(store.OpenKey("created by the fuzzer") == kSettingsOk);
  Check(Same(Everything(store), before));
  return 0;
}

std::vector<std::vector<std::uint8_t>> FuzzSeeds() {
  const std::string file =
      "# Zantri settings. Written by the program; edit with care.\n"
      "key \"SOFTWARE\\\\VELDAK\\\\Zantri! Morvane\"\n"
      "binary \"Identity\" 00ff10a5\n"
      "string \"Language\" \"Eng\\x00\\\"lish\\\\\"\n"
      "key \"SOFTWARE\\\\VELDAK\\\\Zantri! Morvane\\\\system\"\n"
      "dword \"Volume\" 4294967295\n"
      "string \"\" \"\"\n"
      "key \"k\"\n"
      "dword \"n\" 7\n"
      "key \"SOFTWARE\\\\VELDAK\\\\Zantri! Morvane\"\n"
      "binary \"n\" \n";
  return {Bytes(file.begin(), file.end())};
}
