// The network library: the memory pool on which the HTTP library stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::inline platform::net {

inline constexpr int32_t kErrorInvalidArgument = 0x80a10001;
inline constexpr int32_t kErrorInvalidPool = 0x80a10002;

// Returns the pool's id, which is positive.
QEV_EXPORT int32_t createPool(const char* name, size_t size);
QEV_EXPORT int32_t destroyPool(int32_t poolId);
QEV_EXPORT int32_t getPoolStats(int32_t poolId, online::PoolStats* stats);

}  // namespace qev::inline platform::net
