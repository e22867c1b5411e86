// Short names for the two ways in which a layout or a copy can fail, and the check that passes a
// failure on.

#pragma once

#include <cstdint>

#include "qev/common/return_if_failed.h"

#include "qev/gpu/errors.h"

namespace qev::gpu {

inline constexpr int32_t kInvalidArgument = SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT;
inline constexpr int32_t kInconsistentTiling = SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING;

}  // namespace qev::gpu
