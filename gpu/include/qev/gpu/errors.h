// The statuses of the GPU layer. Codes of the driver are passed on unchanged.

#pragma once

#include <cstdint>

namespace qev::gpu {

inline constexpr int32_t kOk = 0;

// A descriptor cannot be built from what was given.
inline constexpr int32_t RESOURCE_DESCRIPTOR_ERROR_INVALID_SPEC = 0x8EEE00FF;

// A null pointer, a value out of range, or a surface that its tile mode cannot hold.
inline constexpr int32_t SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT = 0x80D30000;

// The pipes, banks and tile size of a tile mode do not fit together.
inline constexpr int32_t SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING = 0x80D30001;

}  // namespace qev::gpu
