// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the test ends.
#pragma once

#include <string>

namespace os {

class ScopedTempFolder {
 public:
  ScopedTempFolder();
  ~ScopedTempFolder();
  ScopedTempFolder(const ScopedTempFolder&) = delete;
  ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

  const std::string& hostPath() const { return hostPath_; }
  // The folder in program form ("Z:\tmp\..."), without a trailing separator.
  const std::string& programPath() const { return programPath_; }
  // program path + "\" + relative (relative may use "\" or "/").
  std::string Program(const std::string& relative) const { return programPath_ + "\\" + relative; }
  std::string Host(const std::string& relative) const { return hostPath_ + "/" + relative; }

 private:
  std::string hostPath_;
  std::string programPath_;
};

// Makes a host folder the process's current folder for the lifetime of a
// scope, then returns to the one before.
class ScopedCurrentFolder {
 public:
  explicit ScopedCurrentFolder(const std::string& hostPath);
  ~ScopedCurrentFolder();
  ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
  ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace os
