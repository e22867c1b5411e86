/*
 * Parses integers out of text for the signed and unsigned C types. The public functions pick the
 * type and hand over to one template, which skips blanks and signs, lets the prefix settle the
 * base, then gathers digits until a byte does not fit that base. Overflow is not reported, and
 * text without digits gives 0.
 */
#include <type_traits>

#include "ascii.h"
#include "qev/json/byte_string.h"

namespace qev::Json {
namespace {

constexpr uint32_t kBinary = 2;
constexpr uint32_t kOctal = 8;
constexpr uint32_t kDecimal = 10;
constexpr uint32_t kHexadecimal = 16;

// Skips a base prefix and returns the base to use.
uint32_t skipPrefix(const char*& text, uint32_t base) {
  if (tolower(text[0]) == 'o') {
    ++text;
    return kOctal;
  }
  const bool isAutomatic = base < kBinary || base > kMaxBase;
  if (text[0] != '0') {
    return isAutomatic ? kDecimal : base;
  }
  if (tolower(text[1]) == 'x' && (isAutomatic || base == kHexadecimal)) {
    text += 2;
    return kHexadecimal;
  }
  // The base matters because b can be a digit: in base 16, 0b101 has no prefix and reads as
  // 0xB101.
  if (tolower(text[1]) == 'b' && (isAutomatic || base == kBinary)) {
    text += 2;
    return kBinary;
  }
  // The zero stays in the text as a digit, so an automatic 017 gives 15.
  return isAutomatic ? kOctal : base;
}

template <typename Integer>
Integer toInteger(const char* text, const char** end, int32_t requestedBase) {
  std::make_unsigned_t<Integer> magnitude = 0;
  bool negative = false;
  if (text) {
    skipBlanks(text);
    negative = std::is_signed_v<Integer> && skipSigns(text);
    const uint32_t base = skipPrefix(text, requestedBase);
    for (; digitValue(*text) < base; ++text) {
      // Unsigned, so a number that is too large wraps, which is defined.
      magnitude = magnitude * base + digitValue(*text);
    }
  }
  if (end) {
    *end = text;
  }
  return static_cast<Integer>(negative ? -magnitude : magnitude);
}

}  // namespace

long strtol(const char* text, const char** end, int32_t base) {
  return toInteger<long>(text, end, base);
}

long long strtoll(const char* text, const char** end, int32_t base) {
  return toInteger<long long>(text, end, base);
}

unsigned long strtoul(const char* text, const char** end, int32_t base) {
  return toInteger<unsigned long>(text, end, base);
}

unsigned long long strtoull(const char* text, const char** end, int32_t base) {
  return toInteger<unsigned long long>(text, end, base);
}

const char* atoiEnd(const char* text, int32_t* out) {
  const char* end = nullptr;
  *out = static_cast<int32_t>(strtol(text, &end, kDecimal));
  return end;
}

}  // namespace qev::Json
