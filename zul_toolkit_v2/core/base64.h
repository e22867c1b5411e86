// Base64 with the standard alphabet and padding of RFC 4648.
//
// Both functions return a zeroed block of the library pool through `out` and its size through
// `outSize`; the caller frees it, best through a PoolBlock. On FAILED_TO_ALLOCATE `out` is
// unchanged.
#pragma once

#include <cstdint>

namespace qev::toolkit::zul {

// Returns the length of the text, which is terminated.
int32_t base64Encode(const uint8_t* data, int32_t length, char** out, int32_t* outSize);

// Returns the number of bytes decoded, which is less than `outSize`. Characters outside the
// alphabet are skipped, and padding is optional.
int32_t base64Decode(const char* text, int32_t length, uint8_t** out, int32_t* outSize);

}  // namespace qev::toolkit::zul
