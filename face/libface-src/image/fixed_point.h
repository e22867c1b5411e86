// Image geometry is integer arithmetic with 10 fractional bits: 1024 is one pixel, one radian, or
// a sine of 1. Positions are 64 bits wide, so that no rectangle overflows them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/plane.h"

namespace qev::face {

inline constexpr int kFixedShift = 10;
inline constexpr int32_t kFixedOne = 1 << kFixedShift;
inline constexpr int32_t kFixedHalf = kFixedOne / 2;

constexpr int64_t toFixed(int32_t pixels) { return int64_t{pixels} * kFixedOne; }
constexpr uint32_t fractionOf(int64_t position) { return position & (kFixedOne - 1); }

struct FixedSinCos {
  int32_t sin;
  int32_t cos;
};

// A half turn is 3216. Angles beyond it wrap around.
FixedSinCos fixedSinCos(int32_t angle);
inline int32_t fixedSin(int32_t angle) { return fixedSinCos(angle).sin; }
inline int32_t fixedCos(int32_t angle) { return fixedSinCos(angle).cos; }

// The mix of two values, scaled by 1024.
constexpr uint32_t blend(uint32_t first, uint32_t second, uint32_t fraction) {
  return second * fraction + first * (kFixedOne - fraction);
}

// Whether all four neighbours of a position exist.
inline bool canSampleBilinear(const ConstPlane& src, int64_t x, int64_t y) {
  return x >= 0 && (x >> kFixedShift) + 1 < src.width && y >= 0 &&
         (y >> kFixedShift) + 1 < src.height;
}

inline uint8_t sampleBilinear(const ConstPlane& src, int64_t x, int64_t y) {
  const uint8_t* top = src.row(y >> kFixedShift) + (x >> kFixedShift);
  const uint8_t* bottom = top + src.stride;
  const uint32_t upper = blend(top[0], top[1], fractionOf(x));
  const uint32_t lower = blend(bottom[0], bottom[1], fractionOf(x));
  return static_cast<uint8_t>(blend(upper, lower, fractionOf(y)) >> (2 * kFixedShift));
}

}  // namespace qev::face
