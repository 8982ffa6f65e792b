// Whether a test rewrites its golden files from what it made instead of
// comparing with them (the hashes of drawn pictures, the pinned duel logs):
// ZANTRI_UPDATE_GOLDENS=1 in the environment, and that value alone.
#pragma once

#include <cstdlib>
#include <string_view>

inline bool UpdatingGoldens() {
  const char* value = std::getenv("ZANTRI_UPDATE_GOLDENS");
  return value != nullptr && std::string_view(value) == "1";
}
