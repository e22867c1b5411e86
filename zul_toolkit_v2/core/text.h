// Texts in fixed character arrays, which the game or a peer may have left without a terminator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qev::toolkit::zul {

// The field up to its terminator, or all of it.
constexpr std::string_view textOf(std::span<const char> field) {
  const std::string_view whole(field.data(), field.size());
  return whole.substr(0, whole.find('\0'));
}

constexpr bool isTerminated(std::span<const char> field) {
  return textOf(field).size() < field.size();
}

// Terminated, and not empty.
constexpr bool holdsText(std::span<const char> field) {
  return isTerminated(field) && field.front() != '\0';
}

// Copies as much as leaves room for the terminator, and zeroes the rest of the field.
constexpr void copyText(std::span<char> field, std::string_view text) {
  const std::string_view kept = text.substr(0, field.size() - 1);
  std::fill(std::copy(kept.begin(), kept.end(), field.begin()), field.end(), '\0');
}

// Hexadecimal after "0x", octal after a leading zero, else decimal; 0 for a text that is no number.
uint64_t parseAccountId(const char* text);

}  // namespace qev::toolkit::zul
