// The JSON library's own printf. It uses neither the heap nor the locale.
//
// Flags "-0+ #", width, precision and the modifiers h, l, ll, L and z work with d i D, u o x X U O,
// p, c, s and n. It differs from the C library's in these ways:
// - An integer's precision counts its sign and its hex prefix, and h affects only n.
// - p has no prefix. An unknown conversion prints its letter.
// - e, f and g all print fixed-point, in single precision and cut rather than rounded. Magnitudes
//   above 2^31 print as 2147483647, and decimals after the twelfth as zeros.
//
// Every form returns the length of the whole output, or 0 at once for a null format.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace qev::Json {

// Receives kFormatBegin, then each byte of the output (0 to 255), then kFormatEnd.
using FormatSink = void (*)(void* context, int32_t character);
inline constexpr int32_t kFormatBegin = 512;
inline constexpr int32_t kFormatEnd = 513;

int32_t vformat(FormatSink sink, void* context, const char* format, va_list arguments);

int32_t sprintf(char* buffer, const char* format, ...);
int32_t vsprintf(char* buffer, const char* format, va_list arguments);

// Stores at most size - 1 bytes and a terminator; nothing when `size` is 0.
int32_t snprintf(char* buffer, size_t size, const char* format, ...);
int32_t vsnprintf(char* buffer, size_t size, const char* format, va_list arguments);

// Prints through the platform, which also does the formatting.
[[gnu::format(printf, 1, 2)]] void debugPrintf(const char* format, ...);

}  // namespace qev::Json
