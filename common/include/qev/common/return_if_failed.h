// The one check that every library uses to pass an error on. Each library compiles it into its own
// code, so none of them needs another.
#pragma once

#include <cstdint>

// Leaves the calling function with the result of `call` when that is an error: a negative code.
#define RETURN_IF_FAILED(...)                                 \
  do {                                                        \
    if (const int32_t failure = (__VA_ARGS__); failure < 0) { \
      return failure;                                         \
    }                                                         \
  } while (false)
