// The integer functions of surface layout.

#pragma once

#include <bit>
#include <cstdint>

namespace qev::gpu {

constexpr bool isPowerOfTwo(uint32_t value) { return std::has_single_bit(value); }

// The smallest power of two that is at least `value`; 0 for 0, and when it does not fit.
constexpr uint32_t nextPowerOfTwo(uint32_t value) {
  return value == 0 ? 0 : static_cast<uint32_t>(std::bit_ceil(uint64_t{value}));
}

// The unbiased exponent of a positive, normal float.
constexpr uint32_t getFloatExponent(float value) {
  constexpr uint32_t kMantissaBits = 23;
  constexpr uint32_t kExponentBias = 127;
  return (std::bit_cast<uint32_t>(value) >> kMantissaBits) - kExponentBias;
}

}  // namespace qev::gpu
