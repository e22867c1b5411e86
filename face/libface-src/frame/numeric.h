// Arithmetic that stays defined whatever a caller or a model supplies.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace qev::face {

inline constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
inline constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

constexpr int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, kInt32Min, kInt32Max));
}

// Toward zero, saturating; NaN gives 0. Every float becomes an integer through this.
inline int32_t truncateToInt(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  return static_cast<int32_t>(std::clamp<double>(value, kInt32Min, kInt32Max));
}

constexpr int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr int32_t wrappingSubtract(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// `value` is not negative.
template <std::integral T>
constexpr T roundUp(T value, std::type_identity_t<T> multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Bounds included; false for NaN.
template <typename T>
constexpr bool isWithin(T value, std::type_identity_t<T> low, std::type_identity_t<T> high) {
  return value >= low && value <= high;
}

bool allFinite(std::floating_point auto... values) { return (std::isfinite(values) && ...); }

}  // namespace qev::face
