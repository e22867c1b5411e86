// The object manager: makes a library's long-lived objects known to the system's tools.

#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::harlox {

enum class ObjectType : uint32_t { kJobManager = 33 };

inline constexpr int32_t kErrorUnknownObject = 0x80D80001;

QEV_EXPORT int32_t registerObject(uint32_t* objectId, ObjectType type, const void* address);
QEV_EXPORT int32_t unregisterObject(uint32_t objectId);

}  // namespace qev::inline platform::harlox
