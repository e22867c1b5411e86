// Scalar helpers. All of them take NaN and infinity, which a game's parameters can bring in.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace qev::hand {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
};

inline float length(Vec2 vector) { return std::sqrt(vector.x * vector.x + vector.y * vector.y); }

// `from` at a share of 0 and `to` at 1.
constexpr float mix(float from, float to, float share) {
  return (1.0f - share) * from + share * to;
}

// False for NaN.
constexpr bool isWithin(float value, float low, float high) {
  return value >= low && value <= high;
}

template <typename... Floats>
constexpr bool areNormalised(Floats... values) {
  return (isWithin(values, 0.0f, 1.0f) && ...);
}

// NaN gives `low`.
constexpr float atLeast(float value, float low) { return value > low ? value : low; }

// NaN gives `low`.
constexpr float clampTo(float value, float low, float high) {
  return value > high ? high : atLeast(value, low);
}

// The library's one conversion from float to integer: toward zero, saturating, and 0 for NaN.
// Nothing bounds a hand's motion, so a plain cast would not do.
inline int32_t truncateToInt(float value) {
  constexpr float kLimit = 0x1p31f;
  if (std::fabs(value) < kLimit) {
    return static_cast<int32_t>(value);
  }
  if (std::isnan(value)) {
    return 0;
  }
  return value > 0.0f ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
}

// Halves go away from zero.
inline int32_t roundToInt(float value) { return truncateToInt(value + std::copysign(0.5f, value)); }

}  // namespace qev::hand
