/*
 * Owns at most one dlopen handle: Load and move assignment both release the old one before taking
 * another, and Symbol searches only the library held.
 */
#include "platform/os/shared_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/os/files.h"

namespace os {

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
  if (&other != this) {
    Free();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

bool SharedLibrary::Load(std::string_view programPath) {
  // Runs before any check, so a failed load also leaves nothing held.
  Free();
  const std::optional<std::string> host = ToHostPath(programPath);
  if (!host) return false;
  const std::string resolved = ResolveHostPathCase(*host);
  // A path without "/" would make the loader search its own folders.
  if (resolved.find('/') == std::string::npos) return false;
  // RTLD_NOW makes an unresolved function fail here, not at its first call.
  handle_ = dlopen(resolved.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr || name == nullptr) return nullptr;
  return dlsym(handle_, name);
}

void SharedLibrary::Free() {
  if (handle_ != nullptr) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace os
