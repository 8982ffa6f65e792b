/*
 * Reads and writes the game's values by turning a subkey into a full key path and handing it to
 * the settings store. Every read and write first goes through OpenKey, which takes the path from
 * the cache or creates the key and remembers it. The store's result codes are passed on to the
 * caller, and outputs are filled only after success. The notice for failed writes is separate: no
 * method here raises it, the caller does.
 */
#include "shell/save/registry_store.h"

#include <algorithm>
#include <cstdlib>

#include "shell/save/le_bytes.h"

RegistryStore* g_Registry = nullptr;

namespace {

// Being local to the function, the static is built at first use, so the notice can be set at any
// point of the program's start.
std::function<void()>& NotWrittenNotice() {
  static std::function<void()> notice;
  return notice;
}

}  // namespace

void SetSettingsNotWrittenNotice(std::function<void()> notice) { NotWrittenNotice() = std::move(notice); }

void TellSettingsNotWritten() {
  // Calling an empty std::function throws, so an unset notice is tested for first.
  if (NotWrittenNotice()) NotWrittenNotice()();
}

std::string DefaultPlayerName() {
  // USER is preferred to LOGNAME; a variable that is set but empty is passed over like a missing
  // one.
  for (const char* variable : {"USER", "LOGNAME"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && name[0] != '\0') return name;
  }
  return std::string(kNamelessPlayer);
}

// A failure is not cached, so the next access tries to create the key again. `keyPath` may be
// null, and is left alone on failure.
long RegistryStore::OpenKey(std::string_view subkey, std::string* keyPath) {
  if (const std::string* cached = FindKey(subkey)) {
    if (keyPath) *keyPath = *cached;
    return os::kSettingsOk;
  }
  std::string path;
  const long result = CreateKey(subkey, &path);
  if (result != os::kSettingsOk) return result;
  // The cache takes its copy before the path is moved out to the caller.
  AddKey(subkey, path);
  if (keyPath) *keyPath = std::move(path);
  return os::kSettingsOk;
}

long RegistryStore::CreateKey(std::string_view subkey, std::string* keyPath) {
  std::string path = baseKey_;
  // An empty subkey means the base key itself, with no trailing separator.
  if (!subkey.empty()) path.append("\\").append(subkey);
  const long result = store_.CreateKey(path);
  if (result == os::kSettingsOk && keyPath) *keyPath = std::move(path);
  return result;
}

// The pointer leads into cache_, so it holds only until the next AddKey or CloseAll; OpenKey
// copies the path at once.
const std::string* RegistryStore::FindKey(std::string_view subkey) const {
  const auto it = std::find_if(cache_.begin(), cache_.end(), [&](const auto& entry) { return entry.first == subkey; });
  return it == cache_.end() ? nullptr : &it->second;
}

void RegistryStore::AddKey(std::string_view subkey, std::string keyPath) {
  cache_.emplace_back(std::string(subkey), std::move(keyPath));
}

long RegistryStore::WriteString(std::string_view subkey, std::string_view name, std::string_view text) {
  std::string key;
  if (const long result = OpenKey(subkey, &key); result != os::kSettingsOk) return result;
  // The closing zero is stored with the text, so 255 characters take 256 bytes, just filling the
  // default read buffer.
  const std::string data = std::string(text) + '\0';
  return store_.SetValue(key, name, os::SettingType::kString, data.data(), static_cast<std::uint32_t>(data.size()));
}

long RegistryStore::WriteBinary(std::string_view subkey, std::string_view name, std::span<const std::uint8_t> data) {
  std::string key;
  if (const long result = OpenKey(subkey, &key); result != os::kSettingsOk) return result;
  return store_.SetValue(key, name, os::SettingType::kBinary, data.data(), static_cast<std::uint32_t>(data.size()));
}

long RegistryStore::WriteDword(std::string_view subkey, std::string_view name, std::uint32_t value) {
  std::string key;
  if (const long result = OpenKey(subkey, &key); result != os::kSettingsOk) return result;
  std::uint8_t bytes[4];
  save_bytes::PutU32(bytes, 0, value);
  return store_.SetValue(key, name, os::SettingType::kDword, bytes, 4);
}

long RegistryStore::ReadString(std::string_view subkey, std::string_view name, std::string& text,
                               std::uint32_t bufferSize) {
  std::string key;
  if (const long result = OpenKey(subkey, &key); result != os::kSettingsOk) return result;
  std::vector<char> buffer(bufferSize);
  std::uint32_t size = bufferSize;
  // No type is asked for, so a value written as binary is read as text too.
  const long result = store_.QueryValue(key, name, nullptr, buffer.data(), &size);
  if (result != os::kSettingsOk) return result;
  // `size` is now the length of the data. Without a zero in that range all of it is taken; 'a',
  // 'b', 0, 'c' gives "ab".
  const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(size, buffer.size()));
  text.assign(buffer.begin(), std::find(buffer.begin(), end, '\0'));
  return os::kSettingsOk;
}

long RegistryStore::ReadBinary(std::string_view subkey, std::string_view name, std::span<std::uint8_t> data,
                               std::uint32_t* size) {
  std::string key;
  if (const long result = OpenKey(subkey, &key); result != os::kSettingsOk) return result;
  // An empty buffer still counts as a buffer: the store would take a null one
  // as a request for the size alone.
  std::uint8_t none = 0;
  // Goes in as the buffer's capacity and comes out as the value's length.
  std::uint32_t got = static_cast<std::uint32_t>(data.size());
  const long result = store_.QueryValue(key, name, nullptr, data.empty() ? &none : data.data(), &got);
  if (result == os::kSettingsOk && size) *size = got;
  return result;
}

long RegistryStore::ReadDword(std::string_view subkey, std::string_view name, std::uint32_t& value) {
  std::uint8_t bytes[4] = {};
  std::uint32_t size = 0;
  const long result = ReadBinary(subkey, name, bytes, &size);
  if (result != os::kSettingsOk) return result;
  // Reached by values shorter than 4 bytes; longer ones already failed in ReadBinary for want of
  // room. `value` is set only after both checks, so a default put there beforehand survives.
  if (size != 4) return os::kSettingsInvalidParameter;
  value = save_bytes::GetU32(bytes, 0);
  return os::kSettingsOk;
}
