// Results inside the job manager: negative for an error, kOk for success.
#pragma once

#include <cstdint>

// Leaves the calling function with the result of `call` when that is an error.
#define RETURN_IF_FAILED(...)                                 \
  do {                                                        \
    if (const int32_t failure = (__VA_ARGS__); failure < 0) { \
      return failure;                                         \
    }                                                         \
  } while (false)

namespace qev::jobs {

inline constexpr int32_t kOk = 0;

}  // namespace qev::jobs
