// Character classes that do not depend on the locale.
#pragma once

#include <cstdint>

namespace qev::Json {

inline constexpr uint32_t kMaxBase = 36;

inline bool isDigit(int32_t character) { return character >= '0' && character <= '9'; }

// Letters of either case count from 10. Anything else is kMaxBase, which is a digit in no base.
inline uint32_t digitValue(int32_t character) {
  if (isDigit(character)) {
    return character - '0';
  }
  if (character >= 'a' && character <= 'z') {
    return character - 'a' + 10;
  }
  if (character >= 'A' && character <= 'Z') {
    return character - 'A' + 10;
  }
  return kMaxBase;
}

inline void skipBlanks(const char*& text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) {
    ++text;
  }
}

// Skips any run of plus and minus signs; true if it makes the number negative.
inline bool skipSigns(const char*& text) {
  bool negative = false;
  for (; *text == '+' || *text == '-'; ++text) {
    negative ^= *text == '-';
  }
  return negative;
}

}  // namespace qev::Json
