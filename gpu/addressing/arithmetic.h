// What the layout code computes with. It works in 64 bits, so that padding a 32-bit dimension
// cannot wrap.

#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace qev::gpu {

constexpr uint32_t bit(uint32_t value, unsigned index) { return (value >> index) & 1; }

constexpr uint64_t divideRoundingUp(uint64_t value, uint64_t divisor) {
  return value / divisor + (value % divisor != 0);
}

constexpr uint64_t roundUp(uint64_t value, uint64_t multiple) {
  return divideRoundingUp(value, multiple) * multiple;
}

constexpr uint64_t bitsToBytes(uint64_t bits) { return divideRoundingUp(bits, 8); }

// Empty when the product exceeds 64 bits.
constexpr std::optional<uint64_t> multiplyChecked(std::initializer_list<uint64_t> factors) {
  uint64_t product = 1;
  for (const uint64_t factor : factors) {
    if (__builtin_mul_overflow(product, factor, &product)) {
      return std::nullopt;
    }
  }
  return product;
}

// A dimension of level 0 at a later mip level.
constexpr uint32_t shrinkToLevel(uint32_t dimension, uint32_t mipLevel) {
  return mipLevel < 32 ? std::max(dimension >> mipLevel, 1u) : 1;
}

template <typename Value>
constexpr void storeIfWanted(Value* out, std::type_identity_t<Value> value) {
  if (out != nullptr) {
    *out = value;
  }
}

}  // namespace qev::gpu
