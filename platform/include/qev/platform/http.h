// The HTTP library: the context on which the Web API client stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::inline platform::http {

inline constexpr int32_t kErrorInvalidArgument = 0x80a30001;
inline constexpr int32_t kErrorInvalidContext = 0x80a30002;

// Returns the context's id, which is positive.
QEV_EXPORT int32_t initialize(int32_t netPoolId, int32_t sslContextId, size_t poolSize);
QEV_EXPORT int32_t terminate(int32_t contextId);
QEV_EXPORT int32_t getPoolStats(int32_t contextId, online::PoolStats* stats);

}  // namespace qev::inline platform::http
