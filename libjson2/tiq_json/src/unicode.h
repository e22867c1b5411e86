// From the UTF-16 code units of \u escapes to UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qev::Json {

inline constexpr char16_t kFirstHighSurrogate = 0xD800;
inline constexpr char16_t kFirstLowSurrogate = 0xDC00;
inline constexpr char32_t kSurrogatesPerRange = 0x400;
inline constexpr char32_t kFirstSupplementary = 0x10000;

inline bool isHighSurrogate(char16_t unit) {
  return unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate;
}

inline bool isLowSurrogate(char16_t unit) {
  return unit >= kFirstLowSurrogate && unit < kFirstLowSurrogate + kSurrogatesPerRange;
}

// Needs a high and a low surrogate, in that order; the halves give ten bits each. For D83D and
// DE00: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The largest pair gives 0x10FFFF.
inline char32_t joinSurrogates(char16_t high, char16_t low) {
  return kFirstSupplementary + (high - kFirstHighSurrogate) * kSurrogatesPerRange +
         (low - kFirstLowSurrogate);
}

// Terminated, so code point 0 gives an empty text.
inline std::array<char, 5> encodeUtf8(char32_t codePoint) {
  // Indexed by the number of continuation bytes.
  constexpr char32_t kEnd[] = {0x80, 0x800, kFirstSupplementary};
  constexpr uint8_t kLeadMark[] = {0x00, 0xC0, 0xE0, 0xF0};
  constexpr uint8_t kContinuationMark = 0x80;
  constexpr int kContinuationBits = 6;

  size_t continuations = 0;
  // Counts the limits that the code point reaches: 0x20AC passes 0x80 and 0x800, hence two
  // continuation bytes.
  while (continuations < std::size(kEnd) && codePoint >= kEnd[continuations]) {
    ++continuations;
  }
  std::array<char, 5> bytes{};
  // Filled from the back, because the lowest six bits belong in the last byte. 0x20AC leaves AC,
  // then 82, and the remaining 2 joins the lead mark E0 as E2.
  for (size_t index = continuations; index > 0; --index) {
    bytes[index] = static_cast<char>(kContinuationMark | codePoint % (1 << kContinuationBits));
    codePoint >>= kContinuationBits;
  }
  bytes[0] = static_cast<char>(kLeadMark[continuations] | codePoint);
  return bytes;
}

}  // namespace qev::Json
