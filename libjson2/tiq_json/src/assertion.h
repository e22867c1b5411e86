// The library's assertions. They guard contracts and invariants, never the content of a text.
#pragma once

namespace qev::Json {

// The source names that assertion messages carry.
inline constexpr char kStringSource[] = "libjson2\\tiq_json\\include\\string";
inline constexpr char kTreeSource[] = "libjson2\\tiq_json\\include/__tree__";
inline constexpr char kByteStringSource[] = "libjson2\\tiq_json\\src\\string";

// Prints the failed expression and aborts the process.
[[noreturn]] void assertionFailed(const char* file, int line, const char* function,
                                  const char* expression);

inline void require(bool holds, const char* file, int line, const char* function,
                    const char* expression) {
  if (!holds) [[unlikely]] {
    assertionFailed(file, line, function, expression);
  }
}

}  // namespace qev::Json
