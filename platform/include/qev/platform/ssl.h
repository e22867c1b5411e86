// The SSL library: the context through which the HTTP library secures its connections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::inline platform::ssl {

inline constexpr int32_t kErrorInvalidArgument = 0x80a20001;
inline constexpr int32_t kErrorInvalidContext = 0x80a20002;

// Returns the context's id, which is positive.
QEV_EXPORT int32_t initialize(size_t poolSize);
QEV_EXPORT int32_t terminate(int32_t contextId);
QEV_EXPORT int32_t getPoolStats(int32_t contextId, online::PoolStats* stats);

}  // namespace qev::inline platform::ssl
