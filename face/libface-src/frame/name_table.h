/*
 * Converts between consecutive values and their names by position in one array, with a fallback in
 * each direction.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

namespace qev::face {

// The names that the model tools use for consecutive values.
struct NameTable {
  std::span<const char* const> names;
  uint32_t firstValue = 0;
  const char* unknownName = "(unknown)";
  uint32_t unknownValue = 0;

  const char* nameOf(uint32_t value) const {
    // A value below firstValue wraps to a huge index and fails the same bound: 0 with a firstValue
    // of 1 gives 4294967295.
    const uint32_t index = value - firstValue;
    return index < names.size() ? names[index] : unknownName;
  }

  uint32_t valueOf(const char* name) const {
    for (uint32_t index = 0; index < names.size(); ++index) {
      if (std::strcmp(names[index], name) == 0) {
        return firstValue + index;
      }
    }
    return unknownValue;
  }
};

}  // namespace qev::face
