#pragma once

#include <cstdint>

// Leaves the calling function with the result of `call`, unless that is 0.
#define RETURN_IF_FAILED(call)                          \
  do {                                                  \
    if (const int32_t failure = (call); failure != 0) { \
      return failure;                                   \
    }                                                   \
  } while (false)
