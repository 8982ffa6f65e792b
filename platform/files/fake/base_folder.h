// A data folder for tests of relative data paths: for the lifetime of a scope
// the base directory is a fresh folder and the current folder another one, so
// a relative path that is opened against the current folder finds nothing
// (or the decoy a test puts there) instead of the data.
#pragma once

#include <string>

#include "platform/files/file_stream.h"
#include "platform/files/paths.h"
#include "platform/os/fake/temp_folder.h"

// Writes a file under a folder, making the folders on its way; the relative
// path may use "/".
inline void PutFile(const os::ScopedTempFolder& folder, const std::string& relative, const std::string& content) {
  std::string path = folder.Program(relative);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  std::string parent = path;
  RemoveLastPathComponent(parent);
  os::CreateFolder(parent);
  CFileStream().WriteToPath(path, content.data(), static_cast<std::uint32_t>(content.size()));
}

class ScopedBaseFolder {
 public:
  ScopedBaseFolder() : oldBase_(GetBaseDirectory()), current_(elsewhere_.hostPath()) {
    SetBaseDirectory(data_.programPath());
  }
  ~ScopedBaseFolder() { SetBaseDirectory(oldBase_); }
  ScopedBaseFolder(const ScopedBaseFolder&) = delete;
  ScopedBaseFolder& operator=(const ScopedBaseFolder&) = delete;

  // Writes a file under the base directory; the relative path may use "/".
  void Put(const std::string& relative, const std::string& content) const { PutFile(data_, relative, content); }
  // Writes a file of the same relative path under the current folder.
  void PutInCurrentFolder(const std::string& relative, const std::string& content) const {
    PutFile(elsewhere_, relative, content);
  }
  const os::ScopedTempFolder& data() const { return data_; }

 private:
  std::string oldBase_;
  os::ScopedTempFolder data_;
  os::ScopedTempFolder elsewhere_;
  os::ScopedCurrentFolder current_;
};
