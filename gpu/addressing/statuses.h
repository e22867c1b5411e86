// Short names for the two ways in which a layout or a copy can fail, and the check that passes a
// failure on.

#pragma once

#include <cstdint>

#include "qev/gpu/errors.h"

// Leaves the calling function with the result of `call` when that is an error.
#define RETURN_IF_FAILED(...)                                 \
  do {                                                        \
    if (const int32_t failure = (__VA_ARGS__); failure < 0) { \
      return failure;                                         \
    }                                                         \
  } while (false)

namespace qev::gpu {

inline constexpr int32_t kInvalidArgument = SURFACE_ADDRESSING_ERROR_INVALID_ARGUMENT;
inline constexpr int32_t kInconsistentTiling = SURFACE_ADDRESSING_ERROR_INCONSISTENT_TILING;

}  // namespace qev::gpu
