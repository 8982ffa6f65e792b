// Code libraries loaded at run time (plug-ins).
#pragma once

#include <string_view>

namespace os {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary() { Free(); }
  SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  SharedLibrary& operator=(SharedLibrary&& other) noexcept;
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library at a program path (files.h); false when it cannot be
  // loaded. A library already held is freed first.
  bool Load(std::string_view programPath);
  bool IsLoaded() const { return handle_ != nullptr; }
  // The address of an exported name; null when absent or nothing is loaded.
  void* Symbol(const char* name) const;
  void Free();

 private:
  void* handle_ = nullptr;
};

}  // namespace os
