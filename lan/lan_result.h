// Result codes of the LAN session: 0 for success, the two failure codes below
// otherwise (every nonzero result is a failure to the callers).
#pragma once

#include <cstdint>

#include "platform/os/net.h"

using LanResult = std::int32_t;

inline constexpr LanResult kLanOk = 0;
inline constexpr LanResult kLanFail = static_cast<LanResult>(0x80004005u);
inline constexpr LanResult kLanInvalidArg = static_cast<LanResult>(0x80070057u);

inline LanResult LanResultOf(os::NetResult result) {
  switch (result) {
    case os::NetResult::kOk: return kLanOk;
    case os::NetResult::kInvalidArg: return kLanInvalidArg;
    default: return kLanFail;
  }
}
