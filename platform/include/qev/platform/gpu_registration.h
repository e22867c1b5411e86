// libQevTavDriverResourceRegistration: gives ranges of memory the names under which the platform's
// GPU tools show them. Every call may come from any thread, and returns 0 or a negative error.

#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::gpu_registration {

inline constexpr int32_t GPU_REGISTRATION_ERROR_INVALID_ARGUMENT = 0x80D19001;
inline constexpr int32_t GPU_REGISTRATION_ERROR_UNKNOWN_OWNER = 0x80D19002;

QEV_EXPORT int32_t driverRegisterOwner(uint32_t* ownerOut, const char* name, uint32_t kind);

// `resourceOut` may be null. The name is copied.
QEV_EXPORT int32_t driverRegisterResource(uint32_t* resourceOut, uint32_t owner,
                                          const void* address, uint64_t size, const char* name,
                                          uint32_t kind, uint64_t userData);

// Drops the owner with all its resources.
QEV_EXPORT int32_t driverUnregisterOwnerResources(uint32_t owner);

}  // namespace qev::inline platform::gpu_registration
