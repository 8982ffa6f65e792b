// The game's few persistent values outside its files, kept under one key of
// the host's settings store (os::SettingsStore stands in for the system
// registry) and reached through the store's result codes: kSettingsOk on
// success, kSettingsNotFound for a missing value, kSettingsMoreData when a
// value does not fit the caller's buffer, ...
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/settings_store.h"

inline constexpr std::string_view kRegistryBaseKey = "SOFTWARE\\VELDAK\\Zantri! Morvane";
inline constexpr std::string_view kRegistrySystemKey = "system";

// Values of the "system" subkey.
inline constexpr std::string_view kRegInstallIdentity = "flcrc";   // binary, the sealed identity
inline constexpr std::string_view kRegCommonDir = "CommonDir";     // string
inline constexpr std::string_view kRegInstallDir = "InstallDirP";  // string, written by the installer
inline constexpr std::string_view kRegPlayerName = "PlayerName";   // string
inline constexpr std::string_view kRegHostName = "HostName";       // string
inline constexpr std::string_view kRegPortNo = "PortNo";           // number

// The buffer the string readers pass: a value of 255 characters fits, a
// longer one is refused with kSettingsMoreData.
inline constexpr std::uint32_t kRegStringBufferSize = 256;

// Defaults the callers apply when a value is missing.
inline constexpr std::string_view kDefaultHostName = "";
inline constexpr std::uint32_t kDefaultPortNo = 2573;
inline constexpr std::string_view kNamelessPlayer = "Nameless";
// The user's login name, or "Nameless" when it cannot be had.
std::string DefaultPlayerName();

class RegistryStore {
 public:
  explicit RegistryStore(os::SettingsStore& store, std::string baseKey = std::string(kRegistryBaseKey))
      : store_(store), baseKey_(std::move(baseKey)) {}

  // The subkey's key path, from the cache or by creating (or opening) the
  // key, which is then cached. Names compare exactly.
  long OpenKey(std::string_view subkey, std::string* keyPath);
  long CreateKey(std::string_view subkey, std::string* keyPath);
  // Cache lookup only; null when the subkey was not opened yet.
  const std::string* FindKey(std::string_view subkey) const;
  void AddKey(std::string_view subkey, std::string keyPath);
  void CloseAll() { cache_.clear(); }
  std::size_t OpenKeyCount() const { return cache_.size(); }

  long WriteString(std::string_view subkey, std::string_view name, std::string_view text);
  long WriteBinary(std::string_view subkey, std::string_view name, std::span<const std::uint8_t> data);
  long WriteDword(std::string_view subkey, std::string_view name, std::uint32_t value);

  // Reads into a buffer of bufferSize bytes; on success `text` is the data up
  // to its first zero byte. On failure `text` is left as it was.
  long ReadString(std::string_view subkey, std::string_view name, std::string& text,
                  std::uint32_t bufferSize = kRegStringBufferSize);
  // Reads into the caller's buffer; *size (when given) gets the bytes read.
  long ReadBinary(std::string_view subkey, std::string_view name, std::span<std::uint8_t> data,
                  std::uint32_t* size = nullptr);
  // Only a 4-byte value is taken; another size gives kSettingsInvalidParameter.
  long ReadDword(std::string_view subkey, std::string_view name, std::uint32_t& value);

 private:
  os::SettingsStore& store_;
  std::string baseKey_;
  std::vector<std::pair<std::string, std::string>> cache_;  // subkey, key path
};

// The process's store, a member of the game object.
extern RegistryStore* g_Registry;

// Who tells the player that a value could not be written (the game sets it;
// nobody when unset). A caller whose save failed calls TellSettingsNotWritten
// once for that save.
void SetSettingsNotWrittenNotice(std::function<void()> notice);
void TellSettingsNotWritten();
