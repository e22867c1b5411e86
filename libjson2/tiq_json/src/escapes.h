// The two-byte escapes of JSON strings, for the parser and the serializer alike.
#pragma once

#include <string_view>

namespace qev::Json {

inline constexpr std::string_view kEscapeLetters = "\"\\/bfnrt";
inline constexpr std::string_view kEscapedBytes = "\"\\/\b\f\n\r\t";

// These two give 0 when there is no such escape.
inline char escapeLetterFor(char byte) {
  const size_t index = kEscapedBytes.find(byte);
  return index == std::string_view::npos ? '\0' : kEscapeLetters[index];
}

inline char byteForEscapeLetter(char letter) {
  const size_t index = kEscapeLetters.find(letter);
  return index == std::string_view::npos ? '\0' : kEscapedBytes[index];
}

// The bytes that a JSON string may not hold unescaped.
inline bool isControl(char byte) { return static_cast<unsigned char>(byte) < ' '; }

}  // namespace qev::Json
